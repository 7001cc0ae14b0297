// The project's version, as --version, the ADIF export and the package
// name it.
#pragma once

// "1.2.3".
const char* ProgramVersion();
