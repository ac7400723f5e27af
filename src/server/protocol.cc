/*
 * Turns client frames into typed messages and builds the server's reply frames, all as compact
 * JSON through nlohmann::json. parseClientFrame() bounds the text's size, parses it without
 * exceptions, and hands the object to toMessage(), which picks a message type by its "type" string
 * and reads each field with the typed getters field(), stringField() and indexField(). Outgoing
 * frames go through dump(), so any text in them, even from the database, is written without
 * throwing. isAcceptableLine() checks an answer's line apart from parsing, byte by byte.
 */
#include "server/protocol.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace pelsor::server {
namespace {

using Json = nlohmann::json;

// Lines come from the database too, which a person may have edited: a
// byte that is not UTF-8 is written as U+FFFD rather than thrown over.
std::string dump(const Json& json) {
  // An indent of -1 writes the frame on one line with no spaces, and ensure_ascii false leaves
  // valid UTF-8 as it is rather than escaping it.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string_view seatName(Player seat) { return seat == Player::First ? "first" : "second"; }

// Only the three open questions name the seat that must answer; a finished game's object carries
// the question alone.
Json openJson(const OpenState& open) {
  switch (open.question) {
    case OpenQuestion::Seed:
      return {{"question", "seed"}, {"seat", seatName(open.seat)}};
    case OpenQuestion::Move:
      return {{"question", "move"}, {"seat", seatName(open.seat)}};
    case OpenQuestion::Ordinal:
      return {{"question", "ordinal"}, {"seat", seatName(open.seat)}};
    case OpenQuestion::Over:
      break;
  }
  // Over breaks out to reach this shared return, which is also what any value the switch does not
  // match gets.
  return {{"question", "over"}};
}

// A pointer rather than a copy, and null when the member is absent, so that callers can tell
// "missing" apart from "wrong type".
const Json* field(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> stringField(const Json& object, const char* name) {
  const Json* value = field(object, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// A record's length or an index in it: a whole number, not below zero.
std::optional<std::size_t> indexField(const Json& object, const char* name) {
  const Json* value = field(object, name);
  if (value == nullptr) return std::nullopt;
  // A non-negative number parsed from text is stored unsigned, so this branch takes most valid
  // indexes; the signed branch then refuses -1, and a float such as 1.0 passes neither test and is
  // refused.
  if (value->is_number_unsigned()) return static_cast<std::size_t>(value->get<std::uint64_t>());
  if (value->is_number_integer()) {
    const std::int64_t number = value->get<std::int64_t>();
    if (number >= 0) return static_cast<std::size_t>(number);
  }
  return std::nullopt;
}

std::optional<ClientMessage> toMessage(const Json& frame) {
  const std::optional<std::string> type = stringField(frame, "type");
  if (!type) return std::nullopt;
  if (*type == "create") {
    const Json* options = field(frame, "options");
    // A create frame without options gets an empty object, so the stored options are always a JSON
    // object's text.
    if (options == nullptr) return CreateMessage{"{}"};
    if (!options->is_object()) return std::nullopt;
    // Re-dumping the object stores it compactly whatever spacing the client sent; a member that is
    // an array or a string is refused above.
    return CreateMessage{dump(*options)};
  }
  if (*type == "join") {
    std::optional<std::string> game = stringField(frame, "game");
    if (!game) return std::nullopt;
    return JoinMessage{std::move(*game)};
  }
  if (*type == "resume") {
    std::optional<std::string> game = stringField(frame, "game");
    const std::optional<std::string> seat = stringField(frame, "seat");
    std::optional<std::string> secret = stringField(frame, "secret");
    if (!game || !seat || !secret) return std::nullopt;
    // Seat names are matched exactly and case-sensitively, as seatName() writes them.
    if (*seat != "first" && *seat != "second") return std::nullopt;
    return ResumeMessage{std::move(*game), *seat == "first" ? Player::First : Player::Second,
                         std::move(*secret)};
  }
  if (*type == "answer") {
    const std::optional<std::size_t> index = indexField(frame, "index");
    std::optional<std::string> line = stringField(frame, "line");
    if (!index || !line) return std::nullopt;
    return AnswerMessage{*index, std::move(*line)};
  }
  if (*type == "take-back") {
    const std::optional<std::size_t> index = indexField(frame, "index");
    if (!index) return std::nullopt;
    return TakeBackMessage{*index};
  }
  if (*type == "take-back-reply") {
    const Json* accept = field(frame, "accept");
    if (accept == nullptr || !accept->is_boolean()) return std::nullopt;
    return TakeBackReplyMessage{accept->get<bool>()};
  }
  // Any other members of a rematch or ping frame are ignored.
  if (*type == "rematch") return RematchMessage{};
  if (*type == "ping") return PingMessage{};
  // An unknown type is a bad frame, like a missing or non-string one.
  return std::nullopt;
}

}  // namespace

std::string_view errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::BadFrame:
      return "bad-frame";
    case ErrorCode::UnknownGame:
      return "unknown-game";
    case ErrorCode::BadSecret:
      return "bad-secret";
    case ErrorCode::SeatTaken:
      return "seat-taken";
    case ErrorCode::NoSeat:
      return "no-seat";
    case ErrorCode::NotYourTurn:
      return "not-your-turn";
    case ErrorCode::Stale:
      return "stale";
    case ErrorCode::NothingToTakeBack:
      return "nothing-to-take-back";
    case ErrorCode::BadLine:
      return "bad-line";
    case ErrorCode::GameOver:
      return "game-over";
    case ErrorCode::GameFull:
      return "game-full";
    case ErrorCode::NoRequest:
      return "no-request";
    case ErrorCode::Unavailable:
      return "unavailable";
    case ErrorCode::TooMany:
      return "too-many";
    case ErrorCode::NotOver:
      return "not-over";
  }
  // Reached only by a value outside the enum; it falls back to the most general refusal.
  return "bad-frame";
}

std::string_view roleName(Role role) {
  switch (role) {
    case Role::First:
      return "first";
    case Role::Second:
      return "second";
    case Role::Watcher:
      break;
  }
  return "watcher";
}

ParsedFrame parseClientFrame(std::string_view text) {
  // The size test runs before parsing, so an oversized frame costs no parsing work.
  if (text.size() > kMaxFrameBytes) return {};
  // With exceptions off, malformed text yields a discarded value instead of throwing, keeping this
  // function free of exceptions.
  const Json frame = Json::parse(text, nullptr, false);
  if (frame.is_discarded() || !frame.is_object()) return {};
  std::optional<ClientMessage> message = toMessage(frame);
  if (!message) return {};
  // The error code rides along unused when a message is present; an empty result keeps its
  // default, BadFrame.
  return {std::move(message), ErrorCode::BadFrame};
}

bool isAcceptableLine(std::string_view line) {
  if (line.size() > kMaxLineBytes) return false;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto lead = static_cast<unsigned char>(line[at]);
    // C0 controls and DEL are refused here; the C1 range can only be recognised once a two-byte
    // sequence is decoded below.
    if (lead < 0x20 || lead == 0x7f) return false;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The sequence's length and the smallest code point it may stand for,
    // so that overlong forms are refused too.
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    // The lead byte's high bits give the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx
    // four; a continuation byte (10xxxxxx) or 0xF8 and above as a lead is refused.
    if ((lead & 0xe0) == 0xc0) {
      length = 2, code = lead & 0x1fu, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3, code = lead & 0x0fu, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the line is refused before any byte past the end is read.
    if (line.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(line[at + i]);
      if ((next & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: for 0xC3 0xA9 the code starts at 0x03 and becomes
      // (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and is accepted.
      code = (code << 6) | (next & 0x3fu);
    }
    // Overlong forms (0xC0 0x80 decodes to 0, below 0x80), values past U+10FFFF and UTF-16
    // surrogate halves are all refused.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    // U+0080 to U+009F are the C1 controls, refused like the C0 ones.
    if (code >= 0x80 && code <= 0x9f) return false;
    at += length;
  }
  return true;
}

std::string seatFrame(std::string_view game, Role role, std::string_view secret) {
  Json frame = {{"type", "seat"}, {"game", game}, {"seat", roleName(role)}};
  // A watcher gets no secret, so its frame has no secret member at all rather than an empty one.
  if (role != Role::Watcher) frame["secret"] = secret;
  return dump(frame);
}

std::string recordFrame(std::string_view game, std::span<const std::string> lines,
                        const OpenState& open) {
  Json list = Json::array();
  // Each line is stored as a JSON string; dump() later turns any invalid UTF-8 in an edited
  // database line into U+FFFD.
  for (const std::string& line : lines) list.push_back(line);
  return dump(
      {{"type", "record"}, {"game", game}, {"lines", std::move(list)}, {"open", openJson(open)}});
}

std::string answerFrame(std::size_t index, std::string_view line, Player seat,
                        const OpenState& open) {
  return dump({{"type", "answer"},
               {"index", index},
               {"line", line},
               {"seat", seatName(seat)},
               {"open", openJson(open)}});
}

std::string presenceFrame(bool first, bool second) {
  return dump({{"type", "presence"}, {"first", first}, {"second", second}});
}

std::string takeBackFrame(Player by, std::size_t to) {
  return dump({{"type", "take-back"}, {"by", seatName(by)}, {"to", to}});
}

std::string takeBackReplyFrame(bool accept) {
  return dump({{"type", "take-back-reply"}, {"accept", accept}});
}

std::string rematchFrame(bool first, bool second) {
  return dump({{"type", "rematch"}, {"first", first}, {"second", second}});
}

// The round goes out as an unsigned number; the recipient's role is passed in already swapped by
// the caller.
std::string nextGameFrame(std::string_view game, Role role, std::uint64_t round) {
  return dump({{"type", "next-game"}, {"game", game}, {"seat", roleName(role)}, {"round", round}});
}

std::string pongFrame() { return dump({{"type", "pong"}}); }

std::string errorFrame(ErrorCode code, std::string_view message) {
  return dump({{"type", "error"}, {"code", errorCodeName(code)}, {"message", message}});
}

}  // namespace pelsor::server
