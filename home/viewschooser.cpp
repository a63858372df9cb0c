/*
 * Offers an app's extra views in a chooser and opens the one picked. OpenViewsChooser stores the
 * app in g_app, the chooser's callbacks read rows and captions from it, and ViewsOwner passes the
 * picked row to ChooseView. Views declared by the app's program take precedence over those in its
 * record, and the row count, captions and pick must all make that same choice for a row number to
 * mean the same view.
 */
#include "home/viewschooser.h"

#include <algorithm>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "home/hometexts.h"
#include "home/titledchooser.h"
#include "language/program/program.h"
#include "numbers/valuetree.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"

namespace HomeScreen {
namespace {

constexpr int32_t CENTRED_CHOOSER = 6;

CAppInstance* g_app = nullptr;  // the app the open chooser offers the views of

const AppRecord* RecordOf(const CAppInstance* app) { return app ? app->header.record : nullptr; }

ProgramRecord* ProgramWithViews(CAppInstance* app) {
  return app && NameTableViewCount(&app->program) > 0 ? &app->program : nullptr;
}

int32_t FurtherRowCount(const AppRecord* record) {
  // The unsigned count is compared before subtracting, so short tables give 0 rather than a
  // negative number; a table of 9 views gives 3 rows.
  if (!record || !record->views || record->viewCount <= uint32_t(FIRST_FURTHER_VIEW_ROW)) return 0;
  return int32_t(record->viewCount) - FIRST_FURTHER_VIEW_ROW;
}

const char16_t* RowText(CChoose2*, int32_t index, int32_t) {
  // A row that passes this test without program views implies an app with a record and a views
  // table, so the lookup below needs no null checks.
  if (index < 0 || index >= ViewsChooserRowCount(g_app)) return nullptr;
  if (ProgramRecord* program = ProgramWithViews(g_app)) return ProgramViewName(program, uint32_t(index));
  const AppViewEntry& row = RecordOf(g_app)->views[FIRST_FURTHER_VIEW_ROW + index];
  const char16_t* text = row.captionTextId ? GetLangString(row.captionTextId) : nullptr;
  return text ? text : u"";
}

// One item serves all rows, since RowText finds the caption from the index it is passed.
TChooseItem g_row = TextRow(RowText);

TChooseItem* Row(CChoose2*, int32_t index) {
  return index >= 0 && index < ViewsChooserRowCount(g_app) ? &g_row : nullptr;
}

int32_t RowCount(CChoose2*, const TChooseItem*) { return ViewsChooserRowCount(g_app); }

const char16_t* Title(CChoose2*, int32_t, int32_t) { return HomeText(HomeTextId::Views); }

TChooseItem g_chooser = TitledList(Row, RowCount, Title);

int32_t ViewsOwner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  // Row and app are read before the choosers close; chooser is not used after that, and the view
  // opens with the chooser out of the way.
  const int32_t row = chooser->Selection();
  CAppInstance* app = g_app;
  CloseChoosers(chooser);
  ChooseView(app, row);
  return 0;
}

}  // namespace

int32_t ViewsChooserRowCount(const CAppInstance* app) {
  if (!app) return 0;
  if (const uint32_t views = NameTableViewCount(&app->program)) return int32_t(views);
  return FurtherRowCount(RecordOf(app));
}

int32_t ViewsChooserFirstRow(const CAppInstance* app, const AppViewEntry* current) {
  if (!app) return 0;
  if (const uint32_t views = NameTableViewCount(&app->program)) return int32_t(views);
  const AppRecord* record = RecordOf(app);
  // The current view may belong to another table, so it must lie inside this one before the
  // pointers are subtracted.
  if (!record || !record->views || !current || current < record->views || current >= record->views + record->viewCount)
    return 0;
  // Table entry 8 is row 2; the standard views 0-5 come out negative and end up as row 0.
  int32_t row = int32_t(current - record->views) - FIRST_FURTHER_VIEW_ROW;
  if (current > record->views && current[-1].captionTextId == 0) --row;
  return std::max(row, 0);
}

int32_t OpenViewsChooser(CAppInstance* app) {
  if (!gCalcState || ViewsChooserRowCount(app) == 0) return 0;
  // Must be set before the chooser is created, because its callbacks know the app only through
  // g_app.
  g_app = app;
  const int32_t first = ViewsChooserFirstRow(app, gCalcState->viewAction);
  return CreateMenuChooser(&g_chooser, CENTRED_CHOOSER, ViewsOwner, first, nullptr, 0) ? 1 : 0;
}

void ChooseView(CAppInstance* app, int32_t row) {
  if (!gCalcState || !app || row < 0 || row >= ViewsChooserRowCount(app)) return;
  if (ProgramRecord* program = ProgramWithViews(app)) {
    const char16_t* name = ProgramViewFunctionName(program, uint32_t(row));
    // The view's function is run for its effect; nobody takes a value it returns, so that is
    // released.
    if (name && ProgramViewExport(program, uint32_t(row)))
      if (CalcValue* result = CallProgramFunctionByName(name, program, nullptr, 0, false)) ValueDestroyIfUnused(result);
    return;
  }
  // A view the app does not have is refused, as its key would be; the screen stays as it is.
  const int32_t view = FIRST_FURTHER_VIEW_ROW + row;
  // The current app gets the view by number, so row 2 runs action 8. For another app the table
  // entry is switched to directly, after its open hook is checked here.
  if (app == gCalcState->currentApp) {
    CalcState::RunAppAction(gCalcState, view, nullptr);
    return;
  }
  const AppViewEntry* entry = &RecordOf(app)->views[view];
  if (!entry->openHook) {
    FlashRefusal();
    return;
  }
  CalcState::SwitchViewAction(gCalcState, entry);
}

}  // namespace HomeScreen
