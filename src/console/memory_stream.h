// In-memory sources and sinks: a game played from a string, its output kept
// in a string. Used by the tests and the fuzz targets.

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/byte_stream.h"

namespace pelsor {

// Hands out its bytes at most `chunk` at a time, as a terminal hands out a
// line at a time, then reports the end of input.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view data, std::size_t chunk = static_cast<std::size_t>(-1))
      : data_(data), chunk_(chunk) {}

  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t count = std::min({capacity, chunk_, data_.size()});
    std::memcpy(buffer, data_.data(), count);
    data_.remove_prefix(count);
    ++reads_;
    return count;
  }

  int reads() const { return reads_; }
  std::size_t remaining() const { return data_.size(); }

 private:
  std::string_view data_;
  std::size_t chunk_;
  int reads_ = 0;
};

// Hands out its bytes in the reads it is given, one string a read (a string
// longer than the reader's room goes on in the next read); an empty string
// is a read that reports the end of input, as Ctrl-D at a terminal does
// while more may be typed after it. After the last string, every read
// reports the end. It may stand for a terminal's keyboard, whose typing is
// echoed on the screen.
class ScriptedSource : public ByteSource {
 public:
  explicit ScriptedSource(std::vector<std::string> reads, bool echoes_on_screen = false)
      : reads_(std::move(reads)), echoes_on_screen_(echoes_on_screen) {}

  bool echoesOnScreen() const override { return echoes_on_screen_; }

  std::size_t read(char* buffer, std::size_t capacity) override {
    ++reads_made_;
    if (next_ == reads_.size()) return 0;
    std::string& bytes = reads_[next_];
    const std::size_t count = std::min(capacity, bytes.size());
    bytes.copy(buffer, count);
    bytes.erase(0, count);
    if (bytes.empty()) ++next_;
    return count;
  }

  std::size_t readsMade() const { return reads_made_; }

 private:
  std::vector<std::string> reads_;
  bool echoes_on_screen_;
  std::size_t next_ = 0;
  std::size_t reads_made_ = 0;
};

// Keeps everything written; can be told to fail once it holds `capacity`
// bytes, as a full disk would.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::size_t capacity = static_cast<std::size_t>(-1)) : capacity_(capacity) {}

  bool write(std::string_view bytes) override {
    ++writes_;
    if (bytes.size() > capacity_ - data_.size()) return false;
    data_.append(bytes);
    return true;
  }

  const std::string& data() const { return data_; }
  int writes() const { return writes_; }

 private:
  std::string data_;
  std::size_t capacity_;
  int writes_ = 0;
};

}  // namespace pelsor
