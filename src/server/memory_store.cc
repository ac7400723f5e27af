/*
 * Keeps each game in a map keyed by id, beside a second map of when each id last changed, which
 * removeIdleGames scans. Every call checks the failing flag first, then whether the game exists,
 * then (where one is given) its revision, so a refused call changes nothing. Each change that
 * succeeds refreshes the game's time, and each call that takes a revision also increments it.
 */
#include "server/memory_store.h"

#include <utility>

namespace pelsor::server {

// The pointer stays valid until that game is erased from games_.
StoredGame* MemoryStore::find(std::string_view id) {
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : &found->second;
}

void MemoryStore::touch(std::string_view id) {
  // Insert or overwrite, so creation and every later change alike record the current wall-clock
  // time.
  touched_.insert_or_assign(std::string(id), std::chrono::system_clock::now());
}

StoreStatus MemoryStore::createGame(std::string_view id, std::string_view options,
                                    std::string_view first_secret_hash) {
  if (failing_) return StoreStatus::Failed;
  // A duplicate id leaves the existing game as it was.
  if (find(id) != nullptr) return StoreStatus::Conflict;
  games_.emplace(
      std::string(id),
      StoredGame{
          std::string(id), std::string(options), std::string(first_secret_hash), std::nullopt, {}});
  touch(id);
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::setSecondSeat(std::string_view id, std::string_view second_secret_hash) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  // A second seat, once set, is never replaced.
  if (game->second_secret_hash) return StoreStatus::Conflict;
  game->second_secret_hash = std::string(second_secret_hash);
  touch(id);
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                                    std::string_view line) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  // Both must match: at revision 4 with 3 lines only index 3 is taken, leaving revision 5 and 4
  // lines.
  if (game->revision != revision || game->lines.size() != index) return StoreStatus::Conflict;
  game->lines.emplace_back(line);
  ++game->revision;
  touch(id);
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::truncate(std::string_view id, std::uint64_t revision, std::size_t length) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  if (game->revision != revision) return StoreStatus::Conflict;
  // Only ever shortens: a length at or past the line count keeps every line, yet the revision
  // still advances.
  if (game->lines.size() > length) game->lines.resize(length);
  ++game->revision;
  touch(id);
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::startNextGame(std::string_view id, std::uint64_t revision) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  // Conflict covers a stale revision and a game whose second seat is still empty.
  if (game->revision != revision || !game->second_secret_hash) return StoreStatus::Conflict;
  // The seats change places for the next round, and its lines start over.
  std::swap(game->first_secret_hash, *game->second_secret_hash);
  game->lines.clear();
  ++game->revision;
  ++game->round;
  touch(id);
  return StoreStatus::Ok;
}

LoadedGame MemoryStore::loadGame(std::string_view id) {
  if (failing_) return {StoreStatus::Failed, {}};
  StoredGame* game = find(id);
  if (game == nullptr) return {StoreStatus::NotFound, {}};
  return {StoreStatus::Ok, *game};
}

std::optional<std::size_t> MemoryStore::removeIdleGames(std::chrono::seconds idle,
                                                        std::size_t at_most) {
  if (failing_) return std::nullopt;
  // A game last touched at or before this instant is removed.
  const auto before = std::chrono::system_clock::now() - idle;
  std::size_t removed = 0;
  // Walks touched_ in id order and stops after at_most removals, so a large backlog is cleared
  // over several calls.
  for (auto game = touched_.begin(); game != touched_.end() && removed < at_most;) {
    if (game->second > before) {
      ++game;
      continue;
    }
    games_.erase(game->first);
    game = touched_.erase(game);
    ++removed;
  }
  return removed;
}

}  // namespace pelsor::server
