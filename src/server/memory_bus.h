// The bus within one process, for the tests: two hubs on one MemoryStore
// and one MemoryBus behave as two servers on one database. Events wait
// until deliver(), as they would on a network, so that a hub is never
// called back in the middle of its own call; they can also be lost.

#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "server/game_bus.h"

namespace pelsor::server {

class MemoryBus : public GameBus {
 public:
  using Receiver = std::function<void(const BusEvent& event)>;

  void subscribe(Receiver receiver) { receivers_.push_back(std::move(receiver)); }

  void publish(const BusEvent& event) override { pending_.push_back(event); }

  // Hands every waiting event to every receiver, in order, and those
  // published meanwhile.
  void deliver();

  // Drops the waiting events, as a lost connection would.
  void lose() { pending_.clear(); }

 private:
  std::vector<Receiver> receivers_;
  std::deque<BusEvent> pending_;
};

}  // namespace pelsor::server
