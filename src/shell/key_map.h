// The key map of the main screen: HandleKey waits for one key (doing the
// periodic work of the live modes meanwhile) and hands it to the operation
// that owns it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/key_names.h"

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

// Whether the key map carries the key out now with an action of its own (not
// the entry line's key table, which the keys pressed while something sounds
// go through already): such a key pressed while something sounds waits for
// the end of it.
bool KeyMapActsOn(bool extended, std::uint8_t code);

// Waits for one key and dispatches it; a key kept while something sounded
// is carried out instead, without waiting.
void HandleKey();
