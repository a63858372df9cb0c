// The saved-formula string: seeded random formulas save, load and save again to the same string;
// the header letters, the escapes, the caret path and the rebuild under changed settings; every
// malformed string loads as nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/persistentblock.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/savedformula.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/random_templates.h"
#include "tests/eqw/support/text_support.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

// The format written out here from its table, for strings the writer would never make.
std::u16string Escape(const std::u16string& raw) {
  static const char16_t DIGITS[] = u"0123456789abcdefghijklmnopqrstuv";
  std::u16string out;
  for (char16_t u : raw) {
    if (u == u'\\') {
      out += u"\\\\";
    } else if (u < 32) {
      out += u'\\';
      out += DIGITS[u];
    } else {
      out += u;
    }
  }
  return out;
}
void Word(std::u16string* s, uint32_t v) {
  *s += char16_t(v & 0xFFFF);
  *s += char16_t(v >> 16);
}
// Header, a row holding one text node "ab", then the path and the offset.
std::u16string Raw(const std::u16string& header, uint32_t font, const std::vector<uint32_t>& path, uint32_t offset) {
  std::u16string s = header;
  Word(&s, font);
  s += char16_t(EQW_KIND_LINE);
  s += char16_t(EQW_KIND_TEXT);
  Word(&s, 2);
  s += u"ab";
  s += char16_t(0);
  Word(&s, uint32_t(path.size()));
  for (uint32_t i : path) Word(&s, i);
  Word(&s, offset);
  return s;
}

class SavedFormulaTest : public NoteTest {
 protected:
  void SetEntryField(uint32_t field) {
    uint32_t& flags = core_->persistent.flags;
    flags = (flags & ~FLAGS_ENTRY_MASK) | (field << FLAGS_ENTRY_SHIFT);
  }
  // Save, load, save: the two strings are equal and the loaded formula is well formed.
  void RoundTrip(const CFormula& f, const std::string& what) {
    std::u16string first = Take(SaveFormulaString(&f));
    for (char16_t u : first) ASSERT_GE(u, 32) << what;
    CFormula* loaded = LoadFormula(first.c_str());
    ASSERT_NE(loaded, nullptr) << what << " " << Utf8(first);
    EXPECT_EQ(CheckFormula(*loaded), "") << what;
    EXPECT_EQ(loaded->cursor.node ? TextCount(loaded->cursor.node) >= loaded->cursor.offset : false, true);
    EXPECT_EQ(Take(SaveFormulaString(loaded)), first) << what;
    delete loaded;
  }
};

TEST_F(SavedFormulaTest, RandomFormulasSaveAndLoadAsThemselves) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    LayoutContext context{uint8_t(rng() % 2), uint8_t(rng() % 2), uint8_t(rng() % 2), 0, int32_t(rng() % 5),
                          int32_t(rng() % 16), int32_t(rng() % 9) - 1};
    CFormula f(context);
    f.ReplaceRoot(RandomTemplateRow(rng, 3));
    int texts = 0;
    while (NthText(f.root, texts)) ++texts;
    CEqw5Node* t = NthText(f.root, int(rng() % texts));
    f.cursor.Set(t, int32_t(rng() % (TextCount(t) + 1)));
    RoundTrip(f, "seed " + std::to_string(seed));
  }
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    auto note = Note(seed % 2 ? u"ab cd\nef\tg\\h" : u"one two three", 40 * int32_t(seed % 3));
    note->cursor.Set(Run(*note, int(seed % 3)), int32_t(seed % 2));
    RoundTrip(*note, "note " + std::to_string(seed));
  }
}

TEST_F(SavedFormulaTest, HeaderLetters) {
  struct Case {
    LayoutContext context;
    uint32_t entryField;
    const char16_t* header;
  } cases[] = {
      {{1, 1, 1, 0, 3, 0, -1}, 0, u"CSWEE20"},
      {{0, 0, 0, 0, 0, 5, 2}, 0, u"cswE225"},
      {{1, 0, 1, 0, 1, 10, 0}, 0, u"CsWE11a"},
      {{0, 1, 0, 0, 2, 15, 0}, 0, u"cSwEQQf"},
      {{1, 1, 1, 0, 3, 0, -1}, 2, u"CSWEEQ0"},
      {{1, 1, 1, 0, 7, 0, -1}, 0, u"CSWED10"},  // mode 4 and above: the display setting
  };
  for (const Case& c : cases) {
    SetEntryField(c.entryField);
    core_->persistent.flags &= ~FLAGS_TEXTBOOK_DISPLAY;
    CFormula f(c.context, u"x");
    std::u16string saved = Take(SaveFormulaString(&f));
    EXPECT_EQ(Utf8(saved.substr(0, 7)), Utf8(c.header));
  }
  auto note = Note(u"a");
  EXPECT_EQ(Utf8(Take(SaveFormulaString(note.get())).substr(0, 4)), "CSWT");
}

