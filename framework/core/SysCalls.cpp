/*
 * Provides wrappers for calls that lack a plain C signature or report failure differently from the
 * table's rules, then fills the real table from the FW_SYS_CALLS list. Sys() hands out one
 * process-wide copy of that table, which tests may patch, while RealSysCalls keeps the originals
 * to restore from.
 */
#include <framework/core/SysCalls.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fw {

namespace {

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) { return ::openat(dirfd, path, flags, mode); }

long OpenAt2(int dirfd, const char* path, open_how* how, size_t size)
{
#ifdef SYS_openat2
	// Called through syscall() because no C library wrapper is used for openat2.
	return ::syscall(SYS_openat2, dirfd, path, how, size);
#else
	(void)dirfd, (void)path, (void)how, (void)size;
	errno = ENOSYS;
	return -1;
#endif
}

int Fcntl(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }

int RenameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
	return ::renameat2(fromDir, from, toDir, to, flags);
}

void* MapMemory(void* address, size_t size, int protection, int flags, int fd, off_t offset)
{
	void* p = ::mmap(address, size, protection, flags, fd, offset);
	// MAP_FAILED is turned into null so the entry fails the way the table documents.
	return p == MAP_FAILED ? nullptr : p;
}

void* RemapMemory(void* address, size_t size, size_t newSize, int flags)
{
	void* p = ::mremap(address, size, newSize, flags);
	return p == MAP_FAILED ? nullptr : p;
}

int CreateThread(pthread_t* thread, void* (*start)(void*), void* argument)
{
	const int error = ::pthread_create(thread, nullptr, start, argument);
	if(error == 0)
		return 0;
	// pthread_create returns its error number instead of setting errno; it is moved into errno.
	errno = error;
	return -1;
}

// Each member is named beside its function: a swapped pair cannot compile.
const SysCallTable real = {
#define FW_SYS_CALL_REAL(Kind, member, real, Result, Parameters) .member = real,
	FW_SYS_CALLS(FW_SYS_CALL_REAL)
#undef FW_SYS_CALL_REAL
};

} // namespace

SysCallTable& Sys()
{
	// Copied once, on the first call; later changes to entries last for the process.
	static SysCallTable table = real;
	return table;
}

const SysCallTable& RealSysCalls() { return real; }

} // namespace fw
