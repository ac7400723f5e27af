/*
 * Checks the game server's wire format in both directions. parseClientFrame must turn each
 * well-formed client frame into the matching ClientMessage alternative and refuse malformed ones
 * with ErrorCode::BadFrame; isAcceptableLine must admit only short lines of plain UTF-8 text; and
 * the frame writers must produce JSON equal to expected objects. Each test is table-driven and
 * streams the offending input with any failed expectation.
 */
#include "server/protocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace pelsor::server {
namespace {

using Json = nlohmann::json;

TEST(ServerProtocolTest, ParsesEveryGoodFrame) {
  const std::string game = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string frame;
    ClientMessage expected;
  };
  // Compares two messages first by which alternative they hold, then by that alternative's fields;
  // alternatives without fields, such as rematch and ping, fall through to true.
  const auto same = [](const ClientMessage& a, const ClientMessage& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<CreateMessage>(&a)) {
      return x->options == std::get<CreateMessage>(b).options;
    }
    if (const auto* x = std::get_if<JoinMessage>(&a))
      return x->game == std::get<JoinMessage>(b).game;
    if (const auto* x = std::get_if<ResumeMessage>(&a)) {
      const auto& y = std::get<ResumeMessage>(b);
      return x->game == y.game && x->seat == y.seat && x->secret == y.secret;
    }
    if (const auto* x = std::get_if<AnswerMessage>(&a)) {
      const auto& y = std::get<AnswerMessage>(b);
      return x->index == y.index && x->line == y.line;
    }
    if (const auto* x = std::get_if<TakeBackMessage>(&a)) {
      return x->index == std::get<TakeBackMessage>(b).index;
    }
    if (const auto* x = std::get_if<TakeBackReplyMessage>(&a)) {
      return x->accept == std::get<TakeBackReplyMessage>(b).accept;
    }
    return true;
  };
  // These cases show a missing options defaults to the empty object, an empty secret or line is
  // allowed, key order and unknown keys do not matter, and whitespace around the object is
  // tolerated.
  const Case cases[] = {
      {R"({"type":"create","options":{}})", CreateMessage{"{}"}},
      {R"({"type":"create"})", CreateMessage{"{}"}},
      {R"({"type":"join","game":")" + game + R"("})", JoinMessage{game}},
      {R"({"type":"resume","game":"g","seat":"second","secret":"s"})",
       ResumeMessage{"g", Player::Second, "s"}},
      {R"({"type":"resume","game":"g","seat":"first","secret":""})",
       ResumeMessage{"g", Player::First, ""}},
      {R"({"type":"answer","index":0,"line":"12"})", AnswerMessage{0, "12"}},
      {R"({"index":3,"line":"","type":"answer","extra":true})", AnswerMessage{3, ""}},
      {R"({"type":"take-back","index":7})", TakeBackMessage{7}},
      {R"({"type":"take-back-reply","accept":true})", TakeBackReplyMessage{true}},
      {R"({"type":"take-back-reply","accept":false})", TakeBackReplyMessage{false}},
      {R"({"type":"rematch"})", RematchMessage{}},
      {R"( {"type":"ping"} )", PingMessage{}},
  };
  for (const Case& test : cases) {
    const ParsedFrame parsed = parseClientFrame(test.frame);
    ASSERT_TRUE(parsed.message) << test.frame;
    EXPECT_TRUE(same(*parsed.message, test.expected)) << test.frame;
  }
}

TEST(ServerProtocolTest, RefusesEveryBadFrame) {
  // Refused here: input that is not a JSON object, a missing, non-string, unknown or wrongly cased
  // type, options that are not an object, missing or mistyped fields, a seat other than first or
  // second, an index that is negative, fractional or a string, a control byte after the JSON, and
  // a line that is not UTF-8.
  const char* const frames[] = {
      "",
      "not json",
      "{",
      "[]",
      "\"create\"",
      "42",
      "null",
      R"({})",
      R"({"type":1})",
      R"({"type":"launch"})",
      R"({"type":"CREATE"})",
      R"({"type":"create","options":[]})",
      R"({"type":"create","options":"{}"})",
      R"({"type":"join"})",
      R"({"type":"join","game":5})",
      R"({"type":"resume","game":"g","seat":"third","secret":"s"})",
      R"({"type":"resume","game":"g","seat":"first"})",
      R"({"type":"resume","seat":"first","secret":"s"})",
      R"({"type":"answer","line":"1"})",
      R"({"type":"answer","index":-1,"line":"1"})",
      R"({"type":"answer","index":1.5,"line":"1"})",
      R"({"type":"answer","index":"0","line":"1"})",
      R"({"type":"answer","index":0,"line":1})",
      R"({"type":"answer","index":0})",
      R"({"type":"take-back"})",
      R"({"type":"take-back","index":null})",
      R"({"type":"take-back-reply"})",
      R"({"type":"take-back-reply","accept":"yes"})",
      "{\"type\":\"ping\"}\x01",
      "{\"type\":\"answer\",\"index\":0,\"line\":\"\xff\"}",
  };
  for (const char* frame : frames) {
    const ParsedFrame parsed = parseClientFrame(frame);
    EXPECT_FALSE(parsed.message) << frame;
    EXPECT_EQ(parsed.error, ErrorCode::BadFrame) << frame;
  }
  // The padding alone is kMaxFrameBytes long, so with its wrapper the frame is over the limit;
  // only the missing message is checked, not the error code.
  const std::string padded = R"({"type":"ping","pad":")" + std::string(kMaxFrameBytes, 'x') + "\"}";
  EXPECT_FALSE(parseClientFrame(padded).message) << "a frame over the limit";
}

