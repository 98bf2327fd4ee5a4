#include <Talvex/Talvex/Dl.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

using talvex::Dl;

namespace {

// libbz2 is not linked into this program, so once the holder lets go it leaves the process;
// libm always stays, being needed by the C++ runtime.
const char* const kBz2 = "libbz2.so.1.0";
const char* const kLibm = "libm.so.6";

bool IsLoaded(const char* library)
{
	void* h = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
	if(h)
		dlclose(h); // NOLOAD still counts a reference
	return h != nullptr;
}

TEST(Dl, FindsExportedFunctionsOfASystemLibrary)
{
	Dl dl;
	ASSERT_TRUE(dl.Load(kLibm));
	auto cosine = reinterpret_cast<double (*)(double)>(dl.GetFunction("cos"));
	ASSERT_NE(cosine, nullptr);
	EXPECT_EQ(cosine(0.0), 1.0);
	EXPECT_EQ(dl.GetFunction("talvex_no_such_function"), nullptr);
	// libm needs libc, which has malloc; libm itself does not export it.
	EXPECT_EQ(dl.GetFunction("malloc"), nullptr);
}

TEST(Dl, EmptyOrFailedHolderFindsNothing)
{
	Dl dl;
	EXPECT_EQ(dl.GetFunction("cos"), nullptr);
	EXPECT_FALSE(dl.Load("libtalvex-no-such-library.so"));
	EXPECT_EQ(dl.GetFunction("cos"), nullptr);
	// The empty name would give the program itself to a bare dlopen.
	EXPECT_FALSE(dl.Load(""));
	EXPECT_EQ(dl.GetFunction("main"), nullptr);
}

TEST(Dl, LoadingAnotherLibraryReleasesTheFirst)
{
	ASSERT_FALSE(IsLoaded(kBz2));
	Dl dl;
	ASSERT_TRUE(dl.Load(kBz2));
	auto version = reinterpret_cast<const char* (*)()>(dl.GetFunction("BZ2_bzlibVersion"));
	ASSERT_NE(version, nullptr);
	EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
	EXPECT_TRUE(IsLoaded(kBz2));

	ASSERT_TRUE(dl.Load(kLibm));
	EXPECT_FALSE(IsLoaded(kBz2));
	EXPECT_EQ(dl.GetFunction("BZ2_bzlibVersion"), nullptr);
	EXPECT_NE(dl.GetFunction("cos"), nullptr);
}

TEST(Dl, FailedLoadReleasesTheOldLibraryAndLeavesTheHolderEmpty)
{
	Dl dl;
	ASSERT_TRUE(dl.Load(kBz2));
	EXPECT_FALSE(dl.Load("libtalvex-no-such-library.so"));
	EXPECT_FALSE(IsLoaded(kBz2));
	EXPECT_EQ(dl.GetFunction("BZ2_bzlibVersion"), nullptr);
}

TEST(Dl, DestructionReleasesTheLibrary)
{
	{
		Dl dl;
		ASSERT_TRUE(dl.Load(kBz2));
		ASSERT_TRUE(IsLoaded(kBz2));
	}
	EXPECT_FALSE(IsLoaded(kBz2));
	{
		Dl empty; // nothing held: nothing to release, nothing thrown
	}
}

} // namespace
