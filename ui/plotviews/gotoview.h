// The plot views' "Go To": a one-value pop-up entry of the horizontal variable whose value becomes
// the point the plot goes to. It opens holding the trace position, its field placed after the
// model's label (cut to 100 pixels); characters typed on a plot open it with the character.
#pragma once

#include "numbers/dcboperationsc.h"
#include "ui/forms/formrecords.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

extern const FormPage kGoToForm;
extern const PlotModelView kGoToView;
// "Go To" of a point: the X and Y to jump to, handed to the current model's jump (GoToPoint).
extern const FormPage kGoToPointForm;

// Whether page is the base's "Go To" entry.
bool IsGoToForm(const FormPage* page);

// The end of a "Go To" of x (undefined when cancelled): the cursor blink stops; a defined x goes
// to (x, trace Y), or to the value under the cursor's row when there is no trace Y, and the main
// plot window's cursor moves there; the caption is repainted either way.
void CompleteGoTo(CPlotModel* model, const BcdReal& x);

}  // namespace Grapher
