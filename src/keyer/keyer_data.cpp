/*
 * Holds the one keyer record and the small writers other rooms use on it; reading goes through
 * Keyer(), which hands out a const reference.
 */
#include "keyer/keyer_data.h"

KeyerData gKeyer;
const KeyerData& Keyer() { return gKeyer; }
// Assigned in place, so references from Keyer() stay valid.
void ResetKeyerData() { gKeyer = KeyerData{}; }

void SwitchSidetone(bool on) { gKeyer.SidetoneOn = on; }
void DropWaitingKeys() { gKeyer.WaitingKeys.clear(); }
void SetContactState(int state) { gKeyer.CwState = state; }
void ContactLogged() { gKeyer.CwState = gKeyer.CwState == kCwLoggedNextCaller ? kCwCqCalled : kCwIdle; }
void ToggleVolaStyle() { gKeyer.VolaStyle = !gKeyer.VolaStyle; }
void EndAutoCq() { gKeyer.AutoCqRunning = false; }
void HalfBaudOff() { gKeyer.HalfBaudOn = false; }
void HelpCovered() { gKeyer.HelpShown = false; }
void HelpFromFirstPage() { gKeyer.HelpPage = 0; }
