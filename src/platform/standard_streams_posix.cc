// Standard streams on POSIX systems: file descriptors 0 and 1. A terminal
// gets the texts in its locale's character set: the stored Shift_JIS or
// UTF-8 forms where it is one of those, forms converted with iconv(3) at
// start-up where it is another that holds them (EUC-JP, GB18030, ...), and
// UTF-8 where it holds them not. Pipes and files get the exact Shift_JIS
// bytes; the help goes out in the locale's character set even there, so
// that it reads in a pager. The line end is "\n" as it stands.

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "console/command_line.h"
#include "console/encoding.h"
#include "platform/standard_streams.h"

namespace pelsor {

namespace {

// struct tm counts years from 1900.
constexpr int kTmYearBase = 1900;

class FileDescriptorSource : public ByteSource {
 public:
  FileDescriptorSource(int fd, bool echoes_on_screen)
      : fd_(fd), echoes_on_screen_(echoes_on_screen) {}

  bool echoesOnScreen() const override { return echoes_on_screen_; }

  std::size_t read(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer, capacity);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) return 0;
    }
  }

 private:
  int fd_;
  bool echoes_on_screen_;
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

// Converts with the C library's iconv(3), and checks each piece by
// converting it back.
class IconvConverter {
 public:
  explicit IconvConverter(const char* codeset)
      : to_(iconv_open(codeset, "UTF-8")), back_(iconv_open("UTF-8", codeset)) {}
  ~IconvConverter() {
    for (iconv_t converter : {to_, back_}) {
      if (converter != kNoConverter) iconv_close(converter);
    }
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool opened() const { return to_ != kNoConverter && back_ != kNoConverter; }

  std::optional<std::string> operator()(std::string_view utf8) const {
    std::optional<std::string> converted = run(to_, utf8);
    if (!converted || run(back_, *converted) != utf8) return std::nullopt;
    return converted;
  }

 private:
  static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

  // The whole of `bytes` converted, ending in the initial shift state.
  static std::optional<std::string> run(iconv_t converter, std::string_view bytes) {
    if (bytes.empty()) return std::string();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Plenty for any character set: at most four bytes and a shift sequence
    // for each byte of UTF-8.
    std::string out(bytes.size() * 8 + 16, '\0');
    std::string in(bytes);  // iconv takes a pointer to non-const input
    char* in_next = in.data();
    std::size_t in_left = in.size();
    char* out_next = out.data();
    std::size_t out_left = out.size();
    // Any irreversible conversion (a count other than 0) is not exact.
    if (iconv(converter, &in_next, &in_left, &out_next, &out_left) != 0 || in_left != 0 ||
        iconv(converter, nullptr, nullptr, &out_next, &out_left) != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

  iconv_t to_;
  iconv_t back_;
};

// A terminal shows the texts in the character set of its locale's LC_CTYPE.
TextForms terminalTexts(Language language) {
  std::setlocale(LC_CTYPE, "");
  const char* const codeset = nl_langinfo(CODESET);
  switch (chooseOutputForm(true, codeset)) {
    case OutputForm::ShiftJis:
      return TextForms(Encoding::ShiftJis, language);
    case OutputForm::Utf8:
      break;
    case OutputForm::Converted: {
      const IconvConverter converter(codeset);
      if (!converter.opened()) break;
      std::optional<TextForms> converted = TextForms::convert(std::cref(converter), language);
      if (converted) return std::move(*converted);
      break;
    }
  }
  return TextForms(Encoding::Utf8, language);
}

class PosixStandardStreams : public StandardStreams {
 public:
  ByteSource& input() override { return input_; }
  ByteSink& output() override { return output_; }
  ByteSink& errors() override { return errors_; }
  TextForms texts(Language language) const override {
    return terminal_ ? terminalTexts(language) : TextForms(Encoding::ShiftJis, language);
  }
  TextForms messageTexts(Language language) const override { return terminalTexts(language); }
  std::optional<Language> localeLanguage() const override {
    // The order in which POSIX settles the language of messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') return languageOfLocale(value);
    }
    return std::nullopt;
  }
  CivilDate todayInUtc() const override {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_year + kTmYearBase, utc.tm_mon + 1, utc.tm_mday};
  }

  CursorAtEndOfInput cursorAtEndOfInput() const override {
    return terminal_ ? CursorAtEndOfInput::AfterQuestion : CursorAtEndOfInput::OnNewLine;
  }

  void reportOutputError(const TextForms& messages) override {
    const std::string message =
        messageLine(messages, texts::kMessageCannotWrite, {std::strerror(output_.error())});
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
  }

 private:
  bool terminal_ = isatty(STDOUT_FILENO) == 1;
  // Typing on the terminal that shows the game is echoed on its screen.
  FileDescriptorSource input_{STDIN_FILENO, (terminal_ && isatty(STDIN_FILENO) == 1)};
  FileDescriptorSink output_{STDOUT_FILENO};
  FileDescriptorSink errors_{STDERR_FILENO};
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
  return std::make_unique<PosixStandardStreams>();
}

}  // namespace pelsor
