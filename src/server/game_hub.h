// The server's logic without its sockets: which connection holds which seat
// of which game, the games in play (loaded from the store when first asked
// for, their state rebuilt by replaying their records), who is present, and
// the take-back requests. Given a connection's parsed message it stores
// what must be stored and returns the frames to send, to whom; a refused
// frame gets its `error` and changes nothing.
//
// Not thread-safe: the server calls it from its one event loop.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/game_record.h"
#include "server/game_store.h"
#include "server/protocol.h"

namespace pelsor::server {

using ConnectionId = std::uint64_t;

struct Outgoing {
  ConnectionId to = 0;
  std::string frame;

  friend bool operator==(const Outgoing&, const Outgoing&) = default;
};

// A line for the operator's log; never carries a secret.
using Logger = std::function<void(std::string_view line)>;

class GameHub {
 public:
  // `store` must outlive the hub.
  explicit GameHub(GameStore& store, Logger log = {}) : store_(store), log_(std::move(log)) {}

  // A connection that has closed: it leaves its game, whose other devices
  // learn of a seat gone.
  std::vector<Outgoing> disconnect(ConnectionId connection);

  std::vector<Outgoing> handle(ConnectionId connection, const ClientMessage& message);

  // A frame that did not parse.
  std::vector<Outgoing> refuse(ConnectionId connection, ErrorCode code);

  // How many games are held in memory (a game with no connection left is
  // dropped, to be loaded again when asked for).
  std::size_t gamesHeld() const { return games_.size(); }

 private:
  struct TakeBackRequest {
    Player by = Player::First;
    std::size_t to = 0;
  };
  struct LiveGame {
    std::string id;
    std::array<std::optional<std::string>, 2> secret_hashes;
    std::vector<std::string> lines;
    Replay replay;
    std::array<std::vector<ConnectionId>, 2> seated;
    std::vector<ConnectionId> watchers;
    std::optional<TakeBackRequest> take_back;
  };
  struct Connection {
    std::string game;  // empty before create, join or resume
    Role role = Role::Watcher;
  };
  using Games = std::map<std::string, LiveGame, std::less<>>;

  std::vector<Outgoing> create(ConnectionId connection, const CreateMessage& message);
  std::vector<Outgoing> join(ConnectionId connection, const JoinMessage& message);
  std::vector<Outgoing> resume(ConnectionId connection, const ResumeMessage& message);
  std::vector<Outgoing> answer(ConnectionId connection, const AnswerMessage& message);
  std::vector<Outgoing> takeBack(ConnectionId connection, const TakeBackMessage& message);
  std::vector<Outgoing> takeBackReply(ConnectionId connection, const TakeBackReplyMessage& message);

  // The game held in memory, loaded from the store if need be; nothing and
  // why when it cannot be had.
  struct Found {
    LiveGame* game = nullptr;
    ErrorCode error = ErrorCode::UnknownGame;
  };
  Found findGame(std::string_view id);
  // The connection's game and seat, when it holds one.
  struct SeatHeld {
    LiveGame* game = nullptr;
    Player seat = Player::First;
  };
  std::optional<SeatHeld> seatOf(ConnectionId connection);

  // Leaves whatever game the connection is in; the frames that tell the
  // rest. A game left by everyone is dropped from memory, unless it is
  // `keep` (the game the connection is entering again).
  std::vector<Outgoing> leave(ConnectionId connection, std::string_view keep = {});
  // Puts the connection into `game` as `role`: its seat frame, the record,
  // and the presence to every device.
  std::vector<Outgoing> enter(ConnectionId connection, LiveGame& game, Role role,
                              std::string_view secret);
  static std::vector<ConnectionId> devicesOf(const LiveGame& game);
  static void toAll(const LiveGame& game, const std::string& frame, std::vector<Outgoing>& out);
  static std::string presenceOf(const LiveGame& game);
  void log(const std::string& line) const {
    if (log_) log_(line);
  }

  GameStore& store_;
  Logger log_;
  Games games_;
  std::unordered_map<ConnectionId, Connection> connections_;
};

}  // namespace pelsor::server
