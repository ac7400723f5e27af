/*
 * Turns a BusEvent into a JSON object and back. Both directions name the kind through kKindNames,
 * and each carries only the fields its kind uses. Decoding rejects anything with a missing or
 * mistyped field, so the fields a kind does not use come back at their defaults.
 */
#include "server/game_bus.h"

#include <nlohmann/json.hpp>

namespace pelsor::server {
namespace {

using Json = nlohmann::json;

// Indexed by BusEventKind's value, so the order must match the enum's: encoding reads
// kKindNames[kind], and kindNamed() casts the matched index back.
constexpr std::array<std::string_view, 5> kKindNames = {"changed", "presence", "take-back",
                                                        "take-back-reply", "rematch"};

std::optional<BusEventKind> kindNamed(std::string_view name) {
  for (std::size_t at = 0; at < kKindNames.size(); ++at) {
    if (kKindNames[at] == name) return static_cast<BusEventKind>(at);
  }
  return std::nullopt;
}

}  // namespace

std::string encodeBusEvent(const BusEvent& event) {
  // origin, game and kind go into every event; the switch adds only the fields of that kind, so an
  // event with other fields set does not come back equal.
  Json json = {{"origin", event.origin},
               {"game", event.game},
               {"kind", kKindNames[static_cast<std::size_t>(event.kind)]}};
  switch (event.kind) {
    case BusEventKind::Changed:
      break;
    case BusEventKind::Presence:
      json["first"] = event.seated[0];
      json["second"] = event.seated[1];
      json["ask"] = event.ask;
      break;
    case BusEventKind::TakeBack:
      json["by"] = event.by == Player::First ? "first" : "second";
      json["to"] = event.to;
      break;
    case BusEventKind::TakeBackReply:
      json["accept"] = event.accept;
      break;
    case BusEventKind::Rematch:
      json["by"] = event.by == Player::First ? "first" : "second";
      json["round"] = event.round;
      break;
  }
  return json.dump();
}

std::optional<BusEvent> decodeBusEvent(std::string_view text) {
  // Parsed without exceptions: bad text yields a discarded value, which is not an object, so
  // nothing is returned.
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  // A missing field and a wrongly typed one both read as nothing, so a number where a flag belongs
  // rejects the whole event.
  const auto text_field = [&json](const char* name) -> std::optional<std::string> {
    const auto found = json.find(name);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  const auto flag = [&json](const char* name) -> std::optional<bool> {
    const auto found = json.find(name);
    if (found == json.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
  };
  const std::optional<std::string> origin = text_field("origin");
  const std::optional<std::string> game = text_field("game");
  const std::optional<std::string> kind_name = text_field("kind");
  if (!origin || !game || !kind_name) return std::nullopt;
  const std::optional<BusEventKind> kind = kindNamed(*kind_name);
  if (!kind) return std::nullopt;
  // Aggregate initialisation fills origin, game and kind; the other fields stay at their defaults
  // unless the switch sets them.
  BusEvent event{*origin, *game, *kind};
  switch (*kind) {
    case BusEventKind::Changed:
      break;
    case BusEventKind::Presence: {
      const std::optional<bool> first = flag("first");
      const std::optional<bool> second = flag("second");
      const std::optional<bool> ask = flag("ask");
      if (!first || !second || !ask) return std::nullopt;
      event.seated = {*first, *second};
      event.ask = *ask;
      break;
    }
    case BusEventKind::TakeBack: {
      const std::optional<std::string> by = text_field("by");
      const auto to = json.find("to");
      // by must be exactly first or second, and to a non-negative integer; a negative or
      // fractional to is rejected.
      if (!by || (*by != "first" && *by != "second") || to == json.end() ||
          !to->is_number_unsigned()) {
        return std::nullopt;
      }
      event.by = *by == "first" ? Player::First : Player::Second;
      event.to = to->get<std::size_t>();
      break;
    }
    case BusEventKind::TakeBackReply: {
      const std::optional<bool> accept = flag("accept");
      if (!accept) return std::nullopt;
      event.accept = *accept;
      break;
    }
    case BusEventKind::Rematch: {
      const std::optional<std::string> by = text_field("by");
      const auto round = json.find("round");
      if (!by || (*by != "first" && *by != "second") || round == json.end() ||
          !round->is_number_unsigned()) {
        return std::nullopt;
      }
      event.by = *by == "first" ? Player::First : Player::Second;
      event.round = round->get<std::uint64_t>();
      break;
    }
  }
  return event;
}

}  // namespace pelsor::server
