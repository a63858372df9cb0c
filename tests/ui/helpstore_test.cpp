// The help store's packed strings against the encoder of tests/tools/packed_help_text.py, written
// from the format alone; topic bodies, their language fallback and the "about" placeholders.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/memory.h"
#include "platform/mirel/mirel.h"
#include "ui/services/helpstore.h"
#include "ui_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The encoder is run with these same eleven letters. They must match in content and order, or
// packed texts decode to other characters.
const char16_t SUBSTITUTION[] = u"etaoinsrhlc";

std::string RunEncoder(const std::string& arguments) { return RunToolScript("packed_help_text.py", arguments); }

// Two hex digits make one byte, so "0041" gives 0x00, 0x41. An odd digit at the end is dropped,
// and an empty line gives no bytes.
Bytes FromHex(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// The encoder writes "-" for an empty text, since reading with >> cannot yield an empty word.
// Units are stored low byte first: "b803" becomes 0x03B8.
std::u16string Utf16FromHex(const std::string& hex) {
  Bytes b = hex == "-" ? Bytes{} : FromHex(hex);
  std::u16string s;
  for (size_t i = 0; i + 1 < b.size(); i += 2) s.push_back(char16_t(b[i] | b[i + 1] << 8));
  return s;
}

// Keeps blanks, bars and an empty text together as one argument. Nothing is escaped, so a text
// must not contain an apostrophe.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The packed form of each text (UTF-8; "\n" stands for a line feed).
std::vector<Bytes> Encode(const std::vector<std::string>& texts) {
  std::string arguments = "encode etaoinsrhlc";
  for (const std::string& t : texts) arguments += " " + Quoted(t);
  std::istringstream lines(RunEncoder(arguments));
  std::vector<Bytes> out;
  for (std::string line; std::getline(lines, line);) out.push_back(FromHex(line));
  // Callers index the result by the position of their text, which holds only with one output line
  // for each text.
  EXPECT_EQ(out.size(), texts.size());
  return out;
}

// The limit counts the terminator, so a limit of 5 yields at most four characters. The position
// where reading stopped goes to next when the caller asks for it.
std::u16string Decode(const Bytes& b, int32_t limit, const uint8_t** next = nullptr) {
  // The '#' filling makes a missing terminator show up as extra characters in the compared text
  // instead of passing as a correct end.
  std::vector<char16_t> out(size_t(limit) + 1, u'#');
  const uint8_t* after = ReadPackedText(b.data(), b.data() + b.size(), SUBSTITUTION, limit, out.data());
  if (next) *next = after;
  return std::u16string(out.data());
}

TEST(PackedText, RandomTextsOfEveryModeDecodeToThemselves) {
  std::istringstream lines(RunEncoder("cases 20261216 300"));
  std::string word, subst;
  lines >> word >> subst;
  // When the output does not begin with "subst", the second word read is printed to help show what
  // the encoder said instead.
  ASSERT_EQ(word, "subst") << "encoder: " << subst;
  EXPECT_EQ(Utf16FromHex(subst), std::u16string(SUBSTITUTION));
  Bytes all;
  std::vector<std::u16string> texts;
  // Each case is a word, the text in hex and its packed form in hex. The leading word is read but
  // not checked.
  for (std::string textHex, packedHex; lines >> word >> textHex >> packedHex;) {
    const std::u16string text = Utf16FromHex(textHex);
    const Bytes packed = FromHex(packedHex);
    const uint8_t* next = nullptr;
    // One more than the text's length leaves room for the terminator, so the reader has to take in
    // the whole string.
    EXPECT_EQ(Decode(packed, int32_t(text.size()) + 1, &next), text) << packedHex;
    // Strings lie back to back without a table of offsets, so ending even one byte off would spoil
    // the reading of the following string.
    EXPECT_EQ(next, packed.data() + packed.size()) << packedHex;
    all.insert(all.end(), packed.begin(), packed.end());
    texts.push_back(text);
  }
  ASSERT_EQ(texts.size(), 300u);
  // Skipping walks string by string to the end of them all.
  const uint8_t* p = all.data();
  // A limit of 0 with no output buffer only skips. Each result is the start of the next string, so
  // one wrong step would upset the rest of the walk and miss the final end.
  for (size_t i = 0; i < texts.size(); ++i) p = ReadPackedText(p, all.data() + all.size(), SUBSTITUTION, 0, nullptr);
  EXPECT_EQ(p, all.data() + all.size());
}

TEST(PackedText, AnEmptyStringIsOneByteAndTheNextFollows) {
  std::vector<Bytes> s = Encode({"", "tea"});
  // The single byte is zero, which is why a block of zero bytes can serve as a run of empty
  // strings.
  ASSERT_EQ(s[0], Bytes{0});
  Bytes both = s[0];
  both.insert(both.end(), s[1].begin(), s[1].end());
  const uint8_t* next = nullptr;
  EXPECT_EQ(Decode(both, 10, &next), u"");
  EXPECT_EQ(next, both.data() + 1);
  std::vector<char16_t> out(10);
  ReadPackedText(next, both.data() + both.size(), SUBSTITUTION, 10, out.data());
  EXPECT_EQ(std::u16string(out.data()), u"tea");
}

TEST(PackedText, AHundredCharactersTakeTheExtensionByte) {
  std::string text(100, 'x');
  Bytes b = Encode({text})[0];
  ASSERT_GE(b.size(), 2u);
  // The low six bits hold 36 and 0x40 announces the extension byte. That byte counts 64s, so 1 *
  // 64 + 36 = 100. The top bit is masked off because it is not part of the count.
  EXPECT_EQ(b[0] & 0x7F, 0x40 | 36);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(PackedTextCount(b.data(), b.data() + b.size()), 100);
  EXPECT_EQ(Decode(b, 101), std::u16string(100, u'x'));
}

TEST(PackedText, ALimitBelowTheCountStopsReading) {
  Bytes b = Encode({"The quick brown fox jumps over the lazy dog"})[0];
  const uint8_t* next = nullptr;
  // Five units are four characters and the terminator, so the text ends after the blank.
  EXPECT_EQ(Decode(b, 5, &next), u"The ");
  // A read stopped by its limit returns a place inside the string. Such a pointer must not be
  // taken for the start of the next string.
  EXPECT_LT(next, b.data() + b.size());
  // Nothing after the answer was needed: the same four come out of the bytes before it.
  std::vector<char16_t> out(8);
  ReadPackedText(b.data(), next, SUBSTITUTION, 5, out.data());
  EXPECT_EQ(std::u16string(out.data()), u"The ");
  // A limit of 1 has room for the terminator alone.
  EXPECT_EQ(Decode(b, 1), u"");
}

TEST(PackedText, AStringCutShortEndsAtTheCut) {
  Bytes b = Encode({"abcdefghijklmnopqrstuvwxyz"})[0];
  // Each proper prefix is tried, from no bytes at all up to one byte short of the whole.
  for (size_t cut = 0; cut < b.size(); ++cut) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[cut + 1]);
    std::copy(b.begin(), b.begin() + long(cut), exact.get());
    char16_t out[40];
    // The limit of 40 exceeds the 26 letters and their terminator, so only the end pointer can
    // stop the reading here.
    const uint8_t* next = ReadPackedText(exact.get(), exact.get() + cut, SUBSTITUTION, 40, out);
    EXPECT_LE(next, exact.get() + cut);
    // A shortened string must never come out with all its letters.
    EXPECT_LT(std::u16string(out).size(), 26u);
  }
}

