/*
 * Gives the speaker the sound device from Ports.ini, or PortDevices' initial value when
 * unreadable.
 */
#include "keyer/sound_device.h"

#include "platform/platform.h"
#include "platform/ports_ini.h"

void SelectSoundDevice() {
  PortDevices devices;
  if (const auto text = Sys().files->ReadFile(kPortsIniName)) devices = ParsePortsIni(*text);
  Sys().speaker->UseDevice(devices.sound);
}
