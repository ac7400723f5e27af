/*
 * Tests a seeded generator of values from 0 to kMaxValue: only a seed's low 15 bits pick its
 * sequence, the sequence visits all 32768 values once before repeating, nextFraction() is the
 * drawn value divided by 32767.1, and seedOfDate() writes a date as one decimal number.
 */
#include "model/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace pelsor {
namespace {

// The minimum's low 15 bits are all zero, so it pairs with seed 0 below; the maximum's are all
// ones, so it pairs with -1 and 32767.
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

TEST(RandomSourceTest, FirstValuesDependOnTheLow15BitsOfTheSeed) {
  struct Case {
    std::int32_t seed;
    std::int32_t first;
    std::int32_t second;
  };
  // Seeds -1 and 32767 share their low 15 bits, as do 0 and 32768, so each pair expects the same
  // draws; each second draw is written as arithmetic on its first.
  const Case cases[] = {
      {0, 1021, 1021 * 110 % 32768},
      {-1, 912, (912 * 109 + 1021) % 32768},
      {32767, 912, (912 * 109 + 1021) % 32768},
      {32768, 1021, 1021 * 110 % 32768},
      {1, 1130, (1130 * 109 + 1021) % 32768},
  };
  for (const Case& c : cases) {
    RandomSource random(c.seed);
    EXPECT_EQ(random.nextValue(), c.first) << "seed " << c.seed;
    EXPECT_EQ(random.nextValue(), c.second) << "seed " << c.seed;
  }
}

// Only the low 15 bits of a seed count, two's complement for negative seeds,
// and the extremes of the 32-bit range must not overflow.
TEST(RandomSourceTest, SeedsWithTheSameLow15BitsGiveTheSameSequence) {
  // The seeds in each row differ by multiples of 32768; 32768 * 1000 is 32768000, still inside the
  // 32-bit range.
  const std::int32_t classes[][3] = {
      {0, 32768, kInt32Min},
      {-1, 32767, kInt32Max},
      {5, 5 + 32768 * 1000, 5 - 32768 * 1000},
  };
  for (const auto& seeds : classes) {
    RandomSource a(seeds[0]), b(seeds[1]), c(seeds[2]);
    for (int draw = 0; draw < 50; ++draw) {
      const std::int32_t expected = a.nextValue();
      ASSERT_EQ(b.nextValue(), expected) << "seed " << seeds[1] << ", draw " << draw;
      ASSERT_EQ(c.nextValue(), expected) << "seed " << seeds[2] << ", draw " << draw;
    }
  }
}

TEST(RandomSourceTest, RunsThroughAll32768StatesBeforeRepeating) {
  RandomSource random(0);
  std::vector<bool> seen(32768, false);
  const std::int32_t first = random.nextValue();
  // The first draw is marked before the loop takes 32767 more; all 32768 being distinct means
  // every value was hit, so the next draw must be the first again.
  seen[static_cast<std::size_t>(first)] = true;
  for (int draw = 1; draw < 32768; ++draw) {
    const std::int32_t value = random.nextValue();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, RandomSource::kMaxValue);
    ASSERT_FALSE(seen[static_cast<std::size_t>(value)]) << "repeated after " << draw << " draws";
    seen[static_cast<std::size_t>(value)] = true;
  }
  EXPECT_EQ(random.nextValue(), first);
}

// Every state is some seed's first draw, so the seeds 0 to 32767 cover every
// value nextFraction() can scale.
TEST(RandomSourceTest, FractionsLieInUnitInterval) {
  double smallest = 1.0, largest = 0.0;
  for (std::int32_t seed = 0; seed <= RandomSource::kMaxValue; ++seed) {
    RandomSource by_value(seed), by_fraction(seed);
    const std::int32_t value = by_value.nextValue();
    const double fraction = by_fraction.nextFraction();
    // The largest value, 32767, gives 32767 / 32767.1, about 0.999997, which keeps the largest
    // fraction below 1 yet above 0.99999.
    EXPECT_EQ(fraction, value / 32767.1);
    if (value == 0) {
      EXPECT_EQ(fraction, 0.0);
    }
    smallest = std::min(smallest, fraction);
    largest = std::max(largest, fraction);
  }
  EXPECT_EQ(smallest, 0.0);
  EXPECT_LT(largest, 1.0);
  EXPECT_GT(largest, 0.99999);
}

TEST(RandomSourceTest, Seed91IsTheFirstWhoseFractionTimesThreeReachesOne) {
  for (std::int32_t seed = 0; seed <= 90; ++seed) {
    // The cast truncates, so the product is 0 exactly while a seed's first fraction is below one
    // third.
    EXPECT_EQ(static_cast<int>(RandomSource(seed).nextFraction() * 3), 0) << "seed " << seed;
  }
  EXPECT_EQ(static_cast<int>(RandomSource(91).nextFraction() * 3), 1);
}

// Today's seed is the date written YYYYMMDD; the next day's differs in the
// low 15 bits that deal, across a month's end and a year's end too.
TEST(RandomSourceTest, TheSeedOfADateIsItWrittenYyyymmdd) {
  struct Case {
    CivilDate date;
    CivilDate next_day;
    std::int32_t seed;
  };
  const Case cases[] = {
      {{2026, 12, 15}, {2026, 12, 16}, 20261215}, {{2026, 12, 31}, {2027, 1, 1}, 20261231},
      {{2028, 2, 28}, {2028, 2, 29}, 20280228},   {{2028, 2, 29}, {2028, 3, 1}, 20280229},
      {{1970, 1, 1}, {1970, 1, 2}, 19700101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seedOfDate(c.date), c.seed);
    // Only the low 15 bits pick a sequence, so the next day must differ there; a year's end moves
    // the number by 8870, which is not a multiple of 32768.
    EXPECT_NE(seedOfDate(c.next_day) & RandomSource::kMaxValue, c.seed & RandomSource::kMaxValue)
        << c.seed;
  }
}

}  // namespace
}  // namespace pelsor
