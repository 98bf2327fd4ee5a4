/*
 * Looks up the 16-pixel themed icon for a path's content type and copies it into an RGBA Image.
 * The type's own GIcon is tried first, then its generic icon name; IconTheme gives the display's
 * theme, or one Adwaita theme created once when no screen exists.
 */
#include <framework/gui/NativePathIcon.h>

#include <gtk/gtk.h>

namespace fw {

namespace {

GtkIconTheme* IconTheme()
{
	if(gdk_screen_get_default())
		return gtk_icon_theme_get_default();
	// No display: the theme a GNOME desktop would use, read from the disk.
	static GtkIconTheme* own = [] {
		GtkIconTheme* theme = gtk_icon_theme_new();
		gtk_icon_theme_set_custom_theme(theme, "Adwaita");
		return theme;
	}();
	return own;
}

Image FromPixbuf(GdkPixbuf* pixbuf)
{
	// Only 8-bit RGB pixbufs are converted; any other format gives an empty image, which
	// NativePathIcon treats like a missing icon.
	if(gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
		return Image();
	int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
	int channels = gdk_pixbuf_get_n_channels(pixbuf);
	// Alpha is read only with 4 channels; otherwise each pixel takes its first three bytes and is
	// opaque.
	bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) && channels == 4;
	int stride = gdk_pixbuf_get_rowstride(pixbuf);
	const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
	ImageBuffer b(w, h);
	for(int y = 0; y < h; y++) {
		// Rows are stride bytes apart, which may exceed width times channels; the size_t product
		// keeps the offset out of int arithmetic.
		const guchar* row = pixels + size_t(y) * size_t(stride);
		for(int x = 0; x < w; x++) {
			const guchar* p = row + x * channels;
			b[y][x] = RGBA{p[0], p[1], p[2], alpha ? p[3] : byte(255)};
		}
	}
	return Image(std::move(b));
}

// The icon for a GIcon at 16 pixels, or an empty image.
Image LoadIcon(GIcon* icon)
{
	const int size = 16;
	GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(IconTheme(), icon, size, GTK_ICON_LOOKUP_FORCE_SIZE);
	if(!info)
		return Image();
	Image image;
	if(GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr)) {
		image = FromPixbuf(pixbuf);
		g_object_unref(pixbuf);
	}
	g_object_unref(info);
	return image;
}

} // namespace

Image NativePathIcon(const char* path, bool folder)
{
	gchar* type = folder ? g_strdup("inode/directory") : g_content_type_guess(path, nullptr, 0, nullptr);
	Image image;
	if(GIcon* icon = g_content_type_get_icon(type)) {
		image = LoadIcon(icon);
		g_object_unref(icon);
	}
	if(image.IsEmpty()) {
		// The theme lacks the type's own icons: its generic family's ("text-x-generic").
		gchar* generic = g_content_type_get_generic_icon_name(type);
		if(generic) {
			GIcon* icon = g_themed_icon_new(generic);
			image = LoadIcon(icon);
			g_object_unref(icon);
			g_free(generic);
		}
	}
	g_free(type);
	return image;
}

} // namespace fw
