// Reading Stns.lst at start-up, with the notice shown while it is read.
#pragma once

// Start-up, once: reads Stns.lst, sorts the list and removes duplicates.
void LoadStationList();
