// Operations of rooms that the start-up and the main loop call. Each is
// declared here until its room provides it in a header of its own.
#pragma once

#include <cstdint>
#include <string_view>

// Until its callers include it themselves.
#include "logfile/mistakes_list.h"  // RecordTrainingMistakes
