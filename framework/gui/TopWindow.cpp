/*
 * Opens each top window as a GTK toplevel holding a GtkFixed with its children, and tracks open
 * windows in a static list in opening order. A window joins the list in Open and leaves it only
 * through the destroy signal, which covers Close, the user closing it and CloseTopCtrls alike. Run
 * drives the GTK main loop until this window is gone.
 */
#include <framework/gui/TopWindow.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace fw {

namespace {

// Open top windows in the order they were opened.
std::vector<TopWindow*>& OpenWindows()
{
	static std::vector<TopWindow*> list;
	return list;
}

void Forget(TopWindow* w)
{
	auto& list = OpenWindows();
	list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

} // namespace

TopWindow::TopWindow() = default;

TopWindow::~TopWindow()
{
	Close();
}

TopWindow& TopWindow::Title(const char* text)
{
	title = text ? text : "";
	if(GtkWidget* w = GetWidget())
		gtk_window_set_title(GTK_WINDOW(w), title.c_str());
	return *this;
}

TopWindow& TopWindow::SetMinSize(Size sz)
{
	minSize = sz;
	if(GtkWidget* w = GetWidget()) {
		GdkGeometry hints{};
		hints.min_width = sz.cx;
		hints.min_height = sz.cy;
		gtk_window_set_geometry_hints(GTK_WINDOW(w), nullptr, &hints, GDK_HINT_MIN_SIZE);
	}
	return *this;
}

void TopWindow::Open()
{
	// A second Open, or one without the window system, does nothing.
	if(IsOpen() || !IsWindowSystemUp())
		return;
	GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	AdoptWidget(window);
	g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
	g_signal_connect(window, "destroy", G_CALLBACK(OnDestroyed), this);
	gtk_window_set_title(GTK_WINDOW(window), title.c_str());
	// SetMinSize runs after AdoptWidget, so its hints reach the new window.
	SetMinSize(minSize);
	Rect r = GetRect();
	// An empty rect is raised to 1 x 1 for the default size.
	gtk_window_set_default_size(GTK_WINDOW(window), std::max(r.Width(), 1), std::max(r.Height(), 1));
	gtk_window_move(GTK_WINDOW(window), r.left, r.top);
	GtkWidget* fixed = gtk_fixed_new();
	gtk_container_add(GTK_CONTAINER(window), fixed);
	RealizeChildren(fixed);
	OpenWindows().push_back(this);
	gtk_widget_show_all(window);
}

void TopWindow::Close()
{
	if(GtkWidget* w = GetWidget())
		gtk_widget_destroy(w); // OnDestroyed forgets the window
}

int TopWindow::Run(bool)
{
	Open();
	while(IsOpen())
		gtk_main_iteration_do(TRUE);
	return 0;
}

TopWindow* TopWindow::GetActiveWindow()
{
	auto& list = OpenWindows();
	for(TopWindow* w : list)
		if(gtk_window_is_active(GTK_WINDOW(w->GetWidget())))
			return w;
	// With no window active, the most recently opened one is returned; null when none is open.
	return list.empty() ? nullptr : list.back();
}

int TopWindow::OnDeleteEvent(GtkWidget*, void*, void* self)
{
	// The user closes the window: destroy it ourselves rather than let GTK do it.
	static_cast<TopWindow*>(self)->Close();
	// TRUE stops GTK's default handler, so destruction always goes through Close.
	return TRUE;
}

void TopWindow::OnDestroyed(GtkWidget*, void* self)
{
	Forget(static_cast<TopWindow*>(self));
}

void Ctrl::CloseTopCtrls()
{
	// Closing may change the list, so take a copy first.
	std::vector<TopWindow*> open = OpenWindows();
	for(TopWindow* w : open)
		w->Close();
}

} // namespace fw
