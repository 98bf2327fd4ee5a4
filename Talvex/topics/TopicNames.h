#pragma once
// The three names of a topic: its file (ROOT/PACKAGE/GROUP.tpp/TOPIC.tpp), its link
// ("topic://PACKAGE/GROUP/TOPIC") and its HTML page ("GROUP$PACKAGE$TOPIC.html").
#include <framework/core/String.h>

namespace talvex {

// The link of a topic file, from the path alone (nothing is read): the file's title
// is the topic, its folder's title the group, the title of the folder above that the
// package. So ".../Core/src.tpp/String$en-us.tpp" gives "topic://Core/src/String$en-us"
// and a package folder "pkg.old" gives the package "pkg".
fw::String PathToTopicLink(const fw::String& path);

// GROUP + "$" + PACKAGE + "$" + TOPIC + ".html", the parts as they stand (a nested
// package keeps its "/"); the link's label plays no part.
fw::String TopicHtmlFileName(const char* link);

// The text (QTF) of the application's built-in topic that the link names; empty when
// no such topic was registered.
fw::String TopicText(const char* link);

// The character filter that turns a label into an anchor name: ASCII letters and
// digits stay, every other value (every byte of a multi-byte character too) is ".".
int AnchorChar(int c);

// A relative path (a page name, a topic's place below a root folder) that stays
// inside the folder it is joined to: not empty, not absolute, no component "..".
bool StaysInsideFolder(const fw::String& name);

} // namespace talvex
