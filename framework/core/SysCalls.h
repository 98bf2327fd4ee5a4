#pragma once
// The system calls that framework/core and the layers above make, through one table of
// function pointers.
//
// Every file, folder and stream function of framework/core reaches the kernel through
// Sys(), never by calling the C library directly, and so do the memory maps and worker
// threads of the layers above, so a test can put its own entries in the table
// (fw::testing::SysFault makes the n-th call of a kind fail) and see how the code above
// copes with EIO, ENOSPC, EINTR, a short count or no memory. Production code never
// changes the table. Path-based calls are made in their *at form (AT_FDCWD for a path
// relative to the current directory), so one entry covers both.
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/types.h>

struct open_how;

// The one list of the table's entries: X(Kind, member, real, Result, (Parameters)).
// The member, its real function (a C library call, or a wrapper of SysCalls.cpp where
// the call has no plain C signature) and the fault injector's name for it
// (fw::testing::SysCall::Kind) stand in one row, so no second list can fall out of step.
//   openat2     the openat2 system call; -1 with ENOSYS where the kernel lacks it
//   renameat2   -1 with ENOSYS or EINVAL where the kernel or file system lacks it
//   readdir     null at the end (errno kept) or on an error (errno set)
//   realpath    `resolved` null: the result is malloc'd
//   mmap        anonymous or file maps; null on failure (errno set), not MAP_FAILED
//   mremap      MREMAP_MAYMOVE and the like, no new address; null on failure
//   pthread_create  default attributes; -1 with errno set on failure, not the error
//               number, like the other entries; the thread is joined directly
#define FW_SYS_CALLS(X)                                                                                           \
	X(Openat, openat, OpenAt, int, (int dirfd, const char* path, int flags, mode_t mode))                         \
	X(Openat2, openat2, OpenAt2, long, (int dirfd, const char* path, open_how* how, size_t size))                 \
	X(Read, read, ::read, ssize_t, (int fd, void* buffer, size_t count))                                          \
	X(Write, write, ::write, ssize_t, (int fd, const void* buffer, size_t count))                                 \
	X(Close, close, ::close, int, (int fd))                                                                       \
	X(Fsync, fsync, ::fsync, int, (int fd))                                                                       \
	X(Fstat, fstat, ::fstat, int, (int fd, struct stat* st))                                                      \
	X(Fstatat, fstatat, ::fstatat, int, (int dirfd, const char* path, struct stat* st, int flags))                \
	X(Lseek, lseek, ::lseek, off_t, (int fd, off_t offset, int whence))                                           \
	X(Ftruncate, ftruncate, ::ftruncate, int, (int fd, off_t length))                                             \
	X(Fchmod, fchmod, ::fchmod, int, (int fd, mode_t mode))                                                       \
	X(Fchmodat, fchmodat, ::fchmodat, int, (int dirfd, const char* path, mode_t mode, int flags))                 \
	X(Fchown, fchown, ::fchown, int, (int fd, uid_t owner, gid_t group))                                          \
	X(Futimens, futimens, ::futimens, int, (int fd, const struct timespec times[2]))                              \
	X(Fcntl, fcntl, Fcntl, int, (int fd, int command, int argument))                                              \
	X(Dup, dup, ::dup, int, (int fd))                                                                             \
	X(Renameat, renameat, ::renameat, int, (int fromDir, const char* from, int toDir, const char* to))            \
	X(Renameat2, renameat2, RenameAt2, int,                                                                       \
	  (int fromDir, const char* from, int toDir, const char* to, unsigned flags))                                 \
	X(Linkat, linkat, ::linkat, int, (int fromDir, const char* from, int toDir, const char* to, int flags))       \
	X(Unlinkat, unlinkat, ::unlinkat, int, (int dirfd, const char* path, int flags))                              \
	X(Mkdirat, mkdirat, ::mkdirat, int, (int dirfd, const char* path, mode_t mode))                               \
	X(Readlinkat, readlinkat, ::readlinkat, ssize_t, (int dirfd, const char* path, char* buffer, size_t size))    \
	X(Faccessat, faccessat, ::faccessat, int, (int dirfd, const char* path, int mode, int flags))                 \
	X(Fdopendir, fdopendir, ::fdopendir, DIR*, (int fd))                                                          \
	X(Readdir, readdir, ::readdir, dirent*, (DIR * dir))                                                          \
	X(Closedir, closedir, ::closedir, int, (DIR * dir))                                                           \
	X(Getcwd, getcwd, ::getcwd, char*, (char* buffer, size_t size))                                               \
	X(Realpath, realpath, ::realpath, char*, (const char* path, char* resolved))                                  \
	X(Symlinkat, symlinkat, ::symlinkat, int, (const char* target, int dirfd, const char* path))                  \
	X(SyncFileRange, sync_file_range, ::sync_file_range, int,                                                     \
	  (int fd, off_t offset, off_t count, unsigned flags))                                                        \
	X(Mmap, mmap, MapMemory, void*,                                                                               \
	  (void* address, size_t size, int protection, int flags, int fd, off_t offset))                              \
	X(Mremap, mremap, RemapMemory, void*, (void* address, size_t size, size_t newSize, int flags))                \
	X(Munmap, munmap, ::munmap, int, (void* address, size_t size))                                                \
	X(Madvise, madvise, ::madvise, int, (void* address, size_t size, int advice))                                 \
	X(SchedGetaffinity, sched_getaffinity, ::sched_getaffinity, int, (pid_t pid, size_t size, cpu_set_t * cores)) \
	X(PthreadCreate, pthread_create, CreateThread, int, (pthread_t * thread, void* (*start)(void*), void* argument))

namespace fw {

struct SysCallTable {
#define FW_SYS_CALL_MEMBER(Kind, member, real, Result, Parameters) Result(*member) Parameters;
	FW_SYS_CALLS(FW_SYS_CALL_MEMBER)
#undef FW_SYS_CALL_MEMBER
};

// The table in use. Tests may replace entries and must put the old ones back.
SysCallTable& Sys();

// The table of the real C library calls.
const SysCallTable& RealSysCalls();

} // namespace fw
