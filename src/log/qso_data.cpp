/*
 * Defines the shared log and entry-line state and its reset.
 */
#include "log/qso_data.h"

QsoData gQso;
void ResetQsoData() { gQso = QsoData{}; }
