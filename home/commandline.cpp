#include "home/commandline.h"

#include "core/startup/startupservices.h"
#include "home/terminal.h"
#include "ui/display/desktop.h"

namespace {
constexpr uint32_t COLOUR_RULE = 305;
constexpr uint32_t COLOUR_BACKGROUND = 307;

void PaintLine(void* window, CDesktop* desktop) { static_cast<CCommandLine*>(window)->Paint(desktop); }
bool LineHidden(const void* window) { return static_cast<const CCommandLine*>(window)->Flags() & WINDOW_HIDDEN; }

void SetLineFlags(CCommandLine* line, uint32_t mask, int32_t on) { line->SetFlags(mask, on); }
void SetUpLine(CCommandLine* line) { line->SetUp(); }
}  // namespace

CCommandLine::CCommandLine(CDesktop* parent) {
  if (!parent) return;
  width_ = parent->Width();
  height_ = ENTRY_LINE_OFFSET;
  y_ = parent->Height() - ENTRY_LINE_OFFSET;
}

void CCommandLine::SetUp() { setUp_ = true; }

void CCommandLine::Paint(CDesktop* d) const {
  d->FillRect(x_, y_, width_, height_, DesktopThemeColour(COLOUR_BACKGROUND));
  if (flags_ & ENTRY_LINE_STARTED) d->HLine(x_, x_ + width_ - 1, y_, DesktopThemeColour(COLOUR_RULE));
}

CCommandLine* BuildEntryLine() {
  if (!gDesktop) return nullptr;
  auto* line = new CCommandLine(gDesktop);
  DesktopChild child;
  child.window = line;
  child.paint = PaintLine;
  child.hidden = LineHidden;
  gDesktop->AddChild(child);
  return line;
}

void InstallHomeStartup() {
  StartupServices* s = MutableStartupServices();
  s->buildEntryLine = BuildEntryLine;
  s->buildTerminal = BuildTerminal;
  s->terminalAppendChar = TerminalAppendChar;
  s->terminalClear = TerminalClear;
  s->entryLineSetFlags = SetLineFlags;
  s->entryLineSetUp = SetUpLine;
}
