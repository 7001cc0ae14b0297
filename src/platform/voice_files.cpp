/*
 * Maps message slots, typed names and characters to recording paths. FileOfSlot is the one table
 * of message names, and typed names are looked up through it, so both directions agree.
 */
#include "platform/voice_files.h"

#include "platform/text_util.h"

namespace {

std::string FileOfSlot(int slot) {
  if (slot >= 1 && slot <= 10) return "F" + std::to_string(slot);
  if (slot >= 11 && slot <= 20) return "SF" + std::to_string(slot - 10);
  if (slot == 21) return "TU";
  return "";
}

}  // namespace

std::string VoiceFileName(int slot) {
  const std::string file = FileOfSlot(slot);
  return file.empty() ? "" : std::string(kVoiceFolder) + "/" + file + ".wav";
}

std::string VoiceFileOfName(std::string_view name) {
  std::string up(name);
  for (char& c : up) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (up.size() == 1) return LetterFileName(up[0]);
  if (up == "SLASH") return LetterFileName('/');
  // Slots are tried in turn: "sf3" was raised to SF3 and matches slot 13.
  for (int slot = 1; slot <= 21; ++slot)
    if (up == FileOfSlot(slot)) return VoiceFileName(slot);
  return "";
}

std::string LetterFileName(char c) {
  std::string name;
  if (IsCapitalLatin(c) || IsDecimalDigit(c)) name = std::string(1, c);
  if (c >= 'a' && c <= 'z') name = std::string(1, static_cast<char>(c - 32));
  // Spelled out because a '/' in the name would separate folders.
  if (c == '/') name = "slash";
  return name.empty() ? "" : std::string(kVoiceFolder) + "/letters/" + name + ".wav";
}
