#include <framework/core/SysCalls.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fw {

namespace {

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) { return ::openat(dirfd, path, flags, mode); }

long OpenAt2(int dirfd, const char* path, open_how* how, size_t size)
{
#ifdef SYS_openat2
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

const SysCallTable real = {
	OpenAt,
	OpenAt2,
	::read,
	::write,
	::close,
	::fsync,
	::fstat,
	::fstatat,
	::lseek,
	::ftruncate,
	::fchmod,
	::fchmodat,
	::fchown,
	::futimens,
	Fcntl,
	::dup,
	::renameat,
	RenameAt2,
	::linkat,
	::unlinkat,
	::mkdirat,
	::readlinkat,
	::faccessat,
	::fdopendir,
	::readdir,
	::closedir,
	::getcwd,
	::realpath,
	::symlinkat,
};

} // namespace

SysCallTable& Sys()
{
	static SysCallTable table = real;
	return table;
}

const SysCallTable& RealSysCalls() { return real; }

} // namespace fw
