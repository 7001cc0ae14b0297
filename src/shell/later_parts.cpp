// Placeholders for operations whose rooms are still to come. Each does the
// least that keeps the start-up and the main loop running.
#include "shell/later_parts.h"

