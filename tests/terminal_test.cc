// The built program on a real terminal: inside tmux in a UTF-8 locale, with
// keys typed by send-keys and the screen read back with capture-pane; and on
// a bare pseudo-terminal, where the exact bytes show which encoding each
// locale gets.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "console/console_game.h"
#include "console/texts.h"
#include "terminal_session.h"

namespace pelsor {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::TerminalSession;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { PELSOR_REQUIRE_COMMAND("tmux"); }
};

TEST_F(TerminalTest, PlaysAWholeGameInReadableJapanese) {
  TerminalSession session("game", PELSOR_BINARY);
  ASSERT_NO_FATAL_FAILURE(testing::playSeed1Game(session));
  EXPECT_TRUE(session.waitFor("exit status 0")) << session.screen();
}

TEST_F(TerminalTest, CtrlDAtAQuestionEndsTheProgram) {
  TerminalSession session("eof", PELSOR_BINARY);
  ASSERT_TRUE(session.waitForPrompt("ゲームの開始(自然数を入力):")) << session.screen();
  session.type("0 Enter");
  ASSERT_TRUE(session.waitForPrompt("先行(横):")) << session.screen();
  session.type("C-d");
  EXPECT_TRUE(session.waitFor("exit status 1")) << session.screen();
}

// What the program writes on a terminal before it first waits, under the
// given environment. A pseudo-terminal without output processing shows the
// exact bytes; Ctrl-D then ends the program.
struct TerminalRun {
  std::string shown;
  int exit_status = -1;
};

std::optional<TerminalRun> runOnTerminal(std::vector<std::string> environment,
                                         std::string_view wait_for) {
  termios settings{};
  settings.c_iflag = ICRNL;
  settings.c_oflag = 0;  // no "\n" to "\r\n"
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ICANON | ISIG;
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VMIN] = 1;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);

  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(PELSOR_BINARY), nullptr};

  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, &settings, nullptr);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::execve(PELSOR_BINARY, argv, envp.data());
    ::_exit(127);
  }

  TerminalRun run;
  const auto deadline = Clock::now() + 5s;
  bool ended = false;
  while (!ended && Clock::now() < deadline) {
    if (std::string_view(run.shown).ends_with(wait_for)) {
      const char end_of_input = 4;
      if (::write(terminal, &end_of_input, 1) != 1) break;
      wait_for = "\x01never";  // read on to the end
    }
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t count = ::read(terminal, buffer, sizeof buffer);
    if (count <= 0)
      ended = true;  // EIO once the program has gone
    else
      run.shown.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(terminal);
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Builds a Shift_JIS locale in a folder of the build tree, emptied first, so
// that a run cut short leaves nothing behind elsewhere; its path, or nothing
// where the machine has no locale sources.
std::optional<std::string> makeShiftJisLocale() {
  const std::string folder = PELSOR_SCRATCH_DIR "/shift-jis-locale";
  const std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder +
                              "' && localedef --no-warnings=ascii -i ja_JP -f SHIFT_JIS '" +
                              folder + "/ja_JP.SJIS' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return folder;
}

// The encoding on a terminal follows the locale's character set: Shift_JIS
// only where the locale uses it, UTF-8 everywhere else.
TEST(TerminalEncodingTest, FollowsTheLocale) {
  const auto welcome = [](Encoding encoding) {
    return std::string(texts::kWelcome.in(encoding)) + std::string(texts::kSeedPrompt.in(encoding));
  };
  struct Case {
    std::vector<std::string> environment;
    Encoding expected;
  };
  std::vector<Case> cases = {
      {{"LC_ALL=C.UTF-8"}, Encoding::Utf8},
      {{"LC_ALL=C"}, Encoding::Utf8},
      {{"LANG=POSIX"}, Encoding::Utf8},
      {{}, Encoding::Utf8},
      {{"LC_ALL=xx_YY.NotInstalled"}, Encoding::Utf8},
  };
  const std::optional<std::string> locales = makeShiftJisLocale();
  if (locales) {
    cases.push_back({{"LOCPATH=" + *locales, "LC_ALL=ja_JP.SJIS"}, Encoding::ShiftJis});
    cases.push_back({{"LOCPATH=" + *locales, "LANG=ja_JP.SJIS"}, Encoding::ShiftJis});
  } else if (std::getenv("CI") != nullptr) {
    ADD_FAILURE() << "cannot build a Shift_JIS locale (Debian: locales)";
  }
  for (const Case& c : cases) {
    const std::string name = c.environment.empty() ? "no locale" : c.environment.back();
    const std::string expected = welcome(c.expected);
    const std::optional<TerminalRun> run = runOnTerminal(c.environment, expected);
    ASSERT_TRUE(run) << name;
    EXPECT_EQ(run->shown, expected) << name;
    EXPECT_EQ(run->exit_status, 1) << name;
  }
}

}  // namespace
}  // namespace pelsor
