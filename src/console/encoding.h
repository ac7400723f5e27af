// Which form the texts go out in. Files and pipes always get the exact
// Shift_JIS bytes; a terminal gets the texts in its locale's character set.

#pragma once

#include <string_view>

namespace pelsor {

// Whether a locale's character set name (as nl_langinfo(CODESET) gives it)
// is Shift_JIS or one of its Microsoft variants, in any usual spelling.
bool isShiftJisCodeset(std::string_view codeset);

// Whether it is UTF-8, in any usual spelling.
bool isUtf8Codeset(std::string_view codeset);

enum class OutputForm {
  ShiftJis,   // the stored Shift_JIS bytes
  Utf8,       // the stored UTF-8 bytes
  Converted,  // converted into the locale's character set, or UTF-8 where
              // that fails
};

// The form for standard output. A terminal whose locale is C, POSIX or not
// installed reports ASCII, which cannot show the texts; it gets UTF-8, by
// far the likelier truth.
OutputForm chooseOutputForm(bool output_is_terminal, std::string_view codeset);

}  // namespace pelsor
