/*
 * Checks that the _w literal yields one unit for Ž.
 */
#include <gtest/gtest.h>
#include "shell/text.h"
using namespace kelvor;
TEST(Text, Placeholder) { EXPECT_EQ("Ž"_w.size(), 1u); }
