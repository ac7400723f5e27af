/*
 * Runs a command as a child process through posix_spawn, with its standard input, output and error
 * wired to pipes or to the source and target chosen, and collects what it writes. The constructor
 * makes the pipes and keeps only this end of each. readUntilEndsWith and write let a test talk to
 * the child step by step. finish then feeds the remaining input, drains both outputs with poll
 * until they end or the deadline passes, and reaps the child. The destructor closes any
 * descriptors left and kills and reaps a child that finish did not reap, while runShell and
 * haveCommand go through popen instead.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

extern char** environ;

namespace pelsor::testing {

namespace {

// A passed deadline gives 0 rather than a negative count, so poll returns at once instead of
// waiting without limit.
int millisecondsUntil(ChildProcess::Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Appends what is ready on `fd`; false at its end (the fd is then closed).
bool drain(int& fd, std::string& into) {
  char buffer[65536];
  // EINTR and EAGAIN keep the descriptor open. A read of 0 (the end) or any other error closes it
  // and sets it to -1, which the callers' loops test to stop polling it.
  const ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    into.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  ::close(fd);
  fd = -1;
  return false;
}

// The child's peak resident memory so far, from /proc, once it runs the
// command; 0 before. (wait4's ru_maxrss would count the memory of this
// process, which the child shared until its exec; and under an emulator the
// child runs as a copy of this process until then.) The peak only grows, so
// sampling while the child still reads its input sees all but its last
// moments.
long peakResidentKib(pid_t pid, const Command& command) {
  const std::string folder = "/proc/" + std::to_string(pid);
  std::string expected_words;
  // cmdline holds each argument followed by a NUL: {"bin", "-x"} gives "bin\0-x\0". An exact match
  // shows that the child has exec'd the command.
  for (const std::string& word : command) expected_words += word + '\0';
  std::string words;
  if (std::FILE* cmdline = std::fopen((folder + "/cmdline").c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, cmdline)) > 0) words.append(buffer, count);
    std::fclose(cmdline);
  }
  if (words != expected_words) return 0;
  const std::string path = folder + "/status";
  std::FILE* status = std::fopen(path.c_str(), "r");
  if (status == nullptr) return 0;
  long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // kib stays 0 if no VmHWM line is found.
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

}  // namespace

ChildProcess::ChildProcess(const Command& command, StdoutTarget target, StdinSource source)
    : command_(command) {
  // The child must not die of a write to a closed pipe; neither must we.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps these ends out of the child; the dup2 copies made onto its standard
  // descriptors do not carry the flag.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    // pid_ keeps -1, so started() reports false.
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (source) {
    case StdinSource::Pipe:
      posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
      break;
    case StdinSource::Closed:
      posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
      break;
    case StdinSource::Directory:
      // A read-only descriptor of "/" is a directory, and every read on it fails.
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/", O_RDONLY, 0);
      break;
  }
  switch (target) {
    case StdoutTarget::Pipe:
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
      break;
    case StdoutTarget::DevFull:
      // Every write to /dev/full fails with ENOSPC.
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case StdoutTarget::Closed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // An ignored signal stays ignored across exec: give the child the default
  // SIGPIPE that it would have in a shell.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Checked first because an empty command leaves argv[0] null. posix_spawn does not search PATH,
  // so the first word must be a path.
  if (command.empty() ||
      posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  in_fd_ = in_pipe[1];
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

ChildProcess::~ChildProcess() {
  for (int fd : {in_fd_, out_fd_, err_fd_}) {
    if (fd >= 0) ::close(fd);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::readUntilEndsWith(std::string_view suffix, Clock::time_point deadline) {
  // out_ keeps all output read so far, so a suffix split across reads still matches.
  while (!std::string_view(out_).ends_with(suffix)) {
    if (out_fd_ < 0) return false;
    pollfd ready{out_fd_, POLLIN, 0};
    // A timeout (0) or an error (-1) both give false, with out_ holding what was read.
    if (::poll(&ready, 1, millisecondsUntil(deadline)) <= 0) return false;
    drain(out_fd_, out_);
  }
  return true;
}

bool ChildProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Before finish the descriptor blocks. With SIGPIPE ignored, a child that closed its input
    // makes this fail with EPIPE and return false.
    const ssize_t count = ::write(in_fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void ChildProcess::closeInput() {
  if (in_fd_ >= 0) ::close(in_fd_);
  in_fd_ = -1;
}

ChildResult ChildProcess::finish(std::string_view input, Clock::time_point deadline) {
  ChildResult result;
  // Non-blocking, so a write into a full pipe takes what fits instead of stalling while the child
  // waits for us to read its output.
  if (in_fd_ >= 0) ::fcntl(in_fd_, F_SETFL, O_NONBLOCK);
  if (input.empty()) closeInput();
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    if (in_fd_ >= 0) fds[count++] = {in_fd_, POLLOUT, 0};
    if (out_fd_ >= 0) fds[count++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[count++] = {err_fd_, POLLIN, 0};
    // Nothing more is read after a timeout; the child is killed and reaped below.
    if (::poll(fds, count, millisecondsUntil(deadline)) <= 0) {
      result.timed_out = true;
      ::kill(pid_, SIGKILL);
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd_) {
        const ssize_t written =
            ::write(in_fd_, input.data(), std::min<std::size_t>(input.size(), 1 << 16));
        if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
        // Sampled only on turns that write input, so the peak covers the child while it reads.
        result.max_rss_kib = std::max(result.max_rss_kib, peakResidentKib(pid_, command_));
        // A child that has stopped reading (EPIPE) gets no more input.
        if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) closeInput();
      } else if (fds[i].fd == out_fd_) {
        drain(out_fd_, out_);
      } else {
        drain(err_fd_, err_);
      }
    }
  }
  // Input left unwritten after a timeout is closed here before the wait.
  closeInput();
  int status = 0;
  if (::waitpid(pid_, &status, 0) == pid_) {
    // Any death by signal, including the SIGKILL at the deadline, gives -1.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Keeps the destructor from killing and waiting a second time.
  pid_ = -1;
  result.out = std::move(out_);
  result.err = std::move(err_);
  return result;
}

ShellResult runShell(const std::string& command) {
  ShellResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, count);
  // pclose gives a wait status, so a zero exit gives 0.
  result.status = ::pclose(pipe);
  return result;
}

bool haveCommand(const std::string& name) {
  return runShell("command -v " + name + " >/dev/null 2>&1").status == 0;
}

ChildResult runProgram(const Command& command, std::string_view input,
                       std::chrono::milliseconds timeout, StdoutTarget target, StdinSource source) {
  ChildProcess child(command, target, source);
  // A child that did not start gives a default result: exit_status -1, empty outputs, no timeout.
  if (!child.started()) return {};
  return child.finish(input, ChildProcess::Clock::now() + timeout);
}

}  // namespace pelsor::testing
