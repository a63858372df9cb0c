// The calculus templates: integrals and sums with their bounds, limits, partial derivatives and
// the "where" bar of a substitution. Each writes a function call for the calculator's parser.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5nodetemplate.h"

struct EqwNodeStream;

// Integrand E, variable V, lower bound L, upper bound U.
class CEqw5NodeIntegral : public CEqw5NodeTemplate {
 public:
  CEqw5NodeIntegral() = default;
  CEqw5NodeIntegral(CEqw5Node* e, CEqw5Node* v, CEqw5Node* l, CEqw5Node* u) : CEqw5NodeTemplate(e, v, l, u) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  // A bound is optional while the other one is empty too.
  int32_t PlaceholderKind(CEqw5Node* child) override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;

 private:
  bool ShowsD(const LayoutContext* context) const;
};

// Summand S, variable V, lower bound L, upper bound U.
class CEqw5NodeSigma : public CEqw5NodeTemplate {
 public:
  CEqw5NodeSigma() = default;
  CEqw5NodeSigma(CEqw5Node* s, CEqw5Node* v, CEqw5Node* l, CEqw5Node* u) : CEqw5NodeTemplate(s, v, l, u) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};

// Expression F, variable V, target T, direction D.
class CEqw5NodeLimit : public CEqw5NodeTemplate {
 public:
  CEqw5NodeLimit() = default;
  CEqw5NodeLimit(CEqw5Node* f, CEqw5Node* v, CEqw5Node* t, CEqw5Node* d) : CEqw5NodeTemplate(f, v, t, d) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  // The direction is optional.
  int32_t PlaceholderKind(CEqw5Node* child) override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  // Three rows are completed with an empty direction.
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};

// Expression F over an optional variable V.
class CEqw5NodeDerivative : public CEqw5NodeStacked {
 public:
  CEqw5NodeDerivative() = default;
  explicit CEqw5NodeDerivative(CEqw5Node* f, CEqw5Node* v = nullptr) : CEqw5NodeStacked(f, v) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};

// The substitutions W after a bar; the row places it against the node before it.
class CEqw5NodeWhere : public CEqw5NodeTemplate {
 public:
  CEqw5NodeWhere() = default;
  explicit CEqw5NodeWhere(CEqw5Node* w) : CEqw5NodeTemplate(w) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  // Up out of the bar: into the nearer of the two neighbours.
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;
};
