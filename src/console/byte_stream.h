// The console's byte input and output. Sources and sinks are abstract, so a
// test plays a whole game from a string; only the platform layer binds them
// to the process's standard streams. ByteReader and OutputBuffer add the
// buffering on top.

#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace pelsor {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer` and returns how many, waiting
  // for at least one. 0 means the end of input; a read error counts as one.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;

  // Whether what is read was typed on the screen that the output goes to,
  // and echoed there: a terminal's keyboard, whose reads end at the end of
  // a line or where the end-of-input key cut one short.
  virtual bool echoesOnScreen() const { return false; }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all the bytes; false when they could not all be written.
  virtual bool write(std::string_view bytes) = 0;
};

// Hands bytes on to another sink with each "\n" written as "\r\n", as a
// stream in Windows text mode writes a line end.
class CrlfSink : public ByteSink {
 public:
  explicit CrlfSink(ByteSink& sink) : sink_(sink) {}

  bool write(std::string_view bytes) override;

 private:
  ByteSink& sink_;
  std::string translated_;
};

// Collects output and hands it to the sink in large blocks. After the first
// failed write it drops everything and reports failed().
class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = 64 * 1024;

  explicit OutputBuffer(ByteSink& sink)
      : sink_(sink), buffer_(std::allocator<char>().allocate(kCapacity)) {}

  void write(std::string_view bytes);

  // Lets `draw(char* at)` write at most `most` bytes straight into the
  // buffer and return the end of what it wrote, so that a board or a
  // formatted line needs no string of its own: a turn costs a few dozen
  // nanoseconds, and long games have millions of them.
  // REQUIRES: most <= kCapacity.
  template <typename Draw>
  void writeWith(std::size_t most, const Draw& draw) {
    if (kCapacity - used_ < most) flush();
    if (failed_) return;
    used_ = static_cast<std::size_t>(draw(buffer_.get() + used_) - buffer_.get());
  }

  // Hands everything collected so far to the sink.
  void flush();
  bool failed() const { return failed_; }

 private:
  // Allocated without being zeroed, so that pages are touched only as used.
  struct Deallocate {
    void operator()(char* buffer) const { std::allocator<char>().deallocate(buffer, kCapacity); }
  };

  ByteSink& sink_;
  std::unique_ptr<char[], Deallocate> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Buffered input, read in blocks and consumed in any amounts. Memory stays
// at one block however long the input or its lines are.
class ByteReader {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // When `flush_before_wait` is given, it is flushed before every read from
  // the source: whoever answers then has seen the question, and a client on
  // pipes that waits for a prompt before it answers never waits forever.
  explicit ByteReader(ByteSource& source, OutputBuffer* flush_before_wait = nullptr)
      : source_(source), flush_before_wait_(flush_before_wait) {}

  // The bytes read but not consumed yet; reads the next block when there are
  // none. Empty only at the end of input, after which it never reads again.
  std::string_view available() {
    if (begin_ == end_) refill();
    return {buffer_.data() + begin_, end_ - begin_};
  }

  // REQUIRES: count <= available().size().
  void consume(std::size_t count) { begin_ += count; }

  // Whether, on a source that echoes on the screen, a block read since the
  // last call ended without a line end, and no later block ended one: an
  // answer whose line the end of input cut short (Ctrl-D after typing), its
  // echo leaving the cursor on that line.
  bool takeUnendedLine() { return std::exchange(unended_line_, false); }

 private:
  void refill();

  ByteSource& source_;
  OutputBuffer* flush_before_wait_;
  std::array<char, kBlockSize> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool unended_line_ = false;
};

}  // namespace pelsor
