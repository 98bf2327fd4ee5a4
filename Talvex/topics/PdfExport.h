#pragma once
// Printing topics into a drawing target page by page.
#include <framework/draw/Draw.h>

namespace talvex {

// Lays the QTF text out into pages of 3968 x 6074 dots placed at the target's origin
// and prints them, each between a start and an end of a page of the target.
void QtfToPdfPage(fw::Draw& target, const char* qtf);

} // namespace talvex
