/*
 * Reads titles, labels, examples and related topics out of the current help store. A topic number
 * is first turned into a store index, and a negative index leads to empty text, or to −1 for a
 * related topic. A topic's text block holds packed strings, reached by skipping those before them:
 * the titles by language, then the labels by language. Examples are pieces of one text, copied one
 * at a time into a shared buffer.
 */
#include "home/help/helptopicreaders.h"

#include <string>

#include "core/calcstate.h"
#include "ui/services/helpstore.h"

namespace _help {
namespace {

// Language 3, for example, has its title in string 2 and its label in string 7 + 3 − 1 = 9.
constexpr int32_t LANGUAGES = HELP_STRINGS_PER_LANGUAGE_KIND;
constexpr int32_t LABELS_FIRST = HELP_STRINGS_PER_LANGUAGE_KIND;

std::u16string g_example;  // as long as the example: a fixed buffer would cut long ones

const uint8_t* TopicBlock(int32_t topic) {
  const int32_t index = HelpTopicIndex(topic);
  return index < 0 ? nullptr : CurrentHelpStore().topics[index].textBlock;
}

// String i of the topic into out; 1 when it is not empty.
int32_t ReadString(int32_t topic, int32_t i, char16_t* out) {
  ReadHelpString(TopicBlock(topic), i, out, HELP_TITLE_UNITS);
  return out[0] != 0;
}

// The first of strings first .. first + 6 that is neither empty nor starts with a space.
int32_t FirstUsable(int32_t topic, int32_t first, char16_t* out) {
  for (int32_t i = first; i < first + LANGUAGES; ++i)
    if (ReadString(topic, i, out) && out[0] != u' ') return 1;
  // The last string tried may have left text that starts with a space in out.
  out[0] = 0;
  return 0;
}

const char16_t* ExamplesText(int32_t topic) {
  const HelpStore& store = CurrentHelpStore();
  const int32_t index = HelpTopicIndex(topic);
  return index < 0 ? nullptr : store.topics[index].examples;
}

const char16_t* SkipBlanks(const char16_t* p) {
  while (*p && *p <= u' ') ++p;
  return p;
}

}  // namespace

int32_t HelpLanguage() {
  const int32_t language = gCalcState ? gCalcState->persistent.language : 1;
  return language >= 1 && language <= LANGUAGES ? language : 1;
}

const uint8_t* ReadHelpString(const uint8_t* block, int32_t n, char16_t* out, int32_t limit) {
  if (!block) {
    if (out && limit > 0) out[0] = 0;
    return nullptr;
  }
  for (int32_t k = 0; k < n; ++k) block = SkipHelpString(block);
  return HelpTextReader(block, limit, out);
}

int32_t TopicTitle(int32_t topic, char16_t* out) {
  // A title in the set language is taken even if it starts with a space; that test applies to the
  // fall-backs.
  if (ReadString(topic, HelpLanguage() - 1, out)) return 1;
  return FirstUsable(topic, 0, out);
}

int32_t TopicLabel(int32_t topic, char16_t* out) {
  const int32_t language = HelpLanguage();
  if (ReadString(topic, LABELS_FIRST + language - 1, out)) return 1;
  if (ReadString(topic, language - 1, out)) return 1;
  if (FirstUsable(topic, LABELS_FIRST, out)) return 1;
  return TopicTitle(topic, out);
}

int32_t ExampleCount(int32_t topic) { return HelpExampleCount(topic); }

const char16_t* Example(int32_t topic, int32_t n) {
  g_example.clear();
  const char16_t* p = ExamplesText(topic);
  if (!p || n < 0) return g_example.c_str();
  p = SkipBlanks(p);
  // For "a; b" and n = 1 the scan stops at the semicolon, skips the blank and copies "b"; n = 2
  // meets the end first and answers empty text.
  for (int32_t k = 0; k < n; ++k) {
    while (*p && *p != u';') ++p;
    if (!*p) return g_example.c_str();
    p = SkipBlanks(p + 1);
  }
  while (*p && *p != u';') g_example.push_back(*p++);
  return g_example.c_str();
}

int32_t RelatedCount(int32_t topic) { return HelpRelatedCount(topic); }

int32_t RelatedTopic(int32_t topic, int32_t k) {
  const HelpStore& store = CurrentHelpStore();
  const int32_t index = HelpTopicIndex(topic);
  const uint16_t* related = index < 0 ? nullptr : store.topics[index].related;
  // The list starts with its count: in {2, 15, 40}, k = 1 gives 40 and k = 2 gives −1.
  return related && k >= 0 && k < related[0] ? related[1 + k] : -1;
}

}  // namespace _help
