// The key map of the main screen: HandleKey waits for one key (doing the
// periodic work of the live modes meanwhile) and hands it to the operation
// that owns it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// When a binding applies. "Live" is OPERATING or TRAINING.
enum class KeyCondition : std::uint8_t {
  kAlways,
  kWritelog,
  kCw,
  kCwNotWritelog,
  kLiveCw,
  kCwVola,
  kLiveCwSlot10,  // and message slot 10 not empty
  kLogNotEmpty,
  kHelpShown,
  kTraining,
  kVoiceSlot,  // a phone run and the recording of the key's message is there
  kCwOrVoice,  // CW, or a phone run
};

// One row of the key map: the codes first..last (plain characters after
// upper-casing, or second codes of extended keys), its condition, the name
// of the operation and the action, which gets the code.
struct KeyBinding {
  bool extended;
  std::uint8_t first, last;
  KeyCondition when;
  std::string_view operation;
  void (*action)(std::uint8_t code);
};

std::span<const KeyBinding> KeyMap();
// The condition for the key (its code is needed by kVoiceSlot only).
bool KeyConditionHolds(KeyCondition condition, std::uint8_t code = 0);
// The binding a key reaches in the current state; nullptr when the key
// does nothing.
const KeyBinding* FindKeyBinding(bool extended, std::uint8_t code);

// Waits for one key and dispatches it.
void HandleKey();
