/*
 * Holds the shared setup record; resetting restores its declared defaults, log addresses included.
 */
#include "setup/setup_data.h"

SetupData gSetup;
void ResetSetupData() { gSetup = SetupData{}; }
