#pragma once
// The GUI entry sequence of a program.
//
//   GUI_APP_MAIN
//   {
//       RunMainWindow();
//   }
namespace fw {

// Runs `body` inside the GUI entry sequence, in this order: the window system is
// brought up; the command line and the environment are stored; `body` runs; top
// windows still open are closed; the user log gets its last line and is deleted
// (only when it is on); the window system is shut down; the exit code is returned.
// Without a display the program cannot start: a message goes to stderr, `body` does
// not run and the result is 1.
int RunGuiApp(int argc, char** argv, void (*body)());

} // namespace fw

#define GUI_APP_MAIN                                                                   \
	static void GuiAppMain_();                                                         \
	int main(int argc, char** argv) { return fw::RunGuiApp(argc, argv, GuiAppMain_); } \
	static void GuiAppMain_()
