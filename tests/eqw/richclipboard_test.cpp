// The formula's clipboard forms on the core's clipboard: the rich object of a document of mode 2
// byte by byte, plain text from every other copy, cut, and the rich paste with its refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/richclipboard.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/text_support.h"
#include "tests/eqw/support/tree_checker.h"
#include "ui/fonts/textstyle.h"

namespace eqwtest {
namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutU32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}
void PutUnits(std::vector<uint8_t>* b, const std::u16string& s) {
  for (char16_t u : s) {
    b->push_back(uint8_t(u));
    b->push_back(uint8_t(u >> 8));
  }
}

class RichClipboardTest : public NoteTest {
 protected:
  // The core object does not free its clipboard when it goes: each test empties it.
  void TearDown() override {
    ClipboardSetBlock(core_.get(), nullptr, 0, 1);
    NoteTest::TearDown();
  }
  // An edited document of the given mode, "ab" in bold then " cd".
  std::unique_ptr<CFormula> Document(int32_t mode, uint8_t editing = 1) {
    FormatState state = NoteState(0);
    state.context.documentMode = mode;
    state.context.editing = editing;
    auto f = std::make_unique<CFormula>(state, u"ab cd");
    Relayout(*f);
    Run(*f, 0)->format.attributes |= TEXT_BOLD;
    return f;
  }
  void Select(CFormula& f, CEqw5Node* a, int32_t ao, CEqw5Node* b, int32_t bo) {
    f.StartSelection();
    EqwCursor s, e;
    s.Init(a, ao);
    e.Init(b, bo);
    f.selection->SetEnds(s, e);
  }
  const uint8_t* Clipboard() { return static_cast<const uint8_t*>(core_->clipboard); }
  std::u16string ClipboardTextFormOf() {
    bool made = false;
    const char16_t* text = ClipboardTextForm(core_->clipboard, &made);
    std::u16string s = text ? text : u"(none)";
    if (made) MemFree(const_cast<char16_t*>(text));
    return s;
  }
};

TEST_F(RichClipboardTest, ACopyInADocumentOfModeTwoIsTheRichObject) {
  auto f = Document(2);
  Select(*f, Run(*f, 0), 1, Run(*f, 1), 1);
  std::unique_ptr<CEqw5Node> copy(f->CopySelectionTree());
  EqwTextBuffer tree;
  tree.Init();
  copy->Serialize(&tree);
  std::u16string serialized(tree.Data(), tree.length);
  tree.Free();
  CopyToClipboard(f.get());
  ASSERT_NE(Clipboard(), nullptr);
  // {3, 0, three zero bytes, L, plain text and 0, serialized form and 0}.
  std::u16string text = u"b c";
  std::vector<uint8_t> expected;
  PutU32(&expected, 3);
  PutU32(&expected, 0);
  PutU32(&expected, uint32_t((text.size() + 1) * 2 + (serialized.size() + 1) * 2));
  PutUnits(&expected, text + u'\0');
  PutUnits(&expected, serialized + u'\0');
  ASSERT_EQ(U32(Clipboard() + 8) + 12, expected.size());
  EXPECT_EQ(std::memcmp(Clipboard(), expected.data(), expected.size()), 0);
  EXPECT_EQ(Utf8(ClipboardTextFormOf()), "b c");
  EXPECT_FALSE(f->HasNoSelection());
}

TEST_F(RichClipboardTest, OtherCopiesArePlainTextAndCutDeletes) {
  auto note = Document(1);
  Select(*note, Run(*note, 0), 0, Run(*note, 1), 2);
  CutToClipboard(note.get());
  EXPECT_EQ(ClipboardKind(core_.get()), 0);
  EXPECT_EQ(Utf8(ClipboardTextFormOf()), "ab cd");
  Relayout(*note);
  EXPECT_EQ(Spell(*note), "P0L: \"|\"{B} \"\"\n");
  CFormula row(LayoutContext{1, 1, 1, 0, 1, 0, 3}, u"xyz");
  Select(row, row.root->firstChild, 1, row.root->firstChild, 3);
  CopyToClipboard(&row);
  EXPECT_EQ(ClipboardKind(core_.get()), 0);
  EXPECT_EQ(Utf8(ClipboardTextFormOf()), "yz");
  // Nothing selected: the clipboard stays.
  CFormula none(LayoutContext{1, 1, 1, 0, 1, 0, 3}, u"q");
  CopyToClipboard(&none);
  EXPECT_EQ(Utf8(ClipboardTextFormOf()), "yz");
}

TEST_F(RichClipboardTest, RichPasteKeepsTheFormatsAndRefusesWhatItCannotTake) {
  auto source = Document(2);
  Select(*source, Run(*source, 0), 0, Run(*source, 1), 1);
  CopyToClipboard(source.get());
  ASSERT_EQ(ClipboardKind(core_.get()), 3);
  uint32_t length = U32(Clipboard() + 8);
  std::vector<uint8_t> object(Clipboard(), Clipboard() + 12 + length);
  // Into another document of mode 2: the bold run comes along.
  FormatState state = NoteState(0);
  state.context.documentMode = 2;
  CFormula target(state, u"xy");
  target.cursor.Set(Run(target, 0), 1);
  EXPECT_EQ(PasteRich(&target, object.data()), 1);
  Relayout(target);
  EXPECT_EQ(Spell(target), "P0L: \"x\" \"ab\"_{B} \"c|y\"\n");
  // Refusals: another document mode, no editing, another type, a tree that ends before the final 0.
  auto modeOne = Document(1);
  EXPECT_EQ(PasteRich(modeOne.get(), object.data()), 0);
  CFormula expression(LayoutContext{1, 1, 1, 0, 0, 0, 3}, u"x");
  EXPECT_EQ(PasteRich(&expression, object.data()), 0);
  auto readOnly = Document(2, 0);
  EXPECT_EQ(PasteRich(readOnly.get(), object.data()), 0);
  std::vector<uint8_t> otherType = object;
  otherType[0] = 2;
  EXPECT_EQ(PasteRich(&target, otherType.data()), 0);
  std::vector<uint8_t> longer = object;
  longer.insert(longer.end() - 2, {u'?', 0});
  longer[8] = uint8_t(length + 2);
  longer[9] = uint8_t((length + 2) >> 8);
  EXPECT_EQ(PasteRich(&target, longer.data()), 0);
  std::vector<uint8_t> noTerminator = object;
  for (size_t i = 12; i < noTerminator.size(); i += 2)
    if (noTerminator[i] == 0 && noTerminator[i + 1] == 0) noTerminator[i] = 'x';
  EXPECT_EQ(PasteRich(&target, noTerminator.data()), 0);
  EXPECT_EQ(CheckFormula(target), "");
}

}  // namespace
}  // namespace eqwtest
