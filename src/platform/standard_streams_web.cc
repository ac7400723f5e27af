// Standard streams in a web page (WebAssembly, built with emscripten). The
// page's terminal (web/) edits each line as a terminal in canonical mode
// does, and hands the game the whole lines typed (or pasted) since its last
// read, or what was typed before Ctrl-D; it shows what the game writes, in
// UTF-8. The game's reads wait for the page without blocking it:
// emscripten's Asyncify unwinds the game's stack at a read and rewinds it
// when the input comes.
//
// The page gives the module (Module.page) three functions:
//   readLine(capacity): a promise of a Uint8Array of at most `capacity`
//     bytes, empty at the end of input;
//   write(bytes): shows a Uint8Array of UTF-8 text, a view of the game's
//     memory that is valid during the call only (a copy would cost more than
//     the rest of a turn);
//   close(): the game is over (its streams close as the program ends);
//   pause(), optional: a promise, resolved when the computer's next answer
//     may be shown;
//   event(data), optional: what just happened in the game, as a plain
//     object (see WebGameEvents), so that the page shows the board, the
//     scores and the turn without reading them out of the text.

#include <emscripten.h>

#include <ctime>
#include <string>

#include "console/game_events.h"
#include "platform/standard_streams.h"

namespace pelsor {

namespace {

// struct tm counts years from 1900.
constexpr int kTmYearBase = 1900;

// The next input, copied into `buffer`; 0 at the end of input.
// The memory may grow while the page waits, so HEAPU8 is taken after it.
EM_ASYNC_JS(int, readFromPage, (char* buffer, int capacity), {
  const bytes = await Module["page"]["readLine"](capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_JS(void, writeToPage, (const char* bytes, int size),
      { Module["page"]["write"](HEAPU8.subarray(bytes, bytes + size)); });

EM_JS(void, closePage, (), { Module["page"]["close"](); });

// The page chooses how long to pause, if at all (not under reduced motion).
EM_ASYNC_JS(void, pauseOnPage, (), {
  const pause = Module["page"]["pause"];
  if (pause) await pause();
});

// Whether the page takes the game's events: the page does; a game run
// under Node.js (the tests, the benchmark) need not, and then builds none.
EM_JS(int, pageTakesEvents, (), { return Module["page"]["event"] ? 1 : 0; });

// An event's JSON is ASCII, read here without a TextDecoder: a paste
// plays thousands of moves at once, and every array handed to the browser
// leaves it a handle to clear at the next full garbage collection.
EM_JS(void, sendToPage, (const char* json, int size), {
  const event = Module["page"]["event"];
  if (!event) return;
  event(JSON.parse(String.fromCharCode.apply(null, HEAPU8.subarray(json, json + size))));
});

// The game's events as JSON objects for the page:
//   {type: "dealt", seed, board: [16 codes, row by row], marker: [row, column]}
//   {type: "turn", board, marker, mover: "first"|"second", scores: [first, second], person}
//   {type: "hint", moves: [{index, number, margin}, ...]}, best first
//   {type: "ordinal", number, matches: [line indices]}
//   {type: "answer", question: "seed"|"move"|"ordinal"|"closing", value, by: "person"|"computer"}
//   {type: "take", player, row, column, code}
//   {type: "refusal", reason: "no-match"|"out-of-range"}
//   {type: "scores", scores: [first, second], board, marker}
//   {type: "result", outcome: "first"|"second"|"draw", difference,
//    stuck: "first"|"second", line}: the player to move has no number left
//    in its line (row or column `line`, from 0), which ended the game
//   {type: "closing"}
class WebGameEvents : public GameEvents {
 public:
  void dealt(std::int32_t seed, const Board& board) override {
    send("{\"type\":\"dealt\",\"seed\":" + std::to_string(seed) + boardFields(board) + "}");
  }
  void turnStarted(const GameState& game, bool person_answers) override {
    send("{\"type\":\"turn\"" + boardFields(game.board()) + ",\"mover\":" + player(game.mover()) +
         ",\"scores\":" + scores(game.score(Player::First), game.score(Player::Second)) +
         ",\"person\":" + (person_answers ? "true" : "false") + "}");
  }
  void hinted(const Solution& solution) override {
    std::string moves;
    for (const MoveMargin& move : solution) {
      if (!moves.empty()) moves += ",";
      moves += "{\"index\":" + std::to_string(move.index) +
               ",\"number\":" + std::to_string(move.number) +
               ",\"margin\":" + std::to_string(move.margin) + "}";
    }
    send("{\"type\":\"hint\",\"moves\":[" + moves + "]}");
  }
  void askedOrdinal(std::int32_t number, const MatchList& matches) override {
    std::string indices;
    for (const int index : matches) indices += (indices.empty() ? "" : ",") + std::to_string(index);
    send("{\"type\":\"ordinal\",\"number\":" + std::to_string(number) + ",\"matches\":[" + indices +
         "]}");
  }
  void answered(Question question, std::int32_t value, bool by_computer) override {
    static constexpr const char* kQuestions[] = {"seed", "move", "ordinal", "closing"};
    send(std::string("{\"type\":\"answer\",\"question\":\"") +
         kQuestions[static_cast<int>(question)] + "\",\"value\":" + std::to_string(value) +
         ",\"by\":\"" + (by_computer ? "computer" : "person") + "\"}");
  }
  void took(Player taker, Position cell, std::int32_t code) override {
    send("{\"type\":\"take\",\"player\":" + player(taker) + ",\"row\":" + std::to_string(cell.row) +
         ",\"column\":" + std::to_string(cell.column) + ",\"code\":" + std::to_string(code) + "}");
  }
  void refused(Refusal refusal) override {
    send(std::string("{\"type\":\"refusal\",\"reason\":\"") +
         (refusal == Refusal::NoMatch ? "no-match" : "out-of-range") + "\"}");
  }
  void scored(const GameState& game) override {
    // The game ends, if it does, on the state just scored: the player now
    // to move has nothing left in its line.
    stuck_ = game.mover();
    stuck_line_ = stuck_ == Player::First ? game.marker().row : game.marker().column;
    send("{\"type\":\"scores\",\"scores\":" +
         scores(game.score(Player::First), game.score(Player::Second)) + boardFields(game.board()) +
         "}");
  }
  void ended(const GameResult& result) override {
    const char* outcome = result.outcome == Outcome::FirstWins    ? "first"
                          : result.outcome == Outcome::SecondWins ? "second"
                                                                  : "draw";
    send(std::string("{\"type\":\"result\",\"outcome\":\"") + outcome +
         "\",\"difference\":" + std::to_string(result.difference) + ",\"stuck\":" +
         player(stuck_) + ",\"line\":" + std::to_string(stuck_line_) + "}");
  }
  void closingWait() override { send("{\"type\":\"closing\"}"); }

 private:
  static void send(const std::string& json) {
    sendToPage(json.data(), static_cast<int>(json.size()));
  }
  Player stuck_ = Player::First;
  int stuck_line_ = 0;

  static std::string player(Player player) {
    return player == Player::First ? "\"first\"" : "\"second\"";
  }
  static std::string scores(std::int32_t first, std::int32_t second) {
    return "[" + std::to_string(first) + "," + std::to_string(second) + "]";
  }
  static std::string boardFields(const Board& board) {
    std::string cells;
    for (int row = 0; row < kBoardSize; ++row) {
      for (int column = 0; column < kBoardSize; ++column) {
        if (!cells.empty()) cells += ",";
        cells += std::to_string(board.cell(row, column));
      }
    }
    return ",\"board\":[" + cells + "],\"marker\":[" + std::to_string(board.marker().row) + "," +
           std::to_string(board.marker().column) + "]";
  }
};

class PageSource : public ByteSource {
 public:
  bool echoesOnScreen() const override { return true; }

  std::size_t read(char* buffer, std::size_t capacity) override {
    const int count = readFromPage(buffer, static_cast<int>(capacity));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }
};

class PageSink : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    writeToPage(bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
};

class WebStandardStreams : public StandardStreams {
 public:
  ~WebStandardStreams() override { closePage(); }

  ByteSource& input() override { return input_; }
  ByteSink& output() override { return output_; }
  // The page shows the messages in its terminal.
  ByteSink& errors() override { return output_; }
  TextForms texts(Language language) const override { return TextForms(Encoding::Utf8, language); }
  TextForms messageTexts(Language language) const override { return texts(language); }
  RulesAt rulesAt() const override { return RulesAt::Page; }
  // The terminal's Ctrl-D moves nothing, as on a POSIX terminal.
  CivilDate todayInUtc() const override {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_year + kTmYearBase, utc.tm_mon + 1, utc.tm_mday};
  }

  CursorAtEndOfInput cursorAtEndOfInput() const override {
    return CursorAtEndOfInput::AfterQuestion;
  }
  void pauseBeforeComputerAnswer() override { pauseOnPage(); }
  GameEvents* events() override { return page_takes_events_ ? &events_ : nullptr; }
  // Showing text on the page cannot fail.
  void reportOutputError(const TextForms&) override {}

 private:
  PageSource input_;
  PageSink output_;
  WebGameEvents events_;
  bool page_takes_events_ = pageTakesEvents() != 0;
};

}  // namespace

std::unique_ptr<StandardStreams> openStandardStreams() {
  return std::make_unique<WebStandardStreams>();
}

}  // namespace pelsor
