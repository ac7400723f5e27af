/*
 * Checks the server's secret helpers: random tokens, SHA-256 hex digests and whole-string
 * comparison.
 */
#include "server/secrets.h"

#include <gtest/gtest.h>

#include <set>

namespace pelsor::server {
namespace {

TEST(ServerSecretsTest, TokensAre128RandomBitsInHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::optional<std::string> token = randomToken();
    ASSERT_TRUE(token);
    EXPECT_TRUE(isToken(*token)) << *token;
    // Any repeat among the 100 tokens fails, as insert reports false for a value already in the
    // set.
    EXPECT_TRUE(seen.insert(*token).second) << "a token came twice";
  }
  // isToken refuses empty, 31 or 33 characters, uppercase hex and a non-hex letter, so only 32
  // lowercase hex digits pass.
  for (const char* text :
       {"", "0123456789abcdef0123456789abcde", "0123456789ABCDEF0123456789ABCDEF",
        "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"}) {
    EXPECT_FALSE(isToken(text)) << text;
  }
}

TEST(ServerSecretsTest, HashesWithSha256AndComparesWhole) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(equalInConstantTime("abc", "abc"));
  EXPECT_TRUE(equalInConstantTime("", ""));
  EXPECT_FALSE(equalInConstantTime("abc", "abd"));
  // Strings of different length, or differing only at the first or last byte, must compare
  // unequal.
  EXPECT_FALSE(equalInConstantTime("abc", "ab"));
  EXPECT_FALSE(equalInConstantTime("xbc", "abc"));
}

}  // namespace
}  // namespace pelsor::server
