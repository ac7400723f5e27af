#include "server/flood_gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

TEST(ServerAddressLimitsTest, CountsEachAddressOnItsOwnAndForgetsTheQuiet) {
  const FloodGate::Clock::time_point start{};
  const auto limits = std::make_shared<AddressLimits>(AddressLimitSettings{2, 3, 2});
  const std::string one = "192.0.2.1";
  const std::string two = "192.0.2.2";

  // Connections: two open at once, a third refused (reported once), one
  // closed makes room; another address is not affected.
  AddressLimits::Opened a = limits->openConnection(one, start);
  AddressLimits::Opened b = limits->openConnection(one, start);
  ASSERT_TRUE(a.slot && b.slot);
  const AddressLimits::Opened refused = limits->openConnection(one, start);
  EXPECT_FALSE(refused.slot);
  EXPECT_TRUE(refused.report);
  EXPECT_FALSE(limits->openConnection(one, start).report) << "reported once a minute";
  const AddressLimits::Opened kept = limits->openConnection(two, start);
  EXPECT_TRUE(kept.slot);
  a.slot.reset();
  EXPECT_EQ(limits->connectionsFrom(one), 1u);
  EXPECT_TRUE(limits->openConnection(one, start).slot);

  // Games: three in any minute, each counted until a minute after it came.
  using std::chrono::seconds;
  for (const int at : {0, 0, 40}) EXPECT_TRUE(limits->admitGame(one, start + seconds(at)).allowed);
  EXPECT_FALSE(limits->admitGame(one, start + seconds(59)).allowed);
  EXPECT_TRUE(limits->admitGame(two, start).allowed);
  EXPECT_TRUE(limits->admitGame(one, start + seconds(60)).allowed) << "the first two have gone";
  EXPECT_TRUE(limits->admitGame(one, start + seconds(60)).allowed);
  EXPECT_FALSE(limits->admitGame(one, start + seconds(99)).allowed) << "40, 60 and 60 count";
  EXPECT_TRUE(limits->admitGame(one, start + seconds(100)).allowed);

  // Secrets: only the wrong ones count.
  for (int right = 0; right < 10; ++right) EXPECT_TRUE(limits->mayTrySecret(one, start).allowed);
  limits->secretFailed(one, start);
  EXPECT_TRUE(limits->mayTrySecret(one, start).allowed);
  limits->secretFailed(one, start);
  const Verdict blocked = limits->mayTrySecret(one, start);
  EXPECT_FALSE(blocked.allowed);
  EXPECT_TRUE(blocked.report);
  EXPECT_FALSE(limits->mayTrySecret(one, start + seconds(59)).allowed);
  EXPECT_TRUE(limits->mayTrySecret(one, start + seconds(60)).allowed);

  // An address with nothing open and its buckets full again is forgotten.
  b.slot.reset();
  limits->prune(start + seconds(150));
  EXPECT_EQ(limits->addressesHeld(), 2u) << "one's game at 100 s still counts";
  limits->prune(start + seconds(160));
  EXPECT_EQ(limits->addressesHeld(), 1u) << "the connections still open are kept";
}

TEST(ServerAddressLimitsTest, ZeroLiftsALimit) {
  const FloodGate::Clock::time_point start{};
  const auto limits = std::make_shared<AddressLimits>(AddressLimitSettings{0, 0, 0});
  std::vector<std::unique_ptr<AddressLimits::Slot>> slots;
  for (int i = 0; i < 1000; ++i) {
    slots.push_back(limits->openConnection("192.0.2.1", start).slot);
    ASSERT_TRUE(slots.back());
    ASSERT_TRUE(limits->admitGame("192.0.2.1", start).allowed);
    limits->secretFailed("192.0.2.1", start);
    ASSERT_TRUE(limits->mayTrySecret("192.0.2.1", start).allowed);
  }
}

}  // namespace
}  // namespace pelsor::server
