#include "console/encoding.h"

#include <array>
#include <string>

namespace pelsor {

bool isShiftJisCodeset(std::string_view codeset) {
  // Compared without case, hyphens or underscores: "Shift_JIS", "SHIFT-JIS",
  // "sjis", "Windows-31J" and "CP932" all name what the texts are in.
  static constexpr std::array<std::string_view, 7> kNames = {
      "SHIFTJIS", "SJIS", "CP932", "MS932", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS"};
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  for (std::string_view name : kNames) {
    if (folded == name) return true;
  }
  return false;
}

Encoding chooseEncoding(bool output_is_terminal, std::string_view codeset) {
  if (!output_is_terminal || isShiftJisCodeset(codeset)) return Encoding::ShiftJis;
  return Encoding::Utf8;
}

}  // namespace pelsor
