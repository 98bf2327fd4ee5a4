/*
 * Lays out the main window, connects its button to ShowMachineInfo, and runs the window.
 */
#include <vestrel/vestrel.h>

using namespace fw;

vestrel::vestrel()
{
	CtrlLayout(*this, "Vestrel program");
	btnDoSomething <<= callback(this, &vestrel::ShowMachineInfo);
}

vestrel::~vestrel() = default;

void RunMainWindow()
{
	vestrel window;
	window.Run();
}
