#pragma once
// Topic documents: the record, the reader of topic files and the application's table
// of built-in topics.
//
// A topic file holds a header line and a QTF body:
//     topic "TITLE";
//     [ $$0,0#00000000000000000000000000000000:Default]
//     [{_}%EN-US [s0; Text&]
// The title is a C string literal (escapes, adjacent literals joined); everything
// after the ";" is the QTF text.
#include <framework/core/String.h>

namespace fw {

struct Topic {
	String title;
	String text;  // QTF
	String link;  // "topic://package/group/topic", when known
	String label; // the label part of the link it was asked for, when known
};

// Topic files above this size are refused unread: real ones are far smaller, and the
// whole file would otherwise be held in memory several times over while it is parsed.
constexpr long long kMaxTopicFileSize = 32 << 20;

// Reads a topic file's content. A text that is not a topic (no header, a malformed
// title, nothing after the header but not ";"), that is larger than kMaxTopicFileSize
// or that is not UTF-8 gives a topic with an empty title and text. UTF-8 is checked in
// the title and in the QTF text outside object payloads (the bytes after
// "@@format:cx&cy"), which are binary by design.
Topic ReadTopic(const String& content);

// Reads a topic file whole and parses it with ReadTopic. A missing or unreadable
// file, one that is not a regular file (a device, a pipe, a folder) or one above
// kMaxTopicFileSize gives an empty topic; at most that much is ever read.
Topic ReadTopicFile(const String& path);

// The application's built-in topics. A program registers each of its topics once at
// start-up under its link (a label in the link is ignored); registering a link again
// replaces the topic.
void RegisterTopic(const String& link, const String& title, const String& qtf);

// The registered topic that the link names (its label ignored), with `link` set to
// the link without label and `label` to the link's label; an empty topic when no
// topic is registered under it.
Topic GetTopic(const char* link);

} // namespace fw
