#pragma once
// Modal message boxes.
#include <framework/core/String.h>

#include <functional>
#include <vector>

namespace fw {

// A modal information box: an information beep and icon, the application's title
// (the executable's name) as caption, `qtf` read by ParseQTF and shown in the box's
// font (Pango markup), and one button labelled with the translation of "OK". The box
// is never narrower than its caption needs beside a window manager's title-bar
// buttons. Returns when the user has dismissed it.
void PromptOK(const String& qtf);

// Test seam: while a PromptRecorder lives, PromptOK records its text (and calls
// `onPrompt` with it) instead of showing a box. Recorders nest; the innermost records.
class PromptRecorder {
public:
	explicit PromptRecorder(std::function<void(const String& qtf)> onPrompt = {});
	~PromptRecorder();
	PromptRecorder(const PromptRecorder&) = delete;
	PromptRecorder& operator=(const PromptRecorder&) = delete;

	const std::vector<String>& Texts() const { return texts; }

private:
	friend void PromptOK(const String& qtf);
	std::function<void(const String&)> onPrompt;
	std::vector<String> texts;
	PromptRecorder* previous;
};

} // namespace fw
