/*
 * Defines the keyer's shared state and resets it to its defaults.
 */
#include "keyer/keyer_data.h"

KeyerData gKeyer;
void ResetKeyerData() { gKeyer = KeyerData{}; }
