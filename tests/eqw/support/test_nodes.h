// Stand-ins of the equation-writer tests for node shapes no real class takes: a template of any
// kind holding rows side by side, and a text of another kind of the text family.
#pragma once

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"

namespace eqwtest {

// A template of any kind holding rows side by side, for the rules that look at a row's owner (a
// limit's direction row, a string's row) until those classes exist.
class TestTemplate : public CEqw5Node {
 public:
  TestTemplate(int32_t kind, CEqw5Node* a, CEqw5Node* b = nullptr, CEqw5Node* c = nullptr, CEqw5Node* d = nullptr)
      : kind_(kind) {
    for (CEqw5Node* n : {a, b, c, d})
      if (n) AddChild(n, this, -1);
  }
  int32_t KindCode() const override { return kind_; }
  void AppendText(EqwTextBuffer* out, TextMark* mark) override {
    out->AppendString(u"T(");
    for (CEqw5Node* c = firstChild; c; c = c->next) {
      if (c != firstChild) out->AppendUnit(u',');
      c->AppendText(out, mark);
    }
    out->AppendUnit(u')');
  }
  int LocateTextOffset(uint32_t, int32_t*, EqwCursor*) override { return 0; }
  void Serialize(EqwTextBuffer* out) override {
    out->AppendUnit(static_cast<char16_t>(kind_));
    SerializeChildren(this, out);
  }
  CEqw5Node* CloneShallow() const override { return new TestTemplate(kind_, nullptr); }
  void Layout(Cwindow*, LayoutContext*) override {
    int32_t running = 0;
    height = 0;
    for (CEqw5Node* c = firstChild; c; c = c->next) {
      c->x = running;
      c->y = 0;
      running += c->width;
      if (c->height > height) height = c->height;
    }
    width = running;
    baseline = firstChild ? firstChild->baseline : 0;
  }
  void PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) override {}

 private:
  int32_t kind_;
};

}  // namespace eqwtest

#include "eqw/nodes/eqw5nodetext.h"

namespace eqwtest {

// A text node that answers another kind of the text family (a matrix handle cell) until that
// class exists.
class TestTextOfKind : public CEqw5NodeText {
 public:
  TestTextOfKind(int32_t kind, const char16_t* text) : CEqw5NodeText(text), kind_(kind) {}
  int32_t KindCode() const override { return kind_; }

 private:
  int32_t kind_;
};

}  // namespace eqwtest
