#include "terminal_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "child_process.h"

namespace pelsor::testing {

namespace {

std::string run(const std::string& command) { return runShell(command).out; }

}  // namespace

TerminalSession::TerminalSession(const std::string& name, const std::string& program,
                                 std::chrono::seconds patience)
    : tmux_("LC_ALL=C.UTF-8 tmux -u -f /dev/null -L pelsor-" + std::to_string(::getpid()) + "-" +
            name),
      patience_(patience) {
  run(tmux_ + " new-session -d -x 100 -y 50 'env LC_ALL=C.UTF-8 " + program +
      "; echo \"exit status $?\"; sleep 600'");
}

TerminalSession::~TerminalSession() { run(tmux_ + " kill-server 2>/dev/null"); }

std::string TerminalSession::screen() const { return run(tmux_ + " capture-pane -p -J -S -"); }

bool TerminalSession::waitFor(const std::string& text) const {
  return waitUntil([&](const std::string& shown) { return shown.find(text) != std::string::npos; });
}

bool TerminalSession::waitForPrompt(const std::string& prompt) const {
  return waitUntil([&](std::string shown) {
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
    return shown.ends_with(prompt);
  });
}

void TerminalSession::type(const std::string& keys) const { run(tmux_ + " send-keys " + keys); }

template <typename ScreenTest>
bool TerminalSession::waitUntil(ScreenTest test) const {
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  while (std::chrono::steady_clock::now() < deadline) {
    if (test(screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void playSeed1Game(const TerminalSession& session) {
  // The welcome is on the screen, in UTF-8, before any key is typed.
  ASSERT_TRUE(session.waitForPrompt("pelsorへようこそ！\nゲームの開始(自然数を入力):"))
      << session.screen();
  session.type("1 Enter");
  ASSERT_TRUE(
      session.waitForPrompt("  2  6  +  1\n  8  3 10  4\n  2  1  1  2\n  2  3  4  6\n\n先行(横):"))
      << session.screen();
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
}

}  // namespace pelsor::testing
