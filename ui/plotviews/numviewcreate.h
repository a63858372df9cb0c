// The plain numeric view with its soft keys, and the choice of the advanced-graphing app's
// automatic numeric view.
#pragma once

#include <cstdint>

#include "ui/plotviews/numview.h"
#include "ui/plotviews/plotmodel.h"

struct SoftKey;
struct SoftKeySet;

// A numeric view over a data source; creating one installs its soft keys on the core's bar without
// pushing: the value-list keys for a source of kind 1 (an own table), the zoom keys otherwise. Its
// data columns are the members of its column list (the app's checked expressions), each evaluated
// with the row's value bound to the independent variable.
class CNumView : public ABCNumView {
 public:
  CNumView(const BitmapTemplate& placement, NumSetup* columnDescription, NumDataSource* source, uint32_t firstColumn,
           uint32_t viewFlags);
  // The apps' view: geometry, the caller's setup, the one-character letter (null: "X"), the
  // description text id and the option bits; null without memory.
  static CNumView* Create(const BitmapTemplate& placement, NumSetup* setup, const char16_t* letter,
                          uint32_t descriptionId, uint32_t options);
  ~CNumView() override;

  // The columns of the descriptor's functions whose mask bits are set; SetColumnCount(n) the first n.
  void SetColumns(const Grapher::PlotItemOperations* descriptor, uint32_t mask);
  void SetColumnCount(int32_t n);

  int32_t DataColumnCount() override;
  const char16_t* DataColumnHeader(int32_t column) override;
  const char16_t* DataColumnEchoText(int32_t column) override;  // the column's definition
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;

  // Replaces the evaluation of the column definitions when set: the cell of data column column at
  // the row's value first.
  void (*cellValue)(BcdReal* out, int32_t column, const BcdReal& first) = nullptr;
  NumDataSource* dataSource;
  NumDataSource ownSource{};  // the table's own source kind when the view was made from a setup
  Grapher::PlotFunctionList columns;

 private:
  CNumView(const BitmapTemplate& placement, NumSetup* setup, const char16_t* letter, uint32_t descriptionId,
           uint32_t options);
  char16_t headerText[16] = {};
};

// "Edit", "Ins", "Sort", "Size", definition, "Column"; "Zoom", two empty keys, "Size", definition, "Column".
// Their actions: the selected value edited, a row inserted, the sort, font-size, column-count and
// zoom menus, the definitions toggle.
void NumViewEditKey(const SoftKey* key, int32_t keyIndex);
void NumViewInsertKey(const SoftKey* key, int32_t keyIndex);
void NumViewSortKey(const SoftKey* key, int32_t keyIndex);
void NumViewSizeKey(const SoftKey* key, int32_t keyIndex);
void NumViewDefinitionKey(const SoftKey* key, int32_t keyIndex);
void NumViewColumnMenuKey(const SoftKey* key, int32_t keyIndex);
void NumViewZoomKey(const SoftKey* key, int32_t keyIndex);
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
