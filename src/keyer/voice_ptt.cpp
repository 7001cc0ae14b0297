/*
 * Finds out what keys the transmitter for voice messages; the ports file is read again on each
 * call, and without one the choice falls to VOX.
 */
#include "keyer/voice_ptt.h"

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/ports_ini.h"
#include "platform/rig_ini.h"

static_assert(kVoicePttVox == kPttVox && kVoicePttRig == kPttRig);

int VoicePttSetting() {
  const std::optional<std::string> text = Sys().files->ReadFile(kPortsIniName);
  return text ? ParsePortsIni(*text).ptt : kPttVox;
}

bool PttRigReady(std::string* why) {
  if (Sys().rig != nullptr && Sys().rig->IsOpen()) return true;
  *why = Sys().files->Exists(kRigIniName) ? "the rig of Rig.ini is not open" : "no Rig.ini";
  return false;
}
