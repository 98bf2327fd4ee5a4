#include <platform/Trash.h>

#include <platform/SystemRoot.h>

#include <framework/core/Env.h>
#include <framework/core/FileSystem.h>
#include <framework/core/Path.h>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

using fw::AppendFileName;
using fw::String;

namespace {

String Uid() { return std::to_string(getuid()); }

String HomeTrash()
{
	// The XDG base directory rules ignore a relative value.
	String data = fw::GetEnv("XDG_DATA_HOME");
	String base = !data.empty() && data[0] == '/' ? data : AppendFileName(fw::GetHomeDirectory(), ".local/share");
	return AppendFileName(base, "Trash");
}

// Creates the missing folders of `path` (the folder itself included) with `mode`.
bool MakeFolders(const String& path, mode_t mode)
{
	for(size_t i = path.find('/', 1); ; i = path.find('/', i + 1)) {
		String part = path.substr(0, i);
		if(!part.empty() && part.back() != '/' && mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return false;
		if(i == String::npos)
			break;
	}
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of ours that the trash may use: a real folder, not a link, owned by us.
bool IsOwnFolder(const String& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// The device of the nearest existing folder on the way to `path`.
dev_t DeviceOf(String path)
{
	struct stat st;
	while(stat(path.c_str(), &st) != 0 && path.size() > 1)
		path = fw::GetFileFolder(path);
	return st.st_dev;
}

// The highest folder above `path` that is still on device `dev`.
String TopFolder(const String& path, dev_t dev)
{
	String top = fw::GetFileFolder(path);
	while(top != "/") {
		String up = fw::GetFileFolder(top);
		struct stat st;
		if(stat(up.c_str(), &st) != 0 || st.st_dev != dev)
			break;
		top = up;
	}
	return top;
}

// The trash folders that a top folder may hold for us, in the order they are preferred.
std::vector<String> TopTrashes(const String& top)
{
	std::vector<String> trashes;
	String shared = AppendFileName(top, ".Trash");
	struct stat st;
	if(lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
		trashes.push_back(AppendFileName(shared, Uid()));
	trashes.push_back(AppendFileName(top, ".Trash-" + Uid()));
	return trashes;
}

// Makes (when needed) and returns the trash for a top folder; "" when none can be used.
String PrepareTopTrash(const String& top)
{
	for(const String& trash : TopTrashes(top)) {
		mkdir(trash.c_str(), 0700);
		if(IsOwnFolder(trash))
			return trash;
	}
	return String();
}

// Every trash folder of ours that exists: the home trash, then those of the mounts.
std::vector<String> ExistingTrashes()
{
	std::vector<String> found;
	auto add = [&](const String& trash) {
		for(const String& f : found)
			if(f == trash)
				return;
		struct stat st;
		if(stat(trash.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			found.push_back(trash);
	};
	add(HomeTrash());
	for(const MountEntry& m : ReadMounts())
		for(const String& trash : TopTrashes(m.mountPoint))
			if(IsOwnFolder(trash))
				add(trash);
	return found;
}

String PercentEncode(const String& path)
{
	static const char hex[] = "0123456789ABCDEF";
	String out;
	for(unsigned char c : path) {
		if((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
		   c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
			out += char(c);
		else {
			out += '%';
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

String DeletionDate()
{
	std::time_t now = std::time(nullptr);
	std::tm local;
	char text[32];
	localtime_r(&now, &local);
	std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
	return text;
}

bool WriteAll(int fd, const String& data)
{
	size_t done = 0;
	while(done < data.size()) {
		ssize_t n = write(fd, data.data() + done, data.size() - done);
		if(n < 0 && errno == EINTR)
			continue;
		if(n <= 0)
			return false;
		done += size_t(n);
	}
	return true;
}

// "name", "name.2", "name.3", ... keeping the extension at the end: "a.txt", "a.2.txt".
String Candidate(const String& name, int i)
{
	if(i == 1)
		return name;
	size_t dot = name.rfind('.');
	if(dot == String::npos || dot == 0)
		return name + "." + std::to_string(i);
	return name.substr(0, dot) + "." + std::to_string(i) + name.substr(dot);
}

} // namespace

bool MoveToTrash(const String& path)
{
	String item = fw::GetFullPath(path);
	while(item.size() > 1 && item.back() == '/')
		item.pop_back();
	struct stat st;
	if(item == "/" || lstat(item.c_str(), &st) != 0)
		return false;

	String trash = HomeTrash();
	if(DeviceOf(trash) == st.st_dev) {
		if(!MakeFolders(trash, 0700))
			return false;
	}
	else if((trash = PrepareTopTrash(TopFolder(item, st.st_dev))).empty())
		return false;
	String files = AppendFileName(trash, "files");
	String info = AppendFileName(trash, "info");
	if(!MakeFolders(files, 0700) || !MakeFolders(info, 0700))
		return false;

	const String content = "[Trash Info]\nPath=" + PercentEncode(item) +
	                       "\nDeletionDate=" + DeletionDate() + "\n";
	String name = fw::GetFileName(item);
	for(int i = 1; i < 100000; i++) {
		String candidate = Candidate(name, i);
		String target = AppendFileName(files, candidate);
		struct stat taken;
		if(lstat(target.c_str(), &taken) == 0)
			continue;
		String infoFile = AppendFileName(info, candidate + ".trashinfo");
		// Created exclusively: the info file reserves the name against other trashers.
		int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if(fd < 0 && errno == EEXIST)
			continue;
		if(fd < 0)
			return false;
		bool written = WriteAll(fd, content);
		written = close(fd) == 0 && written;
		if(written && rename(item.c_str(), target.c_str()) == 0)
			return true;
		unlink(infoFile.c_str());
		return false;
	}
	return false;
}

fw::int64 TrashItemCount()
{
	fw::int64 count = 0;
	for(const String& trash : ExistingTrashes()) {
		String files = AppendFileName(trash, "files");
		struct stat st;
		if(lstat(files.c_str(), &st) != 0 && errno == ENOENT)
			continue;
		DIR* dir = opendir(files.c_str());
		if(!dir)
			return -1;
		while(dirent* e = readdir(dir))
			if(String(e->d_name) != "." && String(e->d_name) != "..")
				count++;
		closedir(dir);
	}
	return count;
}

bool EmptyTrash()
{
	bool ok = true;
	for(const String& trash : ExistingTrashes()) {
		for(const char* part : {"files", "info"}) {
			String folder = AppendFileName(trash, part);
			struct stat st;
			if(lstat(folder.c_str(), &st) != 0 && errno == ENOENT)
				continue;
			DIR* dir = opendir(folder.c_str());
			if(!dir) {
				ok = false;
				continue;
			}
			std::vector<String> names;
			while(dirent* e = readdir(dir))
				if(String(e->d_name) != "." && String(e->d_name) != "..")
					names.push_back(e->d_name);
			closedir(dir);
			for(const String& n : names)
				ok = fw::DeleteFolderDeep(AppendFileName(folder, n)) && ok;
		}
		String sizes = AppendFileName(trash, "directorysizes");
		if(unlink(sizes.c_str()) != 0 && errno != ENOENT)
			ok = false;
	}
	return ok;
}

} // namespace platform