// ---- Topics ----

struct TopicTexts {
  std::vector<std::string> strings;  // 21: titles, short titles, bodies by language
};

// Installs a small store built from the test's own texts. The store only points into bytes_ and
// topics_, so both must stay alive and unmoved while it is in use.
class HelpTopics : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    // Languages count from 1 here, while bodies are indexed from 0: language 1 reads body 0 and
    // language 3 reads body 2.
    core_->persistent.language = 1;
  }
  void TearDown() override {
    // Null goes back to the built-in store. This has to happen before the fixture's members are
    // destroyed, as the global would otherwise point at a dead store.
    UseHelpStore(nullptr);
    gCalcState = nullptr;
  }
  // Topic i gets the bodies given by language (index 0 to 6); its titles are "T<i>".
  void Build(const std::vector<std::vector<std::string>>& bodies) {
    std::vector<std::string> all;
    for (size_t i = 0; i < bodies.size(); ++i) {
      // A topic's block is 21 strings in fixed order: 14 titles and short titles, then 7 bodies.
      // Body l is therefore string 14 + l, and missing ones must still be present as empty
      // strings.
      for (int k = 0; k < 14; ++k) all.push_back(k == 0 ? "T" + std::to_string(i) : "");
      for (int l = 0; l < 7; ++l) all.push_back(l < int(bodies[i].size()) ? bodies[i][size_t(l)] : "");
    }
    std::vector<Bytes> packed = Encode(all);
    std::vector<size_t> starts;
    for (size_t i = 0; i < packed.size(); ++i) {
      // Offsets are noted instead of pointers because bytes_ may move as it grows. Strings 0, 21,
      // 42 and so on begin a topic.
      if (i % 21 == 0) starts.push_back(bytes_.size());
      bytes_.insert(bytes_.end(), packed[i].begin(), packed[i].end());
    }
    topics_.resize(bodies.size());
    // bytes_ has its final size by now, so pointers into it stay valid.
    for (size_t i = 0; i < bodies.size(); ++i) topics_[i].textBlock = bytes_.data() + starts[i];
    store_ = {topics_.data(), int32_t(topics_.size()), bytes_.data(), bytes_.data() + bytes_.size(), SUBSTITUTION};
    UseHelpStore(&store_);
  }
  // With no buffer given, GetHelpText allocates the text and the caller frees it. A null answer
  // becomes "<null>", which keeps a missing text distinct from an empty one.
  static std::u16string Text(int32_t topic, int32_t n) {
    char16_t* t = GetHelpText(topic, n, 0, nullptr);
    std::u16string s = t ? std::u16string(t) : u"<null>";
    MemFree(t);
    return s;
  }

  std::unique_ptr<CalcState> core_;
  Bytes bytes_;
  std::vector<HelpTopic> topics_;
  HelpStore store_;
};

