// Moved to platform/text_lines.h, below every room; this name is kept for code
// written before the move.
#pragma once

#include "platform/text_lines.h"
