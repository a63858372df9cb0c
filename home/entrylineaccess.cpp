#include "home/entrylineaccess.h"

#include <string>

#include "core/calcstate.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "ui/display/desktop.h"

namespace {

// The entry line's content until the line keeps its own text.
std::u16string g_text;
int32_t g_cursor = 0;

char16_t* CopyText(const char16_t* text, size_t n) {
  auto* out = static_cast<char16_t*>(MemAlloc((n + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
  return out;
}

size_t Length(const char16_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

}  // namespace

Cwindow* HomeEntryLine() { return gCalcState ? static_cast<Cwindow*>(gCalcState->entryLine) : nullptr; }

char16_t* EntryLineTextCopy() { return CopyText(g_text.c_str(), g_text.size()); }

int32_t EntryLineIsEmpty() { return g_text.empty() ? 1 : 0; }

void EntryLineSetText(const char16_t* text) {
  g_text.assign(text ? text : u"");
  g_cursor = int32_t(g_text.size());
}

void EntryLineSetCursor(int32_t position) {
  g_cursor = position < 0 ? 0 : position > int32_t(g_text.size()) ? int32_t(g_text.size()) : position;
}

int32_t EntryLineCursor() { return g_cursor; }

int32_t EntryLineInsert(const char16_t* text) {
  size_t n = Length(text);
  g_text.insert(size_t(g_cursor), text ? text : u"", n);
  g_cursor += int32_t(n);
  return 1;
}

void FocusEntryLine() {
  Cwindow* line = HomeEntryLine();
  if (!line || !gDesktop) return;
  line->Show();
  gDesktop->SetFocus(line);
}

const char16_t* LastExecutedText() { return gCalcState ? gCalcState->textSlots[1] : nullptr; }

void RecordExecutedText(const char16_t* text) {
  CalcState* core = gCalcState;
  if (!core || !text) return;
  MemFree(core->textSlots[CORE_TEXT_SLOTS - 1]);
  for (int i = CORE_TEXT_SLOTS - 1; i > 1; --i) core->textSlots[i] = core->textSlots[i - 1];
  core->textSlots[1] = CopyText(text, Length(text));
}
