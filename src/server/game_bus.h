// How servers that share one database tell each other that a game has
// changed: the hub publishes an event after each change it stores, and
// every other server holding that game hears it. An event only says "look
// again" (the store stays the truth), except for what lives in a server's
// memory alone: which seats have a device there, and take-back requests.
//
// Events are delivered in the order they were published, to every server,
// the publisher included (a hub knows its own by their origin). One may be
// lost with a lost connection; a bus that reconnects says so, and the hub
// then reloads every game it holds.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/game_state.h"

namespace pelsor::server {

enum class BusEventKind {
  Changed,        // the record or its seats changed in the store
  Presence,       // which seats have a device on the origin's server
  TakeBack,       // a seat asks to take back its last move
  TakeBackReply,  // the other seat answered (agreed: the record is cut)
  Rematch,        // a seat asks for the next game, once this one is over
};

struct BusEvent {
  std::string origin;  // the hub that published it
  std::string game;
  BusEventKind kind = BusEventKind::Changed;
  // Presence: the seats with a device on the origin's server; `ask`: every
  // server holding the game is to say its own, as the origin knows none.
  std::array<bool, 2> seated{};
  bool ask = false;
  // TakeBack: who asks, and the record's length once agreed.
  Player by = Player::First;
  std::size_t to = 0;
  // TakeBackReply.
  bool accept = false;
  // Rematch: who asks (`by`), in which round (an ask for a game already
  // followed by the next is of no use).
  std::uint64_t round = 0;

  friend bool operator==(const BusEvent&, const BusEvent&) = default;
};

// An event as the text a bus carries (JSON, well under PostgreSQL's 8000
// bytes for a notification's payload), and back; nothing for a text that
// is not one.
std::string encodeBusEvent(const BusEvent& event);
std::optional<BusEvent> decodeBusEvent(std::string_view text);

class GameBus {
 public:
  virtual ~GameBus() = default;

  // Tells every server; never waits for the others to hear it.
  virtual void publish(const BusEvent& event) = 0;
};

}  // namespace pelsor::server
