// Games kept in memory only: the store of the tests and the fuzz target,
// which can also be told to fail, as a full disk or a lost database would.

#pragma once

#include <map>
#include <string>

#include "server/game_store.h"

namespace pelsor::server {

class MemoryStore : public GameStore {
 public:
  StoreStatus createGame(std::string_view id, std::string_view options,
                         std::string_view first_secret_hash) override;
  StoreStatus setSecondSeat(std::string_view id, std::string_view second_secret_hash) override;
  StoreStatus appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                         std::string_view line) override;
  StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) override;
  StoreStatus startNextGame(std::string_view id, std::uint64_t revision) override;
  LoadedGame loadGame(std::string_view id) override;
  std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                             std::size_t at_most) override;
  bool healthy() override { return !failing_; }
  std::string lastError() override { return failing_ ? "the store was told to fail" : ""; }

  // While failing, every call reports Failed and changes nothing.
  void setFailing(bool failing) { failing_ = failing; }

 private:
  StoredGame* find(std::string_view id);

  void touch(std::string_view id);

  std::map<std::string, StoredGame, std::less<>> games_;
  std::map<std::string, std::chrono::system_clock::time_point, std::less<>> touched_;
  bool failing_ = false;
};

}  // namespace pelsor::server
