// The web page offers what the command line takes: its choices of players
// and levels, and its languages, are checked against the program's lists
// (besides the page's own choice of a friend on another device).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "console/command_line.h"
#include "console/texts.h"
#include "model/computer_player.h"

namespace pelsor {
namespace {

std::string readSource(const std::string& name) {
  std::ifstream file(std::string(PELSOR_SOURCE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The values of the options of the page's <select id="ID">.
std::set<std::string> choicesOf(const std::string& page, const std::string& id) {
  const std::size_t start = page.find("<select id=\"" + id + "\">");
  const std::size_t end = page.find("</select>", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  const std::string select = page.substr(start, end - start);
  static constexpr std::string_view kOption = "<option value=\"";
  std::set<std::string> values;
  for (std::size_t at = select.find(kOption); at != std::string::npos;
       at = select.find(kOption, at)) {
    at += kOption.size();
    const std::size_t close = select.find('"', at);
    if (close == std::string::npos) break;
    values.insert(select.substr(at, close - at));
  }
  return values;
}

TEST(PageChoicesTest, ThePageOffersEveryLevelSeatAndLanguage) {
  const std::string page = readSource("web/pelsor.html");
  ASSERT_FALSE(page.empty());
  std::set<std::string> levels;
  for (const LevelEntry& level : kLevels) levels.insert(std::string(level.name));
  EXPECT_EQ(choicesOf(page, "level"), levels);
  // Two people at one device, and a friend on another device (offered
  // only where pelsor-server serves the page): no computer in either.
  std::set<std::string> players{"two", "friend"};
  for (const SeatEntry& seat : kSeats) players.insert(std::string(seat.name));
  EXPECT_EQ(choicesOf(page, "players"), players);

  // Each level's label shows its rating in every language of the page's
  // texts, which the build writes into the page (the labels' keys are
  // levelRandom, levelGreedy, ...).
  const std::string page_texts = readSource("web/page_texts.js");
  for (const LevelEntry& level : kLevels) {
    std::string key = "level" + std::string(level.name);
    key[5] = static_cast<char>(key[5] - 'a' + 'A');
    const std::string rating = " (Elo " + std::to_string(level.rating) + ")";
    const std::string option =
        "<option value=\"" + std::string(level.name) + "\" data-text=\"" + key + "\">";
    EXPECT_NE(page.find(option), std::string::npos) << option;
    std::size_t labels = 0;
    for (std::size_t at = page_texts.find("    " + key + ": '"); at != std::string::npos;
         at = page_texts.find("    " + key + ": '", at + 1), ++labels) {
      const std::size_t end = page_texts.find("',", at);
      EXPECT_EQ(page_texts.substr(end - rating.size(), rating.size()), rating) << key;
    }
    EXPECT_EQ(labels, kLanguages.size()) << key;
  }
  for (const LanguageEntry& language : kLanguages) {
    const std::string name(language.name);
    EXPECT_NE(page.find("data-language=\"" + name + "\""), std::string::npos) << name;
    EXPECT_NE(page_texts.find("\n  " + name + ": {"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace pelsor
