#pragma once
// The program's main window: one button that shows the machine's identity.
#include <framework/core/Translate.h>
#include <framework/gui/Button.h>
#include <framework/gui/TopWindow.h>

#define LAYOUTFILE <vestrel/vestrel.lay>
#include <framework/gui/LayoutFile.h>

class vestrel : public WithvestrelLayout<fw::TopWindow> {
public:
	vestrel();
	~vestrel() override;

	// The button's action: gathers the machine's identity and shows it, with the
	// current directory and three standard folders, in eight boxes one after another.
	void ShowMachineInfo();
};

// The program's main body: shows the main window until the user closes it.
void RunMainWindow();
