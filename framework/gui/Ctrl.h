#pragma once
// The base of every control: placement in its parent, children, layout id, action,
// and the font-based layout zoom. The native GTK widget exists only while the
// control's top window is open, so controls can be built and driven without a display.
#include <framework/core/Geometry.h>
#include <framework/core/String.h>
#include <framework/gui/Callback.h>

#include <vector>

struct _GtkWidget;

namespace fw {

class Ctrl {
public:
	Ctrl();
	virtual ~Ctrl();
	Ctrl(const Ctrl&) = delete;
	Ctrl& operator=(const Ctrl&) = delete;

	// Placement in the parent: the left edge and the width, the top edge and the height.
	Ctrl& LeftPos(int x, int cx);
	Ctrl& TopPos(int y, int cy);
	// The same with every argument scaled by the layout zoom.
	Ctrl& LeftPosZ(int x, int cx);
	Ctrl& TopPosZ(int y, int cy);
	Ctrl& SetRect(const Rect& r);
	Rect GetRect() const;

	// Design units to pixels: layouts are drawn for a standard font whose average
	// character is 6 x 13 pixels; the current standard GUI font (GTK's font setting at
	// the screen's resolution, "Sans 10" at 96 dpi before the window system is up)
	// scales them.
	static Size LayoutZoom(int cx, int cy);
	static int HorzLayoutZoom(int cx);
	static int VertLayoutZoom(int cy);
	// The average character size of the current standard GUI font, in pixels.
	static Size StdFontSize();

	Ctrl& LayoutId(const char* id);
	const String& GetLayoutId() const { return layoutId; }

	// Adds `child` as the last child (taking it from a previous parent).
	void Add(Ctrl& child);
	void Remove();
	Ctrl* GetParent() const { return parent; }
	const std::vector<Ctrl*>& GetChildren() const { return children; }

	// The control's action, run when the user operates it (a button press).
	Callback WhenAction;
	Ctrl& operator<<=(Callback action);
	void Action();

	// The window system: up before any window opens, down after the last one closed.
	// InitWindowSystem takes GTK's own options out of argc/argv; false without a display.
	static bool InitWindowSystem(int& argc, char**& argv);
	static void ExitWindowSystem();
	static bool IsWindowSystemUp();
	// Closes every top window that is still open.
	static void CloseTopCtrls();

	// The native GTK widget while the control's window is open, else null.
	_GtkWidget* GetWidget() const { return widget; }

protected:
	// Makes the native widget of this control, or null for a control without one.
	virtual _GtkWidget* CreateWidget();
	// Makes the widgets of the children and places them into the native container
	// `fixed` (a GtkFixed), in child order.
	void RealizeChildren(_GtkWidget* fixed);
	void AdoptWidget(_GtkWidget* w);

private:
	struct Span {
		int pos = 0;
		int len = 0;
	};
	Span horz, vert;
	String layoutId;
	Ctrl* parent = nullptr;
	std::vector<Ctrl*> children;
	_GtkWidget* widget = nullptr;

	static void OnWidgetDestroyed(_GtkWidget* w, void* self);
};

} // namespace fw
