#include "server/memory_store.h"

namespace pelsor::server {

StoredGame* MemoryStore::find(std::string_view id) {
  const auto found = games_.find(id);
  return found == games_.end() ? nullptr : &found->second;
}

StoreStatus MemoryStore::createGame(std::string_view id, std::string_view options,
                                    std::string_view first_secret_hash) {
  if (failing_) return StoreStatus::Failed;
  if (find(id) != nullptr) return StoreStatus::Conflict;
  games_.emplace(
      std::string(id),
      StoredGame{
          std::string(id), std::string(options), std::string(first_secret_hash), std::nullopt, {}});
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::setSecondSeat(std::string_view id, std::string_view second_secret_hash) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  if (game->second_secret_hash) return StoreStatus::Conflict;
  game->second_secret_hash = std::string(second_secret_hash);
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                                    std::string_view line) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  if (game->revision != revision || game->lines.size() != index) return StoreStatus::Conflict;
  game->lines.emplace_back(line);
  ++game->revision;
  return StoreStatus::Ok;
}

StoreStatus MemoryStore::truncate(std::string_view id, std::uint64_t revision, std::size_t length) {
  if (failing_) return StoreStatus::Failed;
  StoredGame* game = find(id);
  if (game == nullptr) return StoreStatus::NotFound;
  if (game->revision != revision) return StoreStatus::Conflict;
  if (game->lines.size() > length) game->lines.resize(length);
  ++game->revision;
  return StoreStatus::Ok;
}

LoadedGame MemoryStore::loadGame(std::string_view id) {
  if (failing_) return {StoreStatus::Failed, {}};
  StoredGame* game = find(id);
  if (game == nullptr) return {StoreStatus::NotFound, {}};
  return {StoreStatus::Ok, *game};
}

}  // namespace pelsor::server
