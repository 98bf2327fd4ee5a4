#pragma once
// The system calls that framework/core makes, through one table of function pointers.
//
// Every file, folder and stream function of framework/core reaches the kernel through
// Sys(), never by calling the C library directly, so a test can put its own entries in
// the table (fw::testing::SysFault makes the n-th call of a kind fail) and see how the
// code above copes with EIO, ENOSPC, EINTR or a short count. Production code never
// changes the table. Path-based calls are made in their *at form (AT_FDCWD for a path
// relative to the current directory), so one entry covers both.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

struct open_how;

namespace fw {

struct SysCallTable {
	int (*openat)(int dirfd, const char* path, int flags, mode_t mode);
	// The openat2 system call; -1 with ENOSYS where the kernel lacks it.
	long (*openat2)(int dirfd, const char* path, open_how* how, size_t size);
	ssize_t (*read)(int fd, void* buffer, size_t count);
	ssize_t (*write)(int fd, const void* buffer, size_t count);
	int (*close)(int fd);
	int (*fsync)(int fd);
	int (*fstat)(int fd, struct stat* st);
	int (*fstatat)(int dirfd, const char* path, struct stat* st, int flags);
	off_t (*lseek)(int fd, off_t offset, int whence);
	int (*ftruncate)(int fd, off_t length);
	int (*fchmod)(int fd, mode_t mode);
	int (*fchmodat)(int dirfd, const char* path, mode_t mode, int flags);
	int (*fchown)(int fd, uid_t owner, gid_t group);
	int (*futimens)(int fd, const struct timespec times[2]);
	int (*fcntl)(int fd, int command, int argument);
	int (*dup)(int fd);
	int (*renameat)(int fromDir, const char* from, int toDir, const char* to);
	// renameat2; -1 with ENOSYS or EINVAL where the kernel or file system lacks it.
	int (*renameat2)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
	int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags);
	int (*unlinkat)(int dirfd, const char* path, int flags);
	int (*mkdirat)(int dirfd, const char* path, mode_t mode);
	ssize_t (*readlinkat)(int dirfd, const char* path, char* buffer, size_t size);
	int (*faccessat)(int dirfd, const char* path, int mode, int flags);
	DIR* (*fdopendir)(int fd);
	dirent* (*readdir)(DIR* dir); // null at the end (errno kept) or on an error (errno set)
	int (*closedir)(DIR* dir);
	char* (*getcwd)(char* buffer, size_t size);
	char* (*realpath)(const char* path, char* resolved); // resolved is null: malloc'd
	int (*symlinkat)(const char* target, int dirfd, const char* path);
};

// The table in use. Tests may replace entries and must put the old ones back.
SysCallTable& Sys();

// The table of the real C library calls.
const SysCallTable& RealSysCalls();

} // namespace fw
