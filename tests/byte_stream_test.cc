#include "console/byte_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_stream.h"

namespace pelsor {
namespace {

TEST(CrlfSinkTest, WritesEachLineEndAsCrLf) {
  struct Case {
    std::string_view written;
    std::string_view expected;
  };
  const Case cases[] = {
      {"", ""},
      {"press any key", "press any key"},
      {"\n", "\r\n"},
      {"\n\n\nab\n", "\r\n\r\n\r\nab\r\n"},
      {"a\nb", "a\r\nb"},
      // A carriage return already there is kept as it is.
      {"\r\n", "\r\r\n"},
  };
  for (const Case& c : cases) {
    StringSink sink;
    CrlfSink crlf(sink);
    EXPECT_TRUE(crlf.write(c.written));
    EXPECT_EQ(sink.data(), c.expected) << c.written;
  }
}

TEST(CrlfSinkTest, ReportsAFailedWrite) {
  StringSink full(3);
  CrlfSink crlf(full);
  EXPECT_TRUE(crlf.write("a\n"));
  EXPECT_FALSE(crlf.write("\n"));
}

}  // namespace
}  // namespace pelsor
