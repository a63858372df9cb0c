// The Zoom Factors form (the plot models' view 13): the X and Y zoom factors of the app's plot
// setup, each above 1, and its "Recenter" bit; its reset loads the app's default state's.
#pragma once

#include "ui/forms/formrecords.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

constexpr uint32_t TEXT_ZOOM_FACTORS = 742;
constexpr uint32_t TEXT_X_ZOOM_ABOVE_ONE = 744;
constexpr uint32_t TEXT_Y_ZOOM_ABOVE_ONE = 746;

extern const FormPage kZoomFactorsForm;
extern const PlotModelView kZoomFactorsView;
// 1 when the factor is greater than 1.
int32_t ZoomFactorValid(const BcdReal* value);
// The form's events: the two fields bound to the factors, the check box to the Recenter bit.
int32_t ZoomFactorsEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);

}  // namespace Grapher
