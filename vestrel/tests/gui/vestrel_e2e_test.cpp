// The real program in a real window on a private X server, driven with xdotool.
#include <framework/gui/Ctrl.h>
#include <testing/BuildPaths.h>
#include <testing/Process.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>
#include <testing/Wait.h>
#include <testing/Windows.h>
#include <testing/Xvfb.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace fw;
using namespace fw::testing;
namespace fs = std::filesystem;

namespace {

const String kProgram = fw::testing::BuildPath("vestrel/vestrel");
const String kShots = fw::testing::BuildPath("vestrel/screenshots");

Size WindowSize(const String& id)
{
	CommandResult r = RunCommand({"xdotool", "getwindowgeometry", "--shell", id}, 5000);
	Size size(-1, -1);
	std::istringstream in(r.out);
	for(String line; std::getline(in, line);) {
		if(line.rfind("WIDTH=", 0) == 0)
			size.cx = atoi(line.c_str() + 6);
		if(line.rfind("HEIGHT=", 0) == 0)
			size.cy = atoi(line.c_str() + 7);
	}
	return size;
}

// Saves a picture of window `id` once the program has painted it: a window just mapped
// may still be one plain colour.
bool Screenshot(const String& id, const String& file)
{
	fs::create_directories(kShots);
	const String path = kShots + "/" + file;
	return WaitUntil([&] {
		if(RunCommand({"import", "-window", id, path}, 10000).exitCode != 0)
			return false;
		CommandResult colours = RunCommand({"identify", "-format", "%k", path}, 10000);
		return colours.exitCode == 0 && atoi(colours.out.c_str()) > 1;
	});
}

// What a window manager sends when the user clicks the close box of a window.
bool RequestClose(const String& id)
{
	Display* display = XOpenDisplay(nullptr);
	if(!display)
		return false;
	XEvent e{};
	e.xclient.type = ClientMessage;
	e.xclient.window = static_cast<Window>(std::stoul(id));
	e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	e.xclient.format = 32;
	e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
	e.xclient.data.l[1] = CurrentTime;
	bool sent = XSendEvent(display, e.xclient.window, False, NoEventMask, &e) != 0;
	XFlush(display);
	XCloseDisplay(display);
	return sent;
}

class VestrelProgram : public ::testing::Test {
protected:
	void SetUp() override
	{
		workDir = tmp.Folder("work [dir] & more");
		const String home = tmp.Folder("home");
		const String config = tmp.Folder("home/.config");
		env = {
			"HOME=" + home,
			"XDG_CONFIG_HOME=" + config,
			"LSAN_OPTIONS=suppressions=" + fw::testing::SourcePath("testing/lsan.supp"),
		};
		// This process measures the expected layout zoom with the program's GTK settings
		// (a font set in the user's own settings.ini would otherwise differ).
		scopedEnv.Set("HOME", home).Set("XDG_CONFIG_HOME", config);
		String error;
		ASSERT_TRUE(StartWindowSystem(&error)) << error;
	}

	void TearDown() override { program.Kill(); }

	fw::testing::TempFolder tmp;
	fw::testing::ScopedEnv scopedEnv;
	String workDir;
	std::vector<String> env;
	ChildProcess program;
};

} // namespace

TEST_F(VestrelProgram, ShowsItsWindowAndEightBoxesAndEndsWithZero)
{
	ASSERT_TRUE(program.Start({kProgram, "--an-ignored-argument"}, workDir, env));
	String window = WaitForWindow("Vestrel program", "", 60000);
	ASSERT_FALSE(window.empty()) << "no window titled \"Vestrel program\" appeared";

	Size expected = Ctrl::LayoutZoom(449, 252);
	EXPECT_EQ(WindowSize(window), expected);
	EXPECT_TRUE(Screenshot(window, "main-window.png"));

	int x = Ctrl::HorzLayoutZoom(141) + Ctrl::HorzLayoutZoom(174) / 2;
	int y = Ctrl::VertLayoutZoom(84) + Ctrl::VertLayoutZoom(49) / 2;
	ASSERT_EQ(RunCommand({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
	                      "click", "1"})
	              .exitCode,
	          0);

	// Each box carries the program's name as its caption and appears only after the
	// previous one was dismissed.
	String box;
	for(int i = 1; i <= 8; i++) {
		SCOPED_TRACE("box " + std::to_string(i));
		box = WaitForWindow("vestrel", box, 30000);
		ASSERT_FALSE(box.empty()) << "the box did not appear";
		if(i == 1) {
			EXPECT_TRUE(Screenshot(box, "first-box.png"));
		}
		ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", box}).exitCode, 0);
		ASSERT_EQ(RunCommand({"xdotool", "key", "Return"}).exitCode, 0);
		ASSERT_TRUE(WaitUntilWindowGone("vestrel", box, 30000)) << "the box was not dismissed";
	}

	// The program ends only after the button's action has returned: a ninth box would
	// keep it running, or be in the window list until it ends.
	ASSERT_TRUE(RequestClose(window));
	int code = -1;
	bool ninthBox = false;
	bool ended = WaitUntil([&] {
		if(!VisibleWindows("vestrel").empty())
			ninthBox = true;
		return program.Wait(0, code);
	});
	ASSERT_TRUE(ended) << "the program did not end after its window was closed";
	EXPECT_FALSE(ninthBox) << "a ninth box appeared";
	EXPECT_EQ(code, 0);
}

TEST_F(VestrelProgram, WithoutADisplayItSaysSoAndFails)
{
	String errors = tmp / "stderr.txt";
	env.push_back("DISPLAY=");
	ASSERT_TRUE(program.Start({kProgram}, workDir, env, errors));
	int code = -1;
	ASSERT_TRUE(program.Wait(20000, code));
	EXPECT_EQ(code, 1);
	std::ifstream in(errors);
	std::stringstream text;
	text << in.rdbuf();
	EXPECT_NE(text.str().find("cannot open the display"), String::npos) << text.str();
}
