// Real GTK windows on a private X server.
#include <framework/core/App.h>
#include <framework/core/UsrLog.h>
#include <framework/gui/Button.h>
#include <framework/gui/GuiApp.h>
#include <framework/gui/Prompt.h>
#include <framework/gui/TopWindow.h>
#include <testing/TempFolder.h>
#include <testing/Xvfb.h>

// Must precede the include below, which reads it to generate the sample layout types.
#define LAYOUTFILE <framework/gui/tests/gui/sample.lay>
#include <framework/gui/LayoutFile.h>

#include "gtk_widgets.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

#include <unistd.h>

using namespace fw;
using gui_test::FindDialog;
using gui_test::FindWidgets;

namespace {

class WindowTest : public ::testing::Test {
protected:
	// Every test here needs a display; on failure, error holds the reason and the test stops.
	void SetUp() override
	{
		String error;
		ASSERT_TRUE(fw::testing::StartWindowSystem(&error)) << error;
	}
};

struct SampleWindow : WithSampleLayout<TopWindow> {
	SampleWindow() { CtrlLayout(*this, "Sample window"); }
};

// Runs `step` once the main loop is idle.
void WhenIdle(std::function<void()> step)
{
	// Moved to the heap because the idle source outlives this call; the destroy notify passed last
	// deletes it once the source is removed.
	auto* f = new std::function<void()>(std::move(step));
	// At low priority the step waits until pending events of higher priority have been handled,
	// such as those that show a freshly opened window.
	g_idle_add_full(
		G_PRIORITY_LOW, [](gpointer p) -> gboolean {
		(*static_cast<std::function<void()>*>(p))();
		return G_SOURCE_REMOVE; }, f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Ends a loop that a failing test would leave running.
struct Watchdog {
	guint id;
	explicit Watchdog(std::function<void()> rescue)
	{
		auto* f = new std::function<void()>(std::move(rescue));
		// After ten seconds, records a failure and calls rescue, so that a Run or PromptOK that
		// never ends cannot hang the test program.
		id = g_timeout_add_full(
			G_PRIORITY_DEFAULT, 10000, [](gpointer p) -> gboolean {
			ADD_FAILURE() << "the window did not finish in time";
			(*static_cast<std::function<void()>*>(p))();
			return G_SOURCE_REMOVE; }, f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
	}
	// Removes the timeout when the test ends in time, so it cannot fire inside a later test's
	// loop.
	~Watchdog() { g_source_remove(id); }
};

void SendDeleteEvent(GtkWidget* window)
{
	GdkEvent* e = gdk_event_new(GDK_DELETE);
	// The event takes its own reference to the GdkWindow, which gdk_event_free drops again.
	e->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
	e->any.send_event = TRUE;
	// Dispatched the same way as a window-manager close request, so it goes through TopWindow's
	// delete-event handling.
	gtk_main_do_event(e);
	gdk_event_free(e);
}

} // namespace

TEST_F(WindowTest, ButtonPressRunsTheActionAndClosingEndsRun)
{
	SampleWindow w;
	int presses = 0;
	// Replaces the action for this window's ok button; the idle step clicks it twice.
	w.ok <<= [&] { presses++; };
	Size shown;
	WhenIdle([&] {
		ASSERT_TRUE(w.IsOpen());
		gtk_window_get_size(GTK_WINDOW(w.GetWidget()), &shown.cx, &shown.cy);
		gtk_button_clicked(GTK_BUTTON(w.ok.GetWidget()));
		gtk_button_clicked(GTK_BUTTON(w.ok.GetWidget()));
		SendDeleteEvent(w.GetWidget()); // as when the user closes the window
	});
	// If the delete event fails to end Run, the watchdog closes the window so that Run returns.
	Watchdog watchdog([&] { w.Close(); });
	EXPECT_EQ(w.Run(), 0);
	EXPECT_FALSE(w.IsOpen());
	EXPECT_EQ(presses, 2);
	// The native window's size matches the zoomed layout, because a top window adds no frame to
	// its client size.
	EXPECT_EQ(shown, Ctrl::LayoutZoom(300, 130));
	// Closing also takes away the children's native widgets.
	EXPECT_EQ(w.ok.GetWidget(), nullptr);
}

TEST_F(WindowTest, ALargerSystemFontZoomsTheLayout)
{
	GtkSettings* settings = gtk_settings_get_default();
	gchar* original = nullptr;
	g_object_get(settings, "gtk-font-name", &original, nullptr);

	// The font setting is global to the process; the original is put back before any check, so
	// that a failure cannot leave later tests with a changed font.
	g_object_set(settings, "gtk-font-name", "Sans 10", nullptr);
	// The font size and the layout zoom follow the current setting, so each window is built right
	// after its font is set.
	Size smallFont = Ctrl::StdFontSize();
	SampleWindow small;
	g_object_set(settings, "gtk-font-name", "Sans 20", nullptr);
	Size bigFont = Ctrl::StdFontSize();
	SampleWindow big;
	g_object_set(settings, "gtk-font-name", original, nullptr);
	g_free(original);

	// Doubling the point size must grow the font and the window by more than half in each
	// direction.
	EXPECT_GT(bigFont.cx, smallFont.cx * 3 / 2);
	EXPECT_GT(bigFont.cy, smallFont.cy * 3 / 2);
	Rect s = small.GetRect(), b = big.GetRect();
	EXPECT_GT(b.Width(), s.Width() * 3 / 2);
	EXPECT_GT(b.Height(), s.Height() * 3 / 2);
	// The button keeps its place relative to the window, up to rounding.
	Rect so = small.ok.GetRect(), bo = big.ok.GetRect();
	// The button's position and width, as fractions of the window, stay the same within 1%.
	EXPECT_NEAR(double(bo.left) / b.Width(), double(so.left) / s.Width(), 0.01);
	EXPECT_NEAR(double(bo.top) / b.Height(), double(so.top) / s.Height(), 0.01);
	EXPECT_NEAR(double(bo.Width()) / b.Width(), double(so.Width()) / s.Width(), 0.01);
}

TEST_F(WindowTest, PromptOKShowsAModalInformationBox)
{
	SampleWindow owner;
	// Opened first, so the box can be checked for a transient parent.
	owner.Open();
	bool seen = false;
	WhenIdle([&] {
		GtkWidget* dialog = FindDialog();
		ASSERT_NE(dialog, nullptr);
		seen = true;
		EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "framework_gui_tests");
		EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
		EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(owner.GetWidget()));
		std::vector<GtkWidget*> labels, buttons, images;
		FindWidgets(dialog, GTK_TYPE_LABEL, labels);
		FindWidgets(dialog, GTK_TYPE_BUTTON, buttons);
		FindWidgets(dialog, GTK_TYPE_IMAGE, images);
		ASSERT_EQ(buttons.size(), 1u);
		EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(buttons[0])), "OK");
		ASSERT_FALSE(images.empty());
		const gchar* icon = nullptr;
		gtk_image_get_icon_name(GTK_IMAGE(images[0]), &icon, nullptr);
		EXPECT_STREQ(icon, "dialog-information");
		bool textShown = false;
		for(GtkWidget* l : labels)
			textShown |= String(gtk_label_get_text(GTK_LABEL(l))) == "Serial\n12 [x]";
		EXPECT_TRUE(textShown);
		// Clicking OK ends PromptOK's modal loop, so the checks after the call can run.
		gtk_button_clicked(GTK_BUTTON(buttons[0]));
	});
	Watchdog watchdog([] {
		if(GtkWidget* d = FindDialog())
			gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
	});
	PromptOK("Serial&[* 12] `[x`]");
	EXPECT_TRUE(seen);
	EXPECT_EQ(FindDialog(), nullptr);
}

