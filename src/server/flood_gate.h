// Flood control: a bucket of tokens that refills at a steady rate, so that
// a short burst passes and a sustained stream above the rate is caught.
// One bucket counts a connection's frames (a page that reconnects and
// catches up passes); AddressLimits keeps, for each client address, the
// connections it has open and buckets of the games it makes and the
// secrets it gets wrong, so that one address cannot fill the server or
// guess a seat. The caller passes the time, so that a test needs no clock.

#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace pelsor::server {

class FloodGate {
 public:
  using Clock = std::chrono::steady_clock;

  // The sustained rate of frames a connection may keep up, and the burst
  // above it.
  static constexpr double kFramesPerSecond = 20.0;
  static constexpr double kBurstFrames = 40.0;

  // A connection's frames.
  explicit FloodGate(Clock::time_point now) : FloodGate(now, kFramesPerSecond, kBurstFrames) {}
  // REQUIRES: per_second > 0, burst >= 1.
  FloodGate(Clock::time_point now, double per_second, double burst)
      : per_second_(per_second), burst_(burst), tokens_(burst), last_(now) {}

  // Counts one at `now`; false once more than the rate allows have come.
  bool admit(Clock::time_point now);
  // Whether one more would be admitted at `now`, counting none.
  bool open(Clock::time_point now);
  // Whether the bucket has refilled, as if nothing had ever come.
  bool full(Clock::time_point now);

 private:
  void refill(Clock::time_point now);

  double per_second_;
  double burst_;
  double tokens_;
  Clock::time_point last_;
};

// At most `limit` events in any minute, counted exactly: "60 a minute"
// means no more than 60 in any sixty seconds, which a bucket holding a
// minute's burst and refilling as fast would double.
class MinuteWindow {
 public:
  using Clock = FloodGate::Clock;

  // REQUIRES: limit >= 1.
  explicit MinuteWindow(std::size_t limit) : limit_(limit) {}

  // Counts one at `now`; false once `limit` have come within the minute.
  bool admit(Clock::time_point now);
  // Whether one more would be admitted at `now`, counting none.
  bool open(Clock::time_point now);
  // Whether none has come within the minute before `now`.
  bool empty(Clock::time_point now);

 private:
  void forget(Clock::time_point now);

  std::size_t limit_;
  std::deque<Clock::time_point> times_;
};

// What one client address may do; 0 lifts a limit.
struct AddressLimitSettings {
  std::size_t connections = 64;         // open at once
  std::size_t games_per_minute = 60;    // made
  std::size_t secrets_per_minute = 20;  // that do not open the seat
};

// The verdict on a request from an address: whether it may go on, and
// whether this refusal is the first in a minute, to be logged (a client
// refused a thousand times a second makes one line, not a thousand).
struct Verdict {
  bool allowed = true;
  bool report = false;
};

class AddressLimits : public std::enable_shared_from_this<AddressLimits> {
 public:
  using Clock = FloodGate::Clock;

  explicit AddressLimits(AddressLimitSettings settings) : settings_(settings) {}

  const AddressLimitSettings& settings() const { return settings_; }

  // An open connection from an address, released when destroyed.
  class Slot {
   public:
    Slot(std::shared_ptr<AddressLimits> limits, std::string address)
        : limits_(std::move(limits)), address_(std::move(address)) {}
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    const std::string& address() const { return address_; }

   private:
    std::shared_ptr<AddressLimits> limits_;
    std::string address_;
  };

  // A connection from `address`: its slot, or nothing at the limit (with
  // whether to report it). REQUIRES: owned by a shared_ptr.
  struct Opened {
    std::unique_ptr<Slot> slot;
    bool report = false;
  };
  Opened openConnection(const std::string& address, Clock::time_point now);

  // A game made from `address` at `now`.
  Verdict admitGame(const std::string& address, Clock::time_point now);
  // Whether `address` may try a secret now; secretFailed() counts one that
  // did not open the seat.
  Verdict mayTrySecret(const std::string& address, Clock::time_point now);
  void secretFailed(const std::string& address, Clock::time_point now);

  // Forgets the addresses with nothing open and nothing counted within the
  // last minute,
  // so that the table holds only addresses that matter now.
  void prune(Clock::time_point now);
  std::size_t addressesHeld() const { return addresses_.size(); }
  std::size_t connectionsFrom(const std::string& address) const;

 private:
  struct Address {
    Address(Clock::time_point now, const AddressLimitSettings& settings);
    std::size_t open = 0;
    MinuteWindow games;
    MinuteWindow secrets;
    // When a refusal of each kind was last reported.
    std::optional<Clock::time_point> reported[3];
  };
  enum class Kind { Connections = 0, Games = 1, Secrets = 2 };

  Address& at(const std::string& address, Clock::time_point now);
  Verdict refuse(Address& entry, Kind kind, Clock::time_point now);
  void release(const std::string& address);

  AddressLimitSettings settings_;
  std::unordered_map<std::string, Address> addresses_;
};

}  // namespace pelsor::server
