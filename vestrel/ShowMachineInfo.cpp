/*
 * Reads the machine identity, then shows the current folder, several identity fields and shell
 * folders in successive prompts.
 */
#include <vestrel/vestrel.h>

#include <framework/core/Path.h>
#include <framework/gui/Prompt.h>
#include <framework/gui/ShellFolders.h>
#include <framework/richtext/DeQtf.h>
#include <identity/MachineIdentity.h>

using namespace fw;

void vestrel::ShowMachineInfo()
{
	String manufacturer, product, biosVersion, serial;
	int processors = 0;
	talvex::ReadMachineIdentity(manufacturer, product, biosVersion, processors, serial);

	PromptOK(DeQtf(GetCurrentDirectory()));
	// The identity texts come from outside the program: shown literally, never as markup.
	PromptOK(DeQtf(serial));
	PromptOK(DeQtf(manufacturer));
	PromptOK(DeQtf(product));
	PromptOK("\1" + GetCurrentDirectory());
	// The shell folder paths are escaped with DeQtf before display, like the current folder above.
	PromptOK(DeQtf(GetDesktopFolder()));
	PromptOK(DeQtf(GetProgramsFolder()));
	PromptOK(DeQtf(GetAppDataFolder()));
}
