/*
 * Defines the shell's shared state; a reset assigns a freshly defaulted struct.
 */
#include "shell/shell_data.h"

ShellData gShell;
void ResetShellData() { gShell = ShellData{}; }
