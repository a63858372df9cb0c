// A synthetic font for exact layout and pixel checks: every character a solid box of a known
// advance, in bitmap strikes at the eight pixel sizes (8 to 22) with the line-height table's
// ascents, so that every size index measures the same advances. It stands in for faces 1 to 3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eqwtest {

// The advance of a character at every size: 3 to 7 pixels, odd and even.
int32_t SyntheticAdvance(char16_t c);
// The characters the font holds: printable ASCII and the equation writer's own characters.
const std::vector<char16_t>& SyntheticCharacters();
// The font file's bytes (an sfnt with embedded bitmap strikes only).
std::vector<uint8_t> BuildSyntheticFont();
// The font's file, written once per process.
const std::string& SyntheticFontPath();
// Puts the font in place for faces 1-3 (fresh engine).
const std::string& InstallSyntheticFont();
// Back to the built-in faces.
void RemoveSyntheticFont();

}  // namespace eqwtest
