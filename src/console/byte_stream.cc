#include "console/byte_stream.h"

#include <algorithm>

namespace pelsor {

bool CrlfSink::write(std::string_view bytes) {
  translated_.clear();
  for (std::size_t line_end = bytes.find('\n'); line_end != std::string_view::npos;
       line_end = bytes.find('\n')) {
    translated_.append(bytes.substr(0, line_end));
    translated_ += "\r\n";
    bytes.remove_prefix(line_end + 1);
  }
  translated_.append(bytes);
  return sink_.write(translated_);
}

void OutputBuffer::write(std::string_view bytes) {
  if (bytes.size() > kCapacity) {
    flush();
    if (!failed_ && !sink_.write(bytes)) failed_ = true;
    return;
  }
  writeWith(bytes.size(), [bytes](char* at) { return std::copy(bytes.begin(), bytes.end(), at); });
}

void OutputBuffer::flush() {
  if (!failed_ && used_ != 0 && !sink_.write({buffer_.get(), used_})) failed_ = true;
  used_ = 0;
}

void ByteReader::refill() {
  begin_ = end_ = 0;
  if (ended_) return;
  if (flush_before_wait_ != nullptr) flush_before_wait_->flush();
  end_ = source_.read(buffer_.data(), buffer_.size());
  if (end_ == 0)
    ended_ = true;
  else if (source_.echoesOnScreen())
    unended_line_ = buffer_[end_ - 1] != '\n';
}

}  // namespace pelsor
