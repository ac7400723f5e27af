#include "console/texts.h"

#include <algorithm>
#include <charconv>

namespace pelsor {

char* formatTextAt(char* at, std::string_view pattern,
                   std::initializer_list<std::int64_t> numbers) {
  static constexpr std::string_view kSlot = "%d";
  for (const std::int64_t number : numbers) {
    const std::size_t slot = pattern.find(kSlot);
    if (slot == std::string_view::npos) break;
    at = std::copy_n(pattern.begin(), slot, at);
    // Scores are 32-bit, and 32-bit arithmetic turns them into digits faster.
    const auto narrow = static_cast<std::int32_t>(number);
    at = narrow == number ? std::to_chars(at, at + kMaxNumberText, narrow).ptr
                          : std::to_chars(at, at + kMaxNumberText, number).ptr;
    pattern.remove_prefix(slot + kSlot.size());
  }
  return std::copy(pattern.begin(), pattern.end(), at);
}

std::string formatText(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
  std::string text(pattern.size() + kMaxNumberText * numbers.size(), '\0');
  text.resize(static_cast<std::size_t>(formatTextAt(text.data(), pattern, numbers) - text.data()));
  return text;
}

}  // namespace pelsor
