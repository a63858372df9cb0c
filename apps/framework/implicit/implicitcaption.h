// The caption of the relation plots: the point read-out while tracing (a relation has no single
// value at x), and the traced relation's name with its definition.
#pragma once

#include "ui/plotviews/caption.h"

namespace Grapher {

class CImplicitCaption : public CCaption {
 public:
  using CCaption::CCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override { DrawPointReadout(textContext); }
};

}  // namespace Grapher
