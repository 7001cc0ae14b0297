// The shell's state, writable: only the shell's own modules and the tests
// (which set state up) include it. Every other room reads it through
// shell/shell_state.h.
#pragma once

#include "shell/shell_state.h"

extern ShellData gShell;
