// The built program on a real terminal: it runs inside tmux in a UTF-8
// locale, keys are typed with send-keys and the screen is read back with
// capture-pane.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace pelsor {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string run(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    ::pclose(pipe);
  }
  return output;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One tmux server of its own, with the game in its only pane. The pane keeps
// the program's exit status on screen after the program ends.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& name)
      : tmux_("LC_ALL=C.UTF-8 tmux -u -f /dev/null -L pelsor-" + std::to_string(::getpid()) + "-" +
              name) {
    run(tmux_ + " new-session -d -x 100 -y 50 'env LC_ALL=C.UTF-8 " PELSOR_BINARY
                "; echo \"exit status $?\"; sleep 600'");
  }
  ~TerminalSession() { run(tmux_ + " kill-server 2>/dev/null"); }

  std::string screen() const { return run(tmux_ + " capture-pane -p -J -S -"); }

  // Waits until the screen shows `text`; false after a few seconds.
  bool waitFor(const std::string& text) const {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Waits until the last thing on the screen is `prompt`: the program shows
  // it and waits for the answer on the same line.
  bool waitForPrompt(const std::string& prompt) const {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      std::string shown = screen();
      while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
      if (shown.ends_with(prompt)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void type(const std::string& keys) const { run(tmux_ + " send-keys " + keys); }

 private:
  std::string tmux_;
};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (haveTmux()) return;
    if (std::getenv("CI") != nullptr) FAIL() << "tmux is required but missing";
    GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalTest, PlaysAWholeGameInReadableJapanese) {
  TerminalSession session("game");
  // The welcome is on the screen, in UTF-8, before any key is typed.
  ASSERT_TRUE(session.waitForPrompt("pelsorへようこそ！\nゲームの開始(自然数を入力):"))
      << session.screen();

  session.type("1 Enter");
  ASSERT_TRUE(
      session.waitForPrompt("  2  6  +  1\n  8  3 10  4\n  2  1  1  2\n  2  3  4  6\n\n先行(横):"))
      << session.screen();

  // Seed 1, First wins by 6. Each answer waits for its prompt to show.
  const char* moves[] = {"1", "4", "10", "4", "3", "1", "1"};
  std::size_t turn = 0;
  for (const char* move : moves) {
    ASSERT_TRUE(session.waitForPrompt(turn % 2 == 0 ? "先行(横):" : "後攻(縦):"))
        << "turn " << turn << "\n"
        << session.screen();
    session.type(std::string(move) + " Enter");
    ++turn;
  }
  ASSERT_TRUE(session.waitFor("先行の勝ち！--------------------\n6点差")) << session.screen();
  ASSERT_TRUE(session.waitFor("先行(横):15 点\n後攻(縦):9 点\n")) << session.screen();
  ASSERT_TRUE(session.waitForPrompt("press any key")) << session.screen();

  session.type("x Enter");
  EXPECT_TRUE(session.waitFor("exit status 0")) << session.screen();
}

TEST_F(TerminalTest, CtrlDAtAQuestionEndsTheProgram) {
  TerminalSession session("eof");
  ASSERT_TRUE(session.waitForPrompt("ゲームの開始(自然数を入力):")) << session.screen();
  session.type("0 Enter");
  ASSERT_TRUE(session.waitForPrompt("先行(横):")) << session.screen();
  session.type("C-d");
  EXPECT_TRUE(session.waitFor("exit status 1")) << session.screen();
}

}  // namespace
}  // namespace pelsor