TEST(ServerProtocolTest, AcceptsOnlyShortLinesOfPlainText) {
  struct Case {
    std::string line;
    bool acceptable;
  };
  // Boundaries: exactly kMaxLineBytes bytes passes and one more fails; tab, newline, carriage
  // return, NUL, DEL and C1 controls fail; malformed UTF-8 fails while a four-byte sequence
  // passes.
  const Case cases[] = {
      {"", true},
      {"12", true},
      {"-1", true},
      {"  3 4 ", true},
      {"\xef\xbc\x91\xef\xbc\x92", true},  // full-width digits
      {std::string(kMaxLineBytes, '9'), true},
      {std::string(kMaxLineBytes + 1, '9'), false},
      {"1\n", false},
      {"1\r", false},
      {"\t1", false},
      {std::string("1\0", 2), false},
      {"\x7f", false},
      {"\xc2\x85", false},         // NEL, a C1 control
      {"\xff", false},             // not UTF-8
      {"\xc0\xb1", false},         // an overlong "1"
      {"\xed\xa0\x80", false},     // a surrogate
      {"\xe3\x81", false},         // cut short
      {"\xf0\x9f\x98\x80", true},  // beyond the basic plane
  };
  for (const Case& test : cases) {
    // Only the length is streamed, so a failure names the case without printing raw control or
    // invalid bytes.
    EXPECT_EQ(isAcceptableLine(test.line), test.acceptable) << Json(test.line.size());
  }
}

TEST(ServerProtocolTest, WritesTheServersFrames) {
  const std::string game = "0123456789abcdef0123456789abcdef";
  const std::vector<std::string> lines{"5", "x"};
  struct Case {
    std::string frame;
    Json expected;
  };
  // A watcher's seat frame leaves out the secret it was given, and an open question of over
  // carries no seat, while a watcher's next-game frame still names its seat.
  const Case cases[] = {
      {seatFrame(game, Role::First, "s1"),
       {{"type", "seat"}, {"game", game}, {"seat", "first"}, {"secret", "s1"}}},
      {seatFrame(game, Role::Watcher, "ignored"),
       {{"type", "seat"}, {"game", game}, {"seat", "watcher"}}},
      {recordFrame(game, lines, {OpenQuestion::Ordinal, Player::Second}),
       {{"type", "record"},
        {"game", game},
        {"lines", lines},
        {"open", {{"question", "ordinal"}, {"seat", "second"}}}}},
      {answerFrame(3, "7", Player::First, {OpenQuestion::Over, Player::First}),
       {{"type", "answer"},
        {"index", 3},
        {"line", "7"},
        {"seat", "first"},
        {"open", {{"question", "over"}}}}},
      {presenceFrame(true, false), {{"type", "presence"}, {"first", true}, {"second", false}}},
      {takeBackFrame(Player::Second, 4), {{"type", "take-back"}, {"by", "second"}, {"to", 4}}},
      {takeBackReplyFrame(true), {{"type", "take-back-reply"}, {"accept", true}}},
      {rematchFrame(false, true), {{"type", "rematch"}, {"first", false}, {"second", true}}},
      {nextGameFrame(game, Role::Second, 3),
       {{"type", "next-game"}, {"game", game}, {"seat", "second"}, {"round", 3}}},
      {nextGameFrame(game, Role::Watcher, 1),
       {{"type", "next-game"}, {"game", game}, {"seat", "watcher"}, {"round", 1}}},
      {pongFrame(), {{"type", "pong"}}},
      {errorFrame(ErrorCode::NothingToTakeBack, "why"),
       {{"type", "error"}, {"code", "nothing-to-take-back"}, {"message", "why"}}},
      {errorFrame(ErrorCode::NotOver, "why"),
       {{"type", "error"}, {"code", "not-over"}, {"message", "why"}}},
  };
  for (const Case& test : cases) {
    // Comparing parsed JSON ignores key order and spacing; a frame that fails to parse becomes a
    // discarded value and so never equals the expected object.
    EXPECT_EQ(Json::parse(test.frame, nullptr, false), test.expected) << test.frame;
  }
  // A stored line that is not UTF-8 still makes a frame.
  EXPECT_FALSE(
      Json::parse(answerFrame(0, "\xff", Player::First, {}), nullptr, false).is_discarded());
}

}  // namespace
}  // namespace pelsor::server
