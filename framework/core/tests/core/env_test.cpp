/*
 * Checks that GetEnv returns a value whole, '=' included, and an empty string for an empty, unset
 * or null name.
 */
#include <framework/core/Env.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fw;

TEST(Env, SetUnsetAndEmptyVariables)
{
	::setenv("FW_ENV_TEST_SET", "a value=with equals", 1);
	::setenv("FW_ENV_TEST_EMPTY", "", 1);
	::unsetenv("FW_ENV_TEST_UNSET");
	EXPECT_EQ(GetEnv("FW_ENV_TEST_SET"), "a value=with equals");
	EXPECT_EQ(GetEnv("FW_ENV_TEST_EMPTY"), "");
	EXPECT_EQ(GetEnv("FW_ENV_TEST_UNSET"), "");
	EXPECT_EQ(GetEnv(nullptr), "");
	::unsetenv("FW_ENV_TEST_SET");
	::unsetenv("FW_ENV_TEST_EMPTY");
}
