#include "console/encoding.h"

#include <array>
#include <string>

namespace pelsor {

namespace {

// Upper case, without hyphens or underscores: "Shift_JIS", "SHIFT-JIS" and
// "shiftjis" compare equal.
std::string fold(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return folded;
}

template <std::size_t kCount>
bool isOneOf(std::string_view codeset, const std::array<std::string_view, kCount>& names) {
  const std::string folded = fold(codeset);
  for (std::string_view name : names) {
    if (folded == name) return true;
  }
  return false;
}

}  // namespace

bool isShiftJisCodeset(std::string_view codeset) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "SHIFTJIS", "SJIS", "CP932", "MS932", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS"};
  return isOneOf(codeset, kNames);
}

bool isUtf8Codeset(std::string_view codeset) {
  static constexpr std::array<std::string_view, 1> kNames = {"UTF8"};
  return isOneOf(codeset, kNames);
}

OutputForm chooseOutputForm(bool output_is_terminal, std::string_view codeset) {
  static constexpr std::array<std::string_view, 4> kAsciiNames = {"ANSIX3.41968", "ASCII",
                                                                  "USASCII", ""};
  if (!output_is_terminal || isShiftJisCodeset(codeset)) return OutputForm::ShiftJis;
  if (isUtf8Codeset(codeset) || isOneOf(codeset, kAsciiNames)) return OutputForm::Utf8;
  return OutputForm::Converted;
}

}  // namespace pelsor
