/*
 * Decodes packed help strings and serves topic texts from the store in use. A topic's text block
 * holds its strings back to back with no index, so reaching one means decoding those before it.
 * GetHelpText picks a language, locates the body through LocateHelpString and decodes it with
 * ReadPackedText, where a BitReader supplies codes and a Decoder turns them into characters or
 * mode changes. The about topic then passes through ExpandAboutText. Lookups go through
 * CurrentHelpStore, so a store set by UseHelpStore must outlive its use.
 */
#include "ui/services/helpstore.h"

#include <cstring>
#include <iterator>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "numbers/packed.h"
#include "platform/mirel/mirel.h"

// A const at namespace scope is local to its file unless declared extern, so this declaration is
// what links to the definition.
extern const HelpStore FIRMWARE_HELP_STORE;

namespace {

const HelpStore* g_store = nullptr;

enum class Mode { SEVEN, FIVE, SIXTEEN };

// Bits of the string's stream, least significant first; past end every bit reads as missing.
class BitReader {
 public:
  BitReader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
  // Loads whole bytes only until enough bits are pending. Requests go up to 16 bits, so at most 15
  // + 8 = 23 bits are held and the 32-bit accumulator cannot overflow.
  bool Take(int bits, uint32_t* value) {
    while (pending_ < bits) {
      if (at_ >= end_) return false;
      accumulator_ |= uint32_t(*at_++) << pending_;
      pending_ += 8;
    }
    *value = accumulator_ & ((1u << bits) - 1);
    accumulator_ >>= bits;
    pending_ -= bits;
    return true;
  }
  const uint8_t* At() const { return at_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  uint32_t accumulator_ = 0;
  int pending_ = 0;
};

// The character a 7-bit code stands for, as the one-character escape of 5-bit mode reads it.
char16_t SevenBitCharacter(uint32_t code, const char16_t* substitution) {
  // Codes 21 to 31 index the table from 0, so 21 gives its first character; without a table they
  // stand for themselves.
  if (code >= 21 && code <= 31 && substitution) return substitution[code - 21];
  return char16_t(code);
}

// Tracks the lasting mode (base) and the current one. A temporary change leaves base alone, and
// mode returns to it once run characters have come out; mode codes do not count towards run.
struct Decoder {
  Mode base;
  Mode mode;
  int32_t run = 0;  // characters left in a temporary mode
  const char16_t* substitution;

