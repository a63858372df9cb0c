// The plot windows and captions of the one-variable statistics plots that have models here: the
// bar chart and the box-and-whisker plot. How they draw, trace and read out is the app framework's;
// until it gives them their operations the sketches draw as their base and the captions show
// nothing.
#pragma once

#include "ui/plotviews/caption.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

class CStat1VarBarSketch : public CStat1VarSketch {
 public:
  using CStat1VarSketch::CStat1VarSketch;
};

class CStat1VarBoxWhiskSketch : public CStat1VarSketch {
 public:
  using CStat1VarSketch::CStat1VarSketch;
};

// The shared part of the two captions: the value last set, −1 while it is hidden.
class CStat1VarCaption : public CCaption {
 public:
  using CCaption::CCaption;
  void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) override;
  void SetValue(int32_t value) override { shownValue = value; }
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  void DrawPointReadout(Utf16TextWriter* textContext) override;
  void DrawDefinitionReadout(Utf16TextWriter* textContext) override;
  int32_t shownValue = CAPTION_HIDE_VALUE;
};

class CStat1VarBarCaption : public CStat1VarCaption {
 public:
  using CStat1VarCaption::CStat1VarCaption;
};

class CStat1VarBoxWhiskCaption : public CStat1VarCaption {
 public:
  using CStat1VarCaption::CStat1VarCaption;
};

}  // namespace Grapher
