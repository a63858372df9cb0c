/*
 * Connects the relation app's views to the framework: InstallImplicitApp writes open, leave, save
 * and restore hooks into the built-in view table, and those hooks open the symbolic, plot,
 * numeric, setup and gallery views. The plot setup page is borrowed from the Function app, while
 * the num setup form is built here. That form keeps no values of its own: it is filled from the
 * app's state, and each accepted edit goes straight back there. It must therefore be refilled
 * whenever the state is reset or an edit is refused.
 */
#include "apps/graphing/implicit/implicitviews.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/equationviews.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/function/functionviews.h"
#include "apps/graphing/implicit/gallery.h"
#include "apps/graphing/implicit/implicitnumviews.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/values.h"
#include "ui/forms/dialog.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotforms.h"
#include "ui/services/viewswitch.h"
#include "ui/choosers/chooser.h"

namespace implicitapp {

namespace {


// Null unless this app is the current one, so the callers below do not read or write another app's
// state with this app's word numbers.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == IMPLICIT_APP_INDEX ? app : nullptr;
}

// V1 … V0, one formula a line, no colour chooser; what is typed goes through their own stores.
const SymbolicViewKind SYMBOLIC_KIND = {IMPLICIT_APP_INDEX, RAZEDEVI_DEFINITION_ENTRIES, u"V\u25C7:",
                                        IMPLICIT_SYMBOLIC_HELP, nullptr, 10, 7, false};

// The Function app's plot setup page with this app's help topic: the state words are the same.
const FormPage* PlotSetupPage() {
  // The page is copied once, on first use, so that the new help topic does not alter the Function
  // app's own page.
  static const FormPage page = [] {
    FormPage p = *functionapp::FunctionPlotSetupPage();
    p.helpTopic = IMPLICIT_PLOT_SETUP_HELP;
    return p;
  }();
  return &page;
}

// ---- The num setup form ----

constexpr uint32_t WORD_NUM_TYPE = 86;
// Shares its index with NUM_REFUSALS and NUM_FIELDS: entry 2 is the X step in all three. A change
// of order in one must be made in the others.
constexpr uint32_t NUM_WORDS[6] = {66, 92, 70, 96, 74, 100};  // X, Y start; X, Y step; X, Y zoom
const char16_t* const NUM_REFUSALS[6] = {nullptr,
                                         nullptr,
                                         u"Num X step must be positive",
                                         u"Num Y step must be positive",
                                         u"Num X zoom must be greater than 1",
                                         u"Num Y zoom must be greater than 1"};

const FormEditField NUM_FIELDS[6] = {
    SetupNumberField(110, 60, 90, u"Num X Start", u"Enter table horizontal start value"),
    SetupNumberField(110, 85, 90, u"Num Y Start", u"Enter table vertical start value"),
    SetupNumberField(110, 110, 90, u"Num X Step", u"Enter table horizontal step value"),
    SetupNumberField(110, 135, 90, u"Num Y Step", u"Enter table vertical step value"),
    SetupNumberField(110, 160, 90, u"Num X Zoom", u"Enter table horizontal zoom factor"),
    SetupNumberField(110, 185, 90, u"Num Y Zoom", u"Enter table vertical zoom factor"),
};

const char16_t* NumTypeText(CChoose2*, int32_t index, int32_t) { return index ? u"BuildYourOwn" : u"Automatic"; }
// The list points at pointers, which point at rows in the same object, so it must not be copied or
// moved; NumTypeChoice keeps it in a static for that reason.
struct NumTypeChoices {
  TChooseItem rows[2];
  const TChooseItem* pointers[2];
  TChooseItem list;
  NumTypeChoices() {
    for (int i = 0; i < 2; ++i) {
      rows[i].item = ITEM_TEXT;
      rows[i].entryText = NumTypeText;
      pointers[i] = &rows[i];
    }
    list.item = ITEM_LIST;
    list.entries = pointers;
    list.count = 2;
  }
};
FormChoice NumTypeChoice() {
  static const NumTypeChoices choices;
  FormChoice c;
  c.x = 110, c.y = 30, c.width = 150;
  c.entries = &choices.list;
  c.label.literal = u"Num Type";
  c.helpText = u"Choose table type";
  return c;
}

void FillNumFields(Cdialog* form) {
  CAppInstance* app = App();
  if (!app) return;
  const void* block = CAppInstance::State(app);
  for (uint32_t i = 0; i < 6; ++i) form->SetRealField(i, StateReal(block, NUM_WORDS[i]));
  // StateWordAt takes a byte offset, 4 * 86 = 344, whereas StateReal above is given the word
  // number itself.
  form->state->choiceValues[0] = StateWordAt(block, 4 * WORD_NUM_TYPE);
  form->flags |= WINDOW_REDRAW;
}

// Static because the title function returns a pointer into it, which has to outlast the call.
char16_t gNumTitle[FORM_TITLE_UNITS + 1];
const char16_t* NumSetupTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  return TitleWithAppName(1345, gNumTitle, FORM_TITLE_UNITS + 1);
}

}  // namespace

