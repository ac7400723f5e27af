#include "console/texts.h"

#include <algorithm>
#include <utility>

#include "console/format_pattern.h"

namespace pelsor {

namespace {

using Table = std::array<std::string_view, texts::kCount>;

struct Entry {
  const Text& text;
  std::string_view form;
};

// A catalogue's entries put in their places. It does not compile unless
// every text has exactly one entry.
// Not constexpr: reaching it stops the compiler.
void aTextIsGivenTwice() {}

template <std::size_t kEntries>
consteval Table tableOf(const Entry (&entries)[kEntries]) {
  static_assert(kEntries == texts::kCount, "a catalogue gives every text once");
  Table table{};
  std::array<bool, texts::kCount> given{};
  for (const Entry& entry : entries) {
    if (given[entry.text.index]) aTextIsGivenTwice();
    given[entry.text.index] = true;
    table[entry.text.index] = entry.form;
  }
  return table;
}

#define PELSOR_TEXT(name, form) Entry{texts::name, form},

constexpr Entry kJapaneseUtf8Entries[] = {
#include "console/catalogue/ja.texts"
};
// The same catalogue converted by the build.
constexpr Entry kJapaneseShiftJisEntries[] = {
#include "console/catalogue/ja_shift_jis.texts"
};
constexpr Entry kEnglishEntries[] = {
#include "console/catalogue/en.texts"
};

#undef PELSOR_TEXT

constexpr Table kJapaneseUtf8 = tableOf(kJapaneseUtf8Entries);
constexpr Table kJapaneseShiftJis = tableOf(kJapaneseShiftJisEntries);
constexpr Table kEnglish = tableOf(kEnglishEntries);

constexpr bool isAscii(const Table& table) {
  for (std::string_view form : table) {
    for (char c : form) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  return true;
}
// The English goes out as it is, in every encoding.
static_assert(isAscii(kEnglish), "the English texts are plain ASCII");

}  // namespace

std::string_view languageName(Language language) {
  for (const LanguageEntry& entry : kLanguages) {
    if (entry.language == language) return entry.name;
  }
  return {};
}

std::size_t lineWidth(Language language) {
  for (const LanguageEntry& entry : kLanguages) {
    if (entry.language == language) return entry.line_width;
  }
  return 0;
}

bool hasFixedDialogue(Language language) {
  for (const LanguageEntry& entry : kLanguages) {
    if (entry.language == language) return entry.fixed_dialogue;
  }
  return false;
}

std::optional<Language> languageNamed(std::string_view name) {
  for (const LanguageEntry& entry : kLanguages) {
    if (entry.name == name) return entry.language;
  }
  return std::nullopt;
}

std::string withWords(std::string_view text, std::span<const std::string_view> words) {
  std::string filled;
  std::size_t next = 0;
  for (std::size_t slot;
       next < words.size() && (slot = text.find(texts::kWordSlot)) != std::string_view::npos;) {
    filled += text.substr(0, slot);
    filled += words[next++];
    text.remove_prefix(slot + texts::kWordSlot.size());
  }
  filled += text;
  return filled;
}

std::string_view Text::in(Language language, Encoding encoding) const {
  switch (language) {
    case Language::Japanese:
      return (encoding == Encoding::ShiftJis ? kJapaneseShiftJis : kJapaneseUtf8)[index];
    case Language::English:
      return kEnglish[index];
  }
  return {};
}

const Text& rulesPlace(RulesAt at) {
  switch (at) {
    case RulesAt::ManualPage:
      return texts::kRulesInManual;
    case RulesAt::TextFile:
      return texts::kRulesInTextFile;
    case RulesAt::Page:
      return texts::kRulesOnPage;
  }
  return texts::kRulesInManual;
}

namespace {

// The length of the UTF-8 character that `lead` starts, or 0 where it
// starts none.
std::size_t utf8Length(unsigned char lead) {
  return lead < 0x80   ? 1
         : lead < 0xC2 ? 0
         : lead < 0xE0 ? 2
         : lead < 0xF0 ? 3
         : lead < 0xF5 ? 4
                       : 0;
}

// A character of Shift_JIS (CP932) at the start of `bytes`: its length, or
// 0 where none starts there.
std::size_t shiftJisLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) || bytes.size() < 2) {
    return 0;
  }
  const auto trail = static_cast<unsigned char>(bytes[1]);
  return trail >= 0x40 && trail <= 0xFC && trail != 0x7F ? 2 : 0;
}

}  // namespace

