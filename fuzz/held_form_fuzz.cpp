// A held document from the computer, as the link hands it to the core (its length word within
// what arrived): it is a whole form or none, and opening it builds pages that fit the form, on the
// saved page, whose every text is read within the document's length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/linkobjects/linkcommands.h"
#include "core/memory.h"
#include "core/menus/heldform.h"
#include "core/stringutil.h"
#include "ui/display/desktop.h"
#include "ui/forms/formentries.h"
#include "ui/forms/heldform.h"

namespace {

int g_defaultViews = 0;

// A text read from the document ends inside it.
void Inside(const uint8_t* d, const char16_t* text) {
  if (!text || !d) return;
  const auto* at = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* end = reinterpret_cast<const uint8_t*>(text + WideLength(text)) + 2;
  if (at < d || end > d + ReadU32Le(d + HELD_DOCUMENT_LENGTH_OFFSET)) std::abort();
}

void ReadEverything(const uint8_t* d) {
  for (uint32_t p = 0; p < HeldFormPageCount(d); ++p) {
    for (uint32_t b = 0; b < HeldFormCheckBoxCount(d, p); ++b) Inside(d, HeldFormCheckBoxLabel(d, p, b));
    const uint32_t leading = HeldFormLeadingField(d, p);
    for (uint32_t f = leading; f < leading + HeldFormFieldCount(d, p); ++f) {
      Inside(d, HeldFormFieldLabel(d, f));
      Inside(d, HeldFormFieldValue(d, f));
      for (uint32_t n = 0; n < HeldFormChoiceCount(d, f); ++n) Inside(d, HeldFormChoiceText(d, f, n));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    CoreLinks links;
    links.switchViewAction = [](const void*) -> int32_t { return ++g_defaultViews, 1; };
    InstallCoreLinks(links);
    return true;
  }();
  (void)installed;
  if (size > 1 << 16) return 0;
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  CDesktop desktop(320, 240);
  gDesktop = &desktop;

  auto* block = static_cast<uint8_t*>(MemAlloc(size ? size : 1));
  if (!block) return 0;
  if (size) std::memcpy(block, data, size);
  LinkHeldDocumentReceived(core.get(), block, uint32_t(size));
  const uint8_t* d = HeldFormDocument(core.get());
  if (d) ReadEverything(d);

  g_defaultViews = 0;
  const int32_t opened = HeldFormOpen(nullptr);
  if (opened != (d ? 1 : 0) || g_defaultViews != (d ? 0 : 1)) std::abort();
  if (Cdialog* form = HeldFormWindow()) {
    if (form->PageCount() != int32_t(HeldFormPageCount(d))) std::abort();
    if (form->PageNumber() != int32_t(HeldFormSavedPage(d)) + 1) std::abort();
    // Every page's labels, texts and entries, page by page.
    for (int32_t n = form->PageNumber(); n > 1; --n) FormPageUp();
    for (const FormPage* p = form->page; p; p = form->page) {
      for (uint32_t i = 0; i < p->checkBoxCount; ++i) p->checkBoxes[i].label.callback(form, int32_t(i));
      for (uint32_t i = 0; i < p->choiceCount; ++i) {
        p->choices[i].label.callback(form, int32_t(i));
        form->SelectItem(FORM_ITEM_CHOICE, i);
        const int32_t entries = ChoiceEntryCount(p->choices[i].entries);
        for (int32_t e = 0; e <= entries; ++e) ChoiceEntryText(p->choices[i].entries, uint32_t(e));
      }
      for (uint32_t i = 0; i < p->editFieldCount; ++i) {
        p->editFields[i].label.callback(form, int32_t(i));
        HeldFormFieldText(int32_t(i));
      }
      if (!p->nextPage) break;
      FormPageDown();
    }
  }
  HeldFormLeave(nullptr);
  MemFree(core->heldDocument);
  core->heldDocument = nullptr;
  gDesktop = nullptr;
  gCalcState = nullptr;
  return 0;
}
