#include <Talvex/Talvex/FileSearch.h>

#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>
#include <framework/core/Translate.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace talvex {

namespace {

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadBlock(int fd, char* buffer, size_t size)
{
	size_t done = 0;
	while(done < size) {
		ssize_t n = read(fd, buffer + done, size - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n < 0)
			return -1;
		if(n == 0)
			break;
		done += size_t(n);
	}
	return ssize_t(done);
}

} // namespace

int CompareFiles(const char* first, const char* second)
{
	int a = OpenFileForReading(first);
	if(a < 0)
		return -1;
	int b = OpenFileForReading(second);
	if(b < 0) {
		close(a);
		return -1;
	}
	std::vector<char> bufferA(8192), bufferB(8192);
	int result = 0;
	for(;;) {
		ssize_t na = ReadBlock(a, bufferA.data(), bufferA.size());
		ssize_t nb = ReadBlock(b, bufferB.data(), bufferB.size());
		if(na < 0 || nb < 0) {
			result = -1;
			break;
		}
		if(na != nb || std::memcmp(bufferA.data(), bufferB.data(), size_t(na)) != 0)
			break;
		if(na == 0) {
			result = 1;
			break;
		}
	}
	if(close(a) != 0)
		result = -1;
	if(close(b) != 0)
		result = -1;
	return result;
}

int FileContainsText(const char* path, const String& text)
{
	int fd = OpenFileForReading(path);
	FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
	if(!f) {
		if(fd >= 0)
			close(fd);
		return -1;
	}
	int result = 0;
	size_t k = 0;
	int c;
	while(!text.empty() && (c = std::fgetc(f)) != EOF) {
		if(c == static_cast<unsigned char>(text[k])) {
			if(++k == text.size()) {
				result = 1;
				break;
			}
		}
		else if(k > 0) {
			// Go on from the byte after the first one of the failed partial match.
			std::fseek(f, -long(k), SEEK_CUR);
			k = 0;
		}
	}
	std::fclose(f);
	return result;
}

bool NameFilterPasses(const char* name, const std::vector<String>& includes, const std::vector<String>& excludes)
{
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
	return FindFilesUnder(folder, {filePattern}, {}, {}, {}, text, errors);
}

std::vector<String> FindFilesUnder(const String& folder, const String& filePattern, const String& text)
{
	std::vector<String> errors;
	return FindFilesUnder(folder, filePattern, text, errors);
}

} // namespace talvex
