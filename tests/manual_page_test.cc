#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "console/command_line.h"

namespace pelsor {
namespace {

// The manual pages render cleanly, through groff and through man: groff's
// warnings (-ww) would show a broken request or an unreadable character,
// and man's a line that cannot be broken or filled (Japanese has no spaces
// to break at).
TEST(ManualPageTest, RendersWithoutWarnings) {
  struct Renderer {
    const char* tool;
    const char* command;
  };
  const Renderer renderers[] = {
      {"groff", "LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww "},
      {"man", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "},
  };
  for (const Renderer& renderer : renderers) {
    PELSOR_REQUIRE_COMMAND(renderer.tool);
    for (const char* page : {PELSOR_SOURCE_DIR "/pelsor.6", PELSOR_SOURCE_DIR "/pelsor.ja.6"}) {
      const testing::ShellResult shown =
          testing::runShell(std::string(renderer.command) + page + " 2>&1 >/dev/null");
      EXPECT_EQ(shown.status, 0) << renderer.tool << " " << page;
      EXPECT_EQ(shown.out, "") << renderer.tool << " " << page;
    }
  }
}

// Japanese puts no space after its punctuation: a source line that ends at
// 。 or 、 and a next one that starts with a Latin letter or a digit would
// leave one. A product name is never hyphenated.
TEST(ManualPageTest, JapaneseHasNoSpaceAfterPunctuation) {
  PELSOR_REQUIRE_COMMAND("groff");
  const testing::ShellResult shown = testing::runShell(
      "LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou " PELSOR_SOURCE_DIR "/pelsor.ja.6");
  ASSERT_EQ(shown.status, 0);
  for (const char* spaced : {"\xe3\x80\x82 ", "\xe3\x80\x81 "}) {  // "。 ", "、 "
    const std::size_t at = shown.out.find(spaced);
    EXPECT_EQ(at, std::string::npos) << shown.out.substr(at == std::string::npos ? 0 : at, 60);
  }
  EXPECT_NE(shown.out.find("WINDOWS-31J"), std::string::npos);
}

// Both pages name every option the program takes, with every value.
TEST(ManualPageTest, BothPagesNameEveryOptionAndValue) {
  PELSOR_REQUIRE_COMMAND("groff");
  for (const char* page : {PELSOR_SOURCE_DIR "/pelsor.6", PELSOR_SOURCE_DIR "/pelsor.ja.6"}) {
    const testing::ShellResult shown =
        testing::runShell(std::string("LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou ") + page);
    ASSERT_EQ(shown.status, 0) << page;
    for (const Option& option : allOptions()) {
      EXPECT_NE(shown.out.find(std::string(option.name)), std::string::npos)
          << page << ": " << option.name;
      for (std::string_view value : option.values) {
        EXPECT_NE(shown.out.find(std::string(option.name) + "="), std::string::npos) << page;
        EXPECT_NE(shown.out.find(std::string(value)), std::string::npos)
            << page << ": " << option.name << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace pelsor
