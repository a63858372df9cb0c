#include "eqw/views/menuformulas.h"

#include "eqw/formula/formula.h"
#include "eqw/formula/formulacache.h"
#include "ui/display/desktop.h"
#include "ui/menus/commandmenu.h"

namespace {

// The cached formula of text laid out at size; the cache keeps one formula per text, so a size
// other than the last one lays it out again. Layout reads the fonts through a window: the desktop.
CFormula* FormulaAt(const char16_t* text, int32_t size) {
  if (!text || !text[0]) return nullptr;
  FormulaCacheSlot* slot = TextCacheLookup(TheFormulaCache(), text);
  if (!slot || !slot->formula) return nullptr;
  CFormula* f = slot->formula;
  if (f->context.fontSize != size || f->RootWidth() == 0) {
    f->SetFontSize(size);
    f->Relayout(gDesktop);
  }
  return f;
}

}  // namespace

FormulaCacheSlot* TextCacheLookup(FormulaCache& cache, const char16_t* text) {
  FormulaCacheSlot* slot = cache.FindOrAddText(text);
  // The cache makes its formulas without a window: the fonts are read through the desktop.
  if (slot && slot->formula && slot->formula->RootWidth() == 0 && gDesktop) slot->formula->Relayout(gDesktop);
  return slot;
}

int32_t MeasureMenuFormula(const char16_t* text, int32_t size, int32_t* width, int32_t* height) {
  CFormula* f = FormulaAt(text, size);
  if (!f) return 0;
  *width = f->RootWidth();
  *height = f->RootHeight();
  return 1;
}

void DrawMenuFormula(const char16_t* text, int32_t size, Cwindow* window, int32_t x, int32_t y, int32_t left,
                     int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  CFormula* f = FormulaAt(text, size);
  // No background: the row has painted its own.
  if (f) f->DrawEx(window, x, y, left, top, right, bottom, DesktopThemeColour(colour), 0x8000);
}

void InstallMenuFormulas() {
  MenuFormulaLinks links;
  links.measure = MeasureMenuFormula;
  links.draw = DrawMenuFormula;
  InstallMenuFormulaLinks(links);
}
