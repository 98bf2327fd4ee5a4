/*
 * Program entry point: starts the GUI application and runs the main window.
 */
#include <framework/gui/GuiApp.h>
#include <vestrel/vestrel.h>

GUI_APP_MAIN
{
	RunMainWindow();
}
