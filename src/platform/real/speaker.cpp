#include "platform/real/speaker.h"

void RealSpeaker::Sound(int) {}
void RealSpeaker::NoSound() {}
