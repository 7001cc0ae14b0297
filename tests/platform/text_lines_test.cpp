/*
 * Runs SplitTextLines over a table of texts: CR, LF and CR LF each end one line, a final line end
 * adds no empty line, and 0x1A ends the text.
 */
#include "platform/text_lines.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(SplitTextLines, LineEndsAndEndOfText) {
  const struct {
    // A std::string rather than a C string, so a case can hold a NUL.
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"\r\n\r\n", {"", ""}},
      {"A\n\rB", {"A", "", "B"}},  // LF then CR is two line ends
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\r\nB\x1A" "C\r\n", {"A", "B"}},
      {"\x1A" "A", {}},
      {std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

}  // namespace
