#include "program_command.h"

#include "emulator.h"  // written by the build: PELSOR_EMULATOR_WORDS

namespace pelsor::testing {

// The emulator's words each end with a comma.
Command programCommand() { return {PELSOR_EMULATOR_WORDS PELSOR_BINARY}; }

std::string programShellCommand() {
  std::string quoted;
  for (const std::string& word : programCommand()) {
    if (!quoted.empty()) quoted += ' ';
    quoted += '\'';
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += '\'';
  }
  return quoted;
}

bool underEmulation() { return programCommand().size() > 1; }

}  // namespace pelsor::testing
