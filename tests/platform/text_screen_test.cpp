#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include "platform/cp866.h"

namespace {

TEST(TextScreen, WritesWrapAtTheRightEdgeAndScrollOnlyTheWindow) {
  TextScreen s;
  s.Window(10, 5, 12, 6);  // three columns, two rows
  s.TextBackground(1);
  s.TextColor(14);
  s.ClrScr();
  s.Write("abcdef");  // fills both rows, the wrap off the bottom row scrolls
  EXPECT_EQ(s.RowText(5).substr(9, 3), "def");
  EXPECT_EQ(s.RowText(6).substr(9, 3), "   ");
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 2);
  // Cells outside the window are untouched by the scroll.
  EXPECT_EQ(s.At(9, 5).attr, 0x07);
  EXPECT_EQ(s.At(13, 6).attr, 0x07);
  EXPECT_EQ(s.At(10, 5).attr, 0x1E);
}

TEST(TextScreen, TwoCharactersOnTheBottomRowOfATwoColumnWindowScrollIt) {
  TextScreen s;
  s.Window(1, 1, 2, 3);
  s.ClrScr();
  s.GotoXY(1, 2);
  s.Write("ab");
  s.Write("cd");  // written on the bottom row: the window scrolls by one
  EXPECT_EQ(s.RowText(1).substr(0, 2), "ab");
  EXPECT_EQ(s.RowText(2).substr(0, 2), "cd");
  EXPECT_EQ(s.RowText(3).substr(0, 2), "  ");
}

TEST(TextScreen, LineEndsScrollOnTheBottomRowAndGotoOutsideIsIgnored) {
  TextScreen s;
  s.Window(1, 1, 5, 2);
  s.ClrScr();
  s.WriteLn("one");
  s.WriteLn("two");
  EXPECT_EQ(s.RowText(1).substr(0, 5), "two  ");
  EXPECT_EQ(s.WhereY(), 2);
  s.GotoXY(6, 1);
  EXPECT_EQ(s.WhereX(), 1);
  s.GotoXY(3, 1);
  EXPECT_EQ(s.CursorCol(), 3);
}

TEST(TextScreen, ControlBytesAreStoredAsGlyphsNotActedOn) {
  TextScreen s;
  s.Write(std::string("a\r\n\x07z", 5));
  EXPECT_EQ(s.RowText(1).substr(0, 5), std::string("a\r\n\x07z", 5));
  EXPECT_EQ(s.WhereY(), 1);
}

TEST(Cp866, LiteralsAndTablesAgree) {
  constexpr std::string_view s = "Переходы: ЁЯя╔═"_cp866;
  EXPECT_EQ(s, "\x8F\xA5\xE0\xA5\xE5\xAE\xA4\xEB: \xF0\x9F\xEF\xC9\xCD");
  EXPECT_EQ(cp866::ToUtf8(s), "Переходы: ЁЯя╔═");
  // Every byte maps to a printable code point and back to the same byte,
  // except the control codes, which are shown as glyphs.
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;
    EXPECT_EQ(cp866::FromUnicode(cp866::kToUnicode[b]), b) << b;
  }
  for (int b = 0; b < 32; ++b) EXPECT_GE(cp866::kToUnicode[b], 0x20u) << b;
  EXPECT_EQ(cp866::FromUtf8("日"), "?");
}

}  // namespace
