/*
 * Keeps in memory the games that devices on this server have entered, and turns each client
 * message into a list of Outgoing frames that the caller delivers. connections_ maps a connection
 * to its game and role; games_ maps an id to a LiveGame with the devices on each seat, its
 * watchers, other servers' presence reports, a line waiting to be stored, a take-back request and
 * rematch asks. Changes to the record go to GameStore guarded by the revision held, and are then
 * published on the bus so that other hubs reload; receive() applies their events. A line is stored
 * either at once or through LineQueue, whose outcome comes back through stored().
 */
#include "server/game_hub.h"

#include <algorithm>
#include <utility>

#include "server/secrets.h"

namespace pelsor::server {
namespace {

std::vector<Outgoing> error(ConnectionId connection, ErrorCode code, std::string_view message) {
  return {{connection, errorFrame(code, message)}};
}

std::string_view seatWord(Player seat) { return seat == Player::First ? "first" : "second"; }

void erase(std::vector<ConnectionId>& connections, ConnectionId connection) {
  connections.erase(std::remove(connections.begin(), connections.end(), connection),
                    connections.end());
}

void append(std::vector<Outgoing>& out, std::vector<Outgoing> more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

GameHub::GameHub(GameStore& store, Logger log, GameBus* bus, LineQueue* queue)
    : store_(store),
      log_(std::move(log)),
      bus_(bus),
      queue_(queue),
      // Without random bits the hub still serves alone; on a bus it would
      // take another's events for its own only if both lacked them.
      origin_(randomToken().value_or("unnamed")) {}

std::vector<Outgoing> GameHub::refuse(ConnectionId connection, ErrorCode code) {
  return error(connection, code, "the frame is not a message of the protocol");
}

// leave() runs first because it finds the game through connections_, which the erase then forgets.
std::vector<Outgoing> GameHub::disconnect(ConnectionId connection) {
  std::vector<Outgoing> out = leave(connection);
  connections_.erase(connection);
  return out;
}

// A visitor over the message variant; a ping is answered at once and touches no game.
std::vector<Outgoing> GameHub::handle(ConnectionId connection, const ClientMessage& message) {
  struct Dispatch {
    GameHub& hub;
    ConnectionId connection;
    std::vector<Outgoing> operator()(const CreateMessage& m) { return hub.create(connection, m); }
    std::vector<Outgoing> operator()(const JoinMessage& m) { return hub.join(connection, m); }
    std::vector<Outgoing> operator()(const ResumeMessage& m) { return hub.resume(connection, m); }
    std::vector<Outgoing> operator()(const AnswerMessage& m) { return hub.answer(connection, m); }
    std::vector<Outgoing> operator()(const TakeBackMessage& m) {
      return hub.takeBack(connection, m);
    }
    std::vector<Outgoing> operator()(const TakeBackReplyMessage& m) {
      return hub.takeBackReply(connection, m);
    }
    std::vector<Outgoing> operator()(const RematchMessage&) { return hub.rematch(connection); }
    std::vector<Outgoing> operator()(const PingMessage&) { return {{connection, pongFrame()}}; }
  };
  return std::visit(Dispatch{*this, connection}, message);
}

// Loads the stored game on every arrival, held or not, so the arriving device starts from the
// store. A game already held is caught up, and the frames for its other devices come back in
// caught_up. An Arrival with a null game means there is nothing to enter; after a store failure it
// carries Unavailable.
GameHub::Arrival GameHub::arrive(std::string_view id) {
  // Ids the server never writes are not worth a query.
  if (!isToken(id)) return {};
  LoadedGame loaded = store_.loadGame(id);
  if (loaded.status == StoreStatus::NotFound) return {};
  if (loaded.status != StoreStatus::Ok) {
    log("store failed loading a game: " + store_.lastError());
    return {nullptr, ErrorCode::Unavailable, {}, {}};
  }
  Arrival arrival;
  // Taken before the game is moved out of loaded; join() and resume() check seats against these
  // hashes, not against memory.
  arrival.secret_hashes = {std::move(loaded.game.first_secret_hash),
                           std::move(loaded.game.second_secret_hash)};
  if (const auto held = games_.find(id); held != games_.end()) {
    arrival.game = &held->second;
    arrival.caught_up = catchUp(held->second, std::move(loaded.game), false);
    return arrival;
  }
  LiveGame game;
  game.id = std::string(id);
  game.lines = std::move(loaded.game.lines);
  game.revision = loaded.game.revision;
  game.round = loaded.game.round;
  game.replay = replayRecord(game.lines);
  const auto [placed, inserted] = games_.emplace(game.id, std::move(game));
  // Whoever holds it elsewhere says which seats they have.
  announce(placed->second, true);
  arrival.game = &placed->second;
  return arrival;
}

// Nothing for an unknown connection, one in no game, a watcher, or a game no longer held; the
// pointer lasts until games_ changes.
std::optional<GameHub::SeatHeld> GameHub::seatOf(ConnectionId connection) {
  const auto found = connections_.find(connection);
  if (found == connections_.end() || found->second.game.empty() ||
      found->second.role == Role::Watcher) {
    return std::nullopt;
  }
  const auto game = games_.find(found->second.game);
  if (game == games_.end()) return std::nullopt;
  return SeatHeld{&game->second,
                  found->second.role == Role::First ? Player::First : Player::Second};
}

// First seat, then second seat, then watchers; a connection is in at most one of these lists,
// since enter() calls leave() first.
std::vector<ConnectionId> GameHub::devicesOf(const LiveGame& game) {
  std::vector<ConnectionId> devices = game.seated[0];
  devices.insert(devices.end(), game.seated[1].begin(), game.seated[1].end());
  devices.insert(devices.end(), game.watchers.begin(), game.watchers.end());
  return devices;
}

void GameHub::toAll(const LiveGame& game, const std::string& frame, std::vector<Outgoing>& out) {
  for (const ConnectionId device : devicesOf(game)) out.push_back({device, frame});
}

// Only this server's devices; other servers' seats are kept in elsewhere.
std::array<bool, 2> GameHub::seatedHere(const LiveGame& game) {
  return {!game.seated[0].empty(), !game.seated[1].empty()};
}

// A seat counts as present if any server has a device on it: first seat here and second elsewhere
// gives both. Callers compare the frame text before and after a change and send it only when it
// differs.
std::string GameHub::presenceOf(const LiveGame& game) {
  std::array<bool, 2> seated = seatedHere(game);
  for (const auto& [origin, there] : game.elsewhere) {
    seated[0] = seated[0] || there.seated[0];
    seated[1] = seated[1] || there.seated[1];
  }
  return presenceFrame(seated[0], seated[1]);
}

// Stamps this hub's origin on every event, so a receiving hub can tell its own; without a bus
// nothing is sent.
void GameHub::publish(BusEvent event) const {
  if (bus_ == nullptr) return;
  event.origin = origin_;
  bus_->publish(event);
}

void GameHub::announce(const LiveGame& game, bool ask) const {
  BusEvent event{origin_, game.id, BusEventKind::Presence};
  event.seated = seatedHere(game);
  event.ask = ask;
  publish(std::move(event));
}

// A failed load is logged and leaves the held game as it was, with nothing sent.
std::vector<Outgoing> GameHub::reload(LiveGame& game, bool whole) {
  LoadedGame loaded = store_.loadGame(game.id);
  if (loaded.status != StoreStatus::Ok) {
    log("store failed reloading game " + gameTag(game.id) + ": " + store_.lastError());
    return {};
  }
  return catchUp(game, std::move(loaded.game), whole);
}

std::vector<Outgoing> GameHub::catchUp(LiveGame& game, StoredGame stored, bool whole) {
  // The revision is taken even when nothing else differs, so the next guarded write uses the
  // store's.
  game.revision = stored.revision;
  // A different round means the seats may have swapped, which enterRound() handles.
  if (stored.round != game.round) return enterRound(game, std::move(stored));
  std::vector<std::string>& lines = stored.lines;
  std::vector<Outgoing> out;
  if (!whole && lines == game.lines) return out;
  // Any change to the record withdraws a pending take-back, as the move it named may be gone.
  game.take_back.reset();
  const bool extends = !whole && lines.size() > game.lines.size() &&
                       std::equal(game.lines.begin(), game.lines.end(), lines.begin());
  if (extends) {
    // Each line as its own answer, so that a device plays on from where it
    // stood rather than from the start.
    for (std::size_t index = game.lines.size(); index < lines.size(); ++index) {
      // The seat due to answer before the line is added is the one that wrote it.
      const Player seat = game.replay.open.seat;
      game.lines.push_back(std::move(lines[index]));
      game.replay = replayRecord(game.lines);
      toAll(game, answerFrame(index, game.lines.back(), seat, game.replay.open), out);
    }
    return out;
  }
  game.lines = std::move(lines);
  game.replay = replayRecord(game.lines);
  toAll(game, recordFrame(game.id, game.lines, game.replay.open), out);
  return out;
}

// Events from this hub and events for games not held are ignored; the publisher hears its own
// events too.
std::vector<Outgoing> GameHub::receive(const BusEvent& event) {
  if (event.origin == origin_) return {};
  const auto held = games_.find(event.game);
  if (held == games_.end()) return {};
  LiveGame& game = held->second;
  std::vector<Outgoing> out;
  switch (event.kind) {
    case BusEventKind::Changed:
      return reload(game, false);
    case BusEventKind::Presence: {
      const std::string before = presenceOf(game);
      // A report with no seat occupied removes that server, so elsewhere holds only servers with a
      // seated device.
      if (event.seated[0] || event.seated[1]) {
        // rounds_unheard restarts at 0 with each report; refreshPresence() ages it.
        game.elsewhere[event.origin] = {event.seated, 0};
      } else {
        game.elsewhere.erase(event.origin);
      }
      // The reply goes out with ask off, so two servers do not keep asking each other.
      if (event.ask) announce(game, false);
      if (const std::string after = presenceOf(game); after != before) toAll(game, after, out);
      return out;
    }
    case BusEventKind::TakeBack:
      game.take_back = TakeBackRequest{event.by, event.to};
      toAll(game, takeBackFrame(event.by, event.to), out);
      return out;
    case BusEventKind::TakeBackReply:
      game.take_back.reset();
      toAll(game, takeBackReplyFrame(event.accept), out);
      // whole makes the full record go out even if an earlier reload has already brought in the
      // cut record.
      if (event.accept) append(out, reload(game, true));
      return out;
    case BusEventKind::Rematch:
      // An ask from an earlier round is of no use once the next game has started.
      if (event.round != game.round) return out;
      game.rematch[seatIndex(event.by)] = true;
      toAll(game, rematchFrame(game.rematch[0], game.rematch[1]), out);
      // Both asked, each through its own server: both servers start the
      // next game, and the store lets one of them.
      if (game.rematch[0] && game.rematch[1] && game.replay.open.question == OpenQuestion::Over) {
        // No connection is passed: the ask came over the bus, so a failure has no device to tell.
        append(out, startNextGame(game, std::nullopt));
      }
      return out;
  }
  return out;
}

std::vector<Outgoing> GameHub::refreshPresence() {
  std::vector<Outgoing> out;
  for (auto& [id, game] : games_) {
    const std::string before = presenceOf(game);
    // Each call ages every other server's report; one not renewed meanwhile goes 1, 2, 3 and is
    // dropped on the third call.
    for (auto there = game.elsewhere.begin(); there != game.elsewhere.end();) {
      there = ++there->second.rounds_unheard > 2 ? game.elsewhere.erase(there) : std::next(there);
    }
    // Only a server with a seat occupied announces, which renews its entry in the other servers'
    // elsewhere.
    if (seatedHere(game) != std::array<bool, 2>{}) announce(game, false);
    if (const std::string after = presenceOf(game); after != before) toAll(game, after, out);
  }
  return out;
}

std::vector<Outgoing> GameHub::reconnected() {
  std::vector<Outgoing> out;
  for (auto& [id, game] : games_) {
    // Events lost while the bus was down are made up for by reloading every held game, telling the
    // others to reload theirs, and asking again for presence.
    append(out, reload(game, false));
    publish({origin_, id, BusEventKind::Changed});
    announce(game, true);
    // A request for the next game may have been lost too: said again for
    // the seats that have a device here.
    for (const Player seat : {Player::First, Player::Second}) {
      if (!game.rematch[seatIndex(seat)] || game.seated[seatIndex(seat)].empty()) continue;
      BusEvent asked{origin_, id, BusEventKind::Rematch};
      asked.by = seat;
      asked.round = game.round;
      publish(std::move(asked));
    }
  }
  return out;
}

std::vector<Outgoing> GameHub::leave(ConnectionId connection, std::string_view keep) {
  const auto found = connections_.find(connection);
  if (found == connections_.end() || found->second.game.empty()) return {};
  // Clearing the connection's game here makes seatOf() and a second leave() find nothing.
  const std::string id = std::exchange(found->second.game, {});
  const auto held = games_.find(id);
  if (held == games_.end()) return {};
  LiveGame& game = held->second;
  const std::string before = presenceOf(game);
  const std::array<bool, 2> here_before = seatedHere(game);
  for (auto& seated : game.seated) erase(seated, connection);
  erase(game.watchers, connection);
  // Announces only when a seat here goes from occupied to empty; a device leaving a seat that
  // another device still holds changes nothing others see.
  if (seatedHere(game) != here_before) announce(game, false);
  std::vector<Outgoing> out;
  if (devicesOf(game).empty()) {
    // keep spares the game being entered: enter() leaves with that id, and dropping the game here
    // would destroy the LiveGame it is about to fill.
    if (id != keep) dropIfUnwatched(held);
    return out;
  }
  if (const std::string after = presenceOf(game); after != before) toAll(game, after, out);
  return out;
}

// Erases the game, which invalidates any reference to it that the caller holds.
void GameHub::dropIfUnwatched(Games::iterator game) {
  // Nobody is looking and the store has all of it; a line being stored
  // keeps the game until its outcome comes.
  if (devicesOf(game->second).empty() && !game->second.storing) games_.erase(game);
}

std::vector<Outgoing> GameHub::enter(ConnectionId connection, LiveGame& game, Role role,
                                     std::string_view secret) {
  // Leaving first also takes the connection off its old seat or watcher list when it enters the
  // same game again.
  std::vector<Outgoing> out = leave(connection, game.id);
  const std::string before = presenceOf(game);
  const std::array<bool, 2> here_before = seatedHere(game);
  switch (role) {
    case Role::First:
      game.seated[0].push_back(connection);
      break;
    case Role::Second:
      game.seated[1].push_back(connection);
      break;
    case Role::Watcher:
      game.watchers.push_back(connection);
      break;
  }
  connections_[connection] = {game.id, role};
  if (seatedHere(game) != here_before) announce(game, false);
  // The secret goes only to the entering device; a watcher gets an empty one.
  out.push_back({connection, seatFrame(game.id, role, secret)});
  out.push_back({connection, recordFrame(game.id, game.lines, game.replay.open)});
  const std::string after = presenceOf(game);
  // A changed presence goes to every device; otherwise only the newcomer needs it.
  if (after != before) {
    toAll(game, after, out);
  } else {
    out.push_back({connection, after});
  }
  // A pending ask for the next game is shown to the newcomer too.
  if (game.rematch[0] || game.rematch[1]) {
    out.push_back({connection, rematchFrame(game.rematch[0], game.rematch[1])});
  }
  return out;
}

std::vector<Outgoing> GameHub::create(ConnectionId connection, const CreateMessage& message) {
  const std::optional<std::string> id = randomToken();
  const std::optional<std::string> secret = randomToken();
  if (!id || !secret) return error(connection, ErrorCode::Unavailable, "no random bits");
  // Only the hash is stored; the secret itself leaves the server once, in the seat frame.
  const StoreStatus stored = store_.createGame(*id, message.options, sha256Hex(*secret));
  if (stored != StoreStatus::Ok) {
    log("store failed creating a game: " + store_.lastError());
    return error(connection, ErrorCode::Unavailable, "the game could not be stored");
  }
  LiveGame game;
  game.id = *id;
  // The replay of the empty record is computed so that the open state is set before any device
  // enters.
  game.replay = replayRecord(game.lines);
  LiveGame& placed = games_.emplace(*id, std::move(game)).first->second;
  log("game " + gameTag(*id) + " created");
  return enter(connection, placed, Role::First, *secret);
}

std::vector<Outgoing> GameHub::join(ConnectionId connection, const JoinMessage& message) {
  Arrival arrival = arrive(message.game);
  if (arrival.game == nullptr) return error(connection, arrival.error, "no such game");
  LiveGame& game = *arrival.game;
  // A device arriving gets the record as stored, whatever was heard.
  std::vector<Outgoing> out = std::move(arrival.caught_up);
  // A second seat already held in the store leaves this device only to watch.
  if (arrival.secret_hashes[1]) {
    append(out, enter(connection, game, Role::Watcher, {}));
    return out;
  }
  const std::optional<std::string> secret = randomToken();
  if (!secret) {
    out.push_back({connection, errorFrame(ErrorCode::Unavailable, "no random bits")});
    return out;
  }
  // The store takes the second seat only if it is still free, which settles which server seats a
  // player when two try.
  switch (store_.setSecondSeat(game.id, sha256Hex(*secret))) {
    case StoreStatus::Ok:
      break;
    case StoreStatus::Conflict:
      // Another server seated a player first: this device watches.
      append(out, reload(game, false));
      append(out, enter(connection, game, Role::Watcher, {}));
      return out;
    case StoreStatus::NotFound:
    case StoreStatus::Failed:
      log("store failed seating a player in game " + gameTag(game.id) + ": " + store_.lastError());
      out.push_back(
          {connection, errorFrame(ErrorCode::Unavailable, "the seat could not be stored")});
      return out;
  }
  // Other servers reload to learn that the second seat is taken.
  publish({origin_, game.id, BusEventKind::Changed});
  log("game " + gameTag(game.id) + ": second seat joined");
  append(out, enter(connection, game, Role::Second, *secret));
  return out;
}

std::vector<Outgoing> GameHub::resume(ConnectionId connection, const ResumeMessage& message) {
  Arrival arrival = arrive(message.game);
  if (arrival.game == nullptr) return error(connection, arrival.error, "no such game");
  LiveGame& game = *arrival.game;
  std::vector<Outgoing> out = std::move(arrival.caught_up);
  // The seat named is the one the device last knew; since a rematch
  // swapped the seats, its secret may open the other.
  const std::string hashed = sha256Hex(message.secret);
  const auto opens = [&](Player seat) {
    const std::optional<std::string>& hash = arrival.secret_hashes[seatIndex(seat)];
    return hash && equalInConstantTime(hashed, *hash);
  };
  const bool named = opens(message.seat);
  if (!named && !opens(opponent(message.seat))) {
    // Both seats are checked, the named one first; failing both, SeatTaken when the named seat has
    // no hash yet, BadSecret otherwise.
    if (!arrival.secret_hashes[seatIndex(message.seat)]) {
      out.push_back({connection, errorFrame(ErrorCode::SeatTaken, "that seat has no player yet")});
    } else {
      out.push_back({connection, errorFrame(ErrorCode::BadSecret, "the secret does not match")});
    }
    return out;
  }
  const Player seat = named ? message.seat : opponent(message.seat);
  log("game " + gameTag(game.id) + ": " + std::string(seatWord(seat)) + " seat resumed");
  append(out, enter(connection, game, roleOf(seat), message.secret));
  return out;
}

std::vector<Outgoing> GameHub::answer(ConnectionId connection, const AnswerMessage& message) {
  const std::optional<SeatHeld> held = seatOf(connection);
  if (!held) return error(connection, ErrorCode::NoSeat, "only a seat answers");
  LiveGame& game = *held->game;
  if (!isAcceptableLine(message.line)) {
    return error(connection, ErrorCode::BadLine,
                 "a line is at most " + std::to_string(kMaxLineBytes) +
                     " bytes of UTF-8, with no control character");
  }
  // A line being stored moves the record on.
  if (message.index != game.lines.size() || game.storing) {
    return error(connection, ErrorCode::Stale, "the record has moved on");
  }
  const OpenState open = game.replay.open;
  if (open.question == OpenQuestion::Over) {
    return error(connection, ErrorCode::GameOver, "the game is over");
  }
  if (open.seat != held->seat) {
    return error(connection, ErrorCode::NotYourTurn, "the other seat is to answer");
  }
  if (game.lines.size() >= kMaxRecordLines) {
    return error(connection, ErrorCode::GameFull, "the game has reached its length");
  }
  std::vector<std::string> lines = game.lines;
  lines.push_back(message.line);
  // The record is replayed with the new line to see whose question it answers, without touching
  // the held game.
  Replay replay = replayRecord(lines);
  // A line of several answers may run on into the other seat's question.
  if (replay.last_line_answered_for[seatIndex(opponent(held->seat))]) {
    return error(connection, ErrorCode::NotYourTurn, "the line answers the other seat's question");
  }
  // Stored only if the record is still the one the line was checked
  // against.
  LineAppend line{game.id, game.revision, message.index, message.line};
  // storing holds the checked lines and replay until the outcome comes; meanwhile answers,
  // take-backs and rematch asks are refused, and the game stays in memory.
  game.storing = PendingLine{connection, held->seat, line, std::move(lines), std::move(replay)};
  if (queue_ != nullptr) {
    queue_->enqueue(std::move(line));
    // The outcome comes later through stored(); nothing is sent now.
    return {};
  }
  const StoreStatus status = store_.appendLine(line.game, line.revision, line.index, line.line);
  const std::string why = status == StoreStatus::Failed ? store_.lastError() : std::string();
  return stored({std::move(line), status, why});
}

std::vector<Outgoing> GameHub::stored(const StoredLine& outcome) {
  const auto held = games_.find(outcome.append.game);
  // An outcome for a game no longer storing, or for a different append, is stale and ignored.
  if (held == games_.end() || !held->second.storing ||
      held->second.storing->append != outcome.append) {
    return {};
  }
  LiveGame& game = held->second;
  PendingLine pending = std::move(*game.storing);
  game.storing.reset();
  std::vector<Outgoing> out;
  switch (outcome.status) {
    case StoreStatus::Ok:
      // The other servers hear of the line even when a reload here has
      // brought it in already: the event that caused that reload may have
      // come from a server that looked before the commit.
      publish({origin_, game.id, BusEventKind::Changed});
      // A reload may have told every device here between the commit and now.
      if (game.revision != pending.append.revision) break;
      game.lines = std::move(pending.lines);
      // The held revision steps by one to follow the append, without reading the store back.
      ++game.revision;
      game.replay = std::move(pending.replay);
      // A new answer withdraws an open request: the move it named may be
      // gone.
      game.take_back.reset();
      toAll(game,
            answerFrame(pending.append.index, pending.append.line, pending.seat, game.replay.open),
            out);
      if (game.replay.open.question == OpenQuestion::Over) {
        log("game " + gameTag(game.id) + " over: first " + std::to_string(game.replay.scores[0]) +
            ", second " + std::to_string(game.replay.scores[1]));
      }
      break;
    case StoreStatus::Conflict:
      // Another server changed the record first and this one had not heard
      // yet: its devices catch up, and the sender answers again if still to.
      out = reload(game, false);
      out.push_back({pending.from, errorFrame(ErrorCode::Stale, "the record has moved on")});
      break;
    case StoreStatus::NotFound:
    case StoreStatus::Failed:
      log("store failed storing a line of game " + gameTag(game.id) + ": " + outcome.error);
      out.push_back(
          {pending.from, errorFrame(ErrorCode::Unavailable, "the line could not be stored")});
      break;
  }
  // storing kept the game in memory; with it cleared, a game nobody is on is dropped now.
  dropIfUnwatched(held);
  return out;
}

std::vector<Outgoing> GameHub::takeBack(ConnectionId connection, const TakeBackMessage& message) {
  const std::optional<SeatHeld> held = seatOf(connection);
  if (!held) return error(connection, ErrorCode::NoSeat, "only a seat asks for a take-back");
  LiveGame& game = *held->game;
  if (message.index != game.lines.size() || game.storing) {
    return error(connection, ErrorCode::Stale, "the record has moved on");
  }
  // move_starts lists where each of this seat's moves began; the last is where the record would be
  // cut, so starts of 0, 2 and 5 ask to go back to 5 lines.
  const std::vector<std::size_t>& starts = game.replay.move_starts[seatIndex(held->seat)];
  if (game.replay.open.question == OpenQuestion::Over || starts.empty()) {
    return error(connection, ErrorCode::NothingToTakeBack, "no move to take back");
  }
  // The request lives only in memory, here and on the other servers through the bus; the store is
  // not touched.
  game.take_back = TakeBackRequest{held->seat, starts.back()};
  BusEvent asked{origin_, game.id, BusEventKind::TakeBack};
  asked.by = held->seat;
  asked.to = starts.back();
  publish(std::move(asked));
  std::vector<Outgoing> out;
  toAll(game, takeBackFrame(held->seat, starts.back()), out);
  return out;
}

std::vector<Outgoing> GameHub::takeBackReply(ConnectionId connection,
                                             const TakeBackReplyMessage& message) {
  const std::optional<SeatHeld> held = seatOf(connection);
  if (!held) return error(connection, ErrorCode::NoSeat, "only a seat answers a take-back");
  LiveGame& game = *held->game;
  // Only the seat that did not ask may answer.
  if (!game.take_back || game.take_back->by == held->seat) {
    return error(connection, ErrorCode::NoRequest, "no request from the other seat");
  }
  // The line being stored withdraws the request once it is.
  if (game.storing) return error(connection, ErrorCode::NoRequest, "the record has moved on");
  BusEvent reply{origin_, game.id, BusEventKind::TakeBackReply};
  reply.accept = message.accept;
  // A refusal needs no store change; the other servers just clear their request.
  if (!message.accept) {
    game.take_back.reset();
    publish(std::move(reply));
    std::vector<Outgoing> out;
    toAll(game, takeBackReplyFrame(false), out);
    return out;
  }
  // An answer stored through another server withdraws the request; its
  // event may not have come yet.
  std::vector<Outgoing> out = reload(game, false);
  if (!game.take_back) {
    out.push_back({connection, errorFrame(ErrorCode::NoRequest, "the record has moved on")});
    return out;
  }
  const TakeBackRequest request = *game.take_back;
  // Cut in the store only if the revision still matches the one the reload above brought in.
  switch (store_.truncate(game.id, game.revision, request.to)) {
    case StoreStatus::Ok:
      break;
    case StoreStatus::Conflict:
      // Changed through another server since the reload above.
      append(out, reload(game, false));
      out.push_back({connection, errorFrame(ErrorCode::NoRequest, "the record has moved on")});
      return out;
    case StoreStatus::NotFound:
    case StoreStatus::Failed:
      log("store failed taking back a move of game " + gameTag(game.id) + ": " +
          store_.lastError());
      return error(connection, ErrorCode::Unavailable, "the take-back could not be stored");
  }
  game.take_back.reset();
  // Published after the store has the cut, so the other servers' whole reload sees it.
  publish(std::move(reply));
  // The held record follows the store's cut without a reload.
  game.lines.resize(request.to);
  ++game.revision;
  game.replay = replayRecord(game.lines);
  toAll(game, takeBackReplyFrame(true), out);
  toAll(game, recordFrame(game.id, game.lines, game.replay.open), out);
  log("game " + gameTag(game.id) + ": take-back agreed, " + std::string(seatWord(request.by)) +
      "'s move, back to " + std::to_string(request.to) + " lines");
  return out;
}

std::vector<Outgoing> GameHub::rematch(ConnectionId connection) {
  const std::optional<SeatHeld> held = seatOf(connection);
  if (!held) return error(connection, ErrorCode::NoSeat, "only a seat asks for the next game");
  LiveGame& game = *held->game;
  // A line being stored may change whether the game is over, so an ask waits for its outcome.
  if (game.storing || game.replay.open.question != OpenQuestion::Over) {
    return error(connection, ErrorCode::NotOver, "the game is not over");
  }
  game.rematch[seatIndex(held->seat)] = true;
  std::vector<Outgoing> out;
  toAll(game, rematchFrame(game.rematch[0], game.rematch[1]), out);
  // Both asks met on this server: no Rematch event is published, as startNextGame() publishes the
  // change.
  if (game.rematch[0] && game.rematch[1]) {
    append(out, startNextGame(game, connection));
    return out;
  }
  BusEvent asked{origin_, game.id, BusEventKind::Rematch};
  asked.by = held->seat;
  // The round lets other servers ignore the ask once the next game has begun.
  asked.round = game.round;
  publish(std::move(asked));
  log("game " + gameTag(game.id) + ": " + std::string(seatWord(held->seat)) +
      " asks for the next game");
  return out;
}

std::vector<Outgoing> GameHub::startNextGame(LiveGame& game, std::optional<ConnectionId> asker) {
  // Guarded by the held revision, so when two servers both start the next game, only one succeeds.
  switch (store_.startNextGame(game.id, game.revision)) {
    case StoreStatus::Ok:
      break;
    case StoreStatus::Conflict:
      // Another server started it first (or changed the record): the
      // store says where the game stands.
      return reload(game, false);
    case StoreStatus::NotFound:
    case StoreStatus::Failed: {
      log("store failed starting the next game of " + gameTag(game.id) + ": " + store_.lastError());
      // A start triggered by a bus event has no asker to tell.
      if (!asker) return {};
      return error(*asker, ErrorCode::Unavailable, "the next game could not be stored");
    }
  }
  // Before the seats move here, so that the other servers swap theirs
  // before they hear where this one's devices now sit.
  publish({origin_, game.id, BusEventKind::Changed});
  // The held game moves to the next round with an empty record, one revision on, without reading
  // the store back.
  StoredGame next;
  next.revision = game.revision + 1;
  next.round = game.round + 1;
  log("game " + gameTag(game.id) + ": next game, round " + std::to_string(next.round) +
      ", seats swapped");
  return enterRound(game, std::move(next));
}

std::vector<Outgoing> GameHub::enterRound(LiveGame& game, StoredGame stored) {
  // An odd number of rounds passed swaps the seats: held round 3 and stored 4 swaps, while stored
  // 5 swaps twice and so not at all.
  const bool swapped = (stored.round - game.round) % 2 == 1;
  game.round = stored.round;
  game.revision = stored.revision;
  game.lines = std::move(stored.lines);
  game.replay = replayRecord(game.lines);
  game.take_back.reset();
  game.rematch = {};
  if (swapped) {
    std::swap(game.seated[0], game.seated[1]);
    for (auto& [origin, there] : game.elsewhere) std::swap(there.seated[0], there.seated[1]);
    // Roles are rewritten so that seatOf() gives each device its new seat.
    for (const ConnectionId device : game.seated[0]) connections_[device].role = Role::First;
    for (const ConnectionId device : game.seated[1]) connections_[device].role = Role::Second;
    // Swapping changes what this server reports only when exactly one seat here is occupied.
    if (game.seated[0].empty() != game.seated[1].empty()) announce(game, false);
  }
  std::vector<Outgoing> out;
  for (std::size_t seat = 0; seat < 2; ++seat) {
    // Each device learns its role for the new round before the record and presence go out.
    for (const ConnectionId device : game.seated[seat]) {
      out.push_back(
          {device, nextGameFrame(game.id, seat == 0 ? Role::First : Role::Second, game.round)});
    }
  }
  for (const ConnectionId device : game.watchers) {
    out.push_back({device, nextGameFrame(game.id, Role::Watcher, game.round)});
  }
  toAll(game, recordFrame(game.id, game.lines, game.replay.open), out);
  toAll(game, presenceOf(game), out);
  return out;
}

}  // namespace pelsor::server
