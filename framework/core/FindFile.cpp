#include <framework/core/FindFile.h>

#include <framework/core/Path.h>
#include <framework/core/PatternMatch.h>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

namespace fw {

namespace {

// NTFS orders names by their upper-case form.
char Fold(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool NameLess(const String& a, const String& b)
{
	size_t n = std::min(a.size(), b.size());
	for(size_t i = 0; i < n; i++)
		if(Fold(a[i]) != Fold(b[i]))
			return static_cast<unsigned char>(Fold(a[i])) < static_cast<unsigned char>(Fold(b[i]));
	if(a.size() != b.size())
		return a.size() < b.size();
	return a < b;
}

} // namespace

bool FindFile::Search(const String& pattern)
{
	entries.clear();
	current = 0;
	folder = GetFileDirectory(pattern);
	String mask = GetFileName(pattern);
	if(mask.empty())
		return false;
	DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
	if(!dir)
		return false;
	while(dirent* e = readdir(dir)) {
		String name = e->d_name;
		if(name == "." || name == ".." || !PatternMatch(mask, name))
			continue;
		struct stat st;
		if(lstat(AppendFileName(folder, name).c_str(), &st) != 0)
			continue; // gone since it was listed
		entries.push_back({name, st.st_size, st.st_mtime, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)});
	}
	closedir(dir);
	std::sort(entries.begin(), entries.end(),
	          [](const Entry& a, const Entry& b) { return NameLess(a.name, b.name); });
	return !entries.empty();
}

bool FindFile::Next()
{
	if(current < entries.size())
		current++;
	return current < entries.size();
}

String FindFile::GetName() const { return *this ? entries[current].name : String(); }
String FindFile::GetPath() const { return *this ? AppendFileName(folder, GetName()) : String(); }
int64 FindFile::GetLength() const { return *this ? entries[current].length : 0; }
Time FindFile::GetLastWriteTime() const
{
	if(!*this)
		return Time();
	std::time_t t = std::time_t(entries[current].mtime);
	std::tm local;
	if(!localtime_r(&t, &local))
		return Time();
	return Time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
	            local.tm_sec);
}
bool FindFile::IsDirectory() const { return *this && entries[current].directory; }
bool FindFile::IsSymLink() const { return *this && entries[current].link; }
bool FindFile::IsHidden() const { return *this && entries[current].name[0] == '.'; }

} // namespace fw
