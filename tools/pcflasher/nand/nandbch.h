// Samsung BCH codes: the remainder of the sector's bits (most significant bit of each byte first)
// times x^n modulo the generator g(x), stored big-endian. No erased-sector mask is applied here.
#pragma once

#include <cstdint>

// 4-bit: n = 53, the remainder shifted left by 3 into 7 bytes.
void Bch53Code(const uint8_t* sector, uint8_t code[7]);
// 8-bit: n = 104, 13 bytes.
void Bch104Code(const uint8_t* sector, uint8_t code[13]);
