#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelsor {
namespace {

// The manual page renders cleanly: groff's warnings (-ww) would show a
// broken request or an unreadable character.
TEST(ManualPageTest, RendersWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "groff is required but missing";
    GTEST_SKIP() << "groff is not installed";
  }
  const std::string command =
      "LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww " PELSOR_SOURCE_DIR "/pelsor.6 2>&1 >/dev/null";
  std::string warnings;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) warnings.append(buffer, count);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace pelsor
