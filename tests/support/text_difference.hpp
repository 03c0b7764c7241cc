#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace memora::testing {

// A GoogleTest predicate-formatter for texts too long to print whole: files, whole screens,
// console byte streams. Texts that differ are reported by their sizes and their first differing
// line, with two lines of context around it and each line cut to a window about the first
// differing byte, instead of both texts whole. Lines end at LF; a text that is not UTF-8 is shown
// decoded from CP932, and control bytes as escapes (\r, \x1b).
::testing::AssertionResult same_text(const char* first_expression, const char* second_expression,
                                     std::string_view first, std::string_view second);

}  // namespace memora::testing

#define EXPECT_SAME_TEXT(actual, expected) \
  EXPECT_PRED_FORMAT2(::memora::testing::same_text, actual, expected)
#define ASSERT_SAME_TEXT(actual, expected) \
  ASSERT_PRED_FORMAT2(::memora::testing::same_text, actual, expected)
