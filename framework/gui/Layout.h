#pragma once
// Building a control from a layout of a layout file (see LayoutFile.h).
#include <framework/core/Geometry.h>
#include <framework/gui/Ctrl.h>

namespace fw {

// Gives `ctrl` its layout: its layout id, the items with their properties and
// layout ids as its children, and the zoomed design size as its size (for a top
// window also its minimum size), at the origin.
template <class T>
void CtrlLayout(T& ctrl)
{
	InitLayout(ctrl, ctrl, ctrl); // found next to the layout's id type
	Size size = T::GetLayoutSize();
	if constexpr(requires { ctrl.AddFrameSize(size); })
		size = ctrl.AddFrameSize(size);
	if constexpr(requires { ctrl.SetMinSize(size); })
		ctrl.SetMinSize(size);
	ctrl.SetRect(Rect(Point(0, 0), size));
}

// The same, then the window's title.
template <class T>
void CtrlLayout(T& ctrl, const char* title)
{
	CtrlLayout(ctrl);
	ctrl.Title(title);
}

} // namespace fw
