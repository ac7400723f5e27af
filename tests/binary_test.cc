// The built program as others run it: on real pipes, against write errors
// and against input of any size.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "console/command_line.h"
#include "console/console_game.h"
#include "console/texts.h"
#include "model/random_source.h"
#include "program_command.h"
#include "test_data.h"

namespace pelsor {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::runProgram;
using testing::StdoutTarget;

const testing::Command kBinary = testing::programCommand();

#ifdef PELSOR_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(BinaryTest, GoldenTranscriptsThroughPipes) {
  for (const testing::Transcript& t : testing::kTranscripts) {
    testing::Command command = kBinary;
    for (const std::string& argument : testing::readArguments(t.name)) command.push_back(argument);
    const auto result =
        runProgram(command, testing::readDataFile(std::string(t.name) + ".in"), 30s);
    EXPECT_FALSE(result.timed_out) << t.name;
    EXPECT_EQ(result.out, testing::readDataFile(std::string(t.name) + ".out")) << t.name;
    EXPECT_EQ(result.exit_status, t.exit_status) << t.name;
    EXPECT_EQ(result.err, "") << t.name;
    // Japanese asked for is Japanese by default, byte for byte.
    if (testing::readArguments(t.name).empty() ||
        testing::readArguments(t.name)[0].rfind("--lang", 0) != 0) {
      command.push_back("--lang=ja");
      const auto japanese =
          runProgram(command, testing::readDataFile(std::string(t.name) + ".in"), 30s);
      EXPECT_EQ(japanese.out, testing::readDataFile(std::string(t.name) + ".out")) << t.name;
      EXPECT_EQ(japanese.exit_status, t.exit_status) << t.name;
    }
  }
}

