// Moved to platform/text_util.h, below every room; this name is kept for code
// written before the move.
#pragma once

#include "platform/text_util.h"
