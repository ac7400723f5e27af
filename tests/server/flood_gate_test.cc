#include "server/flood_gate.h"

#include <gtest/gtest.h>

namespace pelsor::server {
namespace {

using std::chrono::milliseconds;

// Frames at a steady interval for a while: how many the gate let through
// before it first refused one, or -1 when it refused none.
int firstRefusal(milliseconds interval, int frames) {
  const FloodGate::Clock::time_point start{};
  FloodGate gate(start);
  for (int i = 0; i < frames; ++i) {
    if (!gate.admit(start + interval * i)) return i;
  }
  return -1;
}

TEST(ServerFloodGateTest, LetsABurstAndTheRateThroughAndStopsMore) {
  struct Case {
    milliseconds interval;
    bool refused;
    const char* why;
  };
  const Case cases[] = {
      {milliseconds(50), false, "twenty a second for a minute"},
      {milliseconds(100), false, "ten a second"},
      {milliseconds(0), true, "all at once"},
      {milliseconds(40), true, "twenty-five a second, sustained"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(firstRefusal(test.interval, 1200) >= 0, test.refused) << test.why;
  }
  EXPECT_EQ(firstRefusal(milliseconds(0), 100), 40) << "the burst is forty frames";
}

}  // namespace
}  // namespace pelsor::server
