// The tick the rooms give while they wait: while a message sounds, the
// automatic CQ pauses, the keyboard sender or a simulated station keys, the
// main screen's clock, the trainer's band, the rig and a keyer that takes
// text are kept current. The shell puts its clock tick here when it resets
// the program's state; the rooms call WaitTick and so need not know the
// main screen. Before a tick is installed WaitTick does nothing.
#pragma once

using TickFunction = void (*)();

void InstallWaitTick(TickFunction tick);
void WaitTick();
