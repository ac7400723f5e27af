#include "server/flood_gate.h"

#include <algorithm>

namespace pelsor::server {

bool FloodGate::admit(Clock::time_point now) {
  if (now > last_) {
    const std::chrono::duration<double> elapsed = now - last_;
    tokens_ = std::min(kBurstFrames, tokens_ + elapsed.count() * kFramesPerSecond);
    last_ = now;
  }
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

}  // namespace pelsor::server
