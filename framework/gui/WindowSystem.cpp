#include <framework/gui/Ctrl.h>

#include <gtk/gtk.h>

namespace fw {

namespace {
bool windowSystemUp = false;
}

bool Ctrl::InitWindowSystem(int& argc, char**& argv)
{
	if(!windowSystemUp)
		windowSystemUp = gtk_init_check(&argc, &argv);
	return windowSystemUp;
}

void Ctrl::ExitWindowSystem()
{
	if(!windowSystemUp)
		return;
	// GTK 3 cannot be shut down; hand what is queued to the X server before exit.
	while(gtk_events_pending())
		gtk_main_iteration_do(FALSE);
	if(GdkDisplay* display = gdk_display_get_default())
		gdk_display_flush(display);
	windowSystemUp = false;
}

bool Ctrl::IsWindowSystemUp()
{
	return windowSystemUp;
}

} // namespace fw
