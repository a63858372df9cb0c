// Reed-Solomon over GF(2^9) for Sigmatel sectors and metadata: bytes packed into 9-bit symbols least
// significant bit first, placed as the high-order part of a shortened 511-symbol code word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/pcflasher/nand/nandrs.h"

using NandRs9Coder = NandRsCoder<9>;

// The parity of size bytes (at most 512) with the coder's roots, highest-order symbol first, unpacked
// least significant bit first into 9 · nroots / 8 bytes (rounded up) at code.
void SigmatelRsCode(const NandRs9Coder& coder, const uint8_t* bytes, size_t size, uint8_t* code);
