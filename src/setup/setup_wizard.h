// The setup sequence before the main screen: the fifteen steps of the
// wizard that fill the contest settings on the blue setup screen, then the
// start-up work that depends on the answers (the journal read back, the CW
// speed check, the training mistakes list).
#pragma once

#include <string>

// Runs the whole sequence once. Alt+X in any step leaves the program.
void RunSetup();

// The locator of the square an operator is in who types these whole
// degrees (latitude -90..90, longitude -180..180). The degrees are typed
// without rounding up, so a negative value stands for a position just south
// or west of it.
std::string LocatorFromDegrees(int latitude, int longitude);

// Two letters "A" to "R" and two digits: a locator distances can be
// measured from.
bool WellFormedLocator(const std::string& locator);
