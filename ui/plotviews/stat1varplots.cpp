#include "ui/plotviews/stat1varplots.h"

namespace Grapher {

// Interim: the read-outs of these captions come with the app framework's statistics plots.
void CStat1VarCaption::DrawValue(Utf16TextWriter*, const BcdReal*, int32_t, int32_t) {}
void CStat1VarCaption::DrawTracedReadout(Utf16TextWriter*) {}
void CStat1VarCaption::DrawPointReadout(Utf16TextWriter*) {}
void CStat1VarCaption::DrawDefinitionReadout(Utf16TextWriter*) {}

}  // namespace Grapher
