// The trainer's answer to a transmission of the operator's: on the trainer's
// band the pile-up's (training/pile_up), else the single station's
// (training/simulator).
#pragma once

// What the band or the station answers to what the operator just did
// (CwState 1, 3, 5 or 7), played at once; moves CwState on. A station is
// created when there is none.
void SimReply();
