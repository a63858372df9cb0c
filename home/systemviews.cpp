#include "home/systemviews.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/eventloop/corelinks.h"
#include "core/startup/startupservices.h"
#include "home/commandcatalogue.h"
#include "home/commandline.h"
#include "home/define.h"
#include "home/entrylineaccess.h"
#include "home/homelist.h"
#include "home/homepopup.h"
#include "home/homeview.h"
#include "home/matedit/matrixedit.h"
#include "home/programeditor.h"
#include "home/viewschooser.h"
#include "ui/catalogues/applibrary.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/services/uilinks.h"

namespace {

constexpr AppViewEntry EmptyRow(int32_t view) {
  return AppViewEntry{nullptr, nullptr, nullptr, -1, view, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
}

constexpr AppViewEntry SYSTEM_VIEWS[SYSTEM_VIEW_COUNT] = {
    {HomeScreen::HomeViewOpen, HomeScreen::HomeViewLeave, HomeScreen::HomeViewSave, -1, 0, HomeScreen::HomeViewRestore,
     0, VIEW_HELP_NONE, nullptr, 0},
    EmptyRow(1),  EmptyRow(2),
    {AppLibraryViewOpen, AppLibraryViewLeave, nullptr, -1, VIEW_CODE_APP_LIBRARY, nullptr, 0, VIEW_HELP_NONE, nullptr, 0},
    {ProgramCatalogViewOpen, ProgramCatalogViewLeave, nullptr, -1, VIEW_CODE_PROGRAM_CATALOG, nullptr, 0, VIEW_HELP_NONE,
     nullptr, EXAM_FEATURE_NOTES_PROGRAMS},
    EmptyRow(5),
    {matedit::MatrixEditViewOpen, matedit::MatrixEditViewLeave, matedit::MatrixEditViewSave, -1,
     matedit::MATRIX_EDIT_VIEW, matedit::MatrixEditViewRestore, 0, matedit::MATRIX_EDIT_HELP_TOPIC, nullptr, 0},
    EmptyRow(7),  EmptyRow(8),  EmptyRow(9),
    {ProgramEditorViewOpen, ProgramEditorViewLeave, nullptr, -1, VIEW_CODE_PROGRAM_EDITOR, nullptr, 0,
     PROGRAM_EDITOR_HELP_TOPIC, nullptr, EXAM_FEATURE_NOTES_PROGRAMS},
    {NoteCatalogViewOpen, NoteCatalogViewLeave, nullptr, -1, VIEW_CODE_NOTES_CHOOSER, nullptr, 0, VIEW_HELP_NONE, nullptr,
     EXAM_FEATURE_NOTES_PROGRAMS},
    EmptyRow(12), EmptyRow(13), EmptyRow(14),
};

}  // namespace

const AppViewEntry* SystemViewTable() { return SYSTEM_VIEWS; }

const AppViewEntry* HomeViewRecord() { return &SYSTEM_VIEWS[0]; }

const void* SpecialViewRecord(int32_t index) {
  return index >= 0 && index < SYSTEM_VIEW_COUNT ? &SYSTEM_VIEWS[index] : nullptr;
}

void InstallSystemViews() {
  MutableStartupServices()->specialViewRecord = SpecialViewRecord;
  CoreLinks links = Links();
  links.focusIsIdleHomeList = HomeScreen::FocusIsIdleHomeList;
  links.keepEditText = HomeScreen::KeepHomeEditText;
  links.openViewsChooser = HomeScreen::OpenViewsChooser;
  links.openDefineForm = HomeScreen::OpenDefineForm;
  InstallCoreLinks(links);
  UiLinks ui = GetUiLinks();
  ui.homeViewRecord = HomeViewRecord;
  ui.refreshHomeView = HomeScreen::RefreshHomeView;
  InstallUiLinks(ui);
  InstallEntryLineText();
  HomeScreen::InstallHomeListPopup();
  matedit::InstallMatrixEditor();
  InstallProgramEditor();
  InstallCommandCatalogue();
}
