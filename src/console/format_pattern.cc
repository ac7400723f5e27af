#include "console/format_pattern.h"

#include <charconv>
#include <cstring>

namespace pelsor {

namespace {

// Copies `length` bytes in whole chunks of `kChunk`, and returns the end of
// the `length` bytes.
// REQUIRES: `from` readable and `at` writable for `length` rounded up to a
// whole chunk.
template <std::size_t kChunk>
char* copyChunks(char* at, const char* from, std::size_t length) {
  for (std::size_t copied = 0; copied < length; copied += kChunk) {
    std::memcpy(at + copied, from + copied, kChunk);
  }
  return at + length;
}

}  // namespace

FormatPattern::FormatPattern(std::string_view pattern) {
  std::string text;
  for (std::size_t slot = pattern.find(kNumberSlot);
       slot != std::string_view::npos && slot_count_ < kMaxSlots;
       slot = pattern.find(kNumberSlot)) {
    text.append(pattern.substr(0, slot));
    slots_[slot_count_++].offset = text.size();
    pattern.remove_prefix(slot + kNumberSlot.size());
  }
  text.append(pattern);
  size_ = text.size();
  // A slot at the very end puts a number after the last byte.
  const bool ends_in_slot = slot_count_ != 0 && slots_[slot_count_ - 1].offset == size_;
  ends_line_ = !ends_in_slot && text.ends_with('\n');
  text_ = std::make_unique<char[]>(size_ + kChunk);  // zeroed, padding included
  std::memcpy(text_.get(), text.data(), size_);
}

char* FormatPattern::fill(char* at, std::initializer_list<std::int64_t> numbers) {
  const std::int64_t* number = numbers.begin();
  std::size_t copied = 0;
  for (std::size_t index = 0; index < slot_count_; ++index, ++number) {
    Slot& slot = slots_[index];
    at = copyChunks<kChunk>(at, text_.get() + copied, slot.offset - copied);
    copied = slot.offset;
    if (*number != slot.number) {
      slot.number = *number;
      char* const digits = slot.digits.data();
      // Scores are 32-bit, and 32-bit arithmetic turns them into digits faster.
      const auto narrow = static_cast<std::int32_t>(*number);
      char* const end = narrow == *number
                            ? std::to_chars(digits, digits + kMaxNumberText, narrow).ptr
                            : std::to_chars(digits, digits + kMaxNumberText, *number).ptr;
      slot.length = static_cast<std::size_t>(end - digits);
    }
    at = copyChunks<kChunk>(at, slot.digits.data(), slot.length);
  }
  return copyChunks<kChunk>(at, text_.get() + copied, size_ - copied);
}

std::string formatText(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
  FormatPattern format(pattern);
  std::string text(format.maxSize(), '\0');
  text.resize(static_cast<std::size_t>(format.fill(text.data(), numbers) - text.data()));
  return text;
}

}  // namespace pelsor
