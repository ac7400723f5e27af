#include "console/texts.h"

#include <algorithm>
#include <charconv>

namespace pelsor {

FormatPattern::FormatPattern(std::string_view pattern) : size_(pattern.size()) {
  static constexpr std::string_view kSlot = "%d";
  for (std::size_t slot = pattern.find(kSlot); slot != std::string_view::npos && slots_ < kMaxSlots;
       slot = pattern.find(kSlot)) {
    pieces_[slots_++] = pattern.substr(0, slot);
    pattern.remove_prefix(slot + kSlot.size());
  }
  pieces_[slots_] = pattern;
}

char* FormatPattern::fill(char* at, std::initializer_list<std::int64_t> numbers) const {
  const std::int64_t* number = numbers.begin();
  for (std::size_t slot = 0; slot < slots_; ++slot, ++number) {
    at = std::copy(pieces_[slot].begin(), pieces_[slot].end(), at);
    // Scores are 32-bit, and 32-bit arithmetic turns them into digits faster.
    const auto narrow = static_cast<std::int32_t>(*number);
    at = narrow == *number ? std::to_chars(at, at + kMaxNumberText, narrow).ptr
                           : std::to_chars(at, at + kMaxNumberText, *number).ptr;
  }
  return std::copy(pieces_[slots_].begin(), pieces_[slots_].end(), at);
}

std::string formatText(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
  const FormatPattern format(pattern);
  std::string text(format.maxSize(), '\0');
  text.resize(static_cast<std::size_t>(format.fill(text.data(), numbers) - text.data()));
  return text;
}

}  // namespace pelsor
