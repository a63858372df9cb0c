/*
 * Builds the constant table of system views and hooks it, with the home screen's other services,
 * into the rest of the program. Each row holds a view's open and leave hooks, its optional save
 * and restore hooks, its view number, help topic and exam feature. Other code gets at the rows
 * through the three accessors, two of which are also handed out as function pointers in the
 * startup services and the UI links. InstallSystemViews does that wiring and then runs the
 * installers of the separate editors and forms, so it has to run before anything uses those links.
 */
#include "home/systemviews.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/eventloop/corelinks.h"
#include "core/startup/startupservices.h"
#include "home/catalogues/memorymanager.h"
#include "home/catalogues/varcatalogs.h"
#include "home/commandcatalogue.h"
#include "home/commandline.h"
#include "eqw/views/editorviews.h"
#include "home/define.h"
#include "home/entrylineaccess.h"
#include "home/homelist.h"
#include "home/homepopup.h"
#include "home/homeview.h"
#include "home/listedit/listedit.h"
#include "home/matedit/matrixedit.h"
#include "home/settings/homesettings.h"
#include "home/programeditor.h"
#include "home/viewschooser.h"
#include "ui/catalogues/applibrary.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/forms/cassettingspages.h"
#include "ui/forms/heldform.h"
#include "ui/services/uilinks.h"

