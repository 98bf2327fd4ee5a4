/*
 * Tests whole-file reads and writes, the write loop, Fd and C streams on descriptors while a
 * scoped SysFault makes a read or write go wrong. EINTR and short counts are expected to be
 * retried to completion, EIO and ENOSPC to fail the call, and every writer to leave its target old
 * or wholly new with nothing else in the folder.
 */
#include <framework/core/FileIo.h>
#include <framework/core/FileSystem.h>
#include <framework/core/FindFile.h>
#include <framework/core/Stream.h>
#include <framework/core/testing/SysFaults.h>

#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace fw;
using namespace fw::testing;

namespace {

const Fault allFaults[] = {Fault::Eio, Fault::Enospc, Fault::Eintr, Fault::Short};

// Runs `write` with each of its system calls failing in turn, each fault in turn. After
// each run the target holds `before` (the call reported failure) or `after` (it
// reported success), and nothing else in the folder has changed.
void EachCallFailing(const String& folder, const String& target, const String& before, const String& after,
                     const std::function<bool()>& write)
{
	auto reset = [&] { std::ofstream(target, std::ios::binary | std::ios::trunc) << before; };
	reset();
	// The listing is taken after the first reset, so a temporary file left by any run shows as a
	// difference.
	const std::vector<String> listing = TreeListing(folder);
	ForEachFailingCall(reset, write, [&](bool ok, const String& what) {
		SCOPED_TRACE(what);
		EXPECT_EQ(LoadFile(target), ok ? after : before);
		EXPECT_EQ(TreeListing(folder), listing);
		if(what.rfind("short", 0) == 0) {
			EXPECT_TRUE(ok); // a short count is no error
		}
	});
}

} // namespace

TEST(FileIo, WholeFileReadRetriesAndReportsErrors)
{
	TempFolder tmp;
	String data(150000, 'd');
	String path = tmp.Write("f", data);
	for(Fault fault : allFaults) {
		SCOPED_TRACE(FaultName(fault));
		String got;
		bool ok;
		{
			SysFault injected(SysCall::Read, 2, fault);
			ok = LoadFile(path, got);
		}
		bool error = fault == Fault::Eio || fault == Fault::Enospc;
		EXPECT_EQ(ok, !error);
		// After an error the expected 65536 bytes are those read before it, so the first read
		// returned that much.
		EXPECT_EQ(got.size(), error ? 65536u : data.size()); // what came before the error
	}
	String got;
	EXPECT_FALSE(LoadFile(tmp / "missing", got));
	EXPECT_TRUE(LoadFile(tmp.Write("empty"), got));
	EXPECT_EQ(got, "");
}

TEST(FileIo, WholeFileReadWithALimitRefusesWhatIsLarger)
{
	TempFolder tmp;
	const int64 limit = 100000; // more than one read's buffer
	struct Row {
		int64 size;
		bool ok;
	} rows[] = {{0, true}, {limit, true}, {limit + 1, false}};
	for(const Row& r : rows) {
		SCOPED_TRACE(r.size);
		const String data(size_t(r.size), 'd');
		// got starts non-empty, so a successful read must replace it rather than add to it.
		String got = "old";
		errno = 0;
		EXPECT_EQ(LoadFile(tmp.Write("f", data), got, limit), r.ok);
		if(r.ok) {
			EXPECT_EQ(got, data);
		}
		else {
			EXPECT_EQ(errno, EFBIG);
		}
	}
	// A device is no file of a known size: never read to the limit.
	const String zero = tmp / "zero";
	ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
	String got;
	errno = 0;
	EXPECT_FALSE(LoadFile(zero, got, limit));
	EXPECT_EQ(errno, EINVAL);
	EXPECT_EQ(got, "");
}

