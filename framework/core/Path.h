#pragma once
// Path texts. The directory separator is "/" only: a backslash or a colon is an
// ordinary character of a Linux file name.
#include <framework/core/String.h>

namespace fw {

// `folder` and `name` joined by one "/", none added when `folder` is empty, already
// ends in "/" or `name` begins with one.
String AppendFileName(const String& folder, const String& name);

// The last component: the text after the last "/".
String GetFileName(const String& path);

// The last component without the text from its last "." on ("a/b.tar.gz" -> "b.tar").
String GetFileTitle(const String& path);

// The last component's text from its last "." to the end; "" when it has no ".".
String GetFileExt(const String& path);

// The path without its last component and the "/" before it; "/" stays for a
// component right below the root ("/a" -> "/").
String GetFileFolder(const String& path);

// The path up to and including its last "/"; "" when there is none.
String GetFileDirectory(const String& path);

// The absolute form: relative to the current directory, "." and ".." resolved on the
// text, repeated "/" collapsed; a trailing "/" is kept.
String GetFullPath(const String& path);

// The current directory; "" when it cannot be read.
String GetCurrentDirectory();

// The user's home folder ($HOME, else the password database).
String GetHomeDirectory();

} // namespace fw
