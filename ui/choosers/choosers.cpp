/*
 * Builds the various choosers by one sequence: construct with an empty rectangle, set flags and
 * data, load the description and initial selection, then work out a size and show the window. The
 * order matters, because the content size is read only after Init, and grids must take their
 * column and cell values before it. The caller's flags are added to those of the kind and can't
 * remove them. Each function returns the chooser already shown.
 */
#include "ui/choosers/choosers.h"

#include <algorithm>

#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"

namespace {

constexpr int32_t FULL_GRID_HEIGHT = 199;
constexpr int32_t SCREEN_HEIGHT = 240;
constexpr int32_t CENTRED_MIN_ROOM = 60;
constexpr int32_t CENTRED_HIGH_Y = 30;

Cbitmap* Parent(Cbitmap* parent) { return parent ? parent : gDesktop; }

template <class T>
T* Make(Cbitmap* parent, const TChooseItem* d, ChooserOwnerCallback owner) {
  // The rectangle stays empty until PlaceAndShow, since the size depends on the content.
  return new T(Parent(parent), d, owner, 0, 0, 0, 0);
}

// x and y of a chooser of w × h centred above the soft-key bar.
void CentreAboveBar(const Cbitmap* parent, int32_t w, int32_t h, int32_t* x, int32_t* y) {
  // With 200 pixels above the bar, a height of 120 leaves 80 and gives y 40. A height of 150
  // leaves 50, less than the minimum room, so y becomes 30 instead of 25.
  const int32_t pw = parent ? parent->width : CHOOSER_SCREEN_WIDTH, ph = parent ? parent->height : SCREEN_HEIGHT;
  *x = pw / 2 - w / 2;
  *y = (ph - MENU_BAR_HEIGHT - h) / 2;
  if (ph - MENU_BAR_HEIGHT - h < CENTRED_MIN_ROOM) *y = CENTRED_HIGH_Y;
}

}  // namespace

CChoose2Auto* CChoose2Auto::CreatePopup(Cbitmap* parent, const TChooseItem* d, ChooserOwnerCallback owner,
                                        int32_t x, int32_t y, void* data, uint32_t flags) {
  auto* c = Make<CChoose2Auto>(parent, d, owner);
  c->BeginCreation(flags, data);
  c->Init(d, 0);
  c->PlaceAndShow(x, y, c->ContentBoxWidth(), c->ContentBoxHeight() + c->state.titleHeight, x);
  return c;
}

CChoose2Centered* CChoose2Centered::CreatePopup(Cbitmap* parent, const TChooseItem* d, ChooserOwnerCallback owner,
                                                int32_t initial, void* data, uint32_t flags) {
  auto* c = Make<CChoose2Centered>(parent, d, owner);
  c->BeginCreation(CH_CENTRED | CH_BAR_STYLE | CH_TITLE | flags, data);
  c->Init(d, initial);
  const int32_t w = c->ContentBoxWidth(), h = c->ContentBoxHeight();
  int32_t x = 0, y = 0;
  // Uses the chooser's own parent, because the argument can be null and is then replaced by the
  // desktop.
  CentreAboveBar(c->parent, w, h, &x, &y);
  c->PlaceAndShow(x, y, w, h, x);
  return c;
}

CChoose2Fullscreen* CChoose2Fullscreen::CreatePopup(Cbitmap* parent, const TChooseItem* d,
                                                    ChooserOwnerCallback owner, int32_t initial, void* data,
                                                    uint32_t flags) {
  auto* c = Make<CChoose2Fullscreen>(parent, d, owner);
  c->BeginCreation(CH_FULLSCREEN | CH_MANY | flags, data);
  c->Init(d, initial);
  c->PlaceAndShow(0, 0, CHOOSER_SCREEN_WIDTH, c->state.contentHeight, 0);
  return c;
}

CChoose2Grid* CChoose2Grid::CreatePopup(Cbitmap* parent, const TChooseItem* d, ChooserOwnerCallback owner,
                                        int32_t initial, void* data, uint32_t flags) {
  auto* c = Make<CChoose2Grid>(parent, d, owner);
  c->BeginCreation(CH_GRID_POPUP | flags, data);
  c->TakeGridBytes();
  c->Init(d, initial);
  // Set after Init so that the width of the columns replaces the one found there.
  c->state.contentWidth = c->cellWidth * c->columns;
  c->PlaceAndShow(0, 0, c->ContentBoxWidth(), c->ContentBoxHeight(), 0, true);
  return c;
}

