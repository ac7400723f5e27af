// The game's one source of chance: a 15-bit linear congruential generator.
// A seed fully decides the sequence, so the same seed always deals the same
// board. Only the low 15 bits of the seed matter.

#pragma once

#include <cstdint>

namespace pelsor {

class RandomSource {
 public:
  // The largest value nextValue() can return.
  static constexpr std::int32_t kMaxValue = 0x7FFF;

  // Starts from the seed exactly as typed, negative values included; no draw
  // happens yet.
  explicit RandomSource(std::int32_t seed) : state_(seed) {}

  // Advances the state to (state * 109 + 1021) mod 32768 and returns it, a
  // value in [0, kMaxValue].
  std::int32_t nextValue();

  // One draw of nextValue() divided by 32767.1: a fraction in [0, 1). The
  // divisor keeps the largest draw below 1 while every product the deal takes
  // of it stays clear of an integer, so truncation is exact in double.
  double nextFraction();

 private:
  std::int32_t state_;
};

// A day of the calendar, as the platform reads it from its clock.
struct CivilDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// The seed of a day's deal, the same for everyone that day (the date taken
// in UTC by the caller): the date written as the number YYYYMMDD, so that
// 15 December 2026 is 20261215. A person can type it at the seed question;
// like any seed, only its low 15 bits choose the deal. Days less than
// thirteen years apart differ in those bits.
std::int32_t seedOfDate(const CivilDate& date);

}  // namespace pelsor
