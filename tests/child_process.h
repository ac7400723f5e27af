// A child process on pipes, for tests that run the built binary: feed it
// input, read what it writes, and never wait past a deadline.

#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace pelsor::testing {

enum class StdoutTarget { Pipe, DevFull, Closed };
// What the child reads: a pipe that the test writes to, no standard input at
// all, or a descriptor that fails every read (a directory).
enum class StdinSource { Pipe, Closed, Directory };

// A program and its arguments, as exec takes them.
using Command = std::vector<std::string>;

struct ChildResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when killed by a signal
  bool timed_out = false;
  long max_rss_kib = 0;  // peak resident memory of the child while it read
};

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the command; its standard input is a pipe.
  explicit ChildProcess(const Command& command, StdoutTarget target = StdoutTarget::Pipe,
                        StdinSource source = StdinSource::Pipe);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads standard output until everything read so far ends with `suffix`;
  // false at the deadline or when the output ends first.
  bool readUntilEndsWith(std::string_view suffix, Clock::time_point deadline);
  const std::string& out() const { return out_; }

  // Writes all of `bytes` to the child's standard input.
  bool write(std::string_view bytes);
  void closeInput();

  // Feeds `input` and closes standard input while collecting both outputs,
  // then waits for the end. Kills the child at the deadline.
  ChildResult finish(std::string_view input, Clock::time_point deadline);

 private:
  Command command_;
  pid_t pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

struct ShellResult {
  std::string out;
  int status = -1;  // as pclose() reports it
};

// Runs a command through the shell and collects its standard output.
ShellResult runShell(const std::string& command);

// Whether the shell finds this command.
bool haveCommand(const std::string& name);

// Skips the test where a tool it needs is missing, but fails it under CI,
// whose script installs every tool the suite uses.
#define PELSOR_REQUIRE_COMMAND(name)                                                  \
  do {                                                                                \
    if (!::pelsor::testing::haveCommand(name)) {                                      \
      if (std::getenv("CI") != nullptr) FAIL() << name << " is required but missing"; \
      GTEST_SKIP() << name << " is not installed";                                    \
    }                                                                                 \
  } while (false)

// Runs the command on `input` to its end.
ChildResult runProgram(const Command& command, std::string_view input,
                       std::chrono::milliseconds timeout, StdoutTarget target = StdoutTarget::Pipe,
                       StdinSource source = StdinSource::Pipe);

}  // namespace pelsor::testing
