// SHA-1 message digest (the exam indicator seeds its generators from one).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t SHA1_DIGEST_BYTES = 20;
constexpr size_t SHA1_BLOCK_BYTES = 64;

struct Sha1 {
  uint32_t state[5];
  uint64_t length;  // bytes taken so far
  uint8_t block[SHA1_BLOCK_BYTES];
  size_t used;  // bytes waiting in block
};

void Sha1Init(Sha1* sha);
// Takes the next bytes of the message; any split of the message gives the same digest.
void Sha1Update(Sha1* sha, const void* bytes, size_t size);
// Pads, writes the 20-byte digest (big-endian words, as the standard prints it) and leaves sha spent.
void Sha1Final(Sha1* sha, uint8_t digest[SHA1_DIGEST_BYTES]);
// The digest of one whole message.
void Sha1Digest(const void* bytes, size_t size, uint8_t digest[SHA1_DIGEST_BYTES]);
