/*
 * Returns the version text that the build defines, and refuses to compile without it.
 */
#include "shell/program_version.h"

#ifndef TAMROD_VERSION
#error "TAMROD_VERSION comes from the CMake project version"
#endif

const char* ProgramVersion() { return TAMROD_VERSION; }
