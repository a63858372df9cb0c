// The vertical structures of a formula: fractions, powers (an exponent row or literal exponent
// characters), square and n-th roots, and logarithms to a base.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodetemplate.h"

struct EqwNodeStream;
class CFormula;

// Numerator row over denominator row.
class CEqw5NodeFraction : public CEqw5NodeStacked {
 public:
  CEqw5NodeFraction() = default;
  CEqw5NodeFraction(CEqw5Node* numerator, CEqw5Node* denominator) : CEqw5NodeStacked(numerator, denominator) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  // Backspace at the start of the denominator, or Delete at the end of the numerator, dissolves
  // the fraction into numerator then denominator side by side.
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;

 private:
  int Dissolve(EqwEditContext* edit);
};

inline constexpr int32_t FRACTION_WRAP = 1;   // the text goes between parentheses
inline constexpr int32_t FRACTION_TIMES = 2;  // "*" goes before it
int32_t FractionWrapFlags(const CEqw5Node* fraction);
// Both neighbours empty, a bracket other than "(" before and one other than ")" after.
bool IsBetweenBracketNodes(const CEqw5Node* fraction);
// The row holds only an empty text, a fraction and an empty text.
bool IsLoneFraction(const CEqw5Node* row);

// An exponent row; the row it stands in raises it against the node before it.
class CEqw5NodePower : public CEqw5NodeTemplate {
 public:
  CEqw5NodePower() = default;
  explicit CEqw5NodePower(CEqw5Node* exponent) : CEqw5NodeTemplate(exponent) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  // Down out of the exponent: into the nearer of the two neighbours.
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};

// The text after a power begins with an operand (or a structure follows it): "*" goes between.
bool FollowerNeedsTimes(const CEqw5Node* power);

// Exponent characters written as they stand, raised by half a line.
class CEqw5NodePowerText : public CEqw5NodeTemplate {
 public:
  CEqw5NodePowerText();
  // The characters up to the first 0 or maxCount.
  CEqw5NodePowerText(const char16_t* characters, uint32_t maxCount);
  ~CEqw5NodePowerText() override;
  int32_t KindCode() const override;
  // The kind, the 32-bit count and the characters; no children and no 0.
  void Serialize(EqwTextBuffer* out) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  EqwTextBuffer characters;

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};

// A radicand row, or an index row then a radicand row.
class CEqw5NodeRoot : public CEqw5NodeTemplate {
 public:
  CEqw5NodeRoot() = default;
  explicit CEqw5NodeRoot(CEqw5Node* radicand) : CEqw5NodeTemplate(radicand) {}
  CEqw5NodeRoot(CEqw5Node* index, CEqw5Node* radicand) : CEqw5NodeTemplate(index, radicand) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  // The index is optional.
  int32_t PlaceholderKind(CEqw5Node* child) override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  CEqw5Node* Index() const { return firstChild && firstChild->next ? firstChild : nullptr; }
  CEqw5Node* Radicand() const { return LastChild(); }

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};

// An argument row and a base row hanging below the word "logb".
class CEqw5NodeLogb : public CEqw5NodeTemplate {
 public:
  CEqw5NodeLogb() = default;
  CEqw5NodeLogb(CEqw5Node* argument, CEqw5Node* base) : CEqw5NodeTemplate(argument, base) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};
