// The program's entry point and outermost control: start-up, the main loop
// and its passes.
#pragma once

#include "shell/shell_state.h"

// The whole program; ends only by ending the process.
[[noreturn]] void RunProgram();
// Resets the state of every room to the start-up defaults.
void ResetProgramState();
void StartUp();
// The free-memory screen: sets the QSO capacity or ends the program.
void CheckFreeMemory();
void MainLoopPass();
void PrepareEntry();
