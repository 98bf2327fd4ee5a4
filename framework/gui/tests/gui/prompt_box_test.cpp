// Message boxes under a real window manager (openbox) on a private X server: what they
// show, that the caption and the button fit, and screenshots for a person to look at.
#include <framework/core/FileSystem.h>
#include <framework/gui/Prompt.h>
#include <testing/BuildPaths.h>
#include <testing/Process.h>
#include <testing/Wait.h>
#include <testing/Xvfb.h>

#include "gtk_widgets.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace fw;
using namespace fw::testing;

namespace {

const String kShots = fw::testing::BuildPath("framework/gui/screenshots");

int TextWidth(GtkWidget* widget, const char* text)
{
	PangoLayout* layout = gtk_widget_create_pango_layout(widget, text);
	int width = 0;
	pango_layout_get_pixel_size(layout, &width, nullptr);
	g_object_unref(layout);
	return width;
}

// What a box looked like once the window manager had framed and GTK had drawn it.
struct Seen {
	bool framed = false;
	GdkRectangle frame{};   // the window manager's frame, on the screen
	GdkRectangle window{};  // the box itself
	GtkAllocation button{}; // the OK button, inside the box
	int captionWidth = 0;   // the caption in the box's own font
	String shot;
};

// Shows `qtf` in a box and, once it is framed and drawn, records it and dismisses it;
// dismisses it unframed when `wmGone` says that no window manager will frame it.
Seen ShowBox(const String& qtf, const String& shotName, const std::function<bool()>& wmGone)
{
	Seen seen;
	struct Poll {
		Seen* seen;
		String shotName;
		const std::function<bool()>* wmGone;
		bool drawn = false;
		int ticks = 0;
	} poll{&seen, shotName, &wmGone};
	guint id = g_timeout_add(
		50, [](gpointer p) -> gboolean {
			Poll& poll = *static_cast<Poll*>(p);
			GtkWidget* dialog = gui_test::FindDialog();
			if(!dialog)
				return G_SOURCE_CONTINUE;
			if(++poll.ticks > 1200 || (*poll.wmGone)()) { // a minute: the window manager never framed it
				gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
				return G_SOURCE_REMOVE;
			}
			GdkWindow* gdk = gtk_widget_get_window(dialog);
			if(!gdk || !gtk_widget_get_mapped(dialog))
				return G_SOURCE_CONTINUE;
			GdkRectangle frame, window;
			gdk_window_get_frame_extents(gdk, &frame);
			gdk_window_get_origin(gdk, &window.x, &window.y);
			window.width = gdk_window_get_width(gdk);
			window.height = gdk_window_get_height(gdk);
			if(frame.height <= window.height) // not decorated yet
				return G_SOURCE_CONTINUE;
			Seen& s = *poll.seen;
			s.framed = true;
			s.frame = frame;
			s.window = window;
			std::vector<GtkWidget*> buttons;
			gui_test::FindWidgets(dialog, GTK_TYPE_BUTTON, buttons);
			if(!buttons.empty())
				gtk_widget_get_allocation(buttons[0], &s.button);
			s.captionWidth = TextWidth(dialog, gtk_window_get_title(GTK_WINDOW(dialog)));
			// Let GTK paint, then take the frame with its caption off the screen.
			while(gtk_events_pending())
				gtk_main_iteration();
			std::filesystem::create_directories(kShots);
			s.shot = kShots + "/" + poll.shotName + ".png";
			String crop = std::to_string(frame.width) + "x" + std::to_string(frame.height) + "+" +
		                  std::to_string(frame.x) + "+" + std::to_string(frame.y);
			RunCommand({"import", "-window", "root", "-crop", crop, "+repage", s.shot}, 30000);
			gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
			return G_SOURCE_REMOVE;
		},
		&poll);
	PromptOK(qtf);
	g_source_remove(id); // already gone when it removed itself; harmless then
	return seen;
}

class PromptBox : public ::testing::Test {
protected:
	void SetUp() override
	{
		String error;
		ASSERT_TRUE(fw::testing::StartXvfb(&error)) << error;
		wmLog = fw::testing::BuildPath("testing/logs/openbox-" + std::to_string(getpid()) + ".log");
		ASSERT_TRUE(wm.Start({"openbox", "--sm-disable"}, "/", {}, wmLog, wmLog));
		bool up = WaitUntil([this] { return WmEnded() || WmMarkedTheScreen(); });
		ASSERT_FALSE(WmEnded()) << "openbox ended\n"
								<< Report();
		ASSERT_TRUE(up) << "openbox did not start\n"
						<< Report();
		// GTK opens the display only now: GDK remembers for a while that it found no
		// window manager.
		ASSERT_TRUE(fw::testing::StartWindowSystem(&error)) << error;
	}
	// The root window names the window manager's check window, and that window names
	// itself: a mark left by one that has gone names a window that is no more.
	static bool WmMarkedTheScreen()
	{
		auto checkWindow = [](const std::vector<String>& where) {
			std::vector<String> args = {"xprop"};
			args.insert(args.end(), where.begin(), where.end());
			args.push_back("_NET_SUPPORTING_WM_CHECK");
			CommandResult r = RunCommand(args, 10000);
			size_t at = r.out.find("window id # ");
			return r.exitCode == 0 && at != String::npos ? r.out.substr(at + 12, r.out.find('\n', at) - at - 12) : String();
		};
		String id = checkWindow({"-root"});
		return !id.empty() && checkWindow({"-id", id}) == id;
	}
	bool WmEnded()
	{
		if(!wmEnded)
			wmEnded = wm.Wait(0, wmCode);
		return wmEnded;
	}
	// What a person needs to see why a box was not framed.
	String Report()
	{
		String text = "display " + XvfbDisplay() + (WmEnded() ? ", openbox ended with " + std::to_string(wmCode) : ", openbox runs") + "\n";
		text += RunCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"}).out;
		text += RunCommand({"xwininfo", "-root", "-tree"}).out;
		text += "openbox said:\n" + LoadFile(wmLog) + "Xvfb said:\n" + LoadFile(XvfbLog());
		return text;
	}
	ChildProcess wm;
	bool wmEnded = false;
	int wmCode = -1;
	String wmLog;
};

} // namespace

TEST_F(PromptBox, EveryBoxShowsItsCaptionAndItsButton)
{
	struct Case {
		const char* name;
		String qtf;
	};
	const Case cases[] = {
		{"box-empty", ""},
		{"box-serial", "Serial&[* 12] `[x`]"},
		{"box-formatted", "[*4 A heading]&[@3 Red], [/ italic], [C code], x[` 2] and [_ underlined]&"
	                      "{{1:1 [* Key]:: Value:: [* Other]:: More}}"},
		{"box-centred", "[= A centred line&and a second]"},
		{"box-path", "\1/home/user/a rather long folder name/with [brackets] & ampersands/and more/"
	                 "deeper still/file.txt\1"},
	};
	for(const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Seen s = ShowBox(c.qtf, c.name, [this] { return WmEnded(); });
		ASSERT_TRUE(s.framed) << "the window manager did not frame the box\n"
							  << Report();
		EXPECT_GE(s.window.width, s.captionWidth + 100) << "too narrow for its caption and the title-bar buttons";
		EXPECT_GE(s.button.x, 0);
		EXPECT_LE(s.button.x + s.button.width, s.window.width);
		EXPECT_LE(s.button.y + s.button.height, s.window.height);
		EXPECT_TRUE(std::filesystem::exists(s.shot)) << "no screenshot";
	}
	EXPECT_EQ(gui_test::FindDialog(), nullptr);
}
