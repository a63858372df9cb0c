// The help topic store: the topic table, its packed strings and their reader, a topic's body in
// the current language, and the placeholders of the "about" topic.
#pragma once

#include <cstdint>

#include "ui/services/helptopic.h"

constexpr int32_t HELP_SUBSTITUTION_COUNT = 11;  // characters of 7-bit codes 21 to 31
constexpr int32_t HELP_TOPIC_ABOUT = 1;
constexpr int32_t HELP_STRINGS_PER_LANGUAGE_KIND = 7;  // titles 0-6, short titles 7-13, bodies 14-20

// A table of topics and the bytes its text blocks point into (bounds for the reader).
struct HelpStore {
  const HelpTopic* topics = nullptr;
  int32_t topicCount = 0;
  const uint8_t* stringsBegin = nullptr;
  const uint8_t* stringsEnd = nullptr;
  const char16_t* substitution = nullptr;  // HELP_SUBSTITUTION_COUNT characters
};

// The store in use (the firmware's own unless a test put another in place).
const HelpStore& CurrentHelpStore();
void UseHelpStore(const HelpStore* store);  // null: the firmware's own

// One packed string decoded into out (at most limit - 1 characters and a 0); the answer points
// just after the last byte read. Without out the whole string is read and nothing is stored.
// Nothing at or after end is read: a string cut there ends early.
const uint8_t* ReadPackedText(const uint8_t* string, const uint8_t* end, const char16_t* substitution,
                              int32_t limit, char16_t* out);
// The same over the current store.
const uint8_t* HelpTextReader(const uint8_t* string, int32_t limit, char16_t* out);
const uint8_t* SkipHelpString(const uint8_t* string);
// The character count of a packed string (its first one or two bytes).
int32_t PackedTextCount(const uint8_t* string, const uint8_t* end);

// Topic numbers outside the table stand for its last topic.
int32_t HelpTopicIndex(int32_t topic);
// String 14 + n of the topic's text block: its character count + 1 and where it begins.
struct HelpStringPlace {
  int32_t units;
  const uint8_t* string;
};
HelpStringPlace LocateHelpString(int32_t topic, int32_t n);
// String i (0 to 20) of the topic's text block, null past the store.
const uint8_t* HelpTopicString(int32_t topic, int32_t i);

// The body of the topic: n = 0 the current language, else language n - 1; an empty body falls back
// to the languages in table order; null when all are empty. Without buffer a new text the caller
// frees; with one, at most capacity - 1 characters go into it. Topic 1 has its placeholders expanded.
char16_t* GetHelpText(int32_t topic, int32_t n, int32_t capacity, char16_t* buffer);
// A new text with "|V|", "|C|", "|O|" and "|S|" replaced; any other "|" kept. Null without room.
char16_t* ExpandAboutText(const char16_t* text);

int32_t HelpExampleCount(int32_t topic);
int32_t HelpRelatedCount(int32_t topic);
