#include "console/texts.h"

#include <charconv>

namespace pelsor {

std::string formatText(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
  static constexpr std::string_view kSlot = "%d";
  std::string text;
  const std::int64_t* next = numbers.begin();
  std::size_t start = 0;
  for (std::size_t slot = pattern.find(kSlot);
       slot != std::string_view::npos && next != numbers.end(); slot = pattern.find(kSlot, start)) {
    text.append(pattern, start, slot - start);
    char digits[24];
    const auto converted = std::to_chars(std::begin(digits), std::end(digits), *next++);
    text.append(digits, converted.ptr);
    start = slot + kSlot.size();
  }
  text.append(pattern, start);
  return text;
}

}  // namespace pelsor
