#pragma once
// Looking into files: byte comparison, text search, name filters, and the search of
// a folder tree. Three-way answers: 1 equal/found, 0 different/not found, -1 error.
#include <framework/core/String.h>

#include <vector>

namespace talvex {

// 1 when both files hold the same bytes, 0 when they differ, -1 when one cannot be
// opened or read.
int CompareFiles(const char* first, const char* second);

// 1 when the text's bytes occur in the file, 0 when not (always for an empty text),
// -1 when the file cannot be opened or a read fails. Reads in chunks.
int FileContainsText(const char* path, const fw::String& text);

// The name matches every include pattern and no exclude pattern (PatternMatch).
bool NameFilterPasses(const char* name, const std::vector<fw::String>& includes, const std::vector<fw::String>& excludes);

// Appends to `found` the paths of the files below `folder` whose names pass the file
// filter (and that contain `text` unless it is empty), descending into the folders
// whose full paths pass the folder filter; depth first, in listing order. A file
// that cannot be searched appends "PATH: Impossible to open file" to `errors`.
void FindFilesUnder(const fw::String& folder, const std::vector<fw::String>& fileIncludes,
                    const std::vector<fw::String>& folderIncludes, const std::vector<fw::String>& fileExcludes,
                    const std::vector<fw::String>& folderExcludes, const fw::String& text,
                    std::vector<fw::String>& found, std::vector<fw::String>& errors);

// The same, returning the found list; `errors` is cleared first.
std::vector<fw::String> FindFilesUnder(const fw::String& folder, const std::vector<fw::String>& fileIncludes,
                                       const std::vector<fw::String>& folderIncludes, const std::vector<fw::String>& fileExcludes,
                                       const std::vector<fw::String>& folderExcludes, const fw::String& text,
                                       std::vector<fw::String>& errors);
std::vector<fw::String> FindFilesUnder(const fw::String& folder, const fw::String& filePattern,
                                       const fw::String& text, std::vector<fw::String>& errors);
std::vector<fw::String> FindFilesUnder(const fw::String& folder, const fw::String& filePattern,
                                       const fw::String& text);

} // namespace talvex
