#pragma once
// A top-level window: title, size, and a modal run loop until it is closed.
#include <framework/gui/Ctrl.h>

namespace fw {

class TopWindow : public Ctrl {
public:
	TopWindow();
	~TopWindow() override;

	TopWindow& Title(const char* title);
	const String& GetTitle() const { return title; }
	TopWindow& SetMinSize(Size sz);
	Size GetMinSize() const { return minSize; }
	// The client size of a window with `client` inside: a top window has no frame
	// controls of its own, and the window manager's frame lies outside the client.
	Size AddFrameSize(Size client) const { return client; }

	// Shows the window at its rectangle (the client area on the screen).
	void Open();
	// Hides and destroys the native window; a running Run returns.
	void Close();
	bool IsOpen() const { return GetWidget() != nullptr; }
	// Opens the window and handles events until it is closed (by the user or by
	// Close); returns 0. The window system must be up.
	int Run(bool appModal = false);

	// The open top window that has the focus, else the last one opened; null when none.
	static TopWindow* GetActiveWindow();

private:
	String title;
	Size minSize;
	static int OnDeleteEvent(_GtkWidget* w, void* event, void* self);
	static void OnDestroyed(_GtkWidget* w, void* self);
};

} // namespace fw
