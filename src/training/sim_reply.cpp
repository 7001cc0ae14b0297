/*
 * Routes each transmission to one answerer, checking the band switch afresh every time.
 */
#include "training/sim_reply.h"

#include "training/band_conditions.h"
#include "training/pile_up.h"
#include "training/simulator.h"

void SimReply() {
  if (BandTrainerOn()) {
    BandReply();
    return;
  }
  SingleStationReply();
}
