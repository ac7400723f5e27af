// The Windows program (pelsor.exe, cross-built) under Wine: on pipes, with a
// failing standard output, and in a console. Runs when PELSOR_WINDOWS_PROGRAM
// names the program; PELSOR_WINE may name the Wine launcher.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "child_process.h"
#include "console/console_game.h"
#include "console/texts.h"
#include "terminal_session.h"
#include "test_data.h"

namespace pelsor {
namespace {

using namespace std::chrono_literals;
using testing::runProgram;
using testing::StdoutTarget;
using testing::TerminalSession;

// Starting a program under Wine takes a second or so once the Wine server
// runs; every start is still cut off in the end.
constexpr auto kStartLimit = 60s;

std::string wineLauncher() {
  if (const char* wine = std::getenv("PELSOR_WINE")) return wine;
  // Debian's wine64 package keeps its launcher off the PATH.
  if (::access("/usr/lib/wine/wine64", X_OK) == 0) return "/usr/lib/wine/wine64";
  return "wine";
}

class WindowsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("PELSOR_WINDOWS_PROGRAM");
    if (program == nullptr || *program == '\0') {
      GTEST_SKIP() << "PELSOR_WINDOWS_PROGRAM does not name a cross-built pelsor.exe";
    }
    program_ = program;
    // Wine's own messages (a missing display, say) go to the standard error
    // that these tests read. Quiet unless the caller asked for them.
    ::setenv("WINEDEBUG", "-all", 0);
  }

  testing::Command command() const { return {wineLauncher(), program_}; }

  std::string program_;
};

std::string withCrlf(const std::string& text) {
  std::string translated;
  for (char c : text) {
    if (c == '\n') translated += '\r';
    translated += c;
  }
  return translated;
}

// The transcripts, made where the rules are a manual page, as Windows shows
// them: the rules are in the text file beside the program.
std::string withRulesInTextFile(std::string text) {
  for (Language language : {Language::Japanese, Language::English}) {
    const std::string at(texts::kRulesAt.in(language, Encoding::ShiftJis));
    const std::size_t slot = at.find("%s");
    const auto line = [&](const Text& place) {
      return at.substr(0, slot) + std::string(place.in(language, Encoding::ShiftJis)) +
             at.substr(slot + 2);
    };
    const std::string manual = line(texts::kRulesInManual);
    if (const std::size_t found = text.find(manual); found != std::string::npos) {
      text.replace(found, manual.size(), line(texts::kRulesInTextFile));
    }
  }
  return text;
}

TEST_F(WindowsProgramTest, GoldenTranscriptsWithCrlfLineEnds) {
  for (const testing::Transcript& t : testing::kTranscripts) {
    testing::Command with_arguments = command();
    for (const std::string& argument : testing::readArguments(t.name)) {
      with_arguments.push_back(argument);
    }
    const auto result =
        runProgram(with_arguments, testing::readDataFile(std::string(t.name) + ".in"), kStartLimit);
    EXPECT_FALSE(result.timed_out) << t.name;
    EXPECT_EQ(result.out,
              withCrlf(withRulesInTextFile(testing::readDataFile(std::string(t.name) + ".out"))))
        << t.name;
    EXPECT_EQ(result.exit_status, t.exit_status) << t.name;
    EXPECT_EQ(result.err, "") << t.name;
  }
}

// From a pipe the byte 0x1A is an ordinary non-number, not the end of input.
TEST_F(WindowsProgramTest, CtrlZFromAPipeIsAnOrdinaryByte) {
  const std::string input = "\x1a\n" + testing::readDataFile("seed1.in");
  const auto result = runProgram(command(), input, kStartLimit);
  EXPECT_EQ(result.exit_status, 0);
  const std::string welcome = withCrlf(std::string(texts::kWelcome.shiftJis()));
  const std::string prompt(texts::kSeedPrompt.shiftJis());
  EXPECT_EQ(result.out.substr(0, welcome.size() + 2 * prompt.size()), welcome + prompt + prompt);
}

TEST_F(WindowsProgramTest, WriteErrorsEndTheProgram) {
  for (StdoutTarget target : {StdoutTarget::DevFull, StdoutTarget::Closed}) {
    const auto result = runProgram(command(), "1\n1\n4\n10\n4\n3\n1\n1\nx\n", kStartLimit, target);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(result.err.starts_with("pelsor: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("\r\n")) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
}

// Wine inside tmux gives the program a real console. The pane's shell stops
// the terminal from taking Ctrl-Z as "suspend", so that it reaches Wine.
class WindowsConsoleTest : public WindowsProgramTest {
 protected:
  void SetUp() override {
    WindowsProgramTest::SetUp();
    if (IsSkipped()) return;
    PELSOR_REQUIRE_COMMAND("tmux");
  }

  std::string paneCommand() const {
    return "sh -c \"stty susp undef; exec timeout --foreground " +
           std::to_string(kStartLimit.count()) + " " + wineLauncher() + " " + program_ + "\"";
  }
};

TEST_F(WindowsConsoleTest, PlaysAWholeGameInReadableJapanese) {
  TerminalSession session("wine-game", paneCommand(), 15s);
  ASSERT_NO_FATAL_FAILURE(testing::playSeed1Game(session));
  EXPECT_TRUE(session.waitFor("exit status 0")) << session.screen();
}

TEST_F(WindowsConsoleTest, CtrlZThenEnterEndsTheInput) {
  TerminalSession session("wine-eof", paneCommand(), 15s);
  ASSERT_TRUE(session.waitForPrompt("ゲームの開始(自然数を入力):")) << session.screen();
  session.type("0 Enter");
  ASSERT_TRUE(session.waitForPrompt("先行(横):")) << session.screen();
  session.type("C-z Enter");
  // The Enter has ended the question's line: the program adds no empty one.
  EXPECT_TRUE(session.waitFor("exit status 1")) << session.screen();
  EXPECT_EQ(session.screen().find("\n\nexit status 1"), std::string::npos) << session.screen();
}

}  // namespace
}  // namespace pelsor
