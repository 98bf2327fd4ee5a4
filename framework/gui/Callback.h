#pragma once
// Actions of controls: a callable without arguments or result.
#include <functional>

namespace fw {

using Callback = std::function<void()>;

// A Callback that calls `method` on `object`; the object must outlive it.
template <class Object, class Class>
Callback callback(Object* object, void (Class::*method)())
{
	return [object, method] { (object->*method)(); };
}

} // namespace fw
