// What the help viewer reads of a topic: its title and tree label in the current language with
// their fall-backs, its examples one by one and the count of its related topics.
#pragma once

#include <cstdint>

constexpr int32_t HELP_TITLE_UNITS = 40;  // titles and labels: 39 characters and the terminator

namespace _help {

// Skips n packed strings of the block and decodes the next into out (at most limit − 1 characters
// and a 0); the answer points after it. Null block: out is emptied and null answered.
const uint8_t* ReadHelpString(const uint8_t* block, int32_t n, char16_t* out, int32_t limit);
// String language − 1 of the topic; when empty, the first of strings 0 to 6 that is neither empty
// nor starts with a space. 1 with a title in out (HELP_TITLE_UNITS units), 0 when out is empty.
int32_t TopicTitle(int32_t topic, char16_t* out);
// String language + 6, else the title string of the language, else the first usable of strings 7
// to 13, else TopicTitle.
int32_t TopicLabel(int32_t topic, char16_t* out);
// 0 without an examples text, else 1 + its count of ";".
int32_t ExampleCount(int32_t topic);
// Example n (blanks before it skipped, up to the next ";" or the end) in the viewer's example
// buffer, which holds it whole; empty when there is no such example.
const char16_t* Example(int32_t topic, int32_t n);
int32_t RelatedCount(int32_t topic);
// Topic number k of the topic's related list (−1 when there is none).
int32_t RelatedTopic(int32_t topic, int32_t k);
// The language setting (1-7; 1 before the core exists).
int32_t HelpLanguage();

}  // namespace _help
