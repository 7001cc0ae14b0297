#include "platform/real/text_keyers.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/ports_ini.h"
#include "platform/real/cwdaemon_keyer.h"
#include "platform/real/rig_keyer.h"
#include "platform/real/winkeyer.h"

std::int64_t TextKeyerNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string TextKeyerTrouble(int error) {
  switch (error) {
    case ENOENT: return "not found";
    case ENODEV:
    case ENXIO:
    case EIO: return "unplugged";
    case EACCES:
    case EPERM: return "no permission";
    case EBUSY: return "in use";
    case ENOTTY: return "not a serial device";
    case ECONNREFUSED: return "not running";
    case EHOSTUNREACH:
    case ENETUNREACH: return "unreachable";
    default: break;
  }
  const char* text = strerrordesc_np(error);
  return text ? text : "error " + std::to_string(error);
}

std::unique_ptr<RealTextKeyer> MakeTextKeyer(const TextKeyerMap& map, const std::string& directory, Rig* rig) {
  switch (map.kind) {
    case TextKeyerMap::Kind::kChip: {
      std::string path = map.device;
      if (!path.empty() && path.front() != '/' && directory != ".") path = directory + "/" + path;
      return std::make_unique<RealWinkeyer>(path);
    }
    case TextKeyerMap::Kind::kDaemon: return std::make_unique<RealCwdaemon>(map.host, map.udpPort);
    case TextKeyerMap::Kind::kRig: return std::make_unique<RigTextKeyer>(rig);
    case TextKeyerMap::Kind::kNone: break;
  }
  return nullptr;
}
