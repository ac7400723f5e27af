#include <gtest/gtest.h>

#include <cstdlib>

#include "child_process.h"

namespace pelsor {
namespace {

// The manual page renders cleanly: groff's warnings (-ww) would show a
// broken request or an unreadable character.
TEST(ManualPageTest, RendersWithoutWarnings) {
  PELSOR_REQUIRE_COMMAND("groff");
  const testing::ShellResult groff = testing::runShell(
      "LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww " PELSOR_SOURCE_DIR "/pelsor.6 2>&1 >/dev/null");
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.out, "");
}

}  // namespace
}  // namespace pelsor
