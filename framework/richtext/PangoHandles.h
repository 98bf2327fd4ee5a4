/*
 * Each alias pairs a pango or cairo type with the call that gives it back. Contexts and fonts are
 * GObjects whose reference is dropped. Attribute lists and font metrics are reference-counted and
 * unreffed. Font descriptions, items, glyph strings and cairo font options are freed or destroyed
 * outright. A handle is adopted through the constructor or reset, and is passed to C calls through
 * get().
 */
#pragma once
// Inside framework/richtext: pango, GObject and cairo handles owned by unique_ptr, one
// deleter per handle type, so that a handle is released however its scope is left.
#include <pango/pangocairo.h>

#include <memory>

namespace fw::detail {

// One deleter serves both ContextPtr and FontPtr, since g_object_unref takes any GObject as a
// gpointer.
struct GObjectRelease {
	void operator()(gpointer p) const { g_object_unref(p); }
};
struct AttrListRelease {
	void operator()(PangoAttrList* p) const { pango_attr_list_unref(p); }
};
struct FontDescriptionRelease {
	void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};
struct ItemRelease {
	void operator()(PangoItem* p) const { pango_item_free(p); }
};
struct GlyphStringRelease {
	void operator()(PangoGlyphString* p) const { pango_glyph_string_free(p); }
};
struct FontMetricsRelease {
	void operator()(PangoFontMetrics* p) const { pango_font_metrics_unref(p); }
};
struct CairoFontOptionsRelease {
	void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
};

using ContextPtr = std::unique_ptr<PangoContext, GObjectRelease>;
using FontPtr = std::unique_ptr<PangoFont, GObjectRelease>;
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListRelease>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;
using ItemPtr = std::unique_ptr<PangoItem, ItemRelease>;
using GlyphStringPtr = std::unique_ptr<PangoGlyphString, GlyphStringRelease>;
using FontMetricsPtr = std::unique_ptr<PangoFontMetrics, FontMetricsRelease>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoFontOptionsRelease>;

} // namespace fw::detail
