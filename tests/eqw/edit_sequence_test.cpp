// Seeded random edit sequences on a formula of texts and brackets: typed characters, Backspace and
// Delete anywhere, selections and their deletion, copies, a trip through the serialized form, and
// brackets added and removed. After every step the tree passes the checker and its characters and
// caret match a plain string model of the same edits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/memory.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

// The root row's characters and brackets in order: what the edits are modelled on.
std::u16string Content(const CFormula& f) {
  std::u16string s;
  for (CEqw5Node* c = f.root->firstChild; c; c = c->next) {
    if (const CEqw5NodeText* t = AsText(c))
      s.append(t->text.Data(), t->Count());
    else if (const CEqw5NodeBracket* b = AsBracket(c))
      s += BracketChar(b->type);
  }
  return s;
}

// The model index of a position in the root row.
size_t IndexOf(const CFormula& f, const EqwCursor& p) {
  size_t i = 0;
  for (CEqw5Node* c = f.root->firstChild; c; c = c->next) {
    if (c == p.node) return i + p.offset;
    i += c->IsTextNode() ? TextCount(c) : 1;
  }
  return SIZE_MAX;
}

// The first text whose span holds model index i.
EqwCursor PositionOf(const CFormula& f, size_t i) {
  size_t start = 0;
  EqwCursor p;
  p.Init(nullptr, 0);
  for (CEqw5Node* c = f.root->firstChild; c; c = c->next) {
    if (c->IsTextNode()) {
      if (i <= start + TextCount(c)) {
        p.Init(c, static_cast<int32_t>(i - start));
        return p;
      }
      start += TextCount(c);
    } else {
      start += 1;
    }
  }
  return p;
}

// A bracket at the caret: the caret's text splits around it and the caret follows the bracket.
void InsertBracket(CFormula* f, int32_t type) {
  auto* t = AsText(f->cursor.node);
  auto* after = new CEqw5NodeText(t->text.Data() + f->cursor.offset);
  t->text.Erase(f->cursor.offset, UINT32_MAX);
  auto* bracket = new CEqw5NodeBracket(type);
  CEqw5Node::InsertAfter(bracket, t);
  CEqw5Node::InsertAfter(after, bracket);
  f->cursor.Set(after, 0);
}

class EditSequenceTest : public EqwTest {};

// One random edit as the formula's caller makes it; answers what it did.
std::string RandomEdit(std::mt19937& rng, CFormula* f) {
  uint32_t op = rng() % 8;
  std::u16string content = Content(*f);
  if (op <= 2) {
    std::u16string s;
    for (uint32_t i = 0, n = 1 + rng() % 3; i < n; ++i) s += char16_t(u"xyz12+-"[rng() % 7]);
    InsertText(f, s.c_str(), -1, 0);
    return "type";
  }
  if (op == 3 || op == 4) {
    f->cursor = PositionOf(*f, rng() % (content.size() + 1));
    EqwEditContext edit;
    edit.Init(&f->cursor, f->selection);
    if (op == 3) {
      f->cursor.node->DeleteBackward(nullptr, &edit);
      return "backspace";
    }
    f->cursor.node->DeleteForward(nullptr, &edit);
    return "delete";
  }
  if (op == 5) {
    f->cursor = PositionOf(*f, rng() % (content.size() + 1));
    f->StartOrResetSelection();
    f->cursor = PositionOf(*f, rng() % (content.size() + 1));
    f->SetSelectionEndAtCaret();
    f->DeleteSelection();
    f->ClearSelection();
    return "select and delete";
  }
  if (op == 6) {
    EqwTextBuffer units;
    units.Init();
    f->root->Serialize(&units);
    const char16_t* p = units.Data();
    CEqw5Node* back = ReadNode(&p, units.Data() + units.length);
    units.Free();
    if (back) f->ReplaceRoot(back);
    return "serialize";
  }
  InsertBracket(f, int32_t(rng() % 4));
  return "bracket";
}

