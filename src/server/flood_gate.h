// Flood control for one connection: a bucket of frames that refills at a
// steady rate, so that a short burst (a page that reconnects and catches
// up) passes and a sustained stream above the rate is caught. The caller
// passes the time, so that a test needs no clock.

#pragma once

#include <chrono>

namespace pelsor::server {

class FloodGate {
 public:
  using Clock = std::chrono::steady_clock;

  // The sustained rate a connection may keep up, and the burst above it.
  static constexpr double kFramesPerSecond = 20.0;
  static constexpr double kBurstFrames = 40.0;

  explicit FloodGate(Clock::time_point now) : last_(now) {}

  // Counts a frame that arrived at `now`; false once the connection has
  // sent more than the rate allows.
  bool admit(Clock::time_point now);

 private:
  double tokens_ = kBurstFrames;
  Clock::time_point last_;
};

}  // namespace pelsor::server
