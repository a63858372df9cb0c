/*
 * Edits the live state of the Geometry app through two linked form pages, with no separate copy to
 * confirm or discard. Each page's event function fills its fields from the state when the page is
 * built, writes a change to the state, refreshes an open Plot view, and then fills the fields
 * again so that they show what the state really holds. Clearing the form from either page resets
 * both. Reads and writes go through App, so the functions do nothing when another app is current.
 */
#include "apps/geometry/geoplotsetup.h"

#include <bit>

#include "apps/framework/viewhooks.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geometryapp.h"
#include "apps/geometry/geowindow.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/conversions.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/plotviews/squarezoom.h"

namespace geometry {

namespace {

constexpr uint32_t RANGE_FIELDS = 4;
// These numbers index BOXES, and they are also the field numbers in ForceCheck and in the change
// event, so the order here and in BOXES must stay the same.
enum Box : uint32_t { BOX_AXES = 0, BOX_LABELS, BOX_FUNCTION_LABELS, BOX_SHORTCUTS, BOX_COUNT };
constexpr int32_t BOX_X = 190, ROW_Y = 30, ROW_STEP = 30;

CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == GEOMETRY_APP_INDEX ? app : nullptr;
}

// The block to change, marked changed.
GeometryState* Writable() {
  CAppInstance* app = App();
  return app ? static_cast<GeometryState*>(CAppInstance::StateForWrite(app)) : nullptr;
}

FormEditField Range(int32_t x, int32_t y, const char16_t* label, const char16_t* help, uint32_t field) {
  FormEditField f;
  f.x = x, f.y = y, f.width = 100;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  // The field's default comes from the same table that the resets write to the state, which keeps
  // the two in agreement.
  DoubleToBcd(GEO_DEFAULT_WINDOW[field], &f.defaultReal);
  return f;
}

// An entry's position is its field number and also its index in s->window, so the order must
// follow the window's first four doubles.
const FormEditField RANGE_EDITS[RANGE_FIELDS] = {
    Range(110, 30, u"X Rng", u"Enter minimum horizontal value", GEO_XMIN),
    Range(215, 30, nullptr, u"Enter maximum horizontal value", GEO_XMAX),
    Range(110, 60, u"Y Rng", u"Enter minimum vertical value", GEO_YMIN),
    Range(215, 60, nullptr, u"Enter maximum vertical value", GEO_YMAX),
};

FormCheckBox Check(int32_t row, const char16_t* label, const char16_t* help, bool on) {
  FormCheckBox b;
  b.x = BOX_X;
  // Row 2 comes to 30 + 2 × 30 = 90.
  b.y = ROW_Y + row * ROW_STEP;
  b.defaultState = on ? 1 : 0;
  b.label.literal = label;
  b.helpText = help;
  return b;
}

const FormCheckBox BOXES[BOX_COUNT] = {
    Check(0, u"Axes", u"Draw axes", true),
    Check(1, u"Labels", u"Label the objects", true),
    Check(2, u"Function Labels", u"Show labels for function plots", false),
    Check(3, u"Shortcuts", u"Enable keyboard shortcuts", false),
};

void FillRanges(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const auto* s = static_cast<GeometryState*>(CAppInstance::State(app));
  for (uint32_t i = 0; i < RANGE_FIELDS; ++i) {
    BcdReal x;
    DoubleToBcd(s->window[i], &x);
    form->SetRealField(i, x);
  }
}

void FillBoxes(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const auto* s = static_cast<GeometryState*>(CAppInstance::State(app));
  form->ForceCheck(BOX_AXES, s->axes ? 1 : 0);
  form->ForceCheck(BOX_LABELS, (s->labelMode & GEO_LABEL_OBJECTS) ? 1 : 0);
  form->ForceCheck(BOX_FUNCTION_LABELS, (s->labelMode & GEO_LABEL_FUNCTIONS) ? 1 : 0);
  form->ForceCheck(BOX_SHORTCUTS, s->shortcuts ? 1 : 0);
}

// The Plot view, when it is open, fits the window to its area again.
void Refit(GeometryState* s, int32_t mode) {
  // Without an open Plot view the ranges stay as stored and no fit is made.
  if (s->plotView) {
    GeoFitWindow(s, mode);
    s->plotView->Refresh();
  }
}

// Declared ahead because the pages point at each other and the functions below compare form->page
// with them.
extern const FormPage PAGE_OPTIONS;
extern const FormPage PAGE_RANGES;

// The other page's items filled as its own fill would, the form left on its page.
void FillOtherPage(Cdialog* form, const FormPage* other, void (*fill)(Cdialog*)) {
  // The ranges page comes first, so the other page's state is next from there and previous from
  // the options page. Null means there is no such state to fill.
  FormPageState* otherState = form->page == &PAGE_RANGES ? form->state->next : form->state->previous;
  if (!otherState) return;
  // The fill functions write to whatever page the form is on. Page and state are therefore swapped
  // as a pair and put back as a pair; changing only one would match one page's fields with the
  // other's state.
  const FormPage* keepPage = form->page;
  FormPageState* keepState = form->state;
  form->page = other;
  form->state = otherState;
  fill(form);
  form->page = keepPage;
  form->state = keepState;
}

// The form back to the defaults: the nine doubles, the axes, object labels only, no shortcuts.
void ResetForm(Cdialog* form) {
  GeometryState* s = Writable();
  if (!s) return;
  for (uint32_t i = 0; i < GEO_WINDOW_DOUBLES; ++i) s->window[i] = GEO_DEFAULT_WINDOW[i];
  s->axes = 1;
  s->labelMode = GEO_LABEL_OBJECTS;
  s->shortcuts = 0;
  // Called directly and not through Refit, so the default window is fitted even while no Plot view
  // is open.
  GeoFitWindow(s, SQUARE_ZOOM_AUTO);
  if (s->plotView) s->plotView->Refresh();
  if (form->page == &PAGE_RANGES) {
    FillRanges(form);
    FillOtherPage(form, &PAGE_OPTIONS, FillBoxes);
  } else {
    FillBoxes(form);
    FillOtherPage(form, &PAGE_RANGES, FillRanges);
  }
}

int32_t RangeEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  switch (event) {
    case FORM_EVENT_BUILT:
      FillRanges(form);
      return 1;
    case FORM_EVENT_CLEARED:
      ResetForm(form);
      return 1;
    case FORM_EVENT_RESET_ITEM: {
      // b packs the item kind in bits 8 to 15 and the field in bits 0 to 7: 0x0203 reads as kind
      // 2, field 3.
      const uint32_t kind = uint32_t(b) >> 8 & 0xFF, field = uint32_t(b) & 0xFF;
      GeometryState* s = kind == FORM_ITEM_EDIT && field < RANGE_FIELDS ? Writable() : nullptr;
      if (!s) return 0;
      s->window[field] = GEO_DEFAULT_WINDOW[field];
      // The fit can alter a range other than the one reset, so all four fields are filled again
      // afterwards.
      Refit(s, SQUARE_ZOOM_X_FROM_Y);
      FillRanges(form);
      return 1;
    }
    case FORM_EVENT_CHANGED: {
      const uint32_t field = uint32_t(b) & 0xFF;
      // The change must carry the edit-field mark and name one of the four ranges, since field is
      // used as an index into the window.
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || field >= RANGE_FIELDS) return 0;
      GeometryState* s = Writable();
      if (!s) return 0;
      const auto* real = reinterpret_cast<const BcdReal*>(a);
      int status = 0;
      // A missing number gives 0 here only as a filler; the test on real below keeps it from being
      // stored.
      const double v = real ? BcdToDoubleChecked(real, &status) : 0;
      // A value the window cannot take leaves the field as the window has it.
      if (real && status == 0 && GeoStoreWindowField(s, field, v)) Refit(s, SQUARE_ZOOM_X_FROM_Y);
      FillRanges(form);
      return 1;
    }
    default:
      return 0;
  }
}

