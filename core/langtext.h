// Interface texts by identifier: id = (language << 24) | index, language 0 = the current one.
// Each language has a table of LANG_TEXT_COUNT texts; a text that a language lacks comes from the
// first of languages 1-7 that has one, so English fills every gap of a translation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr uint32_t LANG_ENGLISH = 1;
constexpr uint32_t LANG_CHINESE = 2;
constexpr uint32_t LANG_FRENCH = 3;
constexpr uint32_t LANG_GERMAN = 4;
constexpr uint32_t LANG_SPANISH = 5;
constexpr uint32_t LANG_DUTCH = 6;
constexpr uint32_t LANG_PORTUGUESE = 7;
constexpr uint32_t LANG_COUNT = 7;

constexpr uint32_t LANG_LAST_INDEX = 2546;  // the end marker "LASTSTRING"
constexpr size_t LANG_TEXT_COUNT = LANG_LAST_INDEX + 1;
constexpr uint32_t LANG_ERROR_MESSAGE_BASE = 647;  // the message of error n is text 647 + n

constexpr uint32_t LangTextId(uint32_t language, uint32_t index) { return language << 24 | index; }

// The text of id in its language (see above); null beyond the last index or when no language has it.
const char16_t* GetLangString(uint32_t id);

// ---- The tables as data ----
// A range is one data file's share of one language's table: {index, text} pairs in any order.
struct LangTextEntry {
  uint16_t index;
  const char16_t* text;
};
struct LangTextRange {
  uint32_t language;
  std::span<const LangTextEntry> entries;
};
// Every range the system carries (core/langtext/ranges.cpp lists them).
std::span<const LangTextRange* const> LangTextRanges();

// One language's table; a language without texts has no table.
using LangTable = std::array<const char16_t*, LANG_TEXT_COUNT>;
using LangTableSet = std::array<const LangTable*, LANG_COUNT>;
// The lookup rule over a set of tables, with the language that language byte 0 stands for.
const char16_t* LookupLangText(const LangTableSet& tables, uint32_t id, uint32_t currentLanguage);
