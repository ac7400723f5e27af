#include "terminal_session.h"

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

}  // namespace pelsor::testing
