// Converts text with the C library's iconv, independently of the program's
// own tables and conversions, to check the bytes it writes.

#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace pelsor::testing {

// Whether the C library can convert between the two (an emulated one may
// lack its converters).
inline bool haveConverter(const char* from, const char* to) {
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(converter);
  return true;
}

// The whole of `bytes` converted, or nothing where the converter is missing
// or the text does not convert.
inline std::optional<std::string> convert(std::string_view bytes, const char* from,
                                          const char* to) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(bytes), out(bytes.size() * 4 + 16, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  const std::size_t converted = iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace pelsor::testing
