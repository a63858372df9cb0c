/*
 * Holds the form pieces both solver apps use: an Edit soft key acting on the focused form, a
 * drawer for multi-line text, and the Symbolic Setup page, which g_setup owns from opening to
 * leaving.
 */
#include "apps/graphing/solverforms.h"

#include "core/langtext.h"
#include "home/settings/homesettings.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"

namespace {

constexpr uint32_t C_FOREGROUND = 305, C_ALTERNATE = 308;
Cdialog* g_setup = nullptr;

const char16_t* EditLabel(const SoftKey*) {
  Cdialog* form = GetFocusedDialog();
  // A null label stands for "nothing to edit here"; EditAction makes its own test before editing.
  return form && form->CurrentItemEditable(nullptr) ? GetLangString(TEXT_FORM_EDIT) : nullptr;
}

void EditAction(const SoftKey*, int32_t) {
  if (IsCurrentItemEditable(nullptr)) EditCurrentItem();
}

}  // namespace

const SoftKey SOLVER_EDIT_KEY{EditLabel, 0, {}, EditAction, nullptr};

int32_t FormItemLineHeight() { return GetLineHeight(FORM_FONT); }

void DrawFormTextLines(Cdialog* form, const std::u16string& text, int32_t x, int32_t top, int32_t width) {
  if (!form) return;
  const int32_t size = GetDefaultFontSize();
  // Size, width and limit share one word, with the width in the low bits, so it must stay below
  // the size field.
  const uint32_t attributes = uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(width) |
                              uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | TEXT_ELLIPSIS;
  const uint32_t colours = uint32_t(DesktopThemeColour(C_FOREGROUND)) | uint32_t(DesktopThemeColour(C_ALTERNATE)) << 16;
  int32_t y = top;
  size_t start = 0;
  // The test is <= so that an empty last line counts: "a\n" draws "a" and then an empty line, and
  // an empty text draws one empty line.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(start, end - start);
    DrawText(form, line.c_str(), x, y, attributes, colours);
    y += GetLineHeight(size) + 2;
    start = end + 1;
  }
}

int32_t OpenSolverSymbolicSetup(const AppViewEntry*) {
  g_setup = HomeScreen::OpenSymbolicSetup();
  return g_setup ? 1 : 0;
}

void LeaveSolverSymbolicSetup(const AppViewEntry*) {
  // Also fine if opening failed, since deleting null does nothing.
  delete g_setup;
  g_setup = nullptr;
}
