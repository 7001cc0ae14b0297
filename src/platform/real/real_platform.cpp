#include "platform/real/real_platform.h"

#include <cstdio>

RealPlatform::RealPlatform() = default;
RealPlatform::~RealPlatform() = default;

bool RealPlatform::Start() {
  std::fputs("tamrod: the terminal backend is not built yet\n", stderr);
  return false;
}
