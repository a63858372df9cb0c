#include "home/terminal.h"

#include "ui/display/desktop.h"

namespace {
Cbitmap* ParentOf(CDesktop* d) { return d; }
}  // namespace

CTerminal::CTerminal(CDesktop* parent)
    : Cwindow(ParentOf(parent), 0, 0, parent ? parent->Width() : 0, parent ? parent->Height() : 0) {
  flags |= WINDOW_HIDDEN;
}

void CTerminal::AppendChar(char16_t unit) {
  Show();
  if (pending_.size() >= TERMINAL_LINE_UNITS) {
    lines_.push_back(pending_);
    pending_.clear();
    ++lineCount_;
  }
  pending_.push_back(unit);
}

void CTerminal::AppendText(const char16_t* text, int32_t lineFeed, int32_t) {
  Show();
  for (const char16_t* p = text; p && *p; ++p) AppendChar(*p);
  if (lineFeed) AppendChar(u'\n');
}

void CTerminal::Clear() {
  pending_.clear();
  scroll_[0] = 1;
  scroll_[1] = 0;
}

CTerminal* BuildTerminal() { return gDesktop ? new CTerminal(gDesktop) : nullptr; }

void TerminalAppendChar(CTerminal* terminal, char16_t unit) {
  if (terminal) terminal->AppendChar(unit);
}

void TerminalClear(CTerminal* terminal) {
  if (terminal) terminal->Clear();
}
