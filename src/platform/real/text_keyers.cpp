/*
 * Gives the keyers one shared clock and one short wording for errno values, grouping those that
 * mean the same to the operator.
 */
#include "platform/real/text_keyers.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/real/clock.h"

std::int64_t TextKeyerNow() { return MonotonicNow(); }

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
  // Null for a number the C library does not know, which then reads as "error 9999".
  const char* text = strerrordesc_np(error);
  return text ? text : "error " + std::to_string(error);
}
