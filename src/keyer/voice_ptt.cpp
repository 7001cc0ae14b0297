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

bool OpenPttRig(std::string* why) {
  Rig* rig = Sys().rig;
  if (rig == nullptr) {
    *why = "no rig control here";
    return false;
  }
  if (rig->IsOpen()) return true;
  const std::optional<std::string> text = Sys().files->ReadFile(kRigIniName);
  const RigIni ini = text ? ParseRigIni(*text) : RigIni{};
  if (!ini.hasModel) {
    *why = text ? "Rig.ini names no MODEL" : "no Rig.ini";
    return false;
  }
  std::string description;
  if (!rig->Open(ini.settings, &description)) {
    *why = description;
    return false;
  }
  return true;
}