CChoose2FullscreenGrid* CChoose2FullscreenGrid::Create(Cbitmap* parent, const TChooseItem* d,
                                                       ChooserOwnerCallback owner, int32_t initial, void* data,
                                                       uint32_t flags) {
  auto* c = Make<CChoose2FullscreenGrid>(parent, d, owner);
  c->BeginCreation(CH_FULLSCREEN | CH_MANY | flags, data);
  c->TakeGridBytes();
  // Division drops the remainder: 3 columns on a 320-pixel screen are 106 wide each. With no
  // columns the cell width stays as it was.
  if (c->columns) c->cellWidth = uint16_t(CHOOSER_SCREEN_WIDTH / c->columns);
  // Without a row count one row takes the full height; with 6 rows each gets 199 / 6 = 33.
  c->cellHeight = uint16_t(c->visibleRows ? FULL_GRID_HEIGHT / c->visibleRows : FULL_GRID_HEIGHT);
  c->Init(d, initial);
  c->state.contentWidth = CHOOSER_SCREEN_WIDTH;
  c->PlaceAndShow(0, 0, CHOOSER_SCREEN_WIDTH, c->state.contentHeight, 0);
  return c;
}

CChoose2DropDown* CChoose2DropDown::Create(Cbitmap* parent, const TChooseItem* d, ChooserOwnerCallback owner,
                                           const DropDownPlacement& p) {
  auto* c = Make<CChoose2DropDown>(parent, d, owner);
  c->BeginCreation(CH_MANY | CH_MARKS | CH_FIXED_WIDTH | p.flags, p.data);
  c->Init(d, p.initialSelection);
  // The minimum applies to the content, and the insets come on top: a minimum of 80, content of 60
  // and insets of 2 on each side give 84.
  const int32_t w = std::max(p.minimumWidth, c->state.contentWidth) + c->leftInset + c->rightInset;
  c->PlaceAndShow(p.x, p.y, w, c->ContentBoxHeight(), p.x);
  return c;
}

CChoose2GridDropdown* CChoose2GridDropdown::Create(Cbitmap* parent, const TChooseItem* d,
                                                   ChooserOwnerCallback owner, const DropDownPlacement& p) {
  auto* c = Make<CChoose2GridDropdown>(parent, d, owner);
  c->BeginCreation(CH_MANY | CH_GRID_POPUP | p.flags, p.data);
  c->TakeGridBytes();
  c->Init(d, p.initialSelection);
  c->state.contentWidth = c->cellWidth * c->columns;
  // The height follows the number of visible rows, not the number of entries.
  c->state.contentHeight = c->cellHeight * c->visibleRows;
  c->PlaceAndShow(p.x, p.y, c->ContentBoxWidth(), c->ContentBoxHeight(), p.x);
  return c;
}

CChoose2* CreateSubmenu(CChoose2* parent, const TChooseItem* d, int32_t x, int32_t y, void* block) {
  const bool grid = d->Kind() == ITEM_GRID;
  CChoose2* c = grid ? static_cast<CChoose2*>(Make<CChoose2GridSubmenu>(parent->parent, d, parent->owner))
                     : Make<CChoose2Submenu>(parent->parent, d, parent->owner);
  // Level and soft key are set before creation goes on. The higher level keeps the submenu from
  // drawing a soft-key tab, while the copied key still ties it to the bar for the key and tap
  // handling.
  c->level = parent->level + 1;
  c->softKey = parent->softKey;
  // With this flag the block passes to the submenu, so the caller must not free it as well.
  c->BeginCreation(CH_SUBMENU | WINDOW_OWNS_BUFFER, block);
  if (grid) c->TakeGridBytes();
  c->Init(d, 0);
  if (grid) c->state.contentWidth = c->cellWidth * c->columns;
  c->PlaceAndShow(x, y, c->ContentBoxWidth(), c->ContentBoxHeight(), grid ? 0 : parent->width);
  return c;
}

CChoose2MenuSelection* CChoose2MenuSelection::Create(Cbitmap* parent, const TChooseItem* d,
                                                     ChooserOwnerCallback owner, int32_t softKey, int32_t initial,
                                                     void* data, uint32_t flags) {
  auto* c = Make<CChoose2MenuSelection>(parent, d, owner);
  // Limits the number to the keys of the bar, as it also sets the position: a negative one becomes
  // key 0.
  c->softKey = int16_t(std::clamp(softKey, 0, MENU_KEY_COUNT - 1));
  c->BeginCreation(CH_SOFTKEY | flags, data);
  c->Init(d, initial);
  c->PlaceAndShow(MENU_KEY_PITCH * c->softKey, CHOOSER_BAR_TOP, c->ContentBoxWidth(), c->ContentBoxHeight(), 0);
  return c;
}

CChoose2* CreateMenuChooser(const TChooseItem* d, int32_t kind, ChooserOwnerCallback owner, int32_t initial,
                            void* data, uint32_t flags) {
  // Kind 6 means a centred chooser; any other value is the soft key to hang above, so kind 2
  // belongs to the third key.
  if (kind == 6) return CChoose2Centered::CreatePopup(gDesktop, d, owner, initial, data, flags);
  return CChoose2MenuSelection::Create(gDesktop, d, owner, kind, initial, data, flags);
}
