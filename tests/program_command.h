// The built program as the tests start it: directly, or through the
// emulator that a cross build names (qemu-user for another CPU), so that the
// same tests run for every target.

#pragma once

#include <string>

#include "child_process.h"

namespace pelsor::testing {

// The program and the words before it.
Command programCommand();

// The same, quoted for the shell.
std::string programShellCommand();

// Whether the program (and this test program) run under an emulator.
bool underEmulation();

}  // namespace pelsor::testing
