// The sidetone. This version is silent.
#pragma once

#include "platform/platform.h"

class RealSpeaker : public Speaker {
 public:
  void Sound(int hz) override;
  void NoSound() override;
};