TEST_F(SavedFormulaTest, ControlUnitsAndBackslashesAreEscaped) {
  CFormula f(LayoutContext{1, 1, 1, 0, 1, 0, 3}, u"a\tb\\c");
  std::u16string saved = Take(SaveFormulaString(&f));
  EXPECT_NE(saved.find(u"a\\9b\\\\c"), std::u16string::npos);
  CFormula* loaded = LoadFormula(saved.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Take(loaded->GetText()), u"a\tb\\c");
  delete loaded;
}

TEST_F(SavedFormulaTest, DisplayOnlyFormulasStayDisplayOnly) {
  CFormula f(DisplayContext(), u"12");
  std::u16string saved = Take(SaveFormulaString(&f));
  CFormula* loaded = LoadFormula(saved.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->context.editing, 0);
  EXPECT_EQ(loaded->context.caretShown, 0);
  delete loaded;
}

TEST_F(SavedFormulaTest, TheCaretPathMustEndInATextWithinItsCount) {
  struct Case {
    std::u16string raw;
    bool loads;
  } cases[] = {
      {Raw(u"CSWE220", 3, {0}, 2), true},
      {Raw(u"CSWE220", 3, {0}, 3), false},   // beyond the count
      {Raw(u"CSWE220", 3, {}, 0), false},    // the row
      {Raw(u"CSWE220", 3, {1}, 0), false},   // no such child
      {Raw(u"CSWE220", 3, {0, 0}, 0), false},
      {Raw(u"CSWE220", 3, {0}, 1) + u"x", false},  // something after the offset
      {Raw(u"CSWE220", 8, {0}, 0), false},   // font size beyond the table
      {Raw(u"CSWE220", 0xFFFFFFFE, {0}, 0), false},
      {Raw(u"CSWE220", 0xFFFFFFFF, {0}, 0), true},
      {Raw(u"XSWE220", 3, {0}, 0), false},
      {Raw(u"CSWA220", 3, {0}, 0), false},
      {Raw(u"CSWEE20", 3, {0}, 0), true},
      {Raw(u"CSWE2E0", 3, {0}, 0), false},   // the saved effective mode is 0, 1 or 2
      {Raw(u"CSWE22Z", 3, {0}, 0), true},
      {Raw(u"CSWE22-", 3, {0}, 0), false},
      {u"CSWE22", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    std::u16string escaped = Escape(c.raw);
    CFormula* loaded = LoadFormula(escaped.c_str());
    EXPECT_EQ(loaded != nullptr, c.loads) << Utf8(escaped);
    delete loaded;
  }
  EXPECT_EQ(LoadFormula(nullptr), nullptr);
  // The alignment digit: "A" to "Z" and "a" to "z" are 10 to 35.
  for (char16_t digit : {u'A', u'a', u'Z', u'z', u'f'}) {
    std::u16string s = Escape(Raw(std::u16string(u"CSWE22") + digit, 3, {0}, 1));
    CFormula* loaded = LoadFormula(s.c_str());
    ASSERT_NE(loaded, nullptr);
    int32_t expected = (digit >= u'a' ? digit - u'a' : digit - u'A') + 10;
    EXPECT_EQ(loaded->context.alignment, expected);
    EXPECT_EQ(loaded->cursor.offset, 1u);
    delete loaded;
  }
}

TEST_F(SavedFormulaTest, ChangedSettingsRebuildTheContent) {
  SetEntryField(0);
  CFormula f(LayoutContext{1, 1, 1, 0, 3, 0, -1}, u"");
  auto* row = new CEqw5NodeLine(new CEqw5NodeText(u"x"), new CEqw5NodePower(new CEqw5NodeLine(new CEqw5NodeText(u"2"))),
                                new CEqw5NodeText(u""));
  f.ReplaceRoot(row);
  std::u16string saved = Take(SaveFormulaString(&f));
  // Loaded under the same settings: the structure stays.
  CFormula* same = LoadFormula(saved.c_str());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->root->ChildCount(), 3);
  delete same;
  // Under linear entry the content is entered again as linear text.
  SetEntryField(1);
  CFormula* linear = LoadFormula(saved.c_str());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(DumpShape(linear->root), "line\n  text \"x^2\"\n");
  delete linear;
}

// A document keeps its formats and embedded expressions: no rebuild under changed settings.
TEST_F(SavedFormulaTest, DocumentsAreNotRebuilt) {
  SetEntryField(0);
  FormatState state = NoteState(0);
  state.context.textFormMode = 3;
  CFormula note(state, u"ab cd");
  Run(note, 0)->format.attributes |= 1u << 10;
  note.cursor.Set(Run(note, 1), 1);
  std::u16string saved = Take(SaveFormulaString(&note));
  SetEntryField(1);
  CFormula* loaded = LoadFormula(saved.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Spell(*loaded), Spell(note));
  delete loaded;
}

}  // namespace
}  // namespace eqwtest