  void Permanent(Mode m) {
    base = mode = m;
    run = 0;
  }
  void Temporary(Mode m, int32_t n) {
    mode = m;
    run = n;
  }
  void Produced() {
    if (run > 0 && --run == 0) mode = base;
  }
  // One code read; true with *c set when it gives a character, false at the end of the input.
  bool Next(BitReader* bits, char16_t* c, bool* character) {
    uint32_t v = 0;
    *character = false;
    switch (mode) {
      case Mode::SEVEN:
        // Code 0 switches to 16-bit for good, 1 to 8 for that many characters; 11 switches to
        // 5-bit for good, 12 to 20 for 1 to 9 characters. So 14 means three 5-bit characters.
        if (!bits->Take(7, &v)) return false;
        if (v == 0) Permanent(Mode::SIXTEEN);
        else if (v <= 8) Temporary(Mode::SIXTEEN, int32_t(v));
        else if (v == 11) Permanent(Mode::FIVE);
        else if (v >= 12 && v <= 20) Temporary(Mode::FIVE, int32_t(v - 11));
        else {
          *c = SevenBitCharacter(v, substitution);
          *character = true;
        }
        return true;
      case Mode::FIVE:
        if (!bits->Take(5, &v)) return false;
        if (v == 0) Permanent(Mode::SEVEN);
        else if (v == 2) Permanent(Mode::SIXTEEN);
        else if (v == 1) {
          // The escaped code is always a character here, even where 7-bit mode would read it as a
          // mode change.
          if (!bits->Take(7, &v)) return false;
          *c = SevenBitCharacter(v, substitution);
          *character = true;
        } else if (v == 3) {
          if (!bits->Take(16, &v)) return false;
          *c = char16_t(v);
          *character = true;
        } else {
          *c = v == 4 ? u'\n' : v == 5 ? u' ' : char16_t(v + 91);
          *character = true;
        }
        return true;
      case Mode::SIXTEEN:
        if (!bits->Take(16, &v)) return false;
        if (v == 0) Permanent(Mode::SEVEN);
        else if (v <= 8) Temporary(Mode::SEVEN, int32_t(v));
        else {
          *c = char16_t(v);
          *character = true;
        }
        return true;
    }
    return false;
  }
};

}  // namespace

const HelpStore& CurrentHelpStore() { return g_store ? *g_store : FIRMWARE_HELP_STORE; }

void UseHelpStore(const HelpStore* store) { g_store = store; }

// The low six bits of the first byte are the count; bit 0x40 adds a second byte above them. 0xC5
// 0x01 gives 5 + 64 = 69, and the largest count is 16383.
int32_t PackedTextCount(const uint8_t* string, const uint8_t* end) {
  if (!string || string >= end || string[0] == 0) return 0;
  int32_t count = string[0] & 0x3F;
  if (string[0] & 0x40) count |= string + 1 < end ? int32_t(string[1]) << 6 : 0;
  return count;
}

const uint8_t* ReadPackedText(const uint8_t* string, const uint8_t* end, const char16_t* substitution,
                              int32_t limit, char16_t* out) {
  // Terminated first, so that the early returns below leave an empty text.
  if (out && limit > 0) out[0] = 0;
  if (!string || string >= end) return string;
  const uint8_t first = *string++;
  if (first == 0) return string;
  const int32_t count = PackedTextCount(string - 1, end);
  if (first & 0x40) {
    if (string >= end) return string;
    ++string;
  }
  int32_t wanted = count;
  // A limit of 4 on a 10-character string decodes three characters, and the returned pointer is
  // then inside the string. Only a call without out reaches the next string.
  if (out) wanted = limit > 0 ? (count < limit - 1 ? count : limit - 1) : 0;
  const Mode start = (first & 0x80) ? Mode::SEVEN : Mode::SIXTEEN;
  Decoder decoder{start, start, 0, substitution};
  BitReader bits(string, end);
  int32_t produced = 0;
  while (produced < wanted) {
    char16_t c = 0;
    bool character = false;
    if (!decoder.Next(&bits, &c, &character)) break;
    if (!character) continue;
    if (out) out[produced] = c;
    ++produced;
    decoder.Produced();
  }
  if (out && limit > 0) out[produced] = 0;
  // Strings start on byte boundaries: after a first byte of 0x83, three 7-bit characters take 21
  // bits, so three bytes are read and the spare three bits are dropped.
  return bits.At();
}

const uint8_t* HelpTextReader(const uint8_t* string, int32_t limit, char16_t* out) {
  const HelpStore& store = CurrentHelpStore();
  return ReadPackedText(string, store.stringsEnd, store.substitution, limit, out);
}

const uint8_t* SkipHelpString(const uint8_t* string) { return HelpTextReader(string, 0, nullptr); }

// An empty table gives -1, which callers must test before indexing.
int32_t HelpTopicIndex(int32_t topic) {
  const int32_t count = CurrentHelpStore().topicCount;
  return topic >= 0 && topic < count ? topic : count - 1;
}

const uint8_t* HelpTopicString(int32_t topic, int32_t i) {
  const HelpStore& store = CurrentHelpStore();
  const int32_t index = HelpTopicIndex(topic);
  if (index < 0) return nullptr;
  const uint8_t* s = store.topics[index].textBlock;
  if (!s || s < store.stringsBegin) return nullptr;
  // Each skip moves at least one byte, since an empty string is a single 0, so the walk ends at
  // the store's end at the latest.
  for (int32_t k = 0; k < i && s && s < store.stringsEnd; ++k) s = SkipHelpString(s);
  return s && s < store.stringsEnd ? s : nullptr;
}

HelpStringPlace LocateHelpString(int32_t topic, int32_t n) {
  const uint8_t* s = HelpTopicString(topic, 2 * HELP_STRINGS_PER_LANGUAGE_KIND + n);
  return {PackedTextCount(s, CurrentHelpStore().stringsEnd) + 1, s};
}

char16_t* GetHelpText(int32_t topic, int32_t n, int32_t capacity, char16_t* buffer) {
  // Both n and the stored language count from 1, the table from 0.
  int32_t language = n != 0 ? n - 1 : (gCalcState ? gCalcState->persistent.language - 1 : 0);
  HelpStringPlace place{1, nullptr};
  if (language >= 0 && language < HELP_STRINGS_PER_LANGUAGE_KIND) place = LocateHelpString(topic, language);
  // A count of 1 is the terminator alone, so the search goes on until a language has text.
  for (int32_t l = 0; place.units <= 1 && l < HELP_STRINGS_PER_LANGUAGE_KIND; ++l) place = LocateHelpString(topic, l);
  if (place.units <= 1) return nullptr;
  char16_t* text = buffer;
  if (!text) {
    capacity = place.units;
    text = static_cast<char16_t*>(MemAlloc(size_t(capacity) * sizeof(char16_t)));
    if (!text) return nullptr;
  }
  HelpTextReader(place.string, capacity, text);
  if (HelpTopicIndex(topic) != HELP_TOPIC_ABOUT) return text;
  // If expansion runs out of memory, the text is returned with its placeholders. Otherwise the
  // expanded copy is either copied into the caller's buffer and freed, or replaces the allocated
  // text.
  char16_t* expanded = ExpandAboutText(text);
  if (!expanded) return text;
  if (buffer) {
    WideCopyN(buffer, expanded, size_t(capacity));
    MemFree(expanded);
    return buffer;
  }
  MemFree(text);
  return expanded;
}

namespace {

// The build's date as the digits of a packed real (month, day, year: 12 16 2026) and its number.
constexpr PackedReal BUILD_DATE{0x0121620260000007ull};
constexpr int32_t BUILD_NUMBER = 1;

// The four digits' words read in hexadecimal, so that their BCD digits show as decimal.
void AppendHex(char16_t* out, size_t* at, uint32_t value) {
  char buffer[16];
  for (const char* p = IntToText(int32_t(value), buffer, sizeof buffer, 16); *p; ++p) out[(*at)++] = char16_t(*p);
}

void AppendAscii(char16_t* out, size_t* at, const char* text) {
  for (; *text; ++text) out[(*at)++] = char16_t(static_cast<unsigned char>(*text));
}

struct AboutTexts {
  char16_t version[48] = {};
  char16_t os[20] = {};
  char16_t osBuild[12] = {};
};

AboutTexts MakeAboutTexts() {
  AboutTexts t;
  // The shift drops seven hex digits and the cast the leading zero, leaving month, day and year;
  // they are printed year first.
  const uint32_t digits = uint32_t(BUILD_DATE.word >> 28);  // the top eight digits
  size_t at = 0;
  AppendHex(t.version, &at, digits & 0xFFFF);
  t.version[at++] = u' ';
  AppendHex(t.version, &at, digits >> 24);
  t.version[at++] = u' ';
  AppendHex(t.version, &at, (digits >> 16) & 0xFF);
  t.version[at++] = u' ';
  t.version[at++] = u'(';
  char buffer[16];
  AppendAscii(t.version, &at, IntToText(BUILD_NUMBER, buffer, sizeof buffer, 10));
  t.version[at++] = u')';
  t.version[at] = 0;
  mirel::SystemRecord record;
  // If the read fails, both system texts stay empty and their placeholders expand to nothing.
  if (mirel::SystemRecordRead(&record) == 0) {
    size_t n = 0;
    for (; n < sizeof record.osText && n + 1 < std::size(t.os) && record.osText[n]; ++n)
      t.os[n] = char16_t(static_cast<unsigned char>(record.osText[n]));
    t.os[n] = 0;
    IntToWide(record.buildNumber, t.osBuild, 10);
  }
  return t;
}

const char16_t* Placeholder(const char16_t* at, const AboutTexts& t) {
  // Testing the second unit for 0 first keeps the third from being read past the terminator. The
  // answer may point into t, which must outlive it.
  if (at[0] != u'|' || at[1] == 0 || at[2] != u'|') return nullptr;
  switch (at[1]) {
    case u'V': return t.version;
    case u'C': return u"1.1.0";
    case u'O': return t.os;
    case u'S': return t.osBuild;
    default: return nullptr;
  }
}

}  // namespace

char16_t* ExpandAboutText(const char16_t* text) {
  if (!text) return nullptr;
  const AboutTexts t = MakeAboutTexts();
  size_t units = 0;
  // Measures first, then writes with the same steps, so the two loops must stay alike. "a|C|b"
  // needs 1 + 5 + 1 units and a terminator.
  for (const char16_t* p = text; *p;) {
    const char16_t* with = Placeholder(p, t);
    units += with ? WideLength(with) : 1;
    p += with ? 3 : 1;
  }
  auto* out = static_cast<char16_t*>(MemAlloc((units + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  size_t at = 0;
  for (const char16_t* p = text; *p;) {
    if (const char16_t* with = Placeholder(p, t)) {
      for (; *with; ++with) out[at++] = *with;
      p += 3;
    } else {
      out[at++] = *p++;
    }
  }
  out[at] = 0;
  return out;
}

int32_t HelpExampleCount(int32_t topic) {
  const HelpStore& store = CurrentHelpStore();
  const int32_t index = HelpTopicIndex(topic);
  const char16_t* examples = index < 0 ? nullptr : store.topics[index].examples;
  if (!examples) return 0;
  // Entries are one more than the separators: "a;b;c" counts 3, and an empty but present text
  // counts 1.
  int32_t count = 1;
  for (; *examples; ++examples) count += *examples == u';';
  return count;
}

// The list's first word is its count, so the topic numbers themselves are not read.
int32_t HelpRelatedCount(int32_t topic) {
  const HelpStore& store = CurrentHelpStore();
  const int32_t index = HelpTopicIndex(topic);
  const uint16_t* related = index < 0 ? nullptr : store.topics[index].related;
  return related ? related[0] : 0;
}
