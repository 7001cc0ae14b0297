// Moved to screen/text_toolkit.h, below the rooms that draw; this name is
// kept for code written before the move.
#pragma once

#include "screen/text_toolkit.h"
