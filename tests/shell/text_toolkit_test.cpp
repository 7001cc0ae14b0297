/*
 * Checks screen drawing and sound by calling the toolkit directly on a Scenario and reading back
 * the characters, colours and speaker events left on its fake platform. Scenario positions are
 * absolute screen cells counted from 1, while DrawFrame takes its corners relative to the current
 * window.
 */
#include "shell/text_toolkit.h"

#include <gtest/gtest.h>

#include "shell/shell_data.h"
#include "support/scenario.h"

namespace {

TEST(DrawFrame, DoubleTopAndLeftSingleRightAndBottom) {
  Scenario sc;
  OpenWindow(11, 6, 30, 12, 1, 7);
  // Window column 2 is screen column 11 + 2 - 1 = 12 and row 2 is 6 + 2 - 1 = 7. Columns 2 to 6
  // give five characters, rows 2 to 4 three lines.
  DrawFrame(2, 2, 6, 4, 11);
  EXPECT_EQ(sc.Text(12, 7, 5), "╔═══╕");
  EXPECT_EQ(sc.Text(12, 8, 5), "║   │");
  EXPECT_EQ(sc.Text(12, 9, 5), "╙───┘");
  EXPECT_EQ(sc.Fg(12, 7), 11);
  EXPECT_EQ(Screen().Foreground(), 11);
  // The current window is not changed.
  EXPECT_EQ(Screen().WinX1(), 11);
}

TEST(DrawFrame, AdjacentCornersLeaveOutEdgesAndSides) {
  Scenario sc;
  RestoreScreen();
  DrawFrame(1, 1, 2, 2, 7);
  // The third column is read too, to show that nothing is drawn past the corners.
  EXPECT_EQ(sc.Text(1, 1, 3), "╔╕ ");
  EXPECT_EQ(sc.Text(1, 2, 3), "╙┘ ");
}

TEST(RestoreScreen, LeavesABlackClearedScreenWithLightGreyText) {
  Scenario sc;
  // A small coloured window with text in it gives the restore something to undo.
  OpenWindow(5, 5, 20, 10, 4, 14);
  Screen().Write("x");
  RestoreScreen();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(Screen().At(c, r), (Cell{' ', 0x07}));
  EXPECT_EQ(Screen().WinX2(), 80);
  EXPECT_EQ(Screen().WinY2(), 25);
}

TEST(FunctionKeyBar, CapsOverlapIntoGroupsWithNamesOnTheTopEdge) {
  Scenario sc;
  gShell.BarColour = 0;
  DrawFunctionKeyBar();
  // Caps five columns apart share a side: F1-F4, F5-F8 and F9-F10 join.
  EXPECT_EQ(sc.Row(23), " ╒Esc═╕ ╒F1══╒F2══╒F3══╒F4══╕ ╒F5══╒F6══╒F7══╒F8══╕ ╒F9══╒F10═╕                 ");
  EXPECT_EQ(sc.Row(24), " │STOP│ │BCEM│ NR │ TU │ DE │ │ STN│CL ?│NR ?│ BFR│ │BCEM│AUTO│                 ");
  EXPECT_EQ(sc.Row(25), " └────┘ └────└────└────└────┘ └────└────└────└────┘ └────└────┘                 ");
  EXPECT_EQ(sc.Fg(10, 24), 3);
  EXPECT_EQ(sc.Bg(10, 24), 0);
}

TEST(Beep, Sounds444HzForFiftyMilliseconds) {
  Scenario sc;
  Beep();
  // The events are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(sc.fake.speaker.events.size(), 2u);
  EXPECT_EQ(sc.fake.speaker.events[0].hz, 444);
  EXPECT_EQ(sc.fake.speaker.events[1].hz, 0);
  EXPECT_EQ(sc.fake.speaker.events[1].at - sc.fake.speaker.events[0].at, 50 * kNsPerMs);
}

TEST(Flags, BlocksInWhiteLightBlueAndLightRed) {
  Scenario sc;
  RestoreScreen();
  DrawSmallFlag();
  EXPECT_EQ(sc.Text(1, 1, 11), "██████████ ");
  EXPECT_EQ(sc.Fg(1, 1), 15);
  EXPECT_EQ(sc.Fg(10, 2), 9);
  EXPECT_EQ(sc.Fg(5, 3), 12);
  DrawFlag();
  EXPECT_EQ(sc.Text(1, 3, 13), "████████████ ");
  EXPECT_EQ(Screen().Background(), gShell.BarColour);
}

TEST(AboutBox, FrameCreditsAndFlagOnABlueScreen) {
  Scenario sc;
  ShowAboutBox();
  EXPECT_EQ(sc.Text(61, 2, 19), "╔═════════════════╕");
  EXPECT_EQ(sc.Text(61, 3, 19), "║   ТАМРОД logger │");
  EXPECT_EQ(sc.Fg(61, 2), 11);
  EXPECT_EQ(sc.Bg(40, 12), 1);
  // Twelve blocks is the width DrawFlag gave above.
  EXPECT_EQ(sc.Text(1, 1, 12), "████████████");
}

}  // namespace