int32_t OptionEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  switch (event) {
    case FORM_EVENT_BUILT:
      FillBoxes(form);
      return 1;
    case FORM_EVENT_CLEARED:
      ResetForm(form);
      return 1;
    case FORM_EVENT_CHANGED: {
      const uint32_t index = uint32_t(b);
      GeometryState* s = index < BOX_COUNT ? Writable() : nullptr;
      if (!s) return 0;
      const bool on = a != 0;
      switch (index) {
        case BOX_AXES: s->axes = on ? 1 : 0; break;
        // Without object labels there are no function labels either.
        case BOX_LABELS: s->labelMode = on ? (s->labelMode | GEO_LABEL_OBJECTS) : 0; break;
        // Turning function labels on brings the object labels with them, which keeps the rule that
        // the first need the second. Turning them off leaves the object labels as they were.
        case BOX_FUNCTION_LABELS:
          s->labelMode = on ? (s->labelMode | GEO_LABEL_OBJECTS | GEO_LABEL_FUNCTIONS)
                            : (s->labelMode & ~GEO_LABEL_FUNCTIONS);
          break;
        case BOX_SHORTCUTS: s->shortcuts = on ? 1 : 0; break;
      }
      // One box can change another: unticking Labels sets labelMode to 0 and so unticks Function
      // Labels too.
      FillBoxes(form);
      if (s->plotView) s->plotView->Refresh();
      return 1;
    }
    default:
      return 0;
  }
}

// Title returns a pointer to this buffer, so it has to outlast the call. Both pages share it and
// each call overwrites it.
char16_t g_title[FORM_TITLE_UNITS + 1];
const char16_t* Title(Cdialog* form, uint32_t, FormTitleRequest*) {
  CurrentViewTitle(form, g_title, FORM_TITLE_UNITS + 1);
  return g_title;
}

const FormPage PAGE_RANGES = [] {
  FormPage p;
  p.editFieldCount = RANGE_FIELDS;
  p.editFields = RANGE_EDITS;
  p.initialItemKind = FORM_ITEM_EDIT;
  // Only the address is taken, so it does not matter that PAGE_OPTIONS is initialised after this
  // page.
  p.nextPage = &PAGE_OPTIONS;
  p.event = RangeEvents;
  p.title = Title;
  p.helpTopic = GEOMETRY_PLOT_SETUP_HELP;
  return p;
}();

const FormPage PAGE_OPTIONS = [] {
  FormPage p;
  p.checkBoxCount = BOX_COUNT;
  p.checkBoxes = BOXES;
  p.initialItemKind = FORM_ITEM_CHECK_BOX;
  p.previousPage = &PAGE_RANGES;
  p.event = OptionEvents;
  p.title = Title;
  p.helpTopic = GEOMETRY_PLOT_SETUP_HELP;
  return p;
}();

}  // namespace

const FormPage* GeoPlotSetupPage() { return &PAGE_RANGES; }

// App is tested first, so the form is not opened when the Geometry app is not current.
int32_t OpenGeoPlotSetup(const AppViewEntry*) { return App() && OpenViewForm(&PAGE_RANGES) ? 1 : 0; }

}  // namespace geometry