// With the heap failing at random points, every edit still leaves a well-formed formula and
// nothing is leaked; characters that found no room are simply not there.
TEST_F(EditSequenceTest, AFullHeapNeverBreaksTheTree) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    auto* f = new CFormula(LayoutContext{1, 1, 1, 0, 0, 0, 3}, u"");
    for (int step = 0; step < 80; ++step) {
      mirel::host::FailHeapAfter(rng() % 3 == 0 ? int64_t(rng() % 4) : -1);
      std::string what = RandomEdit(rng, f);
      f->Relayout(LayoutWindow());
      mirel::host::FailHeapAfter(-1);
      ASSERT_EQ(CheckFormula(*f), "") << "seed " << seed << " step " << step << " " << what << "\n"
                                      << DumpFormula(*f);
    }
    delete f;
    ASSERT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_) << "seed " << seed;
  }
}

TEST_F(EditSequenceTest, RandomEditsKeepTheTreeAndTheModelInStep) {
  const uint32_t seeds = 60;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    auto* f = new CFormula(LayoutContext{1, 1, 1, 0, 0, 0, 3}, u"");
    f->SetSize(60, 30);
    std::u16string model;
    size_t caret = 0;
    for (int step = 0; step < 120; ++step) {
      uint32_t op = rng() % 10;
      std::string what;
      if (op <= 2) {
        std::u16string s;
        for (uint32_t i = 0, n = 1 + rng() % 3; i < n; ++i) s += char16_t(u"xyz12+-"[rng() % 7]);
        InsertText(f, s.c_str(), -1, 0);
        model.insert(caret, s);
        caret += s.size();
        what = "type";
      } else if (op == 3 || op == 4) {
        f->cursor = PositionOf(*f, rng() % (model.size() + 1));
        caret = IndexOf(*f, f->cursor);
        EqwEditContext edit;
        edit.Init(&f->cursor, f->selection);
        if (op == 3) {
          f->cursor.node->DeleteBackward(nullptr, &edit);
          if (caret > 0) model.erase(--caret, 1);
          what = "backspace";
        } else {
          f->cursor.node->DeleteForward(nullptr, &edit);
          if (caret < model.size()) model.erase(caret, 1);
          what = "delete";
        }
      } else if (op == 5) {
        size_t a = rng() % (model.size() + 1), b = rng() % (model.size() + 1);
        f->cursor = PositionOf(*f, a);
        f->StartOrResetSelection();
        f->cursor = PositionOf(*f, b);
        f->SetSelectionEndAtCaret();
        f->Relayout(LayoutWindow());
        ASSERT_EQ(CheckFormula(*f), "") << "seed " << seed << " step " << step << " select";
        char16_t* selected = f->SelectedText();
        if (a != b) {
          ASSERT_NE(selected, nullptr) << "seed " << seed << " step " << step;
        }
        MemFree(selected);
        f->DeleteSelection();
        size_t lo = std::min(a, b), hi = std::max(a, b);
        model.erase(lo, hi - lo);
        caret = a == b ? IndexOf(*f, f->cursor) : lo;
        f->ClearSelection();
        what = "select and delete";
      } else if (op == 6) {
        CFormula copy(*f);
        ASSERT_EQ(DumpShape(copy.root), DumpShape(f->root)) << "seed " << seed << " step " << step;
        ASSERT_EQ(CheckFormula(copy), "");
        what = "copy";
      } else if (op == 7) {
        EqwTextBuffer units;
        units.Init();
        f->root->Serialize(&units);
        const char16_t* p = units.Data();
        CEqw5Node* back = ReadNode(&p, units.Data() + units.length);
        ASSERT_NE(back, nullptr) << "seed " << seed << " step " << step;
        ASSERT_EQ(p, units.Data() + units.length);
        units.Free();
        f->ReplaceRoot(back);
        f->cursor = PositionOf(*f, caret);
        what = "serialize";
      } else {
        InsertBracket(f, int32_t(rng() % 4));
        model.insert(caret, 1, BracketChar(AsBracket(f->cursor.node->previous)->type));
        ++caret;
        what = "bracket";
      }
      f->Relayout(LayoutWindow());
      ASSERT_EQ(CheckFormula(*f), "") << "seed " << seed << " step " << step << " " << what << "\n" << DumpFormula(*f);
      ASSERT_TRUE(Content(*f) == model) << "seed " << seed << " step " << step << " " << what << "\n"
                                        << DumpFormula(*f);
      ASSERT_EQ(IndexOf(*f, f->cursor), caret) << "seed " << seed << " step " << step << " " << what << "\n"
                                               << DumpFormula(*f);
    }
    delete f;
    ASSERT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_) << "seed " << seed;
  }
}

}  // namespace
}  // namespace eqwtest