std::size_t TextForms::columns(std::string_view piece) const {
  // Shift_JIS and the other double-byte sets a converted form can be in
  // draw a character as wide as its bytes are many.
  if (encoding_ != Encoding::Utf8) return piece.size();
  std::size_t columns = 0;
  for (std::size_t at = 0; at < piece.size(); ++at) {
    const auto byte = static_cast<unsigned char>(piece[at]);
    if (byte < 0x80 || (byte >= 0xC0 && byte < 0xE0)) {
      ++columns;
    } else if (byte >= 0xE0) {
      // Half-width katakana, U+FF61 to U+FF9F, are the narrow ones among
      // three-byte characters that these texts may hold.
      const std::string_view rest = piece.substr(at);
      const bool half_width =
          rest.size() >= 3 && byte == 0xEF &&
          ((rest[1] == '\xBD' && static_cast<unsigned char>(rest[2]) >= 0xA1) || rest[1] == '\xBE');
      columns += half_width ? 1 : 2;
    }
  }
  return columns;
}

std::size_t TextForms::shownCharacter(std::string_view bytes) const {
  if (bytes.empty()) return 0;
  const auto byte = static_cast<unsigned char>(bytes[0]);
  if (byte < 0x80) return byte < 0x20 || byte == 0x7F || byte == '\\' ? 0 : 1;
  if (encoding_ == Encoding::ShiftJis) return shiftJisLength(bytes);
  if (encoding_ != Encoding::Utf8) return 0;
  const std::size_t length = utf8Length(byte);
  if (length == 0 || length > bytes.size()) return 0;
  for (std::size_t at = 1; at < length; ++at) {
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) return 0;
  }
  // C1 controls are not shown.
  return byte == 0xC2 && static_cast<unsigned char>(bytes[1]) < 0xA0 ? 0 : length;
}

TextForms::TextForms(Encoding encoding, Language language)
    : language_(language), encoding_(encoding) {
  for (const Text* text : texts::kAll) forms_[text->index] = text->in(language, encoding);
}

std::optional<TextForms> TextForms::convert(const Converter& converter, Language language) {
  // Everything the board and the numbers are drawn with must come out as
  // the same bytes, since they are written without conversion.
  static constexpr std::string_view kAscii = " +-0123456789:\n";
  if (converter(kAscii) != kAscii) return std::nullopt;

  // Each piece between two slots ("%d" for a number, "%s" for a word) is
  // converted on its own, so that what is put in a slot stands in the
  // initial shift state, where ASCII is ASCII (ISO-2022-JP has other
  // states), and a slot is never made of the bytes of a converted character.
  const auto slots = [](std::string_view text) {
    std::size_t count = 0;
    for (std::string_view slot : {kNumberSlot, texts::kWordSlot}) {
      for (std::size_t at = text.find(slot); at != std::string_view::npos;
           at = text.find(slot, at + slot.size())) {
        ++count;
      }
    }
    return count;
  };
  const auto nextSlot = [](std::string_view text) {
    return std::min(text.find(kNumberSlot), text.find(texts::kWordSlot));
  };
  TextForms converted(language);
  for (const Text* text : texts::kAll) {
    std::string form;
    const std::string_view utf8 = text->in(language, Encoding::Utf8);
    std::string_view rest = utf8;
    for (bool last = false; !last;) {
      const std::size_t slot = nextSlot(rest);
      last = slot == std::string_view::npos;
      const std::optional<std::string> piece = converter(rest.substr(0, slot));
      if (!piece) return std::nullopt;
      form += *piece;
      if (!last) {
        form += rest.substr(slot, kNumberSlot.size());
        rest.remove_prefix(slot + kNumberSlot.size());
      }
    }
    if (slots(form) != slots(utf8)) return std::nullopt;
    converted.forms_[text->index] = std::move(form);
  }
  return converted;
}

}  // namespace pelsor
