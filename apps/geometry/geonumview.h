// The Geometry app's Numeric view: the user's calculations on the figure, one line each as
// "expression : value" (distance(GA,GB) : 5), a check mark before those the Plot view also shows.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/geolistview.h"

struct AppViewEntry;
struct SoftKeySet;

namespace geometry {

constexpr int32_t GEO_HELP_NUMERIC = 101;

class CGeoNum : public GeoListView {
 public:
  CGeoNum();
  ~CGeoNum() override;
  int32_t GetHelpTopic() override { return GEO_HELP_NUMERIC; }
  int32_t OnKey(WindowEvent* event) override;
  // The values recomputed first when they are not one per calculation.
  void Paint() override;

  std::vector<GeoListLine> Lines() override;
  int32_t Count() override;
  // The entry line on the view with the expression's printout.
  void Edit(WindowEvent* firstEvent) override;
  void ToggleTick() override;
  // (undef, 0) after the selection (appended from the last one) and the entry line opened empty.
  void New() override;
  // The pairs and their values swapped.
  void Move(int32_t direction) override;
  void DeleteSelected() override;
  // "Clear all variables?": every calculation removed, the figure kept.
  void ConfirmClearAll();
};

// The field editor's "OK": the typed expression becomes the selected calculation's.
void GeoNumOk();
// The field editor's soft keys: "Cmds", "Geometry Vars", two empty keys, "Cancel", "OK".
const SoftKeySet* GeoNumEntrySoftKeys();
// "Geometry Vars": the figure's names by group in a two-level chooser above the soft key.
void GeoOpenVarsChooser(int32_t key);

int32_t OpenGeoNum(const AppViewEntry* row);
void CloseGeoNum(const AppViewEntry* next);
CGeoNum* OpenedGeoNum();

}  // namespace geometry
