#include "model/solver.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace pelsor {

namespace {

constexpr int kCells = kBoardSize * kBoardSize;

int cellAt(int row, int column) { return row * kBoardSize + column; }

// The cells of the mover's line, marker's own included.
std::array<int, kBoardSize> lineCells(int marker, Player mover) {
  std::array<int, kBoardSize> cells{};
  for (int index = 0; index < kBoardSize; ++index) {
    cells[static_cast<std::size_t>(index)] = mover == Player::First
                                                 ? cellAt(marker / kBoardSize, index)
                                                 : cellAt(index, marker % kBoardSize);
  }
  return cells;
}

bool holdsNumber(std::int32_t code) { return code >= kLowestNumber && code <= kHighestNumber; }

}  // namespace

// The positions that one root reaches, in order of depth: every take leads
// to a later position, so a pass from the last to the first sees every
// position's successors solved before it.
struct Solver::Layout {
  struct Move {
    std::uint8_t cell;   // the cell taken
    std::uint16_t next;  // the position it leads to
  };

  std::uint16_t root_numbers = 0;
  int root_marker = -1;
  Player root_mover = Player::First;
  int size = 0;
  std::array<std::uint8_t, kMaxPositions> move_count{};
  std::array<std::array<Move, kBoardSize - 1>, kMaxPositions> moves{};
};

// Lays out the positions a root reaches, breadth first, each once.
class Solver::LayoutBuilder {
 public:
  void build(Layout& layout, std::uint16_t numbers, int marker, Player mover) {
    slots_.fill(Slot{});
    layout.root_numbers = numbers;
    layout.root_marker = marker;
    layout.root_mover = mover;
    layout.size = 0;
    std::array<Key, kMaxPositions>& keys = keys_;
    keys[0] = {numbers, static_cast<std::uint8_t>(marker)};
    find(keys[0], layout.size);
    layout.size = 1;
    // Within one layout the mover follows from the depth; a layer holds the
    // positions of one depth.
    int layer_end = 1;
    for (int at = 0; at < layout.size; ++at) {
      if (at == layer_end) {
        layer_end = layout.size;
        mover = opponent(mover);
      }
      const Key key = keys[static_cast<std::size_t>(at)];
      int count = 0;
      for (const int cell : lineCells(key.marker, mover)) {
        if ((key.numbers >> cell & 1U) == 0) continue;
        const Key next{static_cast<std::uint16_t>(key.numbers & ~(1U << cell)),
                       static_cast<std::uint8_t>(cell)};
        int index = find(next, layout.size);
        if (index == layout.size) {
          keys[static_cast<std::size_t>(index)] = next;
          ++layout.size;
        }
        layout.moves[static_cast<std::size_t>(at)][static_cast<std::size_t>(count++)] = {
            static_cast<std::uint8_t>(cell), static_cast<std::uint16_t>(index)};
      }
      layout.move_count[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(count);
    }
  }

 private:
  struct Key {
    std::uint16_t numbers = 0;
    std::uint8_t marker = 0;
  };
  struct Slot {
    std::uint32_t key = 0;  // the position's key plus one; 0 for a free slot
    std::uint16_t index = 0;
  };
  // A power of two, a little over twice the most positions.
  static constexpr std::size_t kSlots = 8192;

  // The index of the position in the layout, or `fresh` (and it is entered
  // under that index) where it is not there yet.
  int find(Key key, int fresh) {
    const std::uint32_t code = (std::uint32_t{key.numbers} << 4 | key.marker) + 1;
    for (std::size_t slot = (code * 2654435761U) >> 19;; slot = (slot + 1) % kSlots) {
      Slot& entry = slots_[slot];
      if (entry.key == code) return entry.index;
      if (entry.key == 0) {
        entry = {code, static_cast<std::uint16_t>(fresh)};
        return fresh;
      }
    }
  }

  std::array<Slot, kSlots> slots_{};
  std::array<Key, kMaxPositions> keys_{};
};

Solver::Solver()
    : builder_(std::make_unique<LayoutBuilder>()),
      margins_(std::make_unique<std::array<std::int16_t, kMaxPositions>>()) {}

Solver::~Solver() = default;

const Solver::Layout& Solver::layoutFor(std::uint16_t numbers, int marker, Player mover) {
  const bool fresh_deal = mover == Player::First && std::popcount(numbers) == kCells - 1 &&
                          (numbers >> marker & 1U) == 0;
  std::unique_ptr<Layout>& kept =
      fresh_deal ? fresh_deals_[static_cast<std::size_t>(marker)] : other_;
  if (!kept) kept = std::make_unique<Layout>();
  if (kept->root_marker != marker || kept->root_numbers != numbers || kept->root_mover != mover) {
    builder_->build(*kept, numbers, marker, mover);
  }
  return *kept;
}

Solution Solver::solve(const Board& board, Player mover) {
  std::array<std::int16_t, kCells> values{};
  std::uint16_t numbers = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    const std::int32_t code = board.cell(cell / kBoardSize, cell % kBoardSize);
    if (!holdsNumber(code)) continue;
    numbers = static_cast<std::uint16_t>(numbers | 1U << cell);
    values[static_cast<std::size_t>(cell)] = static_cast<std::int16_t>(code);
  }
  const Position marker_at = board.marker();
  const int marker = cellAt(marker_at.row, marker_at.column);
  const Layout& layout = layoutFor(numbers, marker, mover);
  positions_solved_ = layout.size;

  // Margins stay within the points on a board, 150, so 16 bits hold them.
  std::array<std::int16_t, kMaxPositions>& margins = *margins_;
  for (int at = layout.size - 1; at >= 0; --at) {
    const auto position = static_cast<std::size_t>(at);
    const int count = layout.move_count[position];
    int best = count == 0 ? 0 : -kCells * kHighestNumber;
    for (int move = 0; move < count; ++move) {
      const Layout::Move& take = layout.moves[position][static_cast<std::size_t>(move)];
      best = std::max(best, values[take.cell] - margins[take.next]);
    }
    margins[position] = static_cast<std::int16_t>(best);
  }

  Solution solution;
  solution.margin = margins[0];
  for (int move = 0; move < layout.move_count[0]; ++move) {
    const Layout::Move& take = layout.moves[0][static_cast<std::size_t>(move)];
    const int index = mover == Player::First ? take.cell % kBoardSize : take.cell / kBoardSize;
    solution.moves[static_cast<std::size_t>(solution.move_count++)] = {
        index, values[take.cell], values[take.cell] - margins[take.next]};
  }
  // At most three: an insertion sort, which keeps the line order among
  // equals.
  const auto better = [](const MoveMargin& a, const MoveMargin& b) {
    return a.margin != b.margin ? a.margin > b.margin : a.number > b.number;
  };
  for (int at = 1; at < solution.move_count; ++at) {
    for (int back = at; back > 0 && better(solution.moves[static_cast<std::size_t>(back)],
                                           solution.moves[static_cast<std::size_t>(back - 1)]);
         --back) {
      std::swap(solution.moves[static_cast<std::size_t>(back)],
                solution.moves[static_cast<std::size_t>(back - 1)]);
    }
  }
  return solution;
}

}  // namespace pelsor
