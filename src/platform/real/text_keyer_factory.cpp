/*
 * Chooses the keyer class by the mapping's kind and hands the caller sole ownership; Connect is
 * left to the caller.
 */
#include "platform/real/text_keyer_factory.h"

#include "platform/ports_ini.h"
#include "platform/real/cwdaemon_keyer.h"
#include "platform/real/rig_keyer.h"
#include "platform/real/winkeyer.h"

std::unique_ptr<RealTextKeyer> MakeTextKeyer(const TextKeyerMap& map, const std::string& directory, Rig* rig) {
  switch (map.kind) {
    case TextKeyerMap::Kind::kChip: {
      std::string path = map.device;
      // With directory "conf", "ttyUSB0" becomes "conf/ttyUSB0"; absolute and empty names stay as
      // they are.
      if (!path.empty() && path.front() != '/' && directory != ".") path = directory + "/" + path;
      return std::make_unique<RealWinkeyer>(path);
    }
    case TextKeyerMap::Kind::kDaemon: return std::make_unique<RealCwdaemon>(map.host, map.udpPort);
    case TextKeyerMap::Kind::kRig: return std::make_unique<RigTextKeyer>(rig);
    case TextKeyerMap::Kind::kNone: break;
  }
  return nullptr;
}
