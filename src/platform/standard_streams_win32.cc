// Standard streams on Windows. A console shows every text as UTF-16 through
// WriteConsoleW, readable whatever its code page, standard error's messages
// included; pipes and files get the exact Shift_JIS bytes. Either way each line end is "\r\n", as
// text mode writes it. Input is read as bytes; at a console a line that starts with Ctrl-Z ends the
// input, as Ctrl-D does at a POSIX terminal.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "console/command_line.h"
#include "platform/standard_streams.h"

namespace pelsor {

namespace {

constexpr char kCtrlZ = '\x1a';

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Reads with ReadFile. A console hands out one line per read, so a read
// that starts a line and begins with Ctrl-Z is that line; from a pipe or a
// file the byte 0x1A is only a byte.
class HandleSource : public ByteSource {
 public:
  explicit HandleSource(HANDLE handle) : handle_(handle), console_(isConsole(handle)) {}

  std::size_t read(char* buffer, std::size_t capacity) override {
    if (ended_) return 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    DWORD count = 0;
    if (ReadFile(handle_, buffer, wanted, &count, nullptr) == 0 || count == 0 ||
        (console_ && at_line_start_ && buffer[0] == kCtrlZ)) {
      ended_ = true;
      return 0;
    }
    at_line_start_ = buffer[count - 1] == '\n';
    return count;
  }

 private:
  HANDLE handle_;
  bool console_;
  bool at_line_start_ = true;
  bool ended_ = false;
};

class HandleSink : public ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}

  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD count = 0;
      if (WriteFile(handle_, bytes.data(), wanted, &count, nullptr) == 0 || count == 0) {
        error_ = GetLastError();
        return false;
      }
      bytes.remove_prefix(count);
    }
    return true;
  }

  DWORD error() const { return error_; }

 private:
  HANDLE handle_;
  DWORD error_ = 0;
};

// Takes UTF-8 and writes it to the console as UTF-16. A character split
// between two writes is held back until its last byte arrives.
class ConsoleSink : public ByteSink {
 public:
  explicit ConsoleSink(HANDLE handle) : handle_(handle) {}

  bool write(std::string_view bytes) override {
    held_.append(bytes);
    const std::size_t whole = held_.size() - incompleteTail(held_);
    if (whole == 0) return true;
    const int length = static_cast<int>(whole);
    wide_.resize(whole);  // UTF-16 never needs more units than UTF-8 has bytes
    const int units = MultiByteToWideChar(CP_UTF8, 0, held_.data(), length, wide_.data(), length);
    held_.erase(0, whole);
    if (units <= 0) return fail();
    for (const wchar_t* next = wide_.data(); next != wide_.data() + units;) {
      const auto left = static_cast<DWORD>(wide_.data() + units - next);
      // Older consoles refuse very long writes; a few thousand units is safe.
      DWORD written = 0;
      if (WriteConsoleW(handle_, next, std::min<DWORD>(left, 8192), &written, nullptr) == 0 ||
          written == 0) {
        return fail();
      }
      next += written;
    }
    return true;
  }

  DWORD error() const { return error_; }

 private:
  // The bytes at the end of `bytes` that start a UTF-8 character but do not
  // finish it.
  static std::size_t incompleteTail(const std::string& bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
      const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
    return 0;
  }

  bool fail() {
    error_ = GetLastError();
    return false;
  }

  HANDLE handle_;
  std::string held_;
  std::wstring wide_;
  DWORD error_ = 0;
};

class WindowsStandardStreams : public StandardStreams {
 public:
  WindowsStandardStreams()
      : input_(GetStdHandle(STD_INPUT_HANDLE)),
        output_handle_(GetStdHandle(STD_OUTPUT_HANDLE)),
        console_(isConsole(output_handle_)),
        file_sink_(output_handle_),
        console_sink_(output_handle_),
        output_(console_ ? static_cast<ByteSink&>(console_sink_) : file_sink_),
        error_handle_(GetStdHandle(STD_ERROR_HANDLE)),
        errors_console_(isConsole(error_handle_)),
        error_sink_(error_handle_),
        error_console_sink_(error_handle_),
        errors_(errors_console_ ? static_cast<ByteSink&>(error_console_sink_) : error_sink_) {}

  ByteSource& input() override { return input_; }
  ByteSink& output() override { return output_; }
  ByteSink& errors() override { return errors_; }
  TextForms texts(Language language) const override {
    return TextForms(console_ ? Encoding::Utf8 : Encoding::ShiftJis, language);
  }
  // A pipe or a file takes the code page of a Japanese system, Shift_JIS,
  // as the game's output does: Windows has no locale's character set for
  // them.
  TextForms messageTexts(Language language) const override { return texts(language); }
  // Standard error may be a console where standard output is a file, or
  // the other way round.
  TextForms errorTexts(Language language) const override {
    return TextForms(errors_console_ ? Encoding::Utf8 : Encoding::ShiftJis, language);
  }
  std::optional<Language> localeLanguage() const override {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) return std::nullopt;
    // Locale names are ASCII ("ja-JP").
    std::string ascii;
    for (const wchar_t* at = name; *at != L'\0'; ++at) ascii += static_cast<char>(*at & 0x7F);
    return languageOfLocale(ascii);
  }
  // The zip holds the manual as text, beside the program.
  RulesAt rulesAt() const override { return RulesAt::TextFile; }
  // At a console the input ends with Ctrl-Z and Enter: the line is ended.
  CivilDate todayInUtc() const override {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return {utc.wYear, utc.wMonth, utc.wDay};
  }

  CursorAtEndOfInput cursorAtEndOfInput() const override { return CursorAtEndOfInput::OnNewLine; }

  void reportOutputError(const TextForms& messages) override {
    const DWORD error = console_ ? console_sink_.error() : file_sink_.error();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    // The system's messages end in a full stop and a line end.
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' ||
                               reason.back() == ' ' || reason.back() == '.')) {
      reason.pop_back();
    }
    if (reason.empty()) reason = "error " + std::to_string(error);
    errors_.write(messageLine(messages, texts::kMessageCannotWrite, {reason}));
  }

 private:
  HandleSource input_;
  HANDLE output_handle_;
  bool console_;
  HandleSink file_sink_;
  ConsoleSink console_sink_;
  CrlfSink output_;
  HANDLE error_handle_;
  bool errors_console_;
  HandleSink error_sink_;
  ConsoleSink error_console_sink_;
  CrlfSink errors_;
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
  return std::make_unique<WindowsStandardStreams>();
}

}  // namespace pelsor