namespace {
TopWindow* leftOpen = nullptr;
bool upInBody = false;
std::vector<String> argsInBody;
// Records what the body sees, leaves a window open and sets exit code 3, so the test can check
// that RunGuiApp returns that code and closes the window.
void BodyLeavingAWindowOpen()
{
	upInBody = Ctrl::IsWindowSystemUp();
	argsInBody = CommandLine();
	// Static, so the window outlives the body and only RunGuiApp's shutdown can close it.
	static SampleWindow w;
	w.Open();
	leftOpen = &w;
	SetExitCode(3);
}
} // namespace

TEST_F(WindowTest, TheEntrySequenceRunsTheBodyAndClosesWhatItLeft)
{
	fw::testing::TempFolder folder;
	const fw::String log = folder.Write("usrlog");
	// The user log points at a temporary file; the test checks that the file is gone after the app
	// ends.
	ActivateUsrLog(log);
	char name[] = "program", arg[] = "--some option";
	char* argv[] = {name, arg, nullptr};

	EXPECT_EQ(RunGuiApp(2, argv, BodyLeavingAWindowOpen), 3); // the framework's exit code
	EXPECT_TRUE(upInBody);
	// argv[0], the program name, is not part of CommandLine.
	EXPECT_EQ(argsInBody, std::vector<String>{"--some option"});
	ASSERT_NE(leftOpen, nullptr);
	EXPECT_FALSE(leftOpen->IsOpen());
	EXPECT_FALSE(Ctrl::IsWindowSystemUp());
	EXPECT_FALSE(IsUsrLogActive());
	EXPECT_NE(access(log.c_str(), F_OK), 0) << "the user log was not deleted";
	// Resets the process-wide exit code so that later tests do not inherit 3.
	SetExitCode(0);
}
