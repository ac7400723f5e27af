#include "server/game_record.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/byte_stream.h"
#include "console/console_game.h"
#include "console/game_events.h"
#include "console/texts.h"

namespace pelsor::server {
namespace {

// Hands the game one line a read, so that the number of reads made tells
// which line the game is reading.
class LineSource : public ByteSource {
 public:
  explicit LineSource(std::span<const std::string> lines) : lines_(lines) {}

  std::size_t read(char* buffer, std::size_t capacity) override {
    if (pending_.empty()) {
      if (next_ == lines_.size()) return 0;
      pending_ = lines_[next_];
      pending_ += '\n';
      offset_ = 0;
      ++next_;
    }
    const std::size_t count = std::min(capacity, pending_.size() - offset_);
    std::memcpy(buffer, pending_.data() + offset_, count);
    offset_ += count;
    if (offset_ == pending_.size()) pending_.clear();
    return count;
  }

  // The index of the next line the game will be handed.
  std::size_t nextLine() const { return next_; }

 private:
  std::span<const std::string> lines_;
  std::size_t next_ = 0;
  std::string pending_;
  std::size_t offset_ = 0;
};

class DiscardingSink : public ByteSink {
 public:
  bool write(std::string_view) override { return true; }
};

class ReplayEvents : public GameEvents {
 public:
  ReplayEvents(const LineSource& source, std::size_t line_count, Replay& replay)
      : source_(source), line_count_(line_count), replay_(replay) {}

  void turnStarted(const GameState& game, bool) override {
    replay_.open = {OpenQuestion::Move, game.mover()};
    // A turn may begin in the middle of a line ("5 3"); the first answer
    // of the turn then moves its start back to that line.
    turn_start_ = source_.nextLine();
    turn_answered_ = false;
  }

  void askedOrdinal(std::int32_t, const MatchList&) override {
    replay_.open.question = OpenQuestion::Ordinal;
  }

  void answered(Question question, std::int32_t, bool) override {
    if (question == Question::Closing) return;
    const std::size_t line = source_.nextLine() - 1;
    if (!turn_answered_ && question != Question::Seed) {
      turn_start_ = std::min(turn_start_, line);
      turn_answered_ = true;
    }
    if (line + 1 == line_count_)
      replay_.last_line_answered_for[seatIndex(replay_.open.seat)] = true;
  }

  void took(Player taker, Position, std::int32_t) override {
    replay_.move_starts[seatIndex(taker)].push_back(turn_start_);
  }

  void scored(const GameState& game) override {
    replay_.scores = {game.score(Player::First), game.score(Player::Second)};
  }

  void ended(const GameResult& result) override {
    replay_.open = {OpenQuestion::Over, Player::First};
    replay_.result = result;
  }

 private:
  const LineSource& source_;
  std::size_t line_count_;
  Replay& replay_;
  std::size_t turn_start_ = 0;
  bool turn_answered_ = false;
};

}  // namespace

Replay replayRecord(std::span<const std::string> lines) {
  Replay replay;
  LineSource source(lines);
  DiscardingSink sink;
  ReplayEvents events(source, lines.size(), replay);
  // The game holds buffers of tens of KiB: kept off the stack of the
  // server's event loop.
  const auto game =
      std::make_unique<ConsoleGame>(source, sink, TextForms(Encoding::Utf8, Language::English));
  game->setEvents(&events);
  game->run();
  return replay;
}

}  // namespace pelsor::server
