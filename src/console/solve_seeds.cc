#include "console/solve_seeds.h"

#include <cstdint>
#include <string>

#include "console/command_line.h"
#include "console/format_pattern.h"
#include "console/number_reader.h"
#include "model/board.h"
#include "model/random_source.h"
#include "model/solver.h"

namespace pelsor {

namespace {

// The most bytes of a token kept for a message, and the most characters the
// message shows of them: a longer token is always cut, and shown so.
constexpr std::size_t kKeptToken = 40;
constexpr std::size_t kShownToken = 20;

struct Token {
  bool found = false;  // false at the end of input
  bool number = false;
  std::int32_t value = 0;
  std::string shown;  // its first bytes, for a message
};

// The next token, read in constant memory however long it is.
Token nextToken(ByteReader& input) {
  Token token;
  std::uint32_t value = 0;
  bool negative = false;
  bool digits = false;
  bool well_formed = true;
  std::size_t length = 0;
  for (;;) {
    const std::string_view bytes = input.available();
    if (bytes.empty()) return token;
    std::size_t at = 0;
    while (at < bytes.size() && isAnswerWhiteSpace(bytes[at])) ++at;
    input.consume(at);
    if (at < bytes.size()) break;
  }
  token.found = true;
  for (;;) {
    const std::string_view bytes = input.available();
    if (bytes.empty()) break;
    std::size_t used = 0;
    for (; used < bytes.size() && !isAnswerWhiteSpace(bytes[used]); ++used, ++length) {
      const char byte = bytes[used];
      if (token.shown.size() < kKeptToken) token.shown += byte;
      if (length == 0 && (byte == '+' || byte == '-')) {
        negative = byte == '-';
      } else if (byte >= '0' && byte <= '9') {
        digits = true;
        value = value * 10U + static_cast<std::uint32_t>(byte - '0');
      } else {
        well_formed = false;
      }
    }
    input.consume(used);
    if (used < bytes.size()) break;  // white space ends the token
  }
  token.number = token.found && well_formed && digits;
  token.value = static_cast<std::int32_t>(negative ? 0U - value : value);
  return token;
}

}  // namespace

int exitStatus(SolveOutcome outcome) {
  switch (outcome) {
    case SolveOutcome::Solved:
      return kExitFinished;
    case SolveOutcome::SomeSkipped:
      return kExitSomeSkipped;
    case SolveOutcome::OutputFailed:
      return kExitOutputFailed;
  }
  return kExitOutputFailed;
}

SolveOutcome solveSeeds(ByteSource& input, ByteSink& output, ByteSink& errors,
                        const TextForms& messages) {
  OutputBuffer out(output);
  ByteReader reader(input, &out);
  Solver solver;
  FormatPattern line("%d %d\n");
  bool skipped = false;
  for (;;) {
    const Token token = nextToken(reader);
    if (!token.found || out.failed()) break;
    if (!token.number) {
      out.flush();
      const std::string word = "'" + shownSafely(token.shown, kShownToken, &messages) + "'";
      errors.write(messageLine(messages, texts::kMessageNotASeed, {word}));
      skipped = true;
      continue;
    }
    RandomSource random(token.value);
    const std::int32_t margin = solver.solveDeal(dealBoard(random));
    out.writeWith(line.maxSize(), [&](char* at) { return line.fill(at, {token.value, margin}); });
  }
  out.flush();
  if (out.failed()) return SolveOutcome::OutputFailed;
  return skipped ? SolveOutcome::SomeSkipped : SolveOutcome::Solved;
}

}  // namespace pelsor
