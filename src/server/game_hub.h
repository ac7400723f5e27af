// The server's logic without its sockets: which connection holds which seat
// of which game, the games in play (loaded from the store when first asked
// for, their state rebuilt by replaying their records), who is present, and
// the take-back requests. Given a connection's parsed message it stores
// what must be stored and returns the frames to send, to whom; a refused
// frame gets its `error` and changes nothing.
//
// Where several servers share the store, each change stored is published
// on a GameBus; an event from another server's hub is handed to receive(),
// which reloads the game from the store and returns the frames that bring
// this server's devices up to date, as if the change had been made here.
// Presence is the union of every server's seats; take-back requests and
// rematch requests travel as events.
//
// Once a game is over, each seat may ask for the next (`rematch`); when
// both have, the store starts it on the same id with the seats swapped
// (GameStore::startNextGame), and every device, on any server, is told its
// new seat and handed the new record. A player's secret follows the
// player: a `resume` naming the seat it held before the swap is seated
// where its secret now belongs.
//
// Given a LineQueue, the hub stores answers off its thread: handle() sends
// nothing for an answer queued, and stored(), given its outcome, returns
// the acknowledgement (to every device) or the refusal (to the sender);
// meanwhile its game takes no other answer or take-back. Without a queue,
// each answer is stored before handle() returns. Either way a device hears
// of a line only once it is durable.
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

#include "server/game_bus.h"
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
  // `store`, `bus` (none: a server alone) and `queue` (none: lines stored
  // at once, through `store`) must outlive the hub.
  explicit GameHub(GameStore& store, Logger log = {}, GameBus* bus = nullptr,
                   LineQueue* queue = nullptr);

  // A connection that has closed: it leaves its game, whose other devices
  // learn of a seat gone.
  std::vector<Outgoing> disconnect(ConnectionId connection);

  std::vector<Outgoing> handle(ConnectionId connection, const ClientMessage& message);

  // A frame that did not parse.
  std::vector<Outgoing> refuse(ConnectionId connection, ErrorCode code);

  // The outcome of a line the hub queued: the frames that acknowledge or
  // refuse it.
  std::vector<Outgoing> stored(const StoredLine& outcome);

  // An event from the bus; nothing for one of this hub's own, or for a
  // game it does not hold.
  std::vector<Outgoing> receive(const BusEvent& event);

  // The bus lost events and is back: every game held is reloaded from the
  // store, its devices brought up to date, and the other servers told to
  // look again at it too (an event of ours may have been lost).
  std::vector<Outgoing> reconnected();

  // To be called every few seconds where there is a bus: says again which
  // seats have a device here, and forgets the seats of a server that has
  // said nothing of them for two calls (a server killed says nothing
  // more); the presence frames that changes.
  std::vector<Outgoing> refreshPresence();

  // How many games are held in memory (a game with no connection left is
  // dropped, to be loaded again when asked for).
  std::size_t gamesHeld() const { return games_.size(); }
  // How many connections the hub knows of (one that has closed is
  // forgotten).
  std::size_t connectionsHeld() const { return connections_.size(); }

 private:
  struct TakeBackRequest {
    Player by = Player::First;
    std::size_t to = 0;
  };
  struct SeatsElsewhere {
    std::array<bool, 2> seated{};
    int rounds_unheard = 0;  // refreshPresence() calls since it was said
  };
  // An answer checked and handed to the queue, not yet durable.
  struct PendingLine {
    ConnectionId from = 0;
    Player seat = Player::First;
    LineAppend append;
    // The record and its replay with the line, for when it is stored.
    std::vector<std::string> lines;
    Replay replay;
  };
  struct LiveGame {
    std::string id;
    std::vector<std::string> lines;
    std::uint64_t revision = 0;  // the stored record's, when this copy was made
    std::uint64_t round = 0;     // the stored record's games before this one
    Replay replay;
    std::array<std::vector<ConnectionId>, 2> seated;
    std::vector<ConnectionId> watchers;
    std::optional<TakeBackRequest> take_back;
    // The seats that asked for the next game, once this one is over.
    std::array<bool, 2> rematch{};
    std::optional<PendingLine> storing;
    // The seats with a device on each other server, by its hub's origin.
    std::map<std::string, SeatsElsewhere, std::less<>> elsewhere;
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
  std::vector<Outgoing> rematch(ConnectionId connection);

  // A device arriving at a game: the game as stored now (a game held
  // already may be behind the store where an event was lost, a server
  // killed between storing and telling), the frames that catch its devices
  // up, and the seats' secret hashes, which are read from the store at
  // every arrival (another server may have seated the second player)
  // rather than kept; nothing and why when it cannot be had.
  struct Arrival {
    LiveGame* game = nullptr;
    ErrorCode error = ErrorCode::UnknownGame;
    std::array<std::optional<std::string>, 2> secret_hashes;
    std::vector<Outgoing> caught_up;
  };
  Arrival arrive(std::string_view id);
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
  static std::array<bool, 2> seatedHere(const LiveGame& game);
  // The game as the store has it now: the frames that catch its devices up
  // (each new line as an `answer`, or the whole `record` where lines were
  // cut, or always with `whole`). A new line withdraws a take-back request.
  std::vector<Outgoing> reload(LiveGame& game, bool whole);
  // The same, from a copy already loaded.
  std::vector<Outgoing> catchUp(LiveGame& game, StoredGame stored, bool whole);
  // Both seats asked: the next game stored and started here, or the
  // reason it is not; `asker` hears of a failure.
  std::vector<Outgoing> startNextGame(LiveGame& game, std::optional<ConnectionId> asker);
  // The copy moved to the stored game's round: its lines, the seats
  // swapped for an odd number of games, each device told its seat.
  std::vector<Outgoing> enterRound(LiveGame& game, StoredGame stored);
  // Drops a game nobody is looking at and nothing is being stored for.
  void dropIfUnwatched(Games::iterator game);
  void publish(BusEvent event) const;
  void announce(const LiveGame& game, bool ask) const;
  void log(const std::string& line) const {
    if (log_) log_(line);
  }

  GameStore& store_;
  Logger log_;
  GameBus* bus_;
  LineQueue* queue_;
  std::string origin_;  // this hub's name on the bus
  Games games_;
  std::unordered_map<ConnectionId, Connection> connections_;
};

}  // namespace pelsor::server
