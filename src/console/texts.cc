#include "console/texts.h"

#include <utility>

#include "console/format_pattern.h"

namespace pelsor {

TextForms::TextForms(Encoding encoding) {
  for (const Text* text : texts::kAll) forms_[text->index] = text->in(encoding);
}

std::optional<TextForms> TextForms::convert(const Converter& converter) {
  // Everything the board and the numbers are drawn with must come out as
  // the same bytes, since they are written without conversion.
  static constexpr std::string_view kAscii = " +-0123456789:\n";
  if (converter(kAscii) != kAscii) return std::nullopt;

  // Each piece between two "%d" is converted on its own, so that a number
  // put in a slot stands in the initial shift state, where ASCII is ASCII
  // (ISO-2022-JP has other states), and a slot is never made of the bytes
  // of a converted character.
  const auto slots = [](std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find(kNumberSlot); at != std::string_view::npos;
         at = text.find(kNumberSlot, at + kNumberSlot.size())) {
      ++count;
    }
    return count;
  };
  TextForms converted;
  for (const Text* text : texts::kAll) {
    std::string form;
    std::string_view rest = text->utf8;
    for (bool last = false; !last;) {
      const std::size_t slot = rest.find(kNumberSlot);
      last = slot == std::string_view::npos;
      const std::optional<std::string> piece = converter(rest.substr(0, slot));
      if (!piece) return std::nullopt;
      form += *piece;
      if (!last) {
        form += kNumberSlot;
        rest.remove_prefix(slot + kNumberSlot.size());
      }
    }
    if (slots(form) != slots(text->utf8)) return std::nullopt;
    converted.forms_[text->index] = std::move(form);
  }
  return converted;
}

}  // namespace pelsor
