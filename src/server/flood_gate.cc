/*
 * Rate limits in two shapes, and a per-address table built on one of them. FloodGate is a token
 * bucket that refills by the time passed before each call; admit() spends a token, while open()
 * and full() only look. MinuteWindow keeps each counted event's time and drops those a minute old
 * before it counts or looks. AddressLimits keeps, per address, its open connections and two
 * windows, and hands out Slots that give a connection back when they are destroyed.
 */
#include "server/flood_gate.h"

#include <algorithm>

namespace pelsor::server {
namespace {

constexpr std::chrono::minutes kReportEvery{1};
constexpr std::chrono::minutes kWindow{1};

// A window for a limit of `per_minute`, where 0 (no limit) never counts.
std::size_t windowLimit(std::size_t per_minute) { return per_minute == 0 ? 1 : per_minute; }

}  // namespace

void FloodGate::refill(Clock::time_point now) {
  if (now <= last_) return;
  const std::chrono::duration<double> elapsed = now - last_;
  // Example: at 20 a second with 0 tokens, half a second later gives 10; the sum is capped at
  // burst_, so a long pause never stores more than one burst.
  tokens_ = std::min(burst_, tokens_ + elapsed.count() * per_second_);
  last_ = now;
}

bool FloodGate::admit(Clock::time_point now) {
  refill(now);
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

bool FloodGate::open(Clock::time_point now) {
  refill(now);
  return tokens_ >= 1.0;
}

bool FloodGate::full(Clock::time_point now) {
  refill(now);
  return tokens_ >= burst_;
}

// Trims from the front, which holds the oldest time while callers pass times that do not go back;
// an event exactly a minute old no longer counts, so at 60 s one from 0 s is dropped.
void MinuteWindow::forget(Clock::time_point now) {
  while (!times_.empty() && now - times_.front() >= kWindow) times_.pop_front();
}

bool MinuteWindow::admit(Clock::time_point now) {
  if (!open(now)) return false;
  times_.push_back(now);
  return true;
}

bool MinuteWindow::open(Clock::time_point now) {
  forget(now);
  return times_.size() < limit_;
}

bool MinuteWindow::empty(Clock::time_point now) {
  forget(now);
  return times_.empty();
}

// The time is unused. A 0 setting still builds a window of 1, which keeps MinuteWindow's limit at
// least 1; the methods below return before consulting a window whose setting is 0.
AddressLimits::Address::Address(Clock::time_point, const AddressLimitSettings& settings)
    : games(windowLimit(settings.games_per_minute)),
      secrets(windowLimit(settings.secrets_per_minute)) {}

AddressLimits::Slot::~Slot() { limits_->release(address_); }

AddressLimits::Address& AddressLimits::at(const std::string& address, Clock::time_point now) {
  return addresses_.try_emplace(address, now, settings_).first->second;
}

Verdict AddressLimits::refuse(Address& entry, Kind kind, Clock::time_point now) {
  std::optional<Clock::time_point>& reported = entry.reported[static_cast<int>(kind)];
  // Per address and kind: a refusal at 0 s reports, one at 30 s does not, one at 61 s reports
  // again, and the span restarts from each report.
  const bool report = !reported || now - *reported >= kReportEvery;
  if (report) reported = now;
  return {false, report};
}

AddressLimits::Opened AddressLimits::openConnection(const std::string& address,
                                                    Clock::time_point now) {
  Address& entry = at(address, now);
  if (settings_.connections != 0 && entry.open >= settings_.connections) {
    return {nullptr, refuse(entry, Kind::Connections, now).report};
  }
  ++entry.open;
  // shared_from_this throws unless this table is owned by a shared_ptr; the Slot's copy keeps the
  // table alive for its release().
  return {std::make_unique<Slot>(shared_from_this(), address), false};
}

void AddressLimits::release(const std::string& address) {
  const auto found = addresses_.find(address);
  if (found != addresses_.end() && found->second.open > 0) --found->second.open;
}

Verdict AddressLimits::admitGame(const std::string& address, Clock::time_point now) {
  if (settings_.games_per_minute == 0) return {};
  Address& entry = at(address, now);
  return entry.games.admit(now) ? Verdict{} : refuse(entry, Kind::Games, now);
}

Verdict AddressLimits::mayTrySecret(const std::string& address, Clock::time_point now) {
  if (settings_.secrets_per_minute == 0) return {};
  Address& entry = at(address, now);
  // Looks without counting: only secretFailed() counts, so a secret that opens the seat never uses
  // up the allowance.
  return entry.secrets.open(now) ? Verdict{} : refuse(entry, Kind::Secrets, now);
}

void AddressLimits::secretFailed(const std::string& address, Clock::time_point now) {
  if (settings_.secrets_per_minute == 0) return;
  at(address, now).secrets.admit(now);
}

void AddressLimits::prune(Clock::time_point now) {
  for (auto entry = addresses_.begin(); entry != addresses_.end();) {
    Address& address = entry->second;
    const bool idle = address.open == 0 && address.games.empty(now) && address.secrets.empty(now);
    entry = idle ? addresses_.erase(entry) : std::next(entry);
  }
}

std::size_t AddressLimits::connectionsFrom(const std::string& address) const {
  const auto found = addresses_.find(address);
  return found == addresses_.end() ? 0 : found->second.open;
}

}  // namespace pelsor::server
