// The Geometry app's Symbolic view: the figure's definitions, one line each as the CAS prints the
// assignment (GA:=point(1,2)), a check mark before the shown ones. The selected definition is
// edited on the entry line, definitions are inserted, moved, shown or hidden, deleted, cleared.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/casref.h"
#include "apps/geometry/geolistview.h"

struct AppViewEntry;
struct SoftKeySet;

namespace geometry {

constexpr int32_t GEO_HELP_SYMBOLIC = 100;

class CGeoSymb : public GeoListView {
 public:
  CGeoSymb();
  ~CGeoSymb() override;
  int32_t GetHelpTopic() override { return GEO_HELP_SYMBOLIC; }
  int32_t OnKey(WindowEvent* event) override;

  std::vector<GeoListLine> Lines() override;
  int32_t Count() override;
  void Edit(WindowEvent* firstEvent) override;
  // The shown flag toggled between 1 and 0.
  void ToggleTick() override;
  // The placeholder sto(undef, a new name) after the selection (appended from the last line) and
  // the entry line opened on it.
  void New() override;
  // Swaps the selected definition with the one before (−1) or after (1); refused with the error
  // icon when the later of the two names the earlier.
  void Move(int32_t direction) override;
  void DeleteSelected() override;
  void ConfirmClearAll();

  CasRef editedName, editedExpression;
};

// Edits the selected definition: the entry line with its expression's printout, or, given the
// event that starts it, that event as the line's first content. Nothing for a line that is no
// assignment to an identifier.
void GeoSymbEdit(CGeoSymb* view, WindowEvent* firstEvent = nullptr);

// The view row's hooks.
int32_t OpenGeoSymb(const AppViewEntry* row);
void CloseGeoSymb(const AppViewEntry* next);
CGeoSymb* OpenedGeoSymb();

}  // namespace geometry
