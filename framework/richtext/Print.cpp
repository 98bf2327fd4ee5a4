#include <framework/richtext/Print.h>

namespace fw {

int Print(Draw& w, const RichText&, const Rect&)
{
	w.StartPage();
	w.EndPage();
	return 1;
}

} // namespace fw
