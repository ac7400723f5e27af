/*
 * Runs a GameStore behind one worker thread that stores queued lines in batches, while every other
 * call is passed straight through. enqueue() adds a line to queue_ under queue_lock_ and wakes
 * run(). run() takes the whole queue and stores it with one appendLines() under store_lock_. It
 * then hands the outcomes to done_ with no lock held. The pass-through methods take store_lock_ as
 * well, so no store call overlaps a batch.
 */
#include "server/store_thread.h"

#include <algorithm>
#include <utility>

namespace pelsor::server {

StoreThread::StoreThread(GameStore& store, Done done)
    : store_(store), done_(std::move(done)), thread_([this] { run(); }) {}

StoreThread::~StoreThread() {
  {
    const std::lock_guard<std::mutex> guard(queue_lock_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void StoreThread::enqueue(LineAppend append) {
  {
    const std::lock_guard<std::mutex> guard(queue_lock_);
    queue_.push_back(std::move(append));
  }
  queued_.notify_one();
}

void StoreThread::run() {
  for (;;) {
    std::vector<LineAppend> batch;
    {
      std::unique_lock<std::mutex> guard(queue_lock_);
      queued_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      // This is reached only when stopping_ is set and nothing is waiting. While lines are still
      // queued, the loop stores them first, even while stopping, so join() in the destructor waits
      // for them.
      if (queue_.empty()) return;
      // Swapping takes every waiting line and leaves queue_ empty, so enqueue() goes on at once
      // while this batch goes to disk. For example, three lines queued during one store become the
      // next batch of three.
      batch.swap(queue_);
    }
    std::vector<StoreStatus> outcomes;
    std::string error;
    {
      const std::lock_guard<std::mutex> guard(store_lock_);
      outcomes = store_.appendLines(batch);
      // lastError() is read under the same lock as the batch, before another call can replace the
      // error.
      if (std::find(outcomes.begin(), outcomes.end(), StoreStatus::Failed) != outcomes.end()) {
        error = store_.lastError();
      }
    }
    std::vector<StoredLine> stored;
    stored.reserve(batch.size());
    for (std::size_t at = 0; at < batch.size(); ++at) {
      // A missing outcome counts as Failed, so every line in the batch still gets an answer.
      const StoreStatus status = at < outcomes.size() ? outcomes[at] : StoreStatus::Failed;
      stored.push_back(
          {std::move(batch[at]), status, status == StoreStatus::Failed ? error : std::string()});
    }
    // No lock is held here, so done_ may enqueue or call the store without deadlocking this
    // thread.
    done_(std::move(stored));
  }
}

StoreStatus StoreThread::createGame(std::string_view id, std::string_view options,
                                    std::string_view first_secret_hash) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.createGame(id, options, first_secret_hash);
}

StoreStatus StoreThread::setSecondSeat(std::string_view id, std::string_view second_secret_hash) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.setSecondSeat(id, second_secret_hash);
}

StoreStatus StoreThread::appendLine(std::string_view id, std::uint64_t revision, std::size_t index,
                                    std::string_view line) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.appendLine(id, revision, index, line);
}

std::vector<StoreStatus> StoreThread::appendLines(const std::vector<LineAppend>& appends) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.appendLines(appends);
}

StoreStatus StoreThread::truncate(std::string_view id, std::uint64_t revision, std::size_t length) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.truncate(id, revision, length);
}

StoreStatus StoreThread::startNextGame(std::string_view id, std::uint64_t revision) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.startNextGame(id, revision);
}

LoadedGame StoreThread::loadGame(std::string_view id) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.loadGame(id);
}

std::optional<std::size_t> StoreThread::removeIdleGames(std::chrono::seconds idle,
                                                        std::size_t at_most) {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.removeIdleGames(idle, at_most);
}

bool StoreThread::healthy() {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.healthy();
}

std::string StoreThread::lastError() {
  const std::lock_guard<std::mutex> guard(store_lock_);
  return store_.lastError();
}

}  // namespace pelsor::server
