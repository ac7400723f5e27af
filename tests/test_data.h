// Access to the golden transcripts under tests/data.

#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace pelsor::testing {

inline std::string dataPath(const std::string& name) {
  return std::string(PELSOR_TEST_DATA) + "/" + name;
}

inline std::string readDataFile(const std::string& name) {
  std::ifstream file(dataPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each transcript: NAME.in is typed, NAME.out is the exact output.
struct Transcript {
  const char* name;
  int exit_status;
};

inline constexpr Transcript kTranscripts[] = {
    {"seed1", 0},        // First wins by 6, no ordinal question
    {"seed0", 1},        // two ordinal questions, then the input ends
    {"draw", 0},         // equal scores
    {"second_wins", 0},  // Second wins; blank lines before the closing answer
    {"refusals", 0},     // non-numbers at every question, refusals, -1 and 0 taken
    {"negative", 0},     // forty -1 takes: both scores end below zero
};

}  // namespace pelsor::testing
