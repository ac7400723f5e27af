#include "console/console_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/memory_stream.h"
#include "test_data.h"

namespace pelsor {
namespace {

struct Played {
  std::string output;
  int exit_status;
};

constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

Played play(std::string_view input, std::size_t chunk = kWhole,
            Encoding encoding = Encoding::ShiftJis,
            CursorAtEndOfInput cursor = CursorAtEndOfInput::OnNewLine, GameSettings settings = {},
            Language language = Language::Japanese) {
  StringSource source(input, chunk);
  StringSink sink;
  ConsoleGame game(source, sink, TextForms(encoding, language), cursor, settings);
  const int status = exitStatus(game.run());
  return {sink.data(), status};
}

TEST(ConsoleGameTest, GoldenTranscripts) {
  for (const testing::Transcript& t : testing::kTranscripts) {
    const std::string input = testing::readDataFile(std::string(t.name) + ".in");
    const std::string expected = testing::readDataFile(std::string(t.name) + ".out");
    ASSERT_FALSE(expected.empty()) << t.name;
    const std::vector<std::string> arguments = testing::readArguments(t.name);
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const ParsedCommandLine parsed = parseCommandLine(views);
    ASSERT_TRUE(parsed.ok()) << t.name << ": "
                             << errorText(parsed, TextForms(Encoding::Utf8, Language::English));
    for (std::size_t chunk : {kWhole, std::size_t{1}}) {
      const Played played = play(input, chunk, Encoding::ShiftJis, CursorAtEndOfInput::OnNewLine,
                                 parsed.command_line.game, parsed.command_line.languageOrDefault());
      EXPECT_EQ(played.output, expected)
          << t.name << (chunk == kWhole ? ", the whole input at once" : ", a byte per read");
      EXPECT_EQ(played.exit_status, t.exit_status) << t.name;
    }
  }
}

// The digits of a text, in order, each run of them ended by a space.
std::string digitsOf(std::string_view text) {
  std::string digits;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool digit = text[at] >= '0' && text[at] <= '9';
    if (digit) digits += text[at];
    if (!digit && !digits.empty() && digits.back() != ' ') digits += ' ';
  }
  return digits;
}

// A game in English carries the same numbers as in Japanese, in the same
// order, where the Japanese game teaches as the English one always does:
// the two transcripts of every golden game stay parallel.
TEST(ConsoleGameTest, EnglishAndJapaneseTranscriptsCarryTheSameNumbers) {
  for (const testing::Transcript& t : testing::kTranscripts) {
    const std::string input = testing::readDataFile(std::string(t.name) + ".in");
    const std::vector<std::string> arguments = testing::readArguments(t.name);
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    GameSettings settings = parseCommandLine(views).command_line.game;
    settings.teaches = true;
    const Played japanese = play(input, kWhole, Encoding::Utf8, CursorAtEndOfInput::OnNewLine,
                                 settings, Language::Japanese);
    const Played english = play(input, kWhole, Encoding::Utf8, CursorAtEndOfInput::OnNewLine,
                                settings, Language::English);
    EXPECT_EQ(digitsOf(english.output), digitsOf(japanese.output)) << t.name;
    EXPECT_EQ(english.exit_status, japanese.exit_status) << t.name;
  }
}

// Each level is deterministic: the same seed and the same answers give the
// same game, in either seat.
TEST(ConsoleGameTest, EveryLevelPlaysTheSameGameFromTheSameAnswers) {
  const std::string answers = "7\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n-1\n0\n1\n";
  std::string input = "7\n";
  for (int i = 0; i < 20; ++i) input += answers;
  for (const LevelEntry& level : kLevels) {
    for (const Player seat : {Player::First, Player::Second}) {
      GameSettings settings;
      settings.computer = seat;
      settings.level = level.level;
      const Played once =
          play(input, kWhole, Encoding::Utf8, CursorAtEndOfInput::OnNewLine, settings);
      const Played again = play(input, 1, Encoding::Utf8, CursorAtEndOfInput::OnNewLine, settings);
      EXPECT_EQ(once.output, again.output) << level.name;
    }
  }
}

// Hints and review lines break between items, so every item must fit an
// English line on its own: after the indent of a continuation line, with
// the punctuation of the item after it, for every kind of move named (a
// number's place, 0 to an empty cell, -1) and margins of three digits.
TEST(ConsoleGameTest, EveryItemOfAHintOrAReviewFitsAnEnglishLine) {
  const TextForms english(Encoding::Utf8, Language::English);
  const std::size_t width = lineWidth(Language::English);
  struct Move {
    std::int64_t number;
    std::string named;  // what follows the number
  };
  const Move moves[] = {
      {10, ""},
      {10, formatText(english[texts::kPlace], {4})},
      {0, std::string(english[texts::kEmptyCellMove])},
      {0, formatText(english[texts::kEmptyCellMoveAtPlace], {4})},
      {-1, std::string(english[texts::kStayMove])},
  };
  // What may end the line before an item that breaks: its punctuation.
  const auto afterBreak = [](std::string_view item) {
    return item.substr(item.find_first_not_of(",; "));
  };
  for (const Move& move : moves) {
    const std::string items[] = {
        formatText(english[texts::kReviewPlayed], {move.number}) + move.named,
        formatText(english[texts::kReviewBest], {move.number}) + move.named,
        std::string(english[texts::kHintSeparator]) + formatText("%d", {move.number}) + move.named +
            formatText(english[texts::kHintLoss], {-150}),
        std::string(english[texts::kHintSeparator]) + formatText("%d", {move.number}) + move.named +
            formatText(english[texts::kHintGain], {150}),
    };
    for (const std::string& item : items) {
      EXPECT_LE(2 + afterBreak(item).size() + 1, width) << item;
    }
  }
  const std::string lost = formatText(english[texts::kReviewLost], {150});
  EXPECT_LE(2 + afterBreak(lost).size() - 1, width) << lost;  // it ends its line
}

// Every line of an English game fits the page's terminal, 40 columns: the
// catalogue's texts are broken to fit and the game breaks hints and review
// lines between items. On a pipe the answers typed are not shown, so a
// prompt's line goes on with whatever follows it; that fits too.
TEST(ConsoleGameTest, EveryEnglishLineFitsFortyColumns) {
  ASSERT_EQ(lineWidth(Language::English), 40U);
  for (const testing::Transcript& t : testing::kTranscripts) {
    const std::string input = testing::readDataFile(std::string(t.name) + ".in");
    const std::vector<std::string> arguments = testing::readArguments(t.name);
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const GameSettings settings = parseCommandLine(views).command_line.game;
    const Played english = play(input, kWhole, Encoding::Utf8, CursorAtEndOfInput::OnNewLine,
                                settings, Language::English);
    std::string_view rest = english.output;
    for (std::size_t line = 1; !rest.empty(); ++line) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      EXPECT_LE(end, 40U) << t.name << ", line " << line << ": " << rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
}

// The end of input stops the game at once: the output ends with the question
// that was waiting, and only a game that reached its closing wait exits 0.
// On a terminal the line of that question is then ended, so that the
// shell's prompt does not stand on it; the ordinal questions end their own.
// The input here is not typed on that terminal, so an answer without a line
// end leaves no line open.
TEST(ConsoleGameTest, EndOfInputAtEachQuestion) {
  const std::string seed_prompt(texts::kSeedPrompt.shiftJis());
  const std::string closing(texts::kClosing.shiftJis());
  struct Case {
    std::string input;
    std::string output_ends_with;
    int exit_status;
    std::string_view terminal_adds = "\n";
  };
  const Case cases[] = {
      {"", seed_prompt, kExitInputEnded},
      {"\n\n  ", seed_prompt, kExitInputEnded},
      {"abc", seed_prompt + seed_prompt, kExitInputEnded},
      {"1\n", std::string(texts::kFirstPrompt.shiftJis()), kExitInputEnded},
      {"1\n1\n", std::string(texts::kSecondPrompt.shiftJis()), kExitInputEnded},
      {"0\n9\n9\n9\n", formatText(texts::kFirstOrdinalQuestion.shiftJis(), {9}), kExitInputEnded,
       ""},
      {"0\n9\n9\n9\n2\n1\n", formatText(texts::kSecondOrdinalQuestion.shiftJis(), {1}),
       kExitInputEnded, ""},
      {"1\n1\n4\n10\n4\n3\n1\n1\n", closing, kExitFinished},
      {"1\n1\n4\n10\n4\n3\n1\n1", closing, kExitFinished},
  };
  for (const Case& c : cases) {
    const Played played = play(c.input);
    EXPECT_TRUE(played.output.ends_with(c.output_ends_with)) << "input \"" << c.input << "\"";
    EXPECT_EQ(played.exit_status, c.exit_status) << "input \"" << c.input << "\"";
    const Played on_terminal =
        play(c.input, kWhole, Encoding::ShiftJis, CursorAtEndOfInput::AfterQuestion);
    EXPECT_EQ(on_terminal.output, played.output + std::string(c.terminal_adds))
        << "input \"" << c.input << "\"";
    EXPECT_EQ(on_terminal.exit_status, c.exit_status) << "input \"" << c.input << "\"";
  }
}

// The closing wait takes any answer, or none. On a terminal, an answer ends
// its line with the Enter typed; the end of input leaves it to the game.
TEST(ConsoleGameTest, AnyAnswerEndsTheClosingWait) {
  const std::string game = "1\n1\n4\n10\n4\n3\n1\n1\n";
  const Played reference = play(game + "x\n");
  for (const std::string answer : {"5\n", "x\n", "-\n", "\n\n\n7", "", "12 13 14\n"}) {
    const Played played = play(game + answer);
    EXPECT_EQ(played.output, reference.output) << answer;
    EXPECT_EQ(played.exit_status, kExitFinished) << answer;
    const Played on_terminal =
        play(game + answer, kWhole, Encoding::ShiftJis, CursorAtEndOfInput::AfterQuestion);
    EXPECT_EQ(on_terminal.output, reference.output + (answer.empty() ? "\n" : "")) << answer;
  }
}

// At a terminal, Ctrl-D after typing hands the game what was typed without
// a line end, and leaves the cursor after it. The game ends that line before
// it writes anything more, and at the end of input it ends the line the
// cursor stands on, once. Pipes get the same bytes as ever.
TEST(ConsoleGameTest, OnATerminalNothingFollowsAnAnswerCutShort) {
  const std::string welcome =
      std::string(texts::kWelcome.shiftJis()) + std::string(texts::kSeedPrompt.shiftJis());
  const std::string first_prompt(texts::kFirstPrompt.shiftJis());
  const std::string game = "1\n1\n4\n10\n4\n3\n1\n";  // the seventh answer, 1, ends it
  // The output on pipes of the same bytes, with a line end after the first
  // (or the last) `mark`, then `at_end`.
  const auto onPipes = [](const std::string& input, const std::string& mark, bool last_mark,
                          std::string_view at_end) {
    std::string output = play(input).output;
    const std::size_t at = last_mark ? output.rfind(mark) : output.find(mark);
    if (at != std::string::npos) output.insert(at + mark.size(), "\n");
    return output + std::string(at_end);
  };
  struct Case {
    std::vector<std::string> reads;  // "" is Ctrl-D on an empty line
    std::string expected;
  };
  const Case cases[] = {
      {{"5", ""}, onPipes("5", welcome, false, "\n")},
      {{"5 1", ""}, onPipes("5 1", welcome, false, "\n")},
      {{"x", ""}, onPipes("x", welcome, false, "\n")},
      {{"  ", ""}, welcome + "\n"},
      // The ordinal question ends its own line.
      {{"2\n", "4\n", ""}, play("2\n4\n").output},
      {{"2\n", "4", ""}, onPipes("2\n4", first_prompt, false, "")},
      {{"2\n", "4\n", "x", ""}, onPipes("2\n4\nx", "?\n", false, "")},
      // The last answer of the game, and the answer to the closing wait.
      {{game, "1", ""}, onPipes(game + "1", "6\n" + first_prompt, true, "\n")},
      {{game + "1\n", "7", ""}, play(game + "1\n").output + "\n"},
  };
  for (const Case& c : cases) {
    ScriptedSource source(c.reads, true);
    StringSink sink;
    ConsoleGame game_on_terminal(source, sink, TextForms(Encoding::ShiftJis),
                                 CursorAtEndOfInput::AfterQuestion);
    game_on_terminal.run();
    EXPECT_EQ(sink.data(), c.expected) << ::testing::PrintToString(c.reads);
  }
  // Input that is not typed on the game's screen (a pipe) shows nothing
  // there, however its reads end; only the end of input ends a line.
  ScriptedSource piped({"1\n1\n4", "\n1", "0\n", "4 3"});
  StringSink sink;
  ConsoleGame game_from_pipe(piped, sink, TextForms(Encoding::ShiftJis),
                             CursorAtEndOfInput::AfterQuestion);
  game_from_pipe.run();
  EXPECT_EQ(sink.data(), play("1\n1\n4\n10\n4 3").output + "\n");
}

// A terminal gets the same dialogue with every text in UTF-8.
TEST(ConsoleGameTest, Utf8TextsOnATerminal) {
  const Played played = play(testing::readDataFile("seed1.in"), 1, Encoding::Utf8);
  EXPECT_EQ(played.output, testing::readDataFile("seed1.utf8.out"));
}

// Whenever the game waits for input, everything it wrote is out: the client
// has seen the question it is about to answer.
class WatchingSource : public ScriptedSource {
 public:
  WatchingSource(std::vector<std::string> lines, const StringSink& sink)
      : ScriptedSource(std::move(lines)), sink_(sink) {}

  std::size_t read(char* buffer, std::size_t capacity) override {
    seen_at_read_.push_back(sink_.data());
    return ScriptedSource::read(buffer, capacity);
  }

  const std::vector<std::string>& seenAtRead() const { return seen_at_read_; }

 private:
  const StringSink& sink_;
  std::vector<std::string> seen_at_read_;
};

TEST(ConsoleGameTest, EverythingIsWrittenBeforeEachWait) {
  StringSink sink;
  WatchingSource source({"0\n", "9\n", "9\n", "9\n", "2\n", "x\n", "1\n", "7\n"}, sink);
  ConsoleGame game(source, sink, TextForms(Encoding::ShiftJis));
  EXPECT_EQ(game.run(), RunOutcome::InputEnded);

  const std::vector<std::string> prompts = {
      std::string(texts::kSeedPrompt.shiftJis()),
      std::string(texts::kFirstPrompt.shiftJis()),
      std::string(texts::kSecondPrompt.shiftJis()),
      std::string(texts::kFirstPrompt.shiftJis()),
      formatText(texts::kFirstOrdinalQuestion.shiftJis(), {9}),
      std::string(texts::kSecondPrompt.shiftJis()),
      std::string(texts::kSecondPrompt.shiftJis()),  // after the "x"
      formatText(texts::kSecondOrdinalQuestion.shiftJis(), {1}),
      std::string(texts::kSecondPrompt.shiftJis()),  // ordinal 7 was refused
  };
  ASSERT_EQ(source.seenAtRead().size(), prompts.size());
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    EXPECT_TRUE(source.seenAtRead()[i].ends_with(prompts[i])) << "read " << i;
  }
  // Nothing is written twice, and nothing is held back at the end.
  EXPECT_EQ(sink.data(), play("0\n9\n9\n9\n2\nx\n1\n7\n").output);
}

// A failed write ends the game at its next question, however much input is
// left, and is reported as such.
TEST(ConsoleGameTest, WriteFailureEndsTheGame) {
  std::string endless;
  for (int i = 0; i < 100000; ++i) endless += "-1\n";
  for (std::size_t capacity : {std::size_t{0}, std::size_t{10}, std::size_t{100000}}) {
    StringSource source(endless, 4096);
    StringSink sink(capacity);
    ConsoleGame game(source, sink, TextForms(Encoding::ShiftJis));
    EXPECT_EQ(game.run(), RunOutcome::OutputFailed) << capacity;
    EXPECT_LT(source.reads(), 10) << capacity;
    EXPECT_LE(sink.data().size(), capacity);
  }
}

// With hints for two people, each pass (-1) gives up points; the review
// shows the first ten such moves, each with its player and that player's
// own count of moves, and counts the rest, so that endless passes keep
// memory constant.
TEST(ConsoleGameTest, TheReviewShowsTenMovesAndCountsTheRest) {
  std::string input = "1\n";
  for (int i = 0; i < 30; ++i) input += "-1\n";
  input += "1\n4\n10\n4\n3\n1\n1\nx\n";
  GameSettings hints;
  hints.hints = true;
  hints.teaches = true;
  const Played played = play(input, kWhole, Encoding::Utf8, CursorAtEndOfInput::OnNewLine, hints);
  EXPECT_EQ(played.exit_status, kExitFinished);
  // Each line within 40 columns, broken after the punctuation that ends an
  // item.
  const std::size_t review = played.output.find(
      "振り返り(損をした手):\n"
      "先行の1手目は-1(動かずに1点減らす)。\n"
      "  最善は6で、11点の損です。\n"
      "後攻の1手目は-1(動かずに1点減らす)。\n"
      "  最善は10で、11点の損です。\n");
  ASSERT_NE(review, std::string::npos);
  EXPECT_TRUE(
      played.output.ends_with("後攻の5手目は-1(動かずに1点減らす)。\n"
                              "  最善は10で、11点の損です。\n"
                              "ほかにも損をした手が25手あります。\n"
                              "勝負の分かれ目は後攻の18手目です。\n"
                              "  この手で引き分けが負けに変わりました。\n\n"
                              "文字を入力して Enter を押すと終了します:"));
  // Before each move, the hint a blank line under the board, and the prompt
  // on the next line.
  EXPECT_NE(played.output.find("  2  3  4  6\n\nヒント: 6:+5、2:-1、1:-5、\n"
                               "  -1(動かずに1点減らす):-6\n先行(横):"),
            std::string::npos);
}

// A person who takes a best number at every move loses nothing, and the
// review says so; so does the perfect computer, which keeps the deal's value
// (6 for seed 0) to the end.
TEST(ConsoleGameTest, BestPlayLosesNothing) {
  GameSettings settings;
  settings.computer = Player::Second;
  settings.hints = true;
  const Played played = play("0\n9\n9\n2\n7\n10\n3\n4\n1\nx\n", kWhole, Encoding::Utf8,
                             CursorAtEndOfInput::OnNewLine, settings);
  EXPECT_EQ(played.exit_status, kExitFinished);
  EXPECT_TRUE(played.output.ends_with("振り返り: 損をした手はありません。\n\npress any key"));
  EXPECT_NE(played.output.find("先行の勝ち！--------------------\n6点差\n"), std::string::npos);
}

// The exit statuses that the manual page promises, as numbers.
TEST(ConsoleGameTest, ExitStatusesAreTheDocumentedNumbers) {
  EXPECT_EQ(exitStatus(RunOutcome::Finished), 0);
  EXPECT_EQ(exitStatus(RunOutcome::InputEnded), 1);
  EXPECT_EQ(exitStatus(RunOutcome::OutputFailed), 2);
}

}  // namespace
}  // namespace pelsor
