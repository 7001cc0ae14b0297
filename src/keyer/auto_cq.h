// The automatic CQ (F10): message slot 10 again and again, with the auto-CQ
// pause between the calls, until a key stops it.
#pragma once

void RunAutoCq();
