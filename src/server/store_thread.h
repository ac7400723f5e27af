// The store on a thread of its own, so that the event loop never waits for
// the disk on a move. Lines handed to enqueue() wait while the thread
// stores the batch before them; the thread then stores all that waited in
// one appendLines() (one transaction and one sync for the batch: group
// commit) and hands the batch's outcomes to `done` together, on its own
// thread (the server posts them to its event loop in one go, where the hub
// acknowledges each line: one wake of the loop a batch). A batch
// costs one sync whatever its size: the busier the server, the larger its
// batches, and the moves share the wait.
//
// The other calls are rarer and wanted at once: they run on the caller's
// thread, under the lock that each batch holds too.

#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/game_store.h"

namespace pelsor::server {

class StoreThread : public GameStore, public LineQueue {
 public:
  using Done = std::function<void(std::vector<StoredLine> outcomes)>;

  // `store` must outlive this; `done` is called on the store's thread.
  StoreThread(GameStore& store, Done done);
  // Stores every line still waiting, then stops.
  ~StoreThread() override;
  StoreThread(const StoreThread&) = delete;
  StoreThread& operator=(const StoreThread&) = delete;

  void enqueue(LineAppend append) override;

  StoreStatus createGame(std::string_view id, std::string_view options,
                         std::string_view first_secret_hash) override;
  StoreStatus setSecondSeat(std::string_view id, std::string_view second_secret_hash) override;
  StoreStatus appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                         std::string_view line) override;
  std::vector<StoreStatus> appendLines(const std::vector<LineAppend>& appends) override;
  StoreStatus truncate(std::string_view id, std::uint64_t revision, std::size_t length) override;
  StoreStatus startNextGame(std::string_view id, std::uint64_t revision) override;
  LoadedGame loadGame(std::string_view id) override;
  std::optional<std::size_t> removeIdleGames(std::chrono::seconds idle,
                                             std::size_t at_most) override;
  bool healthy() override;
  std::string lastError() override;

 private:
  void run();

  GameStore& store_;
  Done done_;
  std::mutex store_lock_;  // held around every call of store_
  std::mutex queue_lock_;
  std::condition_variable queued_;
  std::vector<LineAppend> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts once the rest is made
};

}  // namespace pelsor::server
