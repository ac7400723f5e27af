#include "console/byte_stream.h"

namespace pelsor {

void OutputBuffer::write(std::string_view bytes) {
  if (failed_) return;
  pending_.append(bytes);
  if (pending_.size() >= kFlushThreshold) flush();
}

void OutputBuffer::flush() {
  if (!failed_ && !pending_.empty() && !sink_.write(pending_)) failed_ = true;
  pending_.clear();
}

void ByteReader::refill() {
  begin_ = end_ = 0;
  if (ended_) return;
  if (flush_before_wait_ != nullptr) flush_before_wait_->flush();
  end_ = source_.read(buffer_.data(), buffer_.size());
  if (end_ == 0) ended_ = true;
}

}  // namespace pelsor
