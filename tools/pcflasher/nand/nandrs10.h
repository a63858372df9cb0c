// Reed-Solomon over GF(2^10) (x^10 + x^3 + 1) with 8 parity symbols, the two controller forms.
#pragma once

#include <cstdint>

// Toshiba 4-bit: roots α^1 to α^8, each byte one symbol; the parity p7 (highest) to p0 as one
// 80-bit big-endian string.
void ToshibaRsCode(const uint8_t* sector, uint8_t code[10]);
// Winbond 4-bit: roots α^508 to α^515, each byte b the element (b << 2) XOR (b >> 5); the parity in
// cell form (u XOR (u >> 7)), the coefficient of x^j in bits 10j to 10j + 9 of an 80-bit little-endian value.
void WinbondRsCode(const uint8_t* sector, uint8_t code[10]);
