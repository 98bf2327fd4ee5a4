/*
 * Checks that a failing debug ASSERT aborts, printing its condition.
 */
#include <framework/core/Assert.h>

#include <gtest/gtest.h>

using namespace fw;

#ifndef NDEBUG
TEST(Assert, AbortsNamingTheCondition)
{
	int from = -1;
	EXPECT_DEATH(ASSERT(from >= 0), "Assertion failed: from >= 0");
}
#endif
