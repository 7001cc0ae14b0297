// DOS keyboard codes. ReadKey gives a character code, or 0 followed by one of
// these scan codes for an extended key.
#pragma once

#include <cstdint>

namespace key {

// Plain character codes with a meaning of their own.
inline constexpr std::uint8_t kCtrlC = 3;
// The decoder also gives 8 for a lone 0x7F byte, so Ctrl+H and Backspace cannot be told apart.
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kCtrlEnter = 10;  // Ctrl+Enter (Ctrl+J)
inline constexpr std::uint8_t kEnter = 13;
// A control letter's code is its place in the alphabet: S is 19th, W is 23rd.
inline constexpr std::uint8_t kCtrlS = 19;
inline constexpr std::uint8_t kCtrlW = 23;
// DecodedKey::Deliver compares against this value to find the STOP key.
inline constexpr std::uint8_t kEsc = 27;

// Second codes of extended keys.
inline constexpr std::uint8_t kCtrlBreak = 0;
// An extended code, though Tab without Shift is the plain code 9.
inline constexpr std::uint8_t kShiftTab = 15;
// These follow the keyboard rows, not the alphabet. KeyName finds the letter by its offset from
// kAltQ, kAltA or kAltZ, so a row must stay without gaps and in this order.
inline constexpr std::uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20,
                              kAltY = 21, kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
inline constexpr std::uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34,
                              kAltH = 35, kAltJ = 36, kAltK = 37, kAltL = 38;
inline constexpr std::uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48,
                              kAltN = 49, kAltM = 50;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
// The numbers have gaps (73 is followed by 75), so these keys are named singly and not computed
// from a first one.
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
                              kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t kCtrlF9 = 102, kCtrlF10 = 103;
inline constexpr std::uint8_t kAltF1 = 104;  // Alt+F1..F10 are 104..113
inline constexpr std::uint8_t kAltF2 = 105, kAltF9 = 112, kAltF10 = 113;
inline constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117,
                              kCtrlPgDn = 118, kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1..Alt+9 are 120..128
// Alt+0 follows Alt+9, as on the top row of the keyboard.
inline constexpr std::uint8_t kAlt9 = 128, kAlt0 = 129;
inline constexpr std::uint8_t kCtrlPgUp = 132;
// Not a continuation of F1..F10: F(11) would give 69, not 133.
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
inline constexpr std::uint8_t kAltIns = 162;

// n counts from 1 and is not checked: F(3) is 59 + 3 - 1 = 61. Only 1..10 stay inside the run.
constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(kF1 + n - 1); }
// Past 10 the result falls into the next run: ShiftF(11) would be 94, which is kCtrlF1.
constexpr std::uint8_t ShiftF(int n) { return static_cast<std::uint8_t>(kShiftF1 + n - 1); }
constexpr std::uint8_t AltF(int n) { return static_cast<std::uint8_t>(kAltF1 + n - 1); }
constexpr std::uint8_t CtrlF(int n) { return static_cast<std::uint8_t>(kCtrlF1 + n - 1); }

}  // namespace key
