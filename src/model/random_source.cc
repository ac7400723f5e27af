#include "model/random_source.h"

namespace pelsor {

namespace {
constexpr std::uint32_t kMultiplier = 109;
constexpr std::uint32_t kIncrement = 1021;
constexpr double kFractionDivisor = 32767.1;
}  // namespace

std::int32_t RandomSource::nextValue() {
  // Unsigned arithmetic wraps where the signed form would overflow; the low
  // 15 bits are the same either way.
  const std::uint32_t next = static_cast<std::uint32_t>(state_) * kMultiplier + kIncrement;
  state_ = static_cast<std::int32_t>(next & static_cast<std::uint32_t>(kMaxValue));
  return state_;
}

double RandomSource::nextFraction() { return nextValue() / kFractionDivisor; }

std::int32_t seedOfDate(const CivilDate& date) {
  constexpr std::int32_t kYearPlace = 10000;
  constexpr std::int32_t kMonthPlace = 100;
  return date.year * kYearPlace + date.month * kMonthPlace + date.day;
}

}  // namespace pelsor
