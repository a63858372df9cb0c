// Reed-Solomon coders over GF(2^M) with α the class of x: the field's antilog and log tables and the
// generator polynomial in log form, and the systematic encoder's shift register.
#pragma once

#include <array>
#include <cstdint>

constexpr int NAND_RS_MAX_ROOTS = 16;

template <int M>
struct NandRsCoder {
  static constexpr int N = (1 << M) - 1;  // symbols per full code word; also the log of zero
  std::array<uint16_t, N + 1> antilog{};  // antilog[N] = 0
  std::array<uint16_t, N + 1> log{};      // log[0] = N
  std::array<uint16_t, NAND_RS_MAX_ROOTS + 1> generatorLog{};  // coefficient of x^i; x^nroots is 1
  int nroots = 0;
};

// Builds the field of the polynomial fieldPoly (bit i = coefficient of x^i) and the generator with the
// roots α^firstRoot to α^(firstRoot + nroots - 1). False when fieldPoly is not primitive of degree M or
// the other parameters are out of range.
template <int M>
constexpr bool BuildNandRsCoder(unsigned fieldPoly, int firstRoot, int nroots, NandRsCoder<M>& c) {
  constexpr int N = NandRsCoder<M>::N;
  if ((fieldPoly >> M) != 1 || nroots < 1 || nroots > NAND_RS_MAX_ROOTS || firstRoot < 0 || firstRoot >= N) {
    return false;
  }
  // x must run through every non-zero element before it comes back to 1.
  unsigned sr = 1;
  for (int i = 0; i < N; ++i) {
    if (i > 0 && sr == 1) return false;
    c.antilog[i] = static_cast<uint16_t>(sr);
    c.log[sr] = static_cast<uint16_t>(i);
    sr <<= 1;
    if (sr & (1u << M)) sr ^= fieldPoly;
  }
  if (sr != 1) return false;
  c.antilog[N] = 0;
  c.log[0] = static_cast<uint16_t>(N);

  // Multiply out (x + α^r) for each root, in polynomial form.
  std::array<uint16_t, NAND_RS_MAX_ROOTS + 1> g{};
  g[0] = 1;
  for (int i = 0; i < nroots; ++i) {
    const int root = (firstRoot + i) % N;
    g[i + 1] = 1;
    for (int j = i; j >= 0; --j) {
      const uint16_t scaled = g[j] ? c.antilog[(c.log[g[j]] + root) % N] : 0;
      g[j] = static_cast<uint16_t>((j > 0 ? g[j - 1] : 0) ^ scaled);
    }
  }
  for (int i = 0; i <= nroots; ++i) c.generatorLog[i] = c.log[g[i]];
  c.nroots = nroots;
  return true;
}

// Parity of count data symbols, first symbol highest: parity[nroots - 1] is the highest cell.
template <int M>
constexpr void NandRsParity(const NandRsCoder<M>& c, const uint16_t* data, int count, uint16_t* parity) {
  constexpr int N = NandRsCoder<M>::N;
  const int top = c.nroots - 1;
  const auto times = [&c](int feedback, int j) -> uint16_t {
    const int g = c.generatorLog[j];
    if (g == N) return 0;
    const int sum = feedback + g;
    return c.antilog[sum >= N ? sum - N : sum];
  };
  for (int j = 0; j <= top; ++j) parity[j] = 0;
  for (int i = 0; i < count; ++i) {
    const int feedback = c.log[data[i] ^ parity[top]];
    if (feedback == N) {
      for (int j = top; j > 0; --j) parity[j] = parity[j - 1];
      parity[0] = 0;
      continue;
    }
    for (int j = top; j > 0; --j) parity[j] = parity[j - 1] ^ times(feedback, j);
    parity[0] = times(feedback, 0);
  }
}