// The program in the C locale, where messages are in UTF-8.
testing::Command inTheCLocale(const testing::Command& arguments = {}) {
  testing::Command command = {"/usr/bin/env", "LC_ALL=C"};
  command.insert(command.end(), kBinary.begin(), kBinary.end());
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

std::string cannotWrite(Language language, int error) {
  return messageLine(TextForms(Encoding::Utf8, language), texts::kMessageCannotWrite,
                     {std::strerror(error)});
}

// A failed write ends the program with one line on standard error that
// gives the system's reason, however much input is still to come.
TEST(BinaryTest, WriteErrorsEndTheProgram) {
  std::string endless = "1\n";
  for (int i = 0; i < 200000; ++i) endless += "-1\n";
  const std::pair<StdoutTarget, int> targets[] = {{StdoutTarget::DevFull, ENOSPC},
                                                  {StdoutTarget::Closed, EBADF}};
  for (const auto& [target, error] : targets) {
    const std::string message = cannotWrite(Language::Japanese, error);
    for (const std::string& input : {std::string("1\n1\n4\n10\n4\n3\n1\n1\nx\n"), endless}) {
      const auto result = runProgram(inTheCLocale(), input, 20s, target);
      EXPECT_FALSE(result.timed_out);
      EXPECT_EQ(result.exit_status, 2);
      EXPECT_EQ(result.err, message);
    }
  }
}

// Every mode says so when standard output cannot be written, in the
// language asked for, and exits 2.
TEST(BinaryTest, EveryModeReportsAFailedWrite) {
  struct Case {
    testing::Command arguments;
    std::string input;
    Language language;
  };
  const Case cases[] = {
      {{"--help"}, "", Language::Japanese},
      {{"--version"}, "", Language::Japanese},
      {{"--solve"}, "1 2 3\n", Language::Japanese},
      {{"--solve", "--lang=en"}, "1 2 3\n", Language::English},
      {{}, "1\n1\n4\n10\n4\n3\n1\n1\nx\n", Language::Japanese},
      {{"--lang=en", "--computer=second"}, "1\n1\n", Language::English},
  };
  for (const Case& c : cases) {
    const auto result = runProgram(inTheCLocale(c.arguments), c.input, 20s, StdoutTarget::DevFull);
    const std::string named = c.arguments.empty() ? "the game" : c.arguments[0];
    EXPECT_FALSE(result.timed_out) << named;
    EXPECT_EQ(result.exit_status, 2) << named;
    EXPECT_EQ(result.err, cannotWrite(c.language, ENOSPC)) << named;
  }
}

// The command line as the program takes it: what it writes where, and how
// it exits. A wrong one writes nothing to standard output and reads no
// input.
TEST(BinaryTest, CommandLines) {
  // The help is in the locale's character set even on a pipe: UTF-8 where
  // the locale (C here) can show no Japanese. The C locale names no
  // language, so the help is the game's own, Japanese.
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const TextForms english(Encoding::Utf8, Language::English);
  const std::string help = helpText(std::span(&japanese, 1));
  const std::string help_en = helpText(std::span(&english, 1));
  const std::string help_ja = helpText(std::span(&japanese, 1));
  const std::string usage = "\n詳しくは 'pelsor --help' を実行してください。\n";
  const std::string usage_en = "\nTry 'pelsor --help' for more information.\n";
  struct Case {
    testing::Command arguments;
    std::string input;
    int exit_status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, "", 0, help, ""},
      {{"--version"}, "", 0, "pelsor " PELSOR_VERSION "\n", ""},
      {{"--computer=first", "--help"}, "", 0, help, ""},
      {{"--lang=en", "--help"}, "", 0, help_en, ""},
      {{"--help", "--lang", "ja"}, "", 0, help_ja, ""},
      {{"--lang=fr"}, "1\n", 2, "", "pelsor: '--lang' に 'fr' は使えません (ja か en)" + usage},
      {{"--bogus"}, "1\n", 2, "", "pelsor: '--bogus' というオプションはありません" + usage},
      {{"--bogus", "--lang=en"}, "1\n", 2, "", "pelsor: unknown option '--bogus'" + usage_en},
      {{"--computer"},
       "1\n",
       2,
       "",
       "pelsor: '--computer' には値が必要です (first か second)" + usage},
      {{"--computer="},
       "1\n",
       2,
       "",
       "pelsor: '--computer' には値が必要です (first か second)" + usage},
      {{"--lang=en", "--level=hard"},
       "1\n",
       2,
       "",
       "pelsor: '--level' cannot be 'hard': use random, beginner, greedy, clever, expert or "
       "perfect" +
           usage_en},
      {{"--solve", "--computer", "second"},
       "1\n",
       2,
       "",
       "pelsor: '--solve' はゲームをしないので、'--computer' と一緒には使えません" + usage},
      {{"-h", "--lang", "en"},
       "1\n",
       2,
       "",
       "pelsor: unknown option '-h' (options are long, as in --help)" + usage_en},
      {{"--"}, "1\n", 2, "", "pelsor: 余分な引数 '--' があります" + usage},
      {{"--solve"},
       "0 -1 32767 32768 2147483647 -2147483648\n",
       0,
       "0 6\n-1 7\n32767 7\n32768 6\n2147483647 7\n-2147483648 6\n",
       ""},
      {{"--solve"},
       "1 one 2\n",
       1,
       "1 5\n2 2\n",
       "pelsor: 種ではないので読み飛ばしました: 'one'\n"},
      // A full-width digit, as the UTF-8 of the messages shows it.
      {{"--solve"},
       "1 \xEF\xBC\x92 2\n",
       1,
       "1 5\n2 2\n",
       "pelsor: 種ではないので読み飛ばしました: '\xEF\xBC\x92'\n"},
      {{"--solve", "--lang=en"},
       "1 one 2\n",
       1,
       "1 5\n2 2\n",
       "pelsor: not a seed, skipped: 'one'\n"},
  };
  for (const Case& c : cases) {
    // --solve works out each deal's whole game, a second or more under the
    // sanitizers on a busy machine.
    const auto result = runProgram(inTheCLocale(c.arguments), c.input, 60s);
    EXPECT_FALSE(result.timed_out) << c.arguments[0];
    EXPECT_EQ(result.exit_status, c.exit_status) << c.arguments[0];
    EXPECT_EQ(result.out, c.out) << c.arguments[0];
    EXPECT_EQ(result.err, c.err) << c.arguments[0];
  }
}

