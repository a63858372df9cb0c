/*
 * Computes SHA-1 over a message fed in pieces. Sha1Init sets the starting state, Sha1Update
 * gathers bytes in block and runs Compress whenever it fills, and Sha1Final pads, compresses the
 * tail and writes the digest, so the calls must come in that order. Between calls used stays below
 * 64, which leaves room for the first padding byte.
 */
#include "core/sha1.h"

#include <cstring>

namespace {

inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Compress(uint32_t state[5], const uint8_t block[SHA1_BLOCK_BYTES]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
           uint32_t(block[4 * i + 3]);
  // Each later word mixes four earlier ones: w[16] comes from w[13], w[8], w[2] and w[0].
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    // The order matters: each word is read here before a later line overwrites it.
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void Sha1Init(Sha1* sha) {
  sha->state[0] = 0x67452301;
  sha->state[1] = 0xEFCDAB89;
  sha->state[2] = 0x98BADCFE;
  sha->state[3] = 0x10325476;
  sha->state[4] = 0xC3D2E1F0;
  sha->length = 0;
  sha->used = 0;
  std::memset(sha->block, 0, sizeof sha->block);
}

void Sha1Update(Sha1* sha, const void* bytes, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  sha->length += size;
  while (size > 0) {
    size_t take = SHA1_BLOCK_BYTES - sha->used;
    if (take > size) take = size;
    std::memcpy(sha->block + sha->used, p, take);
    sha->used += take;
    p += take;
    size -= take;
    if (sha->used == SHA1_BLOCK_BYTES) {
      Compress(sha->state, sha->block);
      sha->used = 0;
    }
  }
}

void Sha1Final(Sha1* sha, uint8_t digest[SHA1_DIGEST_BYTES]) {
  uint64_t bits = sha->length * 8;
  sha->block[sha->used++] = 0x80;
  // The last 8 bytes must still be free after the 0x80 byte: a 55-byte message gives used 56 and
  // fits, a 56-byte one gives 57 and takes a second block.
  if (sha->used > SHA1_BLOCK_BYTES - 8) {  // no room for the length: one more block
    std::memset(sha->block + sha->used, 0, SHA1_BLOCK_BYTES - sha->used);
    Compress(sha->state, sha->block);
    sha->used = 0;
  }
  std::memset(sha->block + sha->used, 0, SHA1_BLOCK_BYTES - 8 - sha->used);
  // Big-endian: i = 0 puts the lowest byte in block[63].
  for (int i = 0; i < 8; ++i) sha->block[SHA1_BLOCK_BYTES - 1 - i] = uint8_t(bits >> (8 * i));
  Compress(sha->state, sha->block);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(sha->state[i] >> (24 - 8 * j));
  sha->used = 0;
}

void Sha1Digest(const void* bytes, size_t size, uint8_t digest[SHA1_DIGEST_BYTES]) {
  Sha1 sha;
  Sha1Init(&sha);
  Sha1Update(&sha, bytes, size);
  Sha1Final(&sha, digest);
}
