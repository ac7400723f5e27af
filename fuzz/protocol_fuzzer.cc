// Arbitrary frames from three connections, through the frame parser into a
// hub on the memory store: nothing may crash, every frame the hub sends
// must be JSON, and the stored record must always replay to the state the
// hub announced. A frame's first byte picks its connection (and, at 0xff,
// closes it); frames are split at line ends. "@G" in a frame stands for the
// last game id the hub handed out and "@S" for the last secret, so that
// joins, resumes and answers reach a real game.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "server/game_hub.h"
#include "server/memory_store.h"
#include "server/protocol.h"

namespace {

constexpr pelsor::server::ConnectionId kConnections = 3;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pelsor::server::MemoryStore store;
  pelsor::server::GameHub hub(store);
  std::string game;
  std::string secret;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view piece = input.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const auto selector = static_cast<unsigned char>(piece[0]);
    const pelsor::server::ConnectionId connection = selector % kConnections + 1;
    std::vector<pelsor::server::Outgoing> out;
    if (selector == 0xff) {
      out = hub.disconnect(connection);
    } else {
      std::string frame(piece.substr(1));
      replaceAll(frame, "@G", game);
      replaceAll(frame, "@S", secret);
      const pelsor::server::ParsedFrame parsed = pelsor::server::parseClientFrame(frame);
      out = parsed.message ? hub.handle(connection, *parsed.message)
                           : hub.refuse(connection, parsed.error);
    }
    for (const pelsor::server::Outgoing& outgoing : out) {
      const nlohmann::json sent = nlohmann::json::parse(outgoing.frame, nullptr, false);
      if (sent.is_discarded() || !sent.is_object()) __builtin_trap();
      if (sent["type"] == "seat") {
        game = sent["game"].get<std::string>();
        if (sent.contains("secret")) secret = sent["secret"].get<std::string>();
      }
      if (sent["type"] == "answer" && !game.empty()) {
        // Where the answer is the last game's, the store holds it at its
        // index before it is announced.
        const pelsor::server::LoadedGame loaded = store.loadGame(game);
        const std::size_t index = sent["index"].get<std::size_t>();
        if (loaded.status == pelsor::server::StoreStatus::Ok &&
            loaded.game.lines.size() == index + 1 &&
            loaded.game.lines[index] != sent["line"].get<std::string>()) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}
