/*
 * Converts layout design units to pixels by the ratio of the GUI font's measured average character
 * to the 6 x 13 design character. The font name and dpi come from GTK settings once the window
 * system is up, else the Sans 10 at 96 dpi defaults; StdFontSize caches the measurement and
 * measures again only when that setting changes.
 */
#include <framework/gui/Ctrl.h>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace fw {

namespace {

// The average character of the font layouts are designed for.
constexpr Size kDesignFontSize(6, 13);

struct FontSetting {
	String name = "Sans 10";
	double dpi = 96;
	bool operator==(const FontSetting&) const = default;
};

FontSetting CurrentFontSetting()
{
	FontSetting setting;
	if(!Ctrl::IsWindowSystemUp())
		return setting;
	gchar* name = nullptr;
	g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
	if(name && *name)
		setting.name = name;
	g_free(name);
	double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
	if(dpi > 0)
		setting.dpi = dpi;
	return setting;
}

Size MeasureFont(const FontSetting& setting)
{
	static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
	PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
	pango_cairo_context_set_resolution(context, setting.dpi);
	PangoFontDescription* font = pango_font_description_from_string(setting.name.c_str());
	PangoLayout* layout = pango_layout_new(context);
	pango_layout_set_font_description(layout, font);
	pango_layout_set_text(layout, kAlphabet, -1);
	int cx = 0, cy = 0;
	pango_layout_get_pixel_size(layout, &cx, &cy);
	g_object_unref(layout);
	pango_font_description_free(font);
	g_object_unref(context);
	int letters = sizeof(kAlphabet) - 1;
	// The average width is the alphabet's width over its 52 letters, rounded to nearest: a
	// 364-pixel alphabet gives (364 + 26) / 52 = 7; the height is the line height.
	Size size((cx + letters / 2) / letters, cy);
	// A font that cannot be measured leaves layouts at their design size.
	return size.cx > 0 && size.cy > 0 ? size : kDesignFontSize;
}

int Scale(int v, int num, int den)
{
	// Rounds half away from zero: with an 8-pixel-wide font, Scale(60, 8, 6) is 80, and Scale(5,
	// 8, 6), 6.67, becomes 7.
	return static_cast<int>(std::lround(static_cast<double>(v) * num / den));
}

} // namespace

Size Ctrl::StdFontSize()
{
	// Measured again only when the font setting changes.
	static FontSetting measured;
	static Size size;
	static bool valid = false;
	FontSetting now = CurrentFontSetting();
	if(!valid || !(now == measured)) {
		size = MeasureFont(now);
		measured = now;
		valid = true;
	}
	return size;
}

int Ctrl::HorzLayoutZoom(int cx)
{
	return Scale(cx, StdFontSize().cx, kDesignFontSize.cx);
}

int Ctrl::VertLayoutZoom(int cy)
{
	return Scale(cy, StdFontSize().cy, kDesignFontSize.cy);
}

Size Ctrl::LayoutZoom(int cx, int cy)
{
	return Size(HorzLayoutZoom(cx), VertLayoutZoom(cy));
}

} // namespace fw
