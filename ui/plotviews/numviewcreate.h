// The plain numeric view with its soft keys, and the choice of the advanced-graphing app's
// automatic numeric view.
#pragma once

#include <cstdint>

#include "ui/plotviews/numview.h"

struct SoftKey;
struct SoftKeySet;

// A numeric view over a data source; creating one installs its soft keys on the core's bar without
// pushing: the value-list keys for a source of kind 1, the zoom keys otherwise.
class CNumView : public ABCNumView {
 public:
  CNumView(const BitmapTemplate& placement, NumSetup* columnDescription, NumDataSource* source, uint32_t firstColumn,
           uint32_t viewFlags);
  NumDataSource* dataSource;
};

// "Edit", "Ins", "Sort", "Size", definition, "Column"; "Zoom", two empty keys, "Size", definition, "Column".
const SoftKeySet& NumViewValueListKeys();
const SoftKeySet& NumViewComputedKeys();
// "Defn•" (246) while the focused numeric view, or the numeric view the focused window serves, is
// in definition mode (flag 0x40000); else "Defn" (245).
const char16_t* DefinitionKeyLabel(const SoftKey* key);

// What CreateAutoNumView needs of the advanced-graphing app: the kind normaliser, the kind kept in
// its state, its numeric view slot and the constructors of its automatic views (each answers the
// new view).
struct AutoNumViewServices {
  int32_t (*normaliseKind)(int32_t kind) = nullptr;
  int32_t (*currentKind)() = nullptr;
  void (*storeKind)(int32_t kind) = nullptr;
  ABCNumView* (*currentView)() = nullptr;
  void (*setCurrentView)(ABCNumView* view) = nullptr;
  ABCNumView* (*createBoundary)(int32_t argument) = nullptr;
  ABCNumView* (*createIntercepts)() = nullptr;
  ABCNumView* (*createIntersections)() = nullptr;
  ABCNumView* (*createExtrema)(uint32_t flags) = nullptr;
  ABCNumView* (*createInflections)() = nullptr;
  ABCNumView* (*createOff)() = nullptr;
  // The view's selection byte, read and written.
  uint8_t (*selectionByte)(ABCNumView* view) = nullptr;
  void (*setSelectionByte)(ABCNumView* view, uint8_t byte) = nullptr;
};
void InstallAutoNumViewServices(const AutoNumViewServices& services);

constexpr uint32_t AUTO_VIEW_SELECTION_MASK = 0x70000;
constexpr uint32_t AUTO_VIEW_EXACT_EXTREMA = 0x1000000;
constexpr int32_t AUTO_VIEW_EXTREMA_KIND = 2560;

// Shows the automatic numeric view of that kind (normalised first); nothing when it is shown already.
void CreateAutoNumView(int32_t kind);