// Without --lang the help speaks the locale's language, as POSIX settles
// it: LC_ALL, then LC_MESSAGES, then LANG.
TEST(BinaryTest, HelpSpeaksTheLocalesLanguage) {
  const TextForms japanese(Encoding::Utf8, Language::Japanese);
  const TextForms english(Encoding::Utf8, Language::English);
  struct Case {
    testing::Command environment;
    const TextForms* help;
  };
  const Case cases[] = {
      {{"LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}, &english},
      {{"LC_ALL=", "LC_MESSAGES=en_GB.UTF-8", "LANG=ja_JP.UTF-8"}, &english},
      {{"LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8"}, &japanese},
      {{"LC_ALL=C", "LANG=en_US.UTF-8"}, &japanese},
  };
  for (const Case& c : cases) {
    testing::Command command = {"/usr/bin/env"};
    command.insert(command.end(), c.environment.begin(), c.environment.end());
    command.insert(command.end(), kBinary.begin(), kBinary.end());
    command.push_back("--help");
    const auto result = runProgram(command, "", 20s);
    EXPECT_EQ(result.exit_status, 0);
    // The character set is the locale's, which may not be installed here:
    // the language shows in the first line.
    const std::string expected = helpText(std::span(c.help, 1));
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), expected.substr(0, expected.find('\n')))
        << c.environment.back();
  }
}

// --seed answers the seed question before it is asked: the question, then
// the seed as if typed, then the game of that seed. today's is the date in
// UTC written YYYYMMDD (read here before and after the run, for a run across
// midnight).
TEST(BinaryTest, SeedOnTheCommandLineAnswersTheSeedQuestion) {
  // --seed is an option of the game, so the game teaches; --level, which
  // changes nothing in a game for two, makes the same game with the seed
  // typed.
  const std::string question(texts::kSeedPrompt.shiftJis());
  std::string seed1_answers = testing::readDataFile("seed1.in");
  ASSERT_TRUE(seed1_answers.starts_with("1\n"));
  const auto typed = runProgram(inTheCLocale({"--level=perfect"}), seed1_answers, 20s);
  seed1_answers.erase(0, 2);
  const auto played = runProgram(inTheCLocale({"--seed=1"}), seed1_answers, 20s);
  EXPECT_EQ(played.exit_status, kExitFinished);
  const std::size_t answer_at = typed.out.find(question) + question.size();
  ASSERT_NE(typed.out.find(question), std::string::npos);
  std::string expected = typed.out;
  expected.insert(answer_at, "1\n");
  EXPECT_EQ(played.out, expected);

  const auto today = [] {
    const std::chrono::year_month_day date{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return std::to_string(seedOfDate({static_cast<int>(date.year()),
                                      static_cast<int>(static_cast<unsigned>(date.month())),
                                      static_cast<int>(static_cast<unsigned>(date.day()))}));
  };
  const std::string before = today();
  const auto dealt = runProgram(inTheCLocale({"--seed=today"}), "", 20s);
  const std::string after = today();
  EXPECT_EQ(dealt.exit_status, kExitInputEnded);
  const std::string shown = dealt.out.substr(answer_at, before.size() + 1);
  EXPECT_TRUE(shown == before + "\n" || shown == after + "\n") << shown;
  EXPECT_EQ(before.size(), 8U);
}

// Standard input that cannot be read (closed, or a directory) is the end of
// input: the welcome, then status 1, and nothing else.
TEST(BinaryTest, AnUnreadableInputEndsTheGame) {
  const std::string welcome =
      std::string(texts::kWelcome.shiftJis()) + std::string(texts::kSeedPrompt.shiftJis());
  for (testing::StdinSource source :
       {testing::StdinSource::Closed, testing::StdinSource::Directory}) {
    const auto result = runProgram(kBinary, "", 5s, StdoutTarget::Pipe, source);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, welcome);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 1);
  }
}

