// The function plot's analysis tools: root, extremum and intersection searches at the trace
// cursor with their result captions, the slope, the signed area between two marks, the tangent,
// the instruction caption of two-step tools, and the "Fcn" menu that offers them.
#pragma once

#include <cstdint>

#include "apps/framework/plot/solvercontext.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

constexpr int32_t TOOL_ROOT = 0;
constexpr int32_t TOOL_EXTREMUM = 1;
constexpr int32_t TOOL_INTERSECTION = 2;  // + the partner curve; the curve count is the x axis

// The analysis state, in the model's tool area while a result is shown (32 bytes in the state).
struct AnalysisState {
  int32_t tool = TOOL_ROOT;
  int32_t word = 0;
  SearchResult result{};
};
static_assert(sizeof(AnalysisState) == 32);
AnalysisState* Analysis(CPlotModel* model);

// The search of the tool at the current X on the traced curve, then ShowAnalysisResult.
void RunAnalysisTool(CPlotModel* model, int32_t tool);
// The caption for the tool and outcome installed, the result mode entered; a result goes into the
// app's result variable and the trace cursor moves to it.
void ShowAnalysisResult(CPlotModel* model);
// Slope caption, "Cancel", tracing on.
void StartSlope(CPlotModel* model);
// Marks reset, the signed-area caption, the marking mode.
void StartSignedArea(CPlotModel* model);
// The area tool's "OK": the first sets the start mark, the second the end mark and the area.
void SignedAreaOk(CPlotModel* model);
// An instruction caption with "Cancel" and "OK"; tracing off.
void ShowBillboard(CPlotModel* model, const char16_t* text);
// The tangent option toggled (tracing on with it); with no curve only the error icon flashes.
void ToggleTangent(CPlotModel* model);

// The "Fcn" menu (the Function model's sub-form 2): six rows with two or more curves, else five
// without "Intersection…"; each row's action.
constexpr int32_t FCN_SUBFORM = 2;
constexpr int32_t FCN_INTERSECTION_SUBFORM = 3;
enum FcnAction : int32_t {
  FCN_ROOT = 0,
  FCN_INTERSECTION = 1,
  FCN_SLOPE = 2,
  FCN_SIGNED_AREA = 3,
  FCN_EXTREMUM = 4,
  FCN_TANGENT = 5,
};
int32_t FcnMenuItemCount(const CPlotModel* model);
int32_t FcnMenuAction(const CPlotModel* model, int32_t row);
void RunFcnMenuAction(CPlotModel* model, int32_t action);
extern const PlotSubForm kFcnSubForm;
// The intersection chooser: the other curves; the chosen row skips the traced curve.
extern const PlotSubForm kIntersectionSubForm;

// Whether the plotting caption is up (while a plot window draws its picture).
bool PlottingCaptionShown();

// Table 3, 4 and 6 operations, and the plotting caption while a picture is drawn, installed.
void InstallAnalysisTools();

}  // namespace Grapher
