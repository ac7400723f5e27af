// pelsor: a number-taking game for two players at one keyboard. This file
// only binds standard input and output to one ConsoleGame.

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>

#include "console/byte_stream.h"
#include "console/console_game.h"
#include "console/encoding.h"

namespace {

class FileDescriptorSource : public pelsor::ByteSource {
 public:
  explicit FileDescriptorSource(int fd) : fd_(fd) {}

  std::size_t read(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer, capacity);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) return 0;
    }
  }

 private:
  int fd_;
};

class FileDescriptorSink : public pelsor::ByteSink {
 public:
  explicit FileDescriptorSink(int fd) : fd_(fd) {}

  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        error_ = count < 0 ? errno : EIO;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
  }

  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

pelsor::Encoding outputEncoding() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  if (!terminal) return pelsor::chooseEncoding(false, {});
  std::setlocale(LC_CTYPE, "");
  return pelsor::chooseEncoding(true, nl_langinfo(CODESET));
}

void reportWriteError(int error) {
  std::string message = "pelsor: cannot write to standard output: ";
  message += std::strerror(error);
  message += '\n';
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
}

}  // namespace

int main() {
  FileDescriptorSource input(STDIN_FILENO);
  FileDescriptorSink output(STDOUT_FILENO);
  pelsor::ConsoleGame game(input, output, outputEncoding());
  const pelsor::RunOutcome outcome = game.run();
  if (outcome == pelsor::RunOutcome::OutputFailed) reportWriteError(output.error());
  return pelsor::exitStatus(outcome);
}
