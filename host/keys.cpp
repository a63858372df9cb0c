/*
 * Translates between OS key codes, calculator key numbers and key names by linear search of two
 * constant tables. The code table serves both directions and the name table both parsing and the
 * help text, so each pair cannot drift apart.
 */
#include "host/keys.h"

#include <cctype>
#include <cstdlib>

namespace devicefw_host {
namespace {

struct CodeKey {
  uint16_t code;
  int key;
};

// The OS key code table of the keyboard.
constexpr CodeKey kCodes[] = {
    {1, 4},    {2, 7},    {3, 2},    {4, 8},    {5, 12},   {12, 19},  {13, 30},  {32, 49},  {48, 47},
    {51, 44},  {65, 14},  {66, 15},  {67, 16},  {68, 17},  {69, 18},  {70, 20},  {71, 21},  {72, 22},
    {73, 23},  {74, 24},  {75, 25},  {76, 26},  {77, 27},  {78, 28},  {79, 29},  {80, 31},  {81, 32},
    {82, 33},  {83, 34},  {84, 35},  {85, 37},  {86, 38},  {87, 39},  {88, 40},  {89, 42},  {90, 43},
    {131, 46}, {139, 41}, {145, 1},  {147, 13}, {149, 3},  {177, 0},  {178, 6},  {179, 11}, {180, 9},
    {181, 10}, {182, 36}, {183, 45}, {184, 48}, {185, 50}, {0xE047, 5},
};

struct NamedKey {
  const char* name;
  int key;
};

constexpr NamedKey kNames[] = {
    {"HELP", 3}, {"ESC", 4},   {"HOME", 5},   {"UP", 2},    {"LEFT", 7},  {"RIGHT", 8},
    {"DOWN", 12}, {"DEL", 19}, {"ENTER", 30}, {"ALPHA", 36}, {"SHIFT", 41}, {"ON", 46},
};

}  // namespace

int KeyNumberOfOsCode(uint32_t osCode) {
  for (const CodeKey& c : kCodes)
    if (c.code == osCode) return c.key;
  return -1;
}

uint16_t OsCodeOfKey(int key) {
  for (const CodeKey& c : kCodes)
    if (c.key == key) return c.code;
  return 0;
}

int ParseKey(const std::string& text) {
  if (text.empty()) return -1;
  std::string upper;
  // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
  for (char ch : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const NamedKey& n : kNames)
    if (upper == n.name) return n.key;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The digit test refuses the leading blanks and signs that strtol accepts; "7x" fails on its
  // remainder, and an overflowing number is clamped by strtol and so fails the range.
  if (*end != 0 || !std::isdigit(static_cast<unsigned char>(text[0])) || v < 0 || v >= KEY_COUNT) return -1;
  return static_cast<int>(v);
}

std::string KeyNameList() {
  std::string s;
  for (const NamedKey& n : kNames) {
    if (!s.empty()) s += ' ';
    s += std::string(n.name) + "=" + std::to_string(n.key);
  }
  return s;
}

}  // namespace devicefw_host
