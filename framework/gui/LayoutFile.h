// Turns a layout file into code. Use it once per layout file:
//
//   #define LAYOUTFILE <vestrel/vestrel.lay>
//   #include <framework/gui/LayoutFile.h>
//
// A layout file holds layouts of this form (properties are member calls on the item):
//
//   LAYOUT(NameLayout, width, height)
//       ITEM(fw::Button, ok, SetLabel(t_("OK")).LeftPosZ(8, 60).TopPosZ(8, 24))
//   END_LAYOUT
//
// For each layout it gives the empty id type NameLayout__layid, the template
// WithNameLayout<Base> (derived from Base and the id type; one data member per item;
// static GetLayoutSize(), the design size zoomed by Ctrl::LayoutZoom) and the
// InitLayout overload that CtrlLayout calls.
// No include guard: each inclusion expands the file named by LAYOUTFILE.
#include <framework/gui/Layout.h>

#define LAYOUT(name, cx, cy) \
	struct name##__layid {};
#define ITEM(type, member, props)
#define END_LAYOUT
#include LAYOUTFILE
#undef LAYOUT
#undef ITEM
#undef END_LAYOUT

#define LAYOUT(name, cx, cy)                                \
	template <class Base>                                   \
	struct With##name : public Base, public name##__layid { \
		static fw::Size GetLayoutSize() { return fw::Ctrl::LayoutZoom(cx, cy); }
#define ITEM(type, member, props) type member;
#define END_LAYOUT \
	}              \
	;
#include LAYOUTFILE
#undef LAYOUT
#undef ITEM
#undef END_LAYOUT

#define LAYOUT(name, cx, cy)                                            \
	template <class L>                                                  \
	inline void InitLayout(fw::Ctrl& parent, L& layout, name##__layid&) \
	{                                                                   \
		(void)layout;                                                   \
		parent.LayoutId(#name);
#define ITEM(type, member, props)    \
	layout.member.props;             \
	layout.member.LayoutId(#member); \
	parent.Add(layout.member);
#define END_LAYOUT }
#include LAYOUTFILE
#undef LAYOUT
#undef ITEM
#undef END_LAYOUT

#undef LAYOUTFILE
