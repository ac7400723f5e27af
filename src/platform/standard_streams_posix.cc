// Standard streams on POSIX systems: file descriptors 0 and 1. A terminal
// gets the texts in its locale's encoding (UTF-8 unless the locale uses
// Shift_JIS); pipes and files get the exact Shift_JIS bytes. The line end is
// "\n" as it stands.

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "console/encoding.h"
#include "platform/standard_streams.h"

namespace pelsor {

namespace {

class FileDescriptorSource : public ByteSource {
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

class FileDescriptorSink : public ByteSink {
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

Encoding outputEncoding() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  if (!terminal) return chooseEncoding(false, {});
  std::setlocale(LC_CTYPE, "");
  return chooseEncoding(true, nl_langinfo(CODESET));
}

class PosixStandardStreams : public StandardStreams {
 public:
  ByteSource& input() override { return input_; }
  ByteSink& output() override { return output_; }
  Encoding encoding() const override { return encoding_; }

  void reportOutputError() override {
    std::string message = "pelsor: cannot write to standard output: ";
    message += std::strerror(output_.error());
    message += '\n';
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
  }

 private:
  FileDescriptorSource input_{STDIN_FILENO};
  FileDescriptorSink output_{STDOUT_FILENO};
  Encoding encoding_ = outputEncoding();
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
  return std::make_unique<PosixStandardStreams>();
}

}  // namespace pelsor
