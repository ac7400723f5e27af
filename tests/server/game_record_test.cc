/*
 * Tests replayRecord, which reads a game record line by line into a Replay holding the open
 * question and seat, each seat's list of the line indexes where its moves' turns began, and which
 * seats the last line answered. Cases are built from a seed whose marker row repeats a number, so
 * a take must also be given an ordinal. They are also checked against the golden transcripts read
 * through the test data helpers.
 */
#include "server/game_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/random_source.h"
#include "test_data.h"

namespace pelsor::server {
namespace {

// getline drops each newline, and a trailing newline adds no empty last line, so the vector
// matches the record's lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A seed whose first row holds some number twice, and that number: First's
// first move then asks which one.
struct RepeatedNumber {
  int seed = 0;
  std::int32_t number = 0;
};

// Tries seeds 0 to 999 and compares each pair of columns in the marker's row, with b after a so a
// cell never matches itself, and counts only positive numbers. If no seed qualifies, the test
// fails and the zero seed and number are returned, so the remaining cases still run on them.
RepeatedNumber findRepeatedNumberInFirstRow() {
  for (int seed = 0; seed < 1000; ++seed) {
    RandomSource random(seed);
    const Board board = dealBoard(random);
    const int row = board.marker().row;
    for (int a = 0; a < kBoardSize; ++a) {
      for (int b = a + 1; b < kBoardSize; ++b) {
        const std::int32_t number = board.cell(row, a);
        if (number > 0 && number == board.cell(row, b)) return {seed, number};
      }
    }
  }
  ADD_FAILURE() << "no seed with a repeated number in First's row";
  return {};
}

TEST(ServerRecordTest, OpenQuestionFollowsEveryKindOfAnswer) {
  const RepeatedNumber repeated = findRepeatedNumberInFirstRow();
  const std::string seed = std::to_string(repeated.seed);
  const std::string number = std::to_string(repeated.number);
  struct Case {
    std::vector<std::string> lines;
    OpenState open;
    std::size_t first_moves;
    const char* why;
  };
  // Each answer line holds a seed, a number or an ordinal. In the "9" case, an ordinal out of
  // range returns to the move question with First still to move and no move recorded. The last
  // case shows that one line can carry several space-separated answers.
  const Case cases[] = {
      {{}, {OpenQuestion::Seed, Player::First}, 0, "a new game asks for the seed"},
      {{"abc"}, {OpenQuestion::Seed, Player::First}, 0, "a non-number keeps the seed question"},
      {{""}, {OpenQuestion::Seed, Player::First}, 0, "a blank line answers nothing"},
      {{seed}, {OpenQuestion::Move, Player::First}, 0, "the seed deals, First moves"},
      {{seed, "x"}, {OpenQuestion::Move, Player::First}, 0, "a non-number keeps the move"},
      {{seed, "99999"}, {OpenQuestion::Move, Player::First}, 0, "a refusal keeps the mover"},
      {{seed, number}, {OpenQuestion::Ordinal, Player::First}, 0, "a repeated number asks which"},
      {{seed, number, "zz"}, {OpenQuestion::Ordinal, Player::First}, 0, "still which one"},
      {{seed, number, "9"}, {OpenQuestion::Move, Player::First}, 0, "an ordinal out of range"},
      {{seed, number, "1"}, {OpenQuestion::Move, Player::Second}, 1, "the take passes the turn"},
      {{seed, "x", number, "1"}, {OpenQuestion::Move, Player::Second}, 1, "after a slip"},
      {{seed, number + " 1"}, {OpenQuestion::Move, Player::Second}, 1, "two answers in a line"},
  };
  for (const Case& test : cases) {
    const Replay replay = replayRecord(test.lines);
    EXPECT_EQ(replay.open, test.open) << test.why;
    // Only First ever takes in these cases, so First's list holds at most one start and Second's
    // list stays empty.
    EXPECT_EQ(replay.move_starts[0].size(), test.first_moves) << test.why;
    EXPECT_TRUE(replay.move_starts[1].empty()) << test.why;
  }
}

TEST(ServerRecordTest, EachMoveStartsWhereItsTurnsFirstAnswerWas) {
  const RepeatedNumber repeated = findRepeatedNumberInFirstRow();
  const std::string seed = std::to_string(repeated.seed);
  const std::string number = std::to_string(repeated.number);
  // A refusal ends a turn, as the game counts them; a slip does not. The
  // move's turn began at the first answer after the refusal.
  struct Case {
    std::vector<std::string> lines;
    std::size_t start;
  };
  // Trace of {seed, "x", "99999", number, "1"}: index 1 is a slip, and the refusal at 2 ends the
  // turn, so the move starts at 3. In {seed, "99999", "x", ...}, the slip at 2 is the first line
  // after the refusal, so the start is 2. An ordinal out of range ends a turn the same way a
  // refusal does.
  const Case cases[] = {
      {{seed, number, "1"}, 1},
      {{seed, "x", number, "1"}, 1},
      {{seed, "x", "99999", number, "1"}, 3},
      {{seed, "99999", "x", number, "zz", "1"}, 2},
      {{seed, number, "9", number, "1"}, 3},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(replayRecord(test.lines).move_starts[0], std::vector<std::size_t>{test.start})
        << test.lines.size() << " lines";
  }
  // A line that ends one turn and begins the next: Second's turn starts on
  // that same line, and the line answered both seats.
  const Replay shared = replayRecord(std::vector<std::string>{seed, number + " 1 x"});
  EXPECT_EQ(shared.move_starts[0], std::vector<std::size_t>{1});
  EXPECT_TRUE(shared.last_line_answered_for[0]);
  // The trailing "x" is a non-number, so Second's flag stays false while First's is set.
  EXPECT_FALSE(shared.last_line_answered_for[1]);
}

// The golden games for two people, replayed a line at a time: the seat to
// answer changes only with a take, a non-number line changes nothing, and
// a finished game ends with the question "over" and its closing answers
// after it.
TEST(ServerRecordTest, GoldenGamesReplayLineByLine) {
  for (const pelsor::testing::Transcript& transcript : pelsor::testing::kTranscripts) {
    const std::string name = transcript.name;
    // Transcripts run with arguments are skipped, so only games started without arguments are
    // replayed.
    if (!pelsor::testing::readArguments(name).empty()) continue;
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = linesOf(pelsor::testing::readDataFile(name + ".in"));
    std::vector<std::string> record;
    // before always holds the replay of the record one line shorter, so each check compares the
    // states on either side of a single added line.
    Replay before = replayRecord(record);
    std::optional<std::size_t> over_at;
    for (const std::string& line : lines) {
      record.push_back(line);
      const Replay after = replayRecord(record);
      const std::size_t moves_before = before.move_starts[0].size() + before.move_starts[1].size();
      const std::size_t moves_after = after.move_starts[0].size() + after.move_starts[1].size();
      ASSERT_GE(moves_after, moves_before);
      // A line with no digit can name no seed, number or ordinal, so the open state must not
      // change.
      if (line.find_first_of("0123456789") == std::string::npos) {
        EXPECT_EQ(after.open, before.open) << "line " << record.size() << " '" << line << "'";
      }
      // Both states ask for a move and no move was added, which covers refusals and slips, so the
      // mover must be unchanged.
      if (after.open.question != OpenQuestion::Over && before.open.question == OpenQuestion::Move &&
          after.open.question == OpenQuestion::Move && moves_after == moves_before) {
        EXPECT_EQ(after.open.seat, before.open.seat) << "the mover changes only with a take";
      }
      // Records the length of the record when the game first reports over, which is the index of
      // the first line after the line that ended it.
      if (after.open.question == OpenQuestion::Over && !over_at) over_at = record.size();
      before = after;
    }
    // A game that reaches over must exit with status 0, and a game that never does must exit with
    // another status.
    EXPECT_EQ(over_at.has_value(), transcript.exit_status == 0);
    if (over_at) {
      // Every line from over_at up to the second to last must be blank or whitespace. The final
      // line is left unchecked.
      for (std::size_t i = *over_at; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find_first_not_of(" \t"), std::string::npos)
            << "only the closing answer follows the end";
      }
    }
  }
}

TEST(ServerRecordTest, EveryMoveStartIsBeforeTheNextAndWithinTheRecord) {
  for (const char* name : {"seed1", "draw", "refusals", "negative"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines =
        linesOf(pelsor::testing::readDataFile(std::string(name) + ".in"));
    const Replay replay = replayRecord(lines);
    for (const auto& starts : replay.move_starts) {
      for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_LT(starts[i], lines.size());
        EXPECT_GE(starts[i], 1u) << "the seed is no move";
        if (i > 0) {
          EXPECT_GT(starts[i], starts[i - 1]);
        }
      }
    }
    // Cutting at a move's start and replaying gives the mover that move.
    const std::size_t cut = replay.move_starts[1].back();
    // The earlier bound check keeps cut within the record, so first(cut) ends just before Second's
    // last turn began.
    const Replay cut_back = replayRecord(std::span(lines).first(cut));
    EXPECT_EQ(cut_back.open.seat, Player::Second);
    EXPECT_EQ(cut_back.move_starts[1].size() + 1, replay.move_starts[1].size());
  }
}

}  // namespace
}  // namespace pelsor::server
