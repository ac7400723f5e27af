// Access to the golden transcripts under tests/data.

#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace pelsor::testing {

inline std::string dataPath(const std::string& name) {
  return std::string(PELSOR_TEST_DATA) + "/" + name;
}

inline std::string readDataFile(const std::string& name) {
  std::ifstream file(dataPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program's arguments for a transcript: NAME.args, one per line, where
// there is one; none otherwise.
inline std::vector<std::string> readArguments(const std::string& name) {
  std::vector<std::string> arguments;
  std::istringstream lines(readDataFile(name + ".args"));
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  return arguments;
}

// Each transcript: NAME.in is typed, NAME.out is the exact output, NAME.args
// holds the arguments where there are any.
struct Transcript {
  const char* name;
  int exit_status;
  const char* shows;
};

inline constexpr Transcript kTranscripts[] = {
    {"seed1", 0, "First wins by 6, no ordinal question"},
    {"seed0", 1, "two ordinal questions, then the input ends"},
    {"draw", 0, "equal scores"},
    {"second_wins", 0, "Second wins; blank lines before the closing answer"},
    {"refusals", 0, "non-numbers at every question, refusals, -1 and 0 taken"},
    {"negative", 0, "forty -1 takes: both scores end below zero"},
    {"ends_on_second", 0, "Second's -1 empties First's row: the result on Second's line"},
    {"computer_first", 0, "the computer (perfect) first, a refusal of the person's"},
    {"computer_second", 0, "the computer (random) second, answering an ordinal question"},
    {"hint", 0, "hints, ordinal questions (a 0 among empty cells too), the review"},
    {"computer_first_tapped", 0,
     "the computer (perfect) first; every answer a cell of the line, -1 too"},
    {"en_refusals", 0, "in English: refusals, ordinal questions, one out of range"},
    {"en_draw", 0, "in English: a draw"},
    {"en_computer_first", 0, "in English: the computer first"},
    {"en_computer_second", 0, "in English: the computer second, an ordinal question"},
    {"en_hint", 0, "in English: hints and the review"},
    {"two_hints", 0, "hints for two people: a non-number, 0 and -1 taken, both players reviewed"},
    {"en_two_hints", 0, "in English: hints for two people, 0 and -1 named, lines broken at 40"},
    {"ja_computer_refusals", 0,
     "in Japanese with options, as it teaches: non-numbers (a full-width digit too), each "
     "refusal's reason, an empty cell asked for, the final board and you winning"},
    {"en_clever", 0, "in English: the computer (clever) second, today's seed of 2026-12-15 typed"},
};

}  // namespace pelsor::testing
