// The core's answer to which system view is current, as the core's own callers reach it.
#include <gtest/gtest.h>

#include "apps/framework/apprecord.h"
#include "core/programs/notes.h"
#include "tests/core/entry_fixture.h"

namespace coretest {
namespace {

using CurrentView = EntryTest;

// Both the view code and an app index of -1 have to match. Each case is asked twice, directly and
// through the link, and the answers must agree.
TEST_F(CurrentView, OnlyARowOfNoAppWithThatCode) {
  struct Case {
    int32_t app, view, code, expected;
  };
  const Case cases[] = {
      {-1, VIEW_CODE_NOTE_EDITOR, VIEW_CODE_NOTE_EDITOR, 1},
      {-1, VIEW_CODE_NOTE_EDITOR, VIEW_CODE_NOTES_CHOOSER, 0},
      {0, VIEW_CODE_NOTE_EDITOR, VIEW_CODE_NOTE_EDITOR, 0},  // an app's view 12 is not the editor
      {-1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    AppViewEntry row{};
    row.appIndex = c.app;
    row.viewIndex = c.view;
    core_->viewAction = &row;
    EXPECT_EQ(CalcState::IsCurrentViewAction(core_.get(), c.code), c.expected);
    // The fixture sets no such link itself, so this also checks that one is present regardless.
    ASSERT_NE(Links().isCurrentViewAction, nullptr);
    EXPECT_EQ(Links().isCurrentViewAction(c.code), c.expected);
  }
  core_->viewAction = nullptr;
  // With no current view even code 0 fails, although the last row above matched it.
  EXPECT_EQ(Links().isCurrentViewAction(0), 0);
}

TEST_F(CurrentView, DeletingTheShownNoteLeavesTheNoteEditor) {
  static int switches;
  switches = 0;
  // Starts from the installed links, so replacing two of them keeps the fixture's others working.
  CoreLinks links = Links();
  links.noteEditorShowsNote = [](const char16_t*) -> int32_t { return 1; };
  links.switchViewAction = [](const void*) -> int32_t { return ++switches; };
  InstallCoreLinks(links);
  AppViewEntry editor{};
  editor.appIndex = -1;
  editor.viewIndex = VIEW_CODE_NOTE_EDITOR;
  core_->viewAction = &editor;
  AppendNote(core_.get(), u"Gone", 0, nullptr, 0);
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"Gone"), 1);
  EXPECT_EQ(switches, 1);
  // The row is a local of this test, so the core must let go of it before it goes out of scope.
  core_->viewAction = nullptr;
  ReleaseNoteList(core_.get());
}

}  // namespace
}  // namespace coretest
