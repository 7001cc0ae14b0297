// The names of the keys as the screen shows them.
#pragma once

#include <cstdint>
#include <string>

// "F2", "Shift+F1", "Alt+X", "Enter", "+" (plain characters upper-cased,
// extended keys by their second code).
std::string KeyName(bool extended, std::uint8_t code);
