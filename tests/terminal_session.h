// A program on a real terminal: one tmux server of its own, with the program
// in its only pane on a UTF-8 screen. Keys are typed with send-keys and the
// screen is read back with capture-pane.

#pragma once

#include <chrono>
#include <string>

namespace pelsor::testing {

class TerminalSession {
 public:
  // Runs the shell command `program` in the pane; the pane then shows
  // "exit status N" and stays open.
  TerminalSession(const std::string& name, const std::string& program,
                  std::chrono::seconds patience = std::chrono::seconds(5));
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  std::string screen() const;

  // Waits until the screen shows `text`; false once the patience runs out.
  bool waitFor(const std::string& text) const;

  // Waits until the last thing on the screen is `prompt`: the program shows
  // it and waits for the answer on the same line.
  bool waitForPrompt(const std::string& prompt) const;

  // Keys as send-keys takes them ("1 Enter", "C-d").
  void type(const std::string& keys) const;

 private:
  template <typename ScreenTest>
  bool waitUntil(ScreenTest test) const;

  std::string tmux_;
  std::chrono::seconds patience_;
};

// Plays the game of seed 1 (First wins by 6) on the session's screen, each
// answer typed only once its prompt shows, from the welcome to the closing
// wait, and answers that; fails the test where a screen is not as expected.
// Call through ASSERT_NO_FATAL_FAILURE.
void playSeed1Game(const TerminalSession& session);

}  // namespace pelsor::testing
