#include "base/Text.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(DecimalValue, ReadsLikeTheFormatsSay) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"12", 12},          {"12abc", 12},        {"abc", 0},           {"", 0},
      {"  -7", -7},        {"\t+5x", 5},         {"- 5", 0},           {"0012", 12},
      {"2147483647", 2147483647},                {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

TEST(SaturatingMultiply, StaysInRange) {
  EXPECT_EQ(SaturatingMultiply(2, 1000), 2000);
  EXPECT_EQ(SaturatingMultiply(-1, 1000), -1000);
  EXPECT_EQ(SaturatingMultiply(2147483647, 1000), 2147483647);
  EXPECT_EQ(SaturatingMultiply(-2147483647, 1000), -2147483647 - 1);
}

TEST(TwoDigitNumber, PadsOneDigit) {
  EXPECT_EQ(TwoDigitNumber(1), "01");
  EXPECT_EQ(TwoDigitNumber(9), "09");
  EXPECT_EQ(TwoDigitNumber(10), "10");
  EXPECT_EQ(TwoDigitNumber(99), "99");
}

}  // namespace
}  // namespace korvane
