#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.h"

namespace pelsor {
namespace {

constexpr const char* kPages[] = {PELSOR_SOURCE_DIR "/pelsor.6", PELSOR_SOURCE_DIR "/pelsor.ja.6"};

// The manual pages render cleanly: groff's warnings (-ww) would show a
// broken request or an unreadable character, and man's would show a line
// that cannot be broken or filled (Japanese has no spaces to break at).
TEST(ManualPageTest, RendersWithoutWarnings) {
  PELSOR_REQUIRE_COMMAND("groff");
  for (const char* page : kPages) {
    const testing::ShellResult groff = testing::runShell(
        std::string("LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww ") + page + " 2>&1 >/dev/null");
    EXPECT_EQ(groff.status, 0) << page;
    EXPECT_EQ(groff.out, "") << page;
  }
}

TEST(ManualPageTest, ManShowsThemWithoutWarnings) {
  PELSOR_REQUIRE_COMMAND("man");
  for (const char* page : kPages) {
    const testing::ShellResult man = testing::runShell(
        std::string("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l ") + page + " 2>&1 >/dev/null");
    EXPECT_EQ(man.status, 0) << page;
    EXPECT_EQ(man.out, "") << page;
  }
}

}  // namespace
}  // namespace pelsor