TEST_F(HelpTopics, TheCurrentLanguageFirstThenTableOrder) {
  // The last topic has no body at all, so a topic number past the table that falls back to it is
  // seen as null.
  Build({{"zero"},
         {"|unused"},
         {"Hello", "", "Hallo"},
         {"", "", "", "Hola", "", "Ola"},
         {}});
  struct Case {
    // n = 0 asks for the current language, and n from 1 up asks for language index n - 1 whatever
    // the current language is.
    int32_t topic, n, language;
    std::u16string want;
  } cases[] = {
      {2, 0, 3, u"Hallo"},   // German is the current language
      {2, 0, 2, u"Hello"},   // French is empty: English first in table order
      {2, 2, 1, u"Hello"},   // n = 2 asks for French, which is empty
      {3, 0, 1, u"Hola"},    // English empty: Spanish is the first non-empty
      {3, 6, 1, u"Ola"},     // n = 6 is language index 5
      {4, 0, 1, u"<null>"},  // every body empty
      {99, 0, 1, u"<null>"}, // past the table: its last topic
      {-3, 0, 1, u"<null>"},
  };
  for (const Case& c : cases) {
    // The lookup reads the language from the core object, so it must be set before the text is
    // fetched.
    core_->persistent.language = c.language;
    EXPECT_EQ(Text(c.topic, c.n), c.want) << c.topic << " " << c.n << " " << c.language;
  }
}

TEST_F(HelpTopics, ACallersBufferIsFilledWithinItsCapacity) {
  Build({{"zero"}, {"one"}, {"Fallback text"}});
  char16_t buffer[6];
  // The answer is the caller's own buffer, so there is nothing to free.
  EXPECT_EQ(GetHelpText(2, 0, 6, buffer), buffer);
  // A capacity of 6 gives five characters and the terminator.
  EXPECT_EQ(std::u16string(buffer), u"Fallb");
  HelpStringPlace place = LocateHelpString(2, 0);
  // "Fallback text" has 13 characters, and units includes the terminator. The full size is
  // reported although the buffer above was smaller.
  EXPECT_EQ(place.units, 14);
}

