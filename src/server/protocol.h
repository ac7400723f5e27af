// The frames of docs/protocol.md: a client's frame parsed into a message, or
// the error it earns; the server's frames written out. Pure: no I/O, no
// state, nothing thrown.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "model/game_state.h"
#include "server/game_record.h"

namespace pelsor::server {

// The largest frame either side sends.
inline constexpr std::size_t kMaxFrameBytes = 4096;
// The longest line an answer may carry, in bytes of UTF-8.
inline constexpr std::size_t kMaxLineBytes = 64;

// Why a frame was refused; each is the `code` of an `error` frame.
enum class ErrorCode {
  BadFrame,
  UnknownGame,
  BadSecret,
  SeatTaken,
  NoSeat,
  NotYourTurn,
  Stale,
  NothingToTakeBack,
  BadLine,
  GameOver,
  GameFull,
  NoRequest,
  Unavailable,
  TooMany,  // too many games made or secrets missed from one address
  NotOver,  // a rematch asked before the game has ended
};

std::string_view errorCodeName(ErrorCode code);

// Who a device is in a game.
enum class Role { First, Second, Watcher };

std::string_view roleName(Role role);
inline Role roleOf(Player seat) { return seat == Player::First ? Role::First : Role::Second; }

struct CreateMessage {
  std::string options;  // the object as sent, written compactly
};
struct JoinMessage {
  std::string game;
};
struct ResumeMessage {
  std::string game;
  Player seat = Player::First;
  std::string secret;
};
struct AnswerMessage {
  std::size_t index = 0;
  std::string line;
};
struct TakeBackMessage {
  std::size_t index = 0;
};
struct TakeBackReplyMessage {
  bool accept = false;
};
struct RematchMessage {};
struct PingMessage {};

using ClientMessage =
    std::variant<CreateMessage, JoinMessage, ResumeMessage, AnswerMessage, TakeBackMessage,
                 TakeBackReplyMessage, RematchMessage, PingMessage>;

// A message, or nothing and why (always BadFrame: the parser checks the
// frame's form, the hub what it asks).
struct ParsedFrame {
  std::optional<ClientMessage> message;
  ErrorCode error = ErrorCode::BadFrame;
};

ParsedFrame parseClientFrame(std::string_view text);

// Whether an answer's line may be stored: at most kMaxLineBytes of UTF-8
// without control characters (C0, DEL or C1).
bool isAcceptableLine(std::string_view line);

// The server's frames.
std::string seatFrame(std::string_view game, Role role, std::string_view secret);
std::string recordFrame(std::string_view game, std::span<const std::string> lines,
                        const OpenState& open);
std::string answerFrame(std::size_t index, std::string_view line, Player seat,
                        const OpenState& open);
std::string presenceFrame(bool first, bool second);
std::string takeBackFrame(Player by, std::size_t to);
std::string takeBackReplyFrame(bool accept);
// Which seats have asked to play the finished game's next one.
std::string rematchFrame(bool first, bool second);
// The next game has started on the same id: the recipient's seat in it
// (the seats swapped), and how many games came before it.
std::string nextGameFrame(std::string_view game, Role role, std::uint64_t round);
std::string pongFrame();
std::string errorFrame(ErrorCode code, std::string_view message);

}  // namespace pelsor::server
