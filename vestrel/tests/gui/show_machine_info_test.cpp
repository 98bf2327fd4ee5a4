// The button's action, driven in-process: the boxes are recorded, not shown.
#include <vestrel/vestrel.h>

#include <framework/gui/Prompt.h>
#include <framework/richtext/DeQtf.h>
#include <framework/gui/ShellFolders.h>
#include <framework/platform/SystemRoot.h>
#include <framework/platform/WmiProvider.h>
#include <testing/ScopedEnv.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace fw;
namespace fs = std::filesystem;

namespace {

// A machine in a temporary folder: DMI files under a system root, a home with a
// desktop, two configuration folders and two working folders whose names hold QTF
// markup characters.
class MachineInfoTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		base = tmp.Path();
		root = base + "/root";
		oldCwd = fs::current_path();
		home = base + "/home";
		desktop = home + "/Desk&top [1]";
		config = base + "/config `a`";
		otherConfig = base + "/other*config";
		firstCwd = base + "/work [a]&b";
		secondCwd = base + "/second_dir/x";
		// Folders exist both where they are and below the system root, so the result
		// does not depend on which of the two the folder lookup consults.
		for(const String& dir : {desktop, config, otherConfig, firstCwd, secondCwd, String("/usr/bin")})
			MakeFolder(dir);
		for(const String& dir : {config, otherConfig})
			WriteBoth(dir + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk&top [1]\"\n");
		env.Set("HOME", home).Set("XDG_CONFIG_HOME", config);
		SetDmi("sys_vendor", "  Maker & Co [x]\n");
		SetDmi("product_name", "Model `7\n");
		SetDmi("board_serial", "SN&12[*3]\n");
		platform::SetSystemRootForTesting(root);
		fs::current_path(firstCwd);
	}

	void TearDown() override
	{
		platform::SetSystemRootForTesting("/");
		fs::current_path(oldCwd);
	}

	void MakeFolder(const String& dir)
	{
		if(dir != "/usr/bin")
			fs::create_directories(dir);
		fs::create_directories(root + dir);
	}

	void WriteBoth(const String& path, const String& text)
	{
		std::ofstream(path) << text;
		std::ofstream(root + path) << text;
	}

	void SetDmi(const String& name, const String& text)
	{
		fs::create_directories(root + "/sys/class/dmi/id");
		std::ofstream(root + "/sys/class/dmi/id/" + name) << text;
	}

	fw::testing::TempFolder tmp;
	fw::testing::ScopedEnv env; // restores what the test changes as well
	String base, root, home, desktop, config, otherConfig, firstCwd, secondCwd;
	fs::path oldCwd;
};

} // namespace

TEST_F(MachineInfoTest, OnePressShowsEightBoxesWithEachFolderReadJustBeforeItsBox)
{
	const String programs = GetProgramsFolder();
	ASSERT_FALSE(programs.empty());
	vestrel window;
	// Between the boxes the user's world changes: a box must show the state of its own moment.
	PromptRecorder boxes([&](const String&) {
		if(boxes.Texts().size() == 1)
			fs::current_path(secondCwd);
		if(boxes.Texts().size() == 7)
			setenv("XDG_CONFIG_HOME", otherConfig.c_str(), 1);
	});
	window.btnDoSomething.Action();

	const std::vector<String> expected = {
		DeQtf(firstCwd),
		"SN`&12`[`*3`]", // the identity texts are shown literally
		"Maker `& Co `[x`]",
		"Model ``7",
		"\1" + secondCwd, // raw text, read again after the first box
		DeQtf(desktop),
		DeQtf(programs),
		DeQtf(otherConfig),
	};
	EXPECT_EQ(boxes.Texts(), expected);
}

TEST_F(MachineInfoTest, ASecondPressGathersEverythingAgain)
{
	// The machine's own WMI answers, counted: each press asks anew, before its first box.
	int queries = 0;
	platform::ScopedWmiProvider counting([&] {
		queries++;
		return platform::DmiWmiClasses();
	});
	std::vector<int> queriesAtBox;
	PromptRecorder boxes([&](const String&) { queriesAtBox.push_back(queries); });
	vestrel window;
	window.btnDoSomething.Action();
	SetDmi("board_serial", "SECOND\n");
	SetDmi("sys_vendor", "Other maker\n");
	fs::current_path(secondCwd);
	window.btnDoSomething.Action();

	ASSERT_EQ(boxes.Texts().size(), 16u);
	EXPECT_EQ(queriesAtBox.front(), 3); // manufacturer, product and serial
	EXPECT_EQ(queriesAtBox.back(), 6);
	std::vector<String> second(boxes.Texts().begin() + 8, boxes.Texts().end());
	EXPECT_EQ(second[0], DeQtf(secondCwd));
	EXPECT_EQ(second[1], "SECOND");
	EXPECT_EQ(second[2], "Other maker");
	EXPECT_EQ(second[3], "Model ``7");
	EXPECT_EQ(second[4], "\1" + secondCwd);
}

TEST_F(MachineInfoTest, MissingSourcesGiveEmptyBoxesInTheirPlace)
{
	fs::remove_all(root + "/sys");
	fs::remove(config + "/user-dirs.dirs");
	fs::remove(root + config + "/user-dirs.dirs");
	vestrel window;
	PromptRecorder boxes;
	window.btnDoSomething.Action();
	ASSERT_EQ(boxes.Texts().size(), 8u);
	EXPECT_EQ(boxes.Texts()[1], ""); // no serial
	EXPECT_EQ(boxes.Texts()[2], "");
	EXPECT_EQ(boxes.Texts()[3], "");
	EXPECT_EQ(boxes.Texts()[5], ""); // no desktop folder
	EXPECT_EQ(boxes.Texts()[7], DeQtf(config));
}

TEST(MainWindow, IsBuiltFromItsLayout)
{
	vestrel window;
	EXPECT_EQ(window.GetTitle(), "Vestrel program");
	EXPECT_EQ(window.GetLayoutId(), "vestrelLayout");
	Size size = Ctrl::LayoutZoom(449, 252);
	EXPECT_EQ(window.GetRect(), Rect(Point(0, 0), size));
	EXPECT_EQ(window.GetMinSize(), size);
	ASSERT_EQ(window.GetChildren().size(), 1u);
	EXPECT_EQ(window.GetChildren()[0], &window.btnDoSomething);
	EXPECT_EQ(window.btnDoSomething.GetLabel(), "Get System Information");
	EXPECT_EQ(window.btnDoSomething.GetLayoutId(), "btnDoSomething");
	EXPECT_EQ(window.btnDoSomething.GetRect(),
	          Rect(Point(Ctrl::HorzLayoutZoom(141), Ctrl::VertLayoutZoom(84)),
	               Size(Ctrl::HorzLayoutZoom(174), Ctrl::VertLayoutZoom(49))));
}