TEST_F(HelpTopics, TheAboutTopicExpandsItsPlaceholders) {
  // Only topic 1 is expanded as the about text, hence the empty topic 0 before it. The unknown |X|
  // and the stray bars must come through unchanged.
  Build({{""}, {"v|V| c|C| o|O| s|S| |X| a|b ||"}});
  mirel::SystemRecord record;
  // The expected system text and build number are taken from the same platform record, so they
  // need not be written out here.
  ASSERT_EQ(mirel::SystemRecordRead(&record), 0);
  std::u16string os;
  for (const char* p = record.osText; *p; ++p) os.push_back(char16_t(*p));
  std::u16string build;
  for (char ch : std::to_string(record.buildNumber)) build.push_back(char16_t(ch));
  EXPECT_EQ(Text(1, 0), u"v2026 12 16 (1) c1.1.0 o" + os + u" s" + build + u" |X| a|b ||");
}

TEST(AboutText, OnlyTheFourPlaceholdersChange) {
  struct Case {
    const char16_t* in;
    const char16_t* want;
  } cases[] = {{u"", u""}, {u"|", u"|"}, {u"|C", u"|C"}, {u"||C|", u"|1.1.0"}, {u"|c|", u"|c|"}, {u"x|C|y", u"x1.1.0y"}};
  // In "||C|" the first bar opens no placeholder and is copied alone; the second then starts |C|,
  // giving "|1.1.0". An unclosed "|C" and the lower-case |c| are left as they are.
  for (const Case& c : cases) {
    char16_t* out = ExpandAboutText(c.in);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), c.want);
    MemFree(out);
  }
}

TEST_F(HelpTopics, ExamplesAndRelatedTopicsAreCounted) {
  Build({{"a"}, {"b"}, {"c"}});
  // The first entry is the number of topics that follow: two, namely 0 and 1.
  const uint16_t related[] = {2, 0, 1};
  // The installed store points at topics_, so changes to a topic take effect without installing it
  // again.
  topics_[1].examples = u"  1+1;SIN(x);";
  topics_[1].related = related;
  topics_[2].examples = u"";
  EXPECT_EQ(HelpExampleCount(0), 0);
  EXPECT_EQ(HelpRelatedCount(0), 0);
  // The count is the separators plus one: two semicolons give 3, including the empty piece after
  // the last. An empty string therefore counts 1, and only a null pointer counts 0.
  EXPECT_EQ(HelpExampleCount(1), 3);
  EXPECT_EQ(HelpRelatedCount(1), 2);
  EXPECT_EQ(HelpExampleCount(2), 1);
}

// String i of the topic, decoded whole; false when it does not decode to its own count.
bool DecodeWhole(const uint8_t* s, std::u16string* text, const uint8_t** next) {
  // The string must belong to the store in use, because HelpTextReader and SkipHelpString are
  // given no end pointer.
  const HelpStore& store = CurrentHelpStore();
  const int32_t count = PackedTextCount(s, store.stringsEnd);
  std::vector<char16_t> out(size_t(count) + 2, u'#');
  *next = HelpTextReader(s, count + 1, out.data());
  *text = std::u16string(out.data());
  // Equal lengths rule out an early terminator. Reading and skipping must also agree on where the
  // next string starts, and that place may not lie beyond the strings.
  return int32_t(text->size()) == count && *next == SkipHelpString(s) && *next <= store.stringsEnd;
}

std::u16string EnglishTitle(int32_t topic) {
  std::u16string title;
  const uint8_t* next = nullptr;
  const uint8_t* s = HelpTopicString(topic, 0);
  // Null and undecodable strings both give "<bad>", which a comparison with a real title will not
  // match.
  return s && DecodeWhole(s, &title, &next) ? title : u"<bad>";
}

