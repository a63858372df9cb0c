#include "home/commandline.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/startup/startupservices.h"
#include "home/systemviews.h"
#include "home/terminal.h"
#include "ui/display/desktop.h"
#include "ui/services/uilinks.h"

namespace {
constexpr uint32_t COLOUR_RULE = 305;

void SetLineFlags(CCommandLine* line, uint32_t mask, int32_t on) { line->SetFlags(mask, on); }
void SetUpLine(CCommandLine* line) { line->SetUp(); }

Cbitmap* ParentOf(CDesktop* d) { return d; }

Cwindow* SharedEntryLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

void ShowTerminal() {
  if (gCalcState && gCalcState->terminal) gCalcState->terminal->Show();
}
void HideTerminal() {
  if (gCalcState && gCalcState->terminal) gCalcState->terminal->HideAndRestoreFocus();
}
}  // namespace

CCommandLine::CCommandLine(CDesktop* parent)
    : Cwindow(ParentOf(parent), 0, parent ? parent->Height() - ENTRY_LINE_OFFSET : 0, parent ? parent->Width() : 0,
              parent ? ENTRY_LINE_OFFSET : 0) {
  flags |= WINDOW_HIDDEN;
}

void CCommandLine::SetUp() { setUp_ = true; }

void CCommandLine::Paint() {
  Cwindow::Paint();
  if (flags & ENTRY_LINE_STARTED) DrawHLine(0, width - 1, 0, DesktopThemeColour(COLOUR_RULE));
}

CCommandLine* BuildEntryLine() { return gDesktop ? new CCommandLine(gDesktop) : nullptr; }

void InstallHomeStartup() {
  StartupServices* s = MutableStartupServices();
  s->buildEntryLine = BuildEntryLine;
  s->buildTerminal = BuildTerminal;
  s->terminalAppendChar = TerminalAppendChar;
  s->terminalClear = TerminalClear;
  s->entryLineSetFlags = SetLineFlags;
  s->entryLineSetUp = SetUpLine;
  // The terminal and the entry line are home's windows: the core and the window system reach them here.
  CoreLinks links = Links();
  links.showTerminal = ShowTerminal;
  links.hideTerminal = HideTerminal;
  InstallCoreLinks(links);
  UiLinks ui = GetUiLinks();
  ui.entryLine = SharedEntryLine;
  InstallUiLinks(ui);
  InstallSystemViews();
}
