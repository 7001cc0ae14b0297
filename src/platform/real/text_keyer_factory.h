// The real keyer that takes text which a Ports.ini mapping names.
#pragma once

#include <memory>
#include <string>

#include "platform/real/text_keyers.h"

struct TextKeyerMap;  // platform/ports_ini.h
class Rig;

// The keyer a Ports.ini mapping names (a relative chip device is looked
// up in directory; the rig's keyer is that of the rig given); nullptr for
// one this program cannot drive.
std::unique_ptr<RealTextKeyer> MakeTextKeyer(const TextKeyerMap& map, const std::string& directory, Rig* rig);
