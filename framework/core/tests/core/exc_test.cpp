/*
 * Checks that an Exc reaches its catch handler comparing equal to its text, and that a failed
 * debug ASSERT aborts.
 */
#include <framework/core/Assert.h>
#include <framework/core/Exc.h>
#include <framework/core/Translate.h>

#include <gtest/gtest.h>

using namespace fw;

TEST(Exc, CarriesItsTextToTheCatcher)
{
	try {
		throw Exc(t_("Dl cannot be released"));
	}
	catch(const Exc& e) {
		EXPECT_EQ(e, "Dl cannot be released");
		return;
	}
	FAIL() << "not caught as Exc";
}

#ifndef NDEBUG
TEST(Assert, AbortsNamingTheCondition)
{
	int from = -1;
	EXPECT_DEATH(ASSERT(from >= 0), "Assertion failed: from >= 0");
}
#endif
