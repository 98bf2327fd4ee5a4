#include <Talvex/image/ImageHelpers.h>

#include <Talvex/Talvex/FileFlags.h>
#include <Talvex/Talvex/FileOps.h>

#include <framework/core/FileSystem.h>
#include <framework/core/Random.h>
#include <framework/draw/ImageDraw.h>
#include <framework/gui/CtrlImg.h>
#include <framework/gui/NativePathIcon.h>

#include <algorithm>

using namespace fw;

namespace talvex {

namespace {

Image& OverlayStore()
{
	static Image overlay;
	return overlay;
}

Image DrawOverlay()
{
	ImageDraw w(8, 8);
	Rect r(0, 0, 8, 8);
	w.DrawRect(r, White());
	w.DrawImage(r, CtrlImg::smallright());
	Color frame = GrayColor(100);
	w.DrawLine(0, 0, 7, 0, 1, frame);
	w.DrawLine(7, 0, 7, 7, 1, frame);
	w.DrawLine(7, 7, 0, 7, 1, frame);
	w.DrawLine(0, 7, 0, 0, 1, frame);
	return w; // the alpha plane is never drawn: every pixel is opaque
}

// Where a chain of symbolic links ends; "" when a link in it dangles or the chain
// runs in a loop (the kernel's own limit on links in a row is 40).
String FinalTarget(const String& target)
{
	String at = target;
	for(int hops = 0; hops < 40; hops++) {
		String next = GetSymLinkPath(at);
		if(next.empty())
			return FileExists(at) || DirectoryExists(at) ? at : String();
		at = next;
	}
	return String();
}

} // namespace

namespace detail {

const Image& ShortcutArrowOverlay()
{
	return OverlayStore();
}

} // namespace detail

Color RandomColor()
{
	return Color(fw::Random(), 0);
}

Image CropImage(const Image& image, const Rect& rect)
{
	int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
	int right = std::min(rect.right, image.GetWidth()), bottom = std::min(rect.bottom, image.GetHeight());
	if(right <= left || bottom <= top)
		return Image();
	ImageBuffer b(right - left, bottom - top);
	for(int y = top; y < bottom; y++)
		std::copy(image[y] + left, image[y] + right, b[y - top]);
	return Image(std::move(b));
}

Image PathIconWithArrow(const char* path, bool isFolder, int flags)
{
	if(!path)
		path = ""; // no path: the icon of an unnamed file
	if(!(flags & FOLLOW_SHORTCUTS) || !IsShortcutFile(path))
		return NativePathIcon(path, isFolder);
	String target = GetSymLinkPath(path);
	if(target.empty())
		target = path;
	String final = FinalTarget(target);
	if(final.empty())
		return NativePathIcon(path, isFolder);

	Image& overlay = OverlayStore();
	if(overlay.IsEmpty())
		overlay = DrawOverlay();

	Image icon = NativePathIcon(target, DirectoryExists(final));
	int w = icon.GetWidth(), h = icon.GetHeight();
	ImageDraw d(w, h);
	d.Alpha().DrawImage(0, 0, icon, GrayColor(255));
	d.DrawImage(0, 0, icon);
	d.Alpha().DrawImage(0, h - 8, overlay, GrayColor(255));
	d.DrawImage(0, h - 8, overlay);
	return d;
}

} // namespace talvex
