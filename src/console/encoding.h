// Which encoding the texts go out in. Files and pipes always get the exact
// Shift_JIS bytes; a terminal gets UTF-8 unless its locale uses Shift_JIS.

#pragma once

#include <string_view>

#include "console/texts.h"

namespace pelsor {

// Whether a locale's character set name (as nl_langinfo(CODESET) gives it)
// is Shift_JIS or one of its Microsoft variants, in any usual spelling.
bool isShiftJisCodeset(std::string_view codeset);

// The encoding for standard output. A terminal whose locale is C, POSIX or
// not installed reports ASCII; it gets UTF-8, by far the likelier truth.
Encoding chooseEncoding(bool output_is_terminal, std::string_view codeset);

}  // namespace pelsor