namespace {

// Fills a row that has a number but no hooks, so the table keeps its place for that view. Code
// that takes such a row must expect a null open hook.
constexpr AppViewEntry EmptyRow(int32_t view) {
  return AppViewEntry{nullptr, nullptr, nullptr, -1, view, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
}

// A row's position has to equal its view number, because SpecialViewRecord indexes by position:
// Home is row 0, HOME_SETTINGS_VIEW is 1 and sits second, and the empty row 14 comes after
// fourteen others. Inserting or moving a row shifts the later ones away from their numbers. The
// last column is nonzero just for the program and note views, which tie themselves to
// EXAM_FEATURE_NOTES_PROGRAMS.
constexpr AppViewEntry SYSTEM_VIEWS[SYSTEM_VIEW_COUNT] = {
    {HomeScreen::HomeViewOpen, HomeScreen::HomeViewLeave, HomeScreen::HomeViewSave, -1, 0, HomeScreen::HomeViewRestore,
     0, VIEW_HELP_NONE, nullptr, 0},
    {HomeScreen::HomeSettingsViewOpen, HomeScreen::HomeSettingsViewLeave, HomeScreen::HomeSettingsViewSave, -1,
     HomeScreen::HOME_SETTINGS_VIEW, HomeScreen::HomeSettingsViewRestore, 0, VIEW_HELP_NONE, nullptr, 0},
    {HomeScreen::OpenMemoryManager, HomeScreen::MemoryManagerViewLeave, nullptr, -1, HomeScreen::MEMORY_MANAGER_VIEW,
     nullptr, 0, HomeScreen::MEMORY_MANAGER_HELP_TOPIC, nullptr, 0},
    {AppLibraryViewOpen, AppLibraryViewLeave, nullptr, -1, VIEW_CODE_APP_LIBRARY, nullptr, 0, VIEW_HELP_NONE, nullptr, 0},
    {ProgramCatalogViewOpen, ProgramCatalogViewLeave, nullptr, -1, VIEW_CODE_PROGRAM_CATALOG, nullptr, 0, VIEW_HELP_NONE,
     nullptr, EXAM_FEATURE_NOTES_PROGRAMS},
    {HomeScreen::MatrixCatalogViewOpen, HomeScreen::MatrixCatalogViewLeave, HomeScreen::MatrixCatalogViewSave, -1,
     HomeScreen::MATRIX_CATALOG_VIEW, HomeScreen::MatrixCatalogViewRestore, 0, VIEW_HELP_NONE, nullptr, 0},
    {matedit::MatrixEditViewOpen, matedit::MatrixEditViewLeave, matedit::MatrixEditViewSave, -1,
     matedit::MATRIX_EDIT_VIEW, matedit::MatrixEditViewRestore, 0, matedit::MATRIX_EDIT_HELP_TOPIC, nullptr, 0},
    {HomeScreen::ListCatalogViewOpen, HomeScreen::ListCatalogViewLeave, HomeScreen::ListCatalogViewSave, -1,
     HomeScreen::LIST_CATALOG_VIEW, HomeScreen::ListCatalogViewRestore, 0, VIEW_HELP_NONE, nullptr, 0},
    {listview::ListEditViewOpen, listview::ListEditViewLeave, listview::ListEditViewSave, -1, listview::LIST_EDIT_VIEW,
     listview::ListEditViewRestore, 0, listview::LIST_EDIT_HELP_TOPIC, nullptr, 0},
    {HeldFormOpen, HeldFormLeave, nullptr, -1, HELD_FORM_VIEW, nullptr, 0, VIEW_HELP_NONE, nullptr, 0},
    {ProgramEditorViewOpen, ProgramEditorViewLeave, QueryProgramView, -1, VIEW_CODE_PROGRAM_EDITOR, nullptr, 0,
     PROGRAM_EDITOR_HELP_TOPIC, nullptr, EXAM_FEATURE_NOTES_PROGRAMS},
    {NoteCatalogViewOpen, NoteCatalogViewLeave, nullptr, -1, VIEW_CODE_NOTES_CHOOSER, nullptr, 0, VIEW_HELP_NONE, nullptr,
     EXAM_FEATURE_NOTES_PROGRAMS},
    {OpenNoteView, LeaveNoteView, QueryNoteView, -1, VIEW_CODE_NOTE_EDITOR, nullptr, 0, VIEW_HELP_NONE, nullptr,
     EXAM_FEATURE_NOTES_PROGRAMS},
    {CasSettingsViewOpen, CasSettingsViewLeave, nullptr, -1, CAS_SETTINGS_VIEW, nullptr, 0, VIEW_HELP_NONE, nullptr, 0},
    EmptyRow(14),
};

// Before a save that may be the last (power-down, the host's end): what is typed in the open
// views goes where leaving them would put it, and they stay open.
void KeepTypedText() {
  HomeScreen::KeepHomeEditText();
  StoreProgramEditorText(OpenProgramEditor());
  KeepOpenNoteText();
}

}  // namespace

const AppViewEntry* SystemViewTable() { return SYSTEM_VIEWS; }

const AppViewEntry* HomeViewRecord() { return &SYSTEM_VIEWS[0]; }

// Returns null for an index outside the table, so -1 and SYSTEM_VIEW_COUNT both give null, while
// 14 gives a valid pointer to the empty row. The result is untyped and must be read as an
// AppViewEntry.
const void* SpecialViewRecord(int32_t index) {
  return index >= 0 && index < SYSTEM_VIEW_COUNT ? &SYSTEM_VIEWS[index] : nullptr;
}

void InstallSystemViews() {
  MutableStartupServices()->specialViewRecord = SpecialViewRecord;
  // The links are copied, changed and installed as a whole, so the entries not assigned here keep
  // the values they already had. Starting from a blank CoreLinks would drop them.
  CoreLinks links = Links();
  links.focusIsIdleHomeList = HomeScreen::FocusIsIdleHomeList;
  links.keepEditText = KeepTypedText;
  links.openViewsChooser = HomeScreen::OpenViewsChooser;
  links.openDefineForm = HomeScreen::OpenDefineForm;
  links.switchToSpecialView = HomeScreen::SwitchToHomeSettings;
  InstallCoreLinks(links);
  // Same copy, change and install sequence as for the core links, for the same reason.
  UiLinks ui = GetUiLinks();
  ui.homeViewRecord = HomeViewRecord;
  ui.refreshHomeView = HomeScreen::RefreshHomeView;
  ui.algebraicFormulaKind = HomeScreen::AlgebraicFormulaKind;
  InstallUiLinks(ui);
  InstallEntryLineText();
  HomeScreen::InstallHomeListPopup();
  matedit::InstallMatrixEditor();
  HomeScreen::InstallHomeSettings();
  InstallNoteEditorLinks();
  listview::InstallListEditor();
  InstallProgramEditor();
  InstallCommandCatalogue();
}
