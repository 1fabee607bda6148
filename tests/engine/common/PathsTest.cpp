/*
 * Checks tilde expansion: only a leading ~ or ~user is replaced, and an unknown user name leaves
 * the text unchanged.
 */
#include "common/Paths.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(Paths, TildeExpandsToTheHomeFolderOnlyAtTheStart)
{
    const QString home = paths::homeDirectory();
    EXPECT_EQ(paths::expandTilde("~"), home);
    EXPECT_EQ(paths::expandTilde("~/.ssh"), home + "/.ssh");
    EXPECT_EQ(paths::expandTilde("/tmp/~/x"), "/tmp/~/x");
    EXPECT_EQ(paths::expandTilde("~no-such-user-velmora/x"), "~no-such-user-velmora/x");
    EXPECT_EQ(paths::expandTilde("~root/x"), "/root/x");
}
