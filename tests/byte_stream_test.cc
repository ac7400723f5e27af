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
  // One sink through all of them, as a game writes: each write adds its own
  // text and nothing of the earlier ones.
  StringSink sink;
  CrlfSink crlf(sink);
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_TRUE(crlf.write(c.written));
    expected += c.expected;
  }
  EXPECT_EQ(sink.data(), expected);
}

TEST(CrlfSinkTest, ReportsAFailedWrite) {
  StringSink full(3);
  CrlfSink crlf(full);
  EXPECT_TRUE(crlf.write("a\n"));
  EXPECT_FALSE(crlf.write("\n"));
}

// The buffer holds back everything up to a flush, writes large texts
// straight through, and once a write has failed writes nothing more.
TEST(OutputBufferTest, CollectsFlushesAndRemembersFailure) {
  const std::string large(OutputBuffer::kCapacity + 1, 'L');
  {
    StringSink sink;
    OutputBuffer buffer(sink);
    buffer.write("a");
    EXPECT_EQ(sink.writes(), 0);
    buffer.flush();
    EXPECT_EQ(sink.data(), "a");
    buffer.flush();  // nothing waiting: nothing written
    EXPECT_EQ(sink.writes(), 1);
    buffer.write("b");
    buffer.write(large);  // what waits goes first
    EXPECT_EQ(sink.data(), "ab" + large);
    EXPECT_FALSE(buffer.failed());
  }
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, OutputBuffer::kCapacity}) {
    StringSink sink(room);
    OutputBuffer buffer(sink);
    buffer.write("c");
    buffer.write(large);
    EXPECT_TRUE(buffer.failed()) << "room for " << room;
    buffer.write("d");
    buffer.flush();
    EXPECT_TRUE(buffer.failed()) << "room for " << room;
    EXPECT_EQ(sink.data(), room == 0 ? "" : "c") << "room for " << room;
  }
}

}  // namespace
}  // namespace pelsor
