#include "console/texts.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace pelsor {

namespace {

// Where a number goes in a pattern.
constexpr std::string_view kSlot = "%d";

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
  for (std::size_t slot = pattern.find(kSlot);
       slot != std::string_view::npos && slot_count_ < kMaxSlots; slot = pattern.find(kSlot)) {
    text.append(pattern.substr(0, slot));
    slots_[slot_count_++].offset = text.size();
    pattern.remove_prefix(slot + kSlot.size());
  }
  text.append(pattern);
  size_ = text.size();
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

TextForms::TextForms(Encoding encoding) {
  for (const Text* text : texts::kAll) forms_[text->index] = text->in(encoding);
}

std::optional<TextForms> TextForms::convert(const Converter& converter) {
  // Everything the board and the numbers are drawn with must come out as
  // the same bytes, since they are written without conversion.
  static constexpr std::string_view kAscii = " +-0123456789\n";
  if (converter(kAscii) != kAscii) return std::nullopt;

  // Each piece between two "%d" is converted on its own, so that a number
  // put in a slot stands in the initial shift state, where ASCII is ASCII
  // (ISO-2022-JP has other states), and a slot is never made of the bytes
  // of a converted character.
  const auto slots = [](std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find(kSlot); at != std::string_view::npos;
         at = text.find(kSlot, at + kSlot.size())) {
      ++count;
    }
    return count;
  };
  TextForms converted;
  for (const Text* text : texts::kAll) {
    std::string form;
    std::string_view rest = text->utf8;
    for (bool last = false; !last;) {
      const std::size_t slot = rest.find(kSlot);
      last = slot == std::string_view::npos;
      const std::optional<std::string> piece = converter(rest.substr(0, slot));
      if (!piece) return std::nullopt;
      form += *piece;
      if (!last) {
        form += kSlot;
        rest.remove_prefix(slot + kSlot.size());
      }
    }
    if (slots(form) != slots(text->utf8)) return std::nullopt;
    converted.forms_[text->index] = std::move(form);
  }
  return converted;
}

std::string formatText(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
  FormatPattern format(pattern);
  std::string text(format.maxSize(), '\0');
  text.resize(static_cast<std::size_t>(format.fill(text.data(), numbers) - text.data()));
  return text;
}

}  // namespace pelsor
