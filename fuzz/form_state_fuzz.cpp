// A form's state read from any bytes, over the real entry line whose field edit ends the stream: a
// read either fails and changes nothing or leaves a state that writes back to exactly as many bytes
// as measuring it counts, within the page chain, with the line editing the form's field or nothing.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/calcstate.h"
#include "home/commandline.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

namespace {

const char16_t* Text(CChoose2*, int32_t, int32_t) { return u"entry"; }

// The pages, lists and rows point at members of this same object, so a copy would still point into
// the original. One static instance therefore serves all inputs.
struct Description {
  TChooseItem row, list;
  const TChooseItem* rows[2];
  FormCheckBox boxes[2];
  FormChoice choices[1];
  FormEditField fields[2];
  FormLabel labels[1];
  FormPage pages[3];
  Description() {
    row.item = ITEM_TEXT;
    row.entryText = Text;
    rows[0] = rows[1] = &row;
    list.item = ITEM_LIST;
    list.entries = rows;
    list.count = 2;
    boxes[1].y = 30;
    choices[0].entries = &list;
    choices[0].width = 50;
    fields[0].flags = FORM_EDIT_NUMERIC;
    fields[1].y = 60;
    labels[0].visibleLines = 2;
    labels[0].width = 100;
    // The pages differ in what they offer: 0, 1 and 2 check boxes, and a choice on the middle page
    // only. An item index that is valid on one page can thus be out of range on another, as check
    // box 1 is on the second page.
    for (int i = 0; i < 3; ++i) {
      FormPage& p = pages[i];
      p.previousPage = i > 0 ? &pages[i - 1] : nullptr;
      p.nextPage = i < 2 ? &pages[i + 1] : nullptr;
      p.checkBoxCount = uint32_t(i);
      p.checkBoxes = boxes;
      p.choiceCount = i == 1 ? 1 : 0;
      p.choices = choices;
      p.editFieldCount = 2;
      p.editFields = fields;
      p.labelCount = 1;
      p.labels = labels;
      // Each page has two edit fields, so this starting kind exists on all of them.
      p.initialItemKind = FORM_ITEM_EDIT;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Description d;
  static const bool installed = [] {
    UiLinks ui = GetUiLinks();
    // Looks up gCalcState at each call, so installing it once is enough although every input
    // brings a new core; with no core it answers null.
    ui.entryLine = [] { return gCalcState ? static_cast<Cwindow*>(gCalcState->entryLine) : nullptr; };
    InstallUiLinks(ui);
    InstallEntryLineLending();
    return true;
  }();
  (void)installed;
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  {
    CCommandLine line(&desktop);
    core->entryLine = &line;
    Cdialog form(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, &d.pages[0], 0);
    std::vector<uint8_t> input(data, data + size);
    RecordStream read = MakeRecordStream(STREAM_READ, input.data(), uint32_t(input.size()));
    // The result is ignored because a refused read is allowed; the checks that follow must hold
    // either way.
    form.SerializeState(&read);
    if (line.FieldEditDepth() > 0 && line.Owner() != &form) std::abort();
    if (form.PageNumber() < 1 || form.PageNumber() > 3) std::abort();
    const uint32_t kind = form.state->currentKind, index = form.state->currentIndex;
    const uint32_t count = kind == FORM_ITEM_CHECK_BOX ? form.page->checkBoxCount
                           : kind == FORM_ITEM_CHOICE  ? form.page->choiceCount
                                                       : form.page->editFieldCount;
    // An index is judged only where the page has items of that kind: the first page has no check
    // boxes, so any index passes there.
    if (kind > FORM_ITEM_EDIT || (count > 0 && index >= count)) std::abort();
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    form.SerializeState(&measure);
    // The buffer has exactly the measured size, and the write must bring its remaining size to 0:
    // measured as 40 bytes, it has to use all 40.
    std::vector<uint8_t> out(measure.size);
    RecordStream write = MakeRecordStream(STREAM_WRITE, out.data(), uint32_t(out.size()));
    if (!form.SerializeState(&write) || write.size != 0) std::abort();
    // Measuring and writing must not hand the line to another owner either.
    if (line.FieldEditDepth() > 0 && line.Owner() != &form) std::abort();
    while (line.FieldEditDepth() > 0) line.EndFieldEdit(&form);
    // Cleared while the line still exists. The form is destroyed next and the line after it, and
    // neither destructor can reach the line through the core any more.
    core->entryLine = nullptr;
  }
  // The core and the desktop are locals that end with this call, so the globals must not keep
  // their addresses for the next input.
  gCalcState = nullptr;
  gDesktop = nullptr;
  return 0;
}