const char16_t* NumSetupRefusal(uint32_t field, const BcdReal& value) {
  // The two start fields accept any value.
  if (field < 2 || field >= 6) return nullptr;
  // Steps must exceed 0 and zooms must exceed 1, the bound itself being refused: a step of 0.1
  // passes, a zoom of 1 does not. An undefined value is tested first and refused as well.
  const BcdReal bound = IntToBcdValue(field < 4 ? 0 : 1);
  return BcdIsUndefined(&value) || !BcdGreater(&value, &bound) ? NUM_REFUSALS[field] : nullptr;
}

// Loaded, the chooser shows NumType; a choice is written at once; a reset makes it 0; the fields'
// accepted values reach the app at once, a refused one puts the app's value back.
int32_t ImplicitNumSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = App();
  if (!app || !form || !form->state) return 0;
  // The low byte of b is the field's number; the higher bits tested below tell a choice from an
  // edit field, so index 0 alone could mean either.
  const uint32_t index = uint32_t(b) & 0xFF;
  switch (event) {
    case FORM_EVENT_BUILT:
      FillNumFields(form);
      return 1;
    case FORM_EVENT_CLEARED: {
      const void* defaults = CAppInstance::DefaultState(app);
      void* block = CAppInstance::StateForWrite(app);
      if (!block) return 1;
      // The six numbers come from the app's default state, while the type is set to 0, Automatic,
      // directly. The form is filled last so that it shows what was written.
      for (uint32_t word : NUM_WORDS) SetStateReal(block, word, StateReal(defaults, word));
      SetStateWordAt(block, 4 * WORD_NUM_TYPE, 0);
      FillNumFields(form);
      return 1;
    }
    case FORM_EVENT_CHANGED:
      if (uint32_t(b) & FORM_INDEX_CHOICE) {
        // Whatever the chooser reports is stored as 0 or 1.
        if (index == 0)
          if (void* block = CAppInstance::StateForWrite(app)) SetStateWordAt(block, 4 * WORD_NUM_TYPE, uint32_t(a) ? 1 : 0);
        return 1;
      }
      if ((uint32_t(b) & FORM_INDEX_EDIT) && index < 6) {
        const BcdReal value = form->state->editReals[index];
        if (const char16_t* refusal = NumSetupRefusal(index, value)) {
          // The state still holds the last accepted value, so refilling the form undoes the
          // refused entry. The other fields lose nothing, since their accepted values were stored
          // when they were entered. This is done before the message appears.
          FillNumFields(form);
          ShowTextMessageBox(refusal);
          return 1;
        }
        if (void* block = CAppInstance::StateForWrite(app)) SetStateReal(block, NUM_WORDS[index], value);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

const FormPage* ImplicitNumSetupPage() {
  // Kept static because the page below stores a pointer to it and is itself kept for later calls.
  static const FormChoice choices[1] = {NumTypeChoice()};
  static const FormPage page = [] {
    FormPage p;
    p.choiceCount = 1;
    p.choices = choices;
    p.editFieldCount = 6;
    p.editFields = NUM_FIELDS;
    p.initialItemKind = FORM_ITEM_CHOICE;
    p.event = ImplicitNumSetupEvents;
    p.title = NumSetupTitle;
    p.helpTopic = IMPLICIT_NUM_SETUP_HELP;
    return p;
  }();
  return &page;
}

// Gives 0 when another app is current or the form did not open.
int32_t OpenImplicitNumSetup(const AppViewEntry*) { return App() && OpenViewForm(ImplicitNumSetupPage()) ? 1 : 0; }

const EquationListDesc* ImplicitSymbolicList() { return EquationSymbolicList(&SYMBOLIC_KIND); }

int32_t OpenImplicitSymbolicView(const AppViewEntry*) { return OpenEquationSymbolicView(&SYMBOLIC_KIND); }

void LeaveImplicitSymbolicView(const AppViewEntry* next) { LeaveEquationSymbolicView(next); }

int32_t OpenImplicitPlotView(const AppViewEntry* row) {
  if (!App() || !gCalcState) return 0;
  // View 6 is the split plot and gets mode 1; any other row, or none, gets mode 0, the full plot.
  // A fresh model is made at each opening.
  InstallImplicitPlotModel(gCalcState, new ImplicitPlotModel(), row && row->viewIndex == 6 ? 1 : 0);
  return 1;
}

int32_t OpenImplicitPlotSetup(const AppViewEntry*) { return App() && OpenViewForm(PlotSetupPage()) ? 1 : 0; }

void InstallImplicitApp() {
  const AppRecord* record = BuiltInAppRecord(IMPLICIT_APP_INDEX);
  // Rows up to index 6 are written below, so a table with fewer than seven is left untouched.
  if (!record || !record->views || record->viewCount < 7) return;
  // The hooks are written into the built-in table itself, hence the cast.
  auto* rows = const_cast<AppViewEntry*>(record->views);
  auto set = [](AppViewEntry& row, AppViewOpenHook open, AppViewLeaveHook leave, AppViewSaveHook save,
                AppViewRestoreHook restore) {
    row.openHook = open;
    row.leaveHook = leave;
    row.saveHook = save;
    row.restoreHook = restore;
  };
  set(rows[APP_VIEW_SYMBOLIC], OpenImplicitSymbolicView, LeaveImplicitSymbolicView, SaveSymbolicViewState,
      RestoreSymbolicViewState);
  // Both plot views share their hooks; OpenImplicitPlotView tells them apart by the row's
  // viewIndex.
  for (int32_t view : {APP_VIEW_PLOT, 6})
    set(rows[view], OpenImplicitPlotView, LeavePlotView, SavePlotViewState, RestorePlotViewState);
  set(rows[APP_VIEW_NUMERIC], OpenImplicitNumericView, LeaveNumView, SaveNumViewState, RestoreNumViewState);
  InstallImplicitNumViews();
  set(rows[APP_VIEW_PLOT_SETUP], OpenImplicitPlotSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  set(rows[APP_VIEW_NUM_SETUP], OpenImplicitNumSetup, LeaveViewWindow, SaveSetupViewState, RestoreSetupViewState);
  // The gallery's row lies outside the range checked at the top, so it needs a test of its own.
  if (record->viewCount > uint32_t(Implicit::GALLERY_VIEW))
    set(rows[Implicit::GALLERY_VIEW], Implicit::OpenGalleryView, Implicit::LeaveGalleryView,
        Implicit::SaveGalleryViewState, Implicit::RestoreGalleryViewState);
}

}  // namespace implicitapp
