// SHA-1: the published test messages, and every length around the block and padding edges
// against the system Python's digest, taken whole and in pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/sha1.h"
#include "tests/support/hexbytes.h"
#include "tests/support/oracle.h"

namespace {

using testsupport::Hex;

std::string DigestHex(const std::string& message) {
  uint8_t d[SHA1_DIGEST_BYTES];
  Sha1Digest(message.data(), message.size(), d);
  return Hex(d, sizeof d);
}

TEST(Sha1, PublishedVectors) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.digest, DigestHex(c.message)) << c.message.size() << " bytes";
}

// Lengths 0 to 200 cross one, two and three blocks and every place the length can fall in the
// padding; each message is also fed in pieces of 1, 7 and 63 bytes.
TEST(Sha1, EveryLengthAgainstOracle) {
  std::vector<std::string> messages;
  for (size_t n = 0; n <= 200; ++n) {
    std::string m;
    for (size_t i = 0; i < n; ++i) m.push_back(char((i * 37 + n * 11 + 5) & 0xFF));
    messages.push_back(m);
  }
  std::string path = testsupport::TempCaseFile("sha1");
  {
    std::ofstream f(path);
    for (const std::string& m : messages) {
      std::string hex = Hex(reinterpret_cast<const uint8_t*>(m.data()), m.size());
      f << (hex.empty() ? "-" : hex) << "\n";
    }
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/core/oracles/sha1_digest.py", path);
  std::remove(path.c_str());
  ASSERT_EQ(0, r.exitCode) << r.output;
  std::istringstream expected(r.output);
  for (const std::string& m : messages) {
    std::string want;
    ASSERT_TRUE(std::getline(expected, want));
    EXPECT_EQ(want, DigestHex(m)) << m.size() << " bytes whole";
    for (size_t piece : {size_t(1), size_t(7), size_t(63)}) {
      Sha1 sha;
      Sha1Init(&sha);
      for (size_t at = 0; at < m.size(); at += piece) Sha1Update(&sha, m.data() + at, std::min(piece, m.size() - at));
      uint8_t d[SHA1_DIGEST_BYTES];
      Sha1Final(&sha, d);
      EXPECT_EQ(want, Hex(d, sizeof d)) << m.size() << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