// Turns a counted list into a vector: {2, 0, 1} becomes {0, 1}. A null list is an empty one.
std::vector<uint16_t> List(const uint16_t* list) {
  return list ? std::vector<uint16_t>(list + 1, list + 1 + list[0]) : std::vector<uint16_t>{};
}

TEST(FirmwareHelpStore, HasEveryTopicAndItsStringsDecode) {
  UseHelpStore(nullptr);
  const HelpStore& store = CurrentHelpStore();
  ASSERT_EQ(store.topicCount, HELP_TOPIC_COUNT);
  size_t bytes = size_t(store.stringsEnd - store.stringsBegin);
  int32_t withText = 0;
  for (int32_t t = 0; t < store.topicCount; ++t) {
    // The topic points only at its first string; the other 20 are found by decoding each one in
    // turn.
    const uint8_t* s = store.topics[t].textBlock;
    bool any = false;
    for (int k = 0; k < 21; ++k) {
      ASSERT_NE(s, nullptr) << t;
      ASSERT_LT(s, store.stringsEnd) << t;
      std::u16string text;
      // s is passed by value as well as by address, so DecodeWhole can move it on to the next
      // string and still skip from the old start.
      ASSERT_TRUE(DecodeWhole(s, &text, &s)) << "topic " << t << " string " << k;
      // String 0 is the English title and string 14, the first after the titles, is the English
      // body.
      if (k != 0 && k != 14) EXPECT_TRUE(text.empty()) << "only English titles and bodies: " << t << " " << k;
      any = any || !text.empty();
    }
    withText += any;
  }
  std::printf("help store: %d topics (%d with text), %zu bytes of strings\n", store.topicCount, withText, bytes);
}

// The topic numbers the system's screens and tables name, with the titles those screens show.
TEST(FirmwareHelpStore, NamedTopicsHaveTheirEnglishTitles) {
  UseHelpStore(nullptr);
  struct Named {
    int32_t topic;
    std::u16string title;
  } named[] = {
      {0, u"Help Topics"},      {1, u"About"},           {3, u"Home View"},          {4, u"Home Settings"},
      {7, u"CAS View"},         {12, u"Symbolic Setup"},
      {17, u"Note"},            {59, u"Independent Variable X"},                    {348, u"Solve"},
      {355, u"Linear Solver"},  {356, u"Linear Equation Solver"},                   {374, u"Triangle Solver"},
      {421, u"Independent variable T"},                  {428, u"Independent variable \u03b8"},
      {435, u"Independent Variable N"},                  {438, u"Mathematics"},   {721, u"AND"},
      {741, u"BEGIN END"},      {830, u"FOR"},           {867, u"IF THEN"},          {1080, u"Units"},
      {1081, u"Constants"},     {1083, u"Home Vars"},    {1084, u"Real"},            {1085, u"Complex"},
      {1086, u"List"},          {1087, u"Matrix"},       {1088, u"Graphics"},        {1089, u"Settings"},
      {1104, u"Memory Manager"}, {1105, u"Character Pages"},                        {1108, u"Template Palette"},
      {1109, u"Special Characters"},                     {1110, u"Relations"},    {1171, u"\u2264"},
      {1180, u"Integer Editor"}, {1182, u"List Editor"}, {1184, u"Matrix Editor"},
      {1177, u"<"},             {1185, u"Program Catalog"}, {1186, u"Program Editor"},
      {1187, u"Program Functions"},                      {1188, u"Strings"},      {1194, u"Drawing"},
      {1240, u"Prgm. Commands"}, {1248, u"KEY"},         {1249, u"Note Catalog"},    {1250, u"Notes"},
      {1251, u"Messages"},          {1257, u"Help"},
  };
  for (const Named& n : named) EXPECT_EQ(EnglishTitle(n.topic), n.title) << n.topic;
}

TEST(FirmwareHelpStore, TheAboutTopicExpands) {
  UseHelpStore(nullptr);
  // Asking for n = 1 picks the English body without depending on the current language, which this
  // test does not set.
  char16_t* text = GetHelpText(HELP_TOPIC_ABOUT, 1, 0, nullptr);
  ASSERT_NE(text, nullptr);
  const std::u16string about(text);
  MemFree(text);
  EXPECT_NE(about.find(u"1.1.0"), std::u16string::npos);
  EXPECT_NE(about.find(u"("), std::u16string::npos);  // the build number of the version line
  for (const char16_t* placeholder : {u"|V|", u"|C|", u"|O|", u"|S|"})
    EXPECT_EQ(about.find(placeholder), std::u16string::npos) << "unexpanded";
}

