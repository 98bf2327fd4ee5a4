#pragma once
// The program's main window: one button that shows the machine's identity.
#include <framework/gui/Button.h>
#include <framework/gui/TopWindow.h>

namespace {
// until framework/core has t_
inline const char* t_(const char* text) { return text; }
} // namespace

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