TEST(FileIo, WriteLoopFinishesAfterShortCountsAndInterruptions)
{
	TempFolder tmp;
	String data(100000, 'w');
	for(Fault fault : {Fault::Eintr, Fault::Short})
		for(int n = 1; n <= 3; n++) {
			Fd fd(open((tmp / "f").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
			SysFault injected(SysCall::Write, n, fault);
			EXPECT_TRUE(WriteFull(fd.Get(), data));
		}
	EXPECT_EQ(ReadBack(tmp / "f"), data);
	Fd fd(open((tmp / "f").c_str(), O_WRONLY | O_TRUNC));
	// ENOSPC is not retried: WriteFull returns false and leaves errno set.
	SysFault injected(SysCall::Write, 1, Fault::Enospc);
	errno = 0;
	EXPECT_FALSE(WriteFull(fd.Get(), data));
	EXPECT_EQ(errno, ENOSPC);
}

TEST(FileIo, FaultsInEveryWriterLeaveTheOldFileOrTheNewOne)
{
	TempFolder tmp;
	String target = tmp / "target";
	String source = tmp.Write("source", String(100000, 's'));
	String text(70000, 't');
	// Each SCOPED_TRACE lasts to the end of the test, so a failure in a later writer lists every
	// earlier label too.
	SCOPED_TRACE("SaveFile");
	EachCallFailing(tmp.Path(), target, "old", text, [&] { return SaveFile(target, text); });
	SCOPED_TRACE("FileCopy");
	EachCallFailing(tmp.Path(), target, "old", LoadFile(source), [&] { return FileCopy(source, target); });
	SCOPED_TRACE("FileAppend");
	EachCallFailing(tmp.Path(), target, "old", "old" + text, [&] {
		FileAppend out(target);
		bool opened = out.IsOpen();
		out.Put(text);
		out.Close();
		return opened && !out.IsError();
	});
}

TEST(FileIo, DescriptorsCloseThemselves)
{
	TempFolder tmp;
	int raw = open(tmp.Write("f").c_str(), O_RDONLY);
	{
		Fd fd(raw);
		// Moving leaves fd empty, so only moved closes raw at the end of the block.
		Fd moved = std::move(fd);
		EXPECT_FALSE(fd);
		EXPECT_EQ(moved.Get(), raw);
	}
	EXPECT_EQ(fcntl(raw, F_GETFD), -1); // closed
}

TEST(FileIo, CStreamsOnADescriptorGoThroughTheTable)
{
	TempFolder tmp;
	String data(100000, 'c');
	Fd out(open((tmp / "f").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
	std::FILE* w = StreamOnDescriptor(out.Release(), "wb");
	ASSERT_TRUE(w);
	EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), w), data.size());
	EXPECT_EQ(std::fclose(w), 0);
	EXPECT_EQ(ReadBack(tmp / "f"), data);

	std::FILE* r = StreamOnDescriptor(OpenFileForReading(tmp / "f"), "rb");
	ASSERT_TRUE(r);
	std::vector<char> buffer(data.size() + 1);
	{
		SysFault fault(SysCall::Read, 1, Fault::Eio);
		// The buffer is one byte longer than the file, so a whole read returns data.size(), not
		// buffer.size(); with the injected error fread returns 0.
		EXPECT_EQ(std::fread(buffer.data(), 1, buffer.size(), r), 0u);
		EXPECT_TRUE(std::ferror(r));
	}
	// clearerr resets the stream's error flag; after seeking to offset 10 the rest, 99990 bytes,
	// must read.
	std::clearerr(r);
	EXPECT_EQ(std::fseek(r, 10, SEEK_SET), 0);
	EXPECT_EQ(std::fread(buffer.data(), 1, buffer.size(), r), data.size() - 10);
	std::fclose(r);

	Fd full(open((tmp / "g").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
	w = StreamOnDescriptor(full.Release(), "wb");
	SysFault fault(SysCall::Write, 1, Fault::Enospc);
	// The write error may show in fwrite or only when fflush writes the buffer out, so both are
	// checked.
	bool written = std::fwrite(data.data(), 1, data.size(), w) == data.size() && std::fflush(w) == 0;
	EXPECT_FALSE(written);
	EXPECT_TRUE(std::ferror(w));
	std::fclose(w);
}