// From topic 0 the child lists reach the Math and CAS groups and their commands without a cycle
// (a command in two groups is listed in both); every topic reached has a title, and a group and its
// commands name each other as related.
TEST(FirmwareHelpStore, TheTreeReachesTheCommandMenusAndRelatesGroupsToCommands) {
  UseHelpStore(nullptr);
  const HelpStore& store = CurrentHelpStore();
  // -1 marks a topic not reached yet. Otherwise this holds the deepest level at which the topic
  // was found.
  std::vector<int> depth(HELP_TOPIC_COUNT, -1);
  // Marks the topics between the root and the current one. Meeting a topic again on another branch
  // is allowed; meeting it on its own path is a cycle.
  std::vector<bool> onPath(HELP_TOPIC_COUNT, false);
  int32_t reached = 0;
  std::function<void(int32_t, int)> visit = [&](int32_t t, int level) {
    // The assertion returns from this call of visit only, which is enough to stop the recursion at
    // the cycle.
    ASSERT_FALSE(onPath[size_t(t)]) << "a cycle through topic " << t;
    // Must come before depth is updated, so a topic listed in two groups is counted once.
    if (depth[size_t(t)] < 0) ++reached;
    depth[size_t(t)] = std::max(depth[size_t(t)], level);
    EXPECT_NE(EnglishTitle(t), u"") << t;
    const std::vector<uint16_t> children = List(store.topics[t].children);
    EXPECT_LE(children.size(), 196u) << t;
    onPath[size_t(t)] = true;
    for (uint16_t c : children) {
      // Also checked before the visit, which uses the number as an index into depth and onPath.
      ASSERT_LT(c, HELP_TOPIC_COUNT - 1) << t;  // 1257 is never in the tree
      visit(c, level + 1);
    }
    // Cleared on the way out, so that a sibling group may list the same topic.
    onPath[size_t(t)] = false;
  };
  visit(0, 0);
  const std::vector<uint16_t> mathGroups = List(store.topics[438].children);
  ASSERT_FALSE(mathGroups.empty());
  int32_t commands = 0;
  for (int32_t t = 0; t < HELP_TOPIC_COUNT; ++t)
    for (uint16_t r : List(store.topics[t].related)) {
      const std::vector<uint16_t> back = List(store.topics[r].related);
      EXPECT_NE(std::find(back.begin(), back.end(), t), back.end()) << t << " -> " << r;
      // Each related pair is met from both ends, but counts only from the shallower one: a group
      // at level 2 adds its command at level 3, and not the reverse.
      commands += depth[r] > depth[size_t(t)];
    }
  // Without related topics the loop above would check nothing and still pass.
  EXPECT_GT(commands, 0);
  std::printf("help tree: %d topics reached, %d commands listed in groups\n", reached, commands);
}

// A command's topic names the command, its argument counts and where its menu lists it.
TEST(FirmwareHelpStore, ACommandTopicGivesItsNameArgumentsAndMenuPath) {
  UseHelpStore(nullptr);
  const HelpStore& store = CurrentHelpStore();
  int32_t found = -1;
  for (int32_t t = 0; t < HELP_TOPIC_COUNT && found < 0; ++t)
    if (EnglishTitle(t) == u"SINH") found = t;
  ASSERT_GE(found, 0);
  char16_t* body = GetHelpText(found, 1, 0, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(std::u16string(body), u"SINH\nArguments: 1\nMath > Hyperbolic");
  MemFree(body);
  const std::vector<uint16_t> related = List(store.topics[found].related);
  // The one related topic is the group that ends the menu path in the body.
  ASSERT_EQ(related.size(), 1u);
  EXPECT_EQ(EnglishTitle(related[0]), u"Hyperbolic");
}

}  // namespace
