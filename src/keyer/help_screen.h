// The help panel: the keys of the main screen, sixteen lines at a time over
// the band summary, paged with PgUp and PgDn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kHelpLinesPerPage = 16;
// The key list, three pages of sixteen lines of at most 23 characters
// (characters 24 and 25 are the up and down arrows).
extern const std::array<std::string_view, 48> HelpLines;
// In TRAINING a fourth page after them: the trainer's band keys.
extern const std::array<std::string_view, 16> TrainerHelpLines;

// Alt+H is the key map's: it shows the help from its first page
// (ShowHelpHint, ShowHelp) or hides it (HideHelp) and gives the partial-call
// panel back.
// Draws the page that starts after HelpPage.
void ShowHelp();
// key::kPgUp or key::kPgDn: the page before or after, staying on the first
// or the last (the fourth in TRAINING, else the third).
void PageHelp(std::uint8_t scan);
// The title-line side of the help panel: the paging keys while the help
// shows, the Alt+H hint and the right-hand panels given back after it.
void ShowHelpHint();
void HideHelp();
