// One entry of the help topic table in the firmware image.
#pragma once

#include <cstdint>

constexpr int32_t HELP_TOPIC_COUNT = 1258;

// Topic lists are a 16-bit count followed by that many 16-bit topic numbers.
struct HelpTopic {
  const uint8_t* textBlock = nullptr;  // packed strings: titles, short titles and bodies per language
  const uint16_t* children = nullptr;
  const uint16_t* related = nullptr;
  const char16_t* examples = nullptr;  // entries separated by ";"
};
