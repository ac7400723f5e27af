/*
 * Checks the game bus: encodeBusEvent() and decodeBusEvent() must round-trip each kind of event
 * with each field value, decoding must reject malformed or incomplete texts, and MemoryBus must
 * hold published events until deliver() hands them in order to every subscriber, while lose()
 * drops them.
 */
#include "server/game_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/memory_bus.h"

namespace pelsor::server {
namespace {

// Fixed 32-character origin and game texts, so events differ only in their kind and the fields a
// test sets.
BusEvent eventOf(BusEventKind kind) {
  return {"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210", kind};
}

TEST(ServerBusTest, EveryEventSurvivesItsText) {
  std::vector<BusEvent> events{eventOf(BusEventKind::Changed)};
  for (const bool ask : {false, true}) {
    BusEvent presence = eventOf(BusEventKind::Presence);
    presence.seated = {true, false};
    presence.ask = ask;
    events.push_back(presence);
  }
  for (const Player by : {Player::First, Player::Second}) {
    BusEvent take_back = eventOf(BusEventKind::TakeBack);
    take_back.by = by;
    take_back.to = 4095;
    events.push_back(take_back);
  }
  for (const bool accept : {false, true}) {
    BusEvent reply = eventOf(BusEventKind::TakeBackReply);
    reply.accept = accept;
    events.push_back(reply);
  }
  for (const Player by : {Player::First, Player::Second}) {
    BusEvent rematch = eventOf(BusEventKind::Rematch);
    rematch.by = by;
    rematch.round = 12;
    events.push_back(rematch);
  }
  for (const BusEvent& event : events) {
    const std::string text = encodeBusEvent(event);
    EXPECT_LT(text.size(), 8000u) << "PostgreSQL's limit for a notification";
    EXPECT_EQ(decodeBusEvent(text), event) << text;
  }
}

TEST(ServerBusTest, TextsThatAreNoEventAreDropped) {
  // Each text is empty, not an object, or an object with a field missing, an unknown kind, or a
  // field whose value or type is wrong, such as a seat named third, a negative index or a text
  // where a boolean belongs.
  const char* texts[] = {
      "",
      "not json",
      "[]",
      R"({"game":"g","kind":"changed"})",
      R"({"origin":"o","game":"g","kind":"moved"})",
      R"({"origin":"o","game":"g","kind":"presence","first":true})",
      R"({"origin":"o","game":"g","kind":"take-back","by":"third","to":1})",
      R"({"origin":"o","game":"g","kind":"take-back","by":"first","to":-1})",
      R"({"origin":"o","game":"g","kind":"take-back-reply","accept":"yes"})",
      R"({"origin":"o","game":"g","kind":"rematch","by":"first"})",
      R"({"origin":"o","game":"g","kind":"rematch","by":"both","round":0})",
  };
  for (const char* text : texts) EXPECT_FALSE(decodeBusEvent(text)) << text;
}

TEST(ServerBusTest, TheMemoryBusDeliversInOrderToEveryReceiverOrLoses) {
  MemoryBus bus;
  std::vector<std::string> heard[2];
  // This subscriber publishes c while handling a; the expected lists show that c still reaches
  // both subscribers within the same deliver(), after b.
  bus.subscribe([&](const BusEvent& event) {
    heard[0].push_back(event.game);
    // Published while delivering: delivered after, never within.
    if (event.game == "a") bus.publish({"x", "c", BusEventKind::Changed});
  });
  bus.subscribe([&](const BusEvent& event) { heard[1].push_back(event.game); });
  bus.publish({"x", "a", BusEventKind::Changed});
  bus.publish({"x", "b", BusEventKind::Changed});
  EXPECT_TRUE(heard[0].empty()) << "nothing before deliver()";
  bus.deliver();
  for (const auto& games : heard) EXPECT_EQ(games, (std::vector<std::string>{"a", "b", "c"}));
  bus.publish({"x", "d", BusEventKind::Changed});
  // lose() discards d before it is delivered, so neither subscriber's list grows.
  bus.lose();
  bus.deliver();
  EXPECT_EQ(heard[1], (std::vector<std::string>{"a", "b", "c"})) << "d was lost";
}

}  // namespace
}  // namespace pelsor::server
