#pragma once
// The small built-in pictures of the controls.
#include <framework/draw/Image.h>

namespace fw {

struct CtrlImg {
	// A black arrow pointing right on a transparent 8 x 8 square, inside its
	// one-pixel border.
	static Image smallright();
};

} // namespace fw
