// Plays a whole game from arbitrary bytes: it must end, and write at most a
// bounded amount per byte of input (every question consumes input).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/console_game.h"
#include "console/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 8 == 0 ? static_cast<std::size_t>(-1) : data[0] % 8;
  const pelsor::Encoding encoding =
      data[0] & 0x80 ? pelsor::Encoding::Utf8 : pelsor::Encoding::ShiftJis;
  const pelsor::CursorAtEndOfInput cursor = data[0] & 0x40
                                                ? pelsor::CursorAtEndOfInput::AfterQuestion
                                                : pelsor::CursorAtEndOfInput::OnNewLine;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  pelsor::StringSource source(input, chunk);
  pelsor::StringSink sink;
  pelsor::ConsoleGame game(source, sink, pelsor::TextForms(encoding), cursor);
  const pelsor::RunOutcome outcome = game.run();

  if (outcome == pelsor::RunOutcome::OutputFailed) std::abort();
  // A turn costs at least two bytes of input ("+1+1...") and writes well
  // under 200 bytes; the welcome and the last board are written once.
  if (sink.data().size() > 200 * (input.size() + 1)) std::abort();
  if (source.remaining() != 0 && outcome != pelsor::RunOutcome::Finished) std::abort();
  return 0;
}
