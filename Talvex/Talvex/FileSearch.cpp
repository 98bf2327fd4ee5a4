/*
 * Answers questions about files with three-way results and walks folder trees. CompareFiles reads
 * two files in step, FileContainsText hands an open descriptor to the text search, and
 * FindFilesUnder recurses through folders, filtering folders by full path and files by name
 * through NameFilterPasses, then optionally by content. The shorter FindFilesUnder forms supply
 * empty filter lists or an error list and end in the recursive one.
 */
#include <Talvex/Talvex/FileSearch.h>

#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/TextSearch.h>
#include <framework/core/Translate.h>

#include <cstring>

using namespace fw;

namespace talvex {

int CompareFiles(const char* first, const char* second)
{
	Fd a(OpenFileForReading(first));
	if(!a)
		return -1;
	Fd b(OpenFileForReading(second));
	if(!b)
		return -1;
	std::vector<char> bufferA(8192), bufferB(8192);
	int result = 0;
	for(;;) {
		// ReadFull fills each buffer as far as the file allows, so equal files give equal counts
		// in every round. Example: files of 8192 and 8193 bytes match in the first round; in the
		// second 0 != 1, so the result stays 0.
		auto na = ReadFull(a.Get(), bufferA.data(), bufferA.size());
		auto nb = ReadFull(b.Get(), bufferB.data(), bufferB.size());
		if(na < 0 || nb < 0) {
			result = -1;
			break;
		}
		if(na != nb || std::memcmp(bufferA.data(), bufferB.data(), size_t(na)) != 0)
			break;
		// Reached only with equal chunks, so a zero count here means both files ended together.
		if(na == 0) {
			result = 1;
			break;
		}
	}
	// A failed close turns any answer into -1.
	if(!a.Close())
		result = -1;
	if(!b.Close())
		result = -1;
	return result;
}

int FileContainsText(const char* path, const String& text)
{
	Fd fd(OpenFileForReading(path));
	if(!fd)
		return -1;
	return SearchText(fd.Get(), text);
}

bool NameFilterPasses(const char* name, const std::vector<String>& includes, const std::vector<String>& excludes)
{
	// With no include patterns every name passes this loop.
	for(const String& p : includes)
		if(!PatternMatch(p.c_str(), name))
			return false;
	for(const String& p : excludes)
		if(PatternMatch(p.c_str(), name))
			return false;
	return true;
}

void FindFilesUnder(const String& folder, const std::vector<String>& fileIncludes,
                    const std::vector<String>& folderIncludes, const std::vector<String>& fileExcludes,
                    const std::vector<String>& folderExcludes, const String& text,
                    std::vector<String>& found, std::vector<String>& errors)
{
	for(FindFile ff(AppendFileName(folder, "*")); ff; ff.Next()) {
		String name = ff.GetName();
		String path = AppendFileName(folder, name);
		if(ff.IsDirectory()) {
			// Folders are matched by their full path, the files below them by their name alone.
			if(NameFilterPasses(path.c_str(), folderIncludes, folderExcludes))
				FindFilesUnder(path, fileIncludes, folderIncludes, fileExcludes, folderExcludes,
				               text, found, errors);
			continue;
		}
		if(!NameFilterPasses(name.c_str(), fileIncludes, fileExcludes))
			continue;
		if(text.empty()) {
			found.push_back(path);
			continue;
		}
		int contains = FileContainsText(path.c_str(), text);
		// A result of 0 drops the file silently; only an open or read failure is reported.
		if(contains == 1)
			found.push_back(path);
		else if(contains < 0)
			errors.push_back(path + ": " + t_("Impossible to open file"));
	}
}

std::vector<String> FindFilesUnder(const String& folder, const std::vector<String>& fileIncludes,
                                   const std::vector<String>& folderIncludes, const std::vector<String>& fileExcludes,
                                   const std::vector<String>& folderExcludes, const String& text,
                                   std::vector<String>& errors)
{
	std::vector<String> found;
	errors.clear();
	FindFilesUnder(folder, fileIncludes, folderIncludes, fileExcludes, folderExcludes, text,
	               found, errors);
	return found;
}

std::vector<String> FindFilesUnder(const String& folder, const String& filePattern, const String& text,
                                   std::vector<String>& errors)
{
	// The pattern is the only file include; with the other lists empty, every folder is entered
	// and nothing is excluded.
	return FindFilesUnder(folder, {filePattern}, {}, {}, {}, text, errors);
}

std::vector<String> FindFilesUnder(const String& folder, const String& filePattern, const String& text)
{
	std::vector<String> errors;
	return FindFilesUnder(folder, filePattern, text, errors);
}

} // namespace talvex
