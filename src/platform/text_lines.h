// Splitting the bytes of a text file into lines, as the DOS text-file reader
// saw them: a line ends at CR LF, at a lone LF or at a lone CR; Ctrl+Z (26)
// ends the text. A last line without a line end still counts; an empty text
// has no lines, and a text ending in a line end has no empty line after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitTextLines(std::string_view text);