// Tens of MiB in one stream, with or without line ends: the program ends, in
// memory that does not grow with the input, writing output in proportion.
TEST(BinaryTest, LargeStreamsEndInConstantMemory) {
  constexpr std::size_t kSize = 48u << 20;
  std::mt19937 random(20261213);
  std::string noise(kSize, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* name;
    std::string input;
    int exit_status;
  };
  const Case cases[] = {
      {"letters on one line", std::string(kSize, 'x'), 1},
      {"digits", "1\n" + std::string(kSize, '7'), 1},
      {"blank lines", std::string(kSize, '\n'), 1},
      {"moves that take nothing",
       "5\n" +
           [] {
             std::string moves;
             while (moves.size() < kSize / 64) moves += "11\n";
             return moves;
           }(),
       1},
      {"random bytes", noise, -2},
  };
  for (const Case& c : cases) {
    const auto result = runProgram(kBinary, c.input, 120s);
    EXPECT_FALSE(result.timed_out) << c.name;
    if (c.exit_status != -2) {
      EXPECT_EQ(result.exit_status, c.exit_status) << c.name;
    }
    EXPECT_GE(result.exit_status, 0) << c.name;
    // AddressSanitizer holds freed memory back in quarantine, so only a plain
    // build shows the program's own footprint. Under an emulator the
    // process is the emulator too, which takes about 15 MiB of its own.
    if (!kSanitized) {
      const long bound_kib = testing::underEmulation() ? 48 * 1024 : 32 * 1024;
      EXPECT_GT(result.max_rss_kib, 0) << c.name;
      EXPECT_LT(result.max_rss_kib, bound_kib) << c.name;
    }
    EXPECT_LE(result.out.size(), 100 * c.input.size() + 1000) << c.name;
  }
}

// A client that writes each answer only after it has read the question, as
// a bot or a harness on pipes does. Without a flush before every wait both
// sides would wait for each other forever.
TEST(BinaryTest, PipeClientPlaysAnswerByAnswer) {
  ChildProcess child(kBinary);
  ASSERT_TRUE(child.started());
  const auto deadline = ChildProcess::Clock::now() + 5s;
  const auto prompt = [](const Text& text) { return std::string(text.shiftJis()); };
  const std::pair<std::string, std::string> exchange[] = {
      {prompt(texts::kSeedPrompt), "0\n"},
      {prompt(texts::kFirstPrompt), "9\n"},
      {prompt(texts::kSecondPrompt), "9\n"},
      {prompt(texts::kFirstPrompt), "9\n"},
      {formatText(texts::kFirstOrdinalQuestion.shiftJis(), {9}), "2\n"},
      {prompt(texts::kSecondPrompt), "oops\n"},
      {prompt(texts::kSecondPrompt), "1\n"},
      {formatText(texts::kSecondOrdinalQuestion.shiftJis(), {1}), "1\n"},
      {prompt(texts::kFirstPrompt), "7\n"},  // row 2 is 6 3 4 +: no 7
      {prompt(texts::kFirstPrompt), "6\n"},
      {prompt(texts::kSecondPrompt), ""},
  };
  for (const auto& [question, answer] : exchange) {
    ASSERT_TRUE(child.readUntilEndsWith(question, deadline))
        << "no prompt; output so far ends with: " << child.out().substr(child.out().size() - 40);
    ASSERT_TRUE(child.write(answer));
  }
  const auto result = child.finish("", deadline);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1);
}

}  // namespace
}  // namespace pelsor
