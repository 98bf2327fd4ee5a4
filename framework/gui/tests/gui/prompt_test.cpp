/*
 * Checks that a PromptRecorder captures each PromptOK text, even an empty one, and passes it to
 * its callback as it is shown. Once a nested recorder is destroyed, the outer one records again.
 */
#include <framework/gui/Prompt.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(PromptRecorder, RecordsEachTextWhenItIsShown)
{
	PromptRecorder outer;
	std::vector<String> seenDuring;
	{
		PromptRecorder inner([&](const String& qtf) { seenDuring.push_back(qtf); });
		PromptOK("first [* bold]");
		PromptOK("");
		EXPECT_EQ(inner.Texts(), (std::vector<String>{"first [* bold]", ""}));
	}
	EXPECT_EQ(seenDuring, (std::vector<String>{"first [* bold]", ""}));
	PromptOK("after");
	EXPECT_EQ(outer.Texts(), std::vector<String>{"after"}); // the inner one no longer records
}
