/*
 * Lets the shared formatting menus read and change a full-screen editor without knowing its class:
 * InstallEqw5FormatMenuLinks hands them two functions that take a plain window. CurrentField
 * answers with one field of the format at the caret, and ApplyField builds a state with one field
 * changed and passes it to the editor. A window that is not a CEqw5 gives no current value and is
 * left unchanged.
 */
#include "eqw/views/eqw5formatlinks.h"

#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "eqw/views/eqw5.h"
#include "ui/fonts/textstyle.h"
#include "ui/menus/formatmenus.h"

// The menus' mask values go into FormatState::mask and are tested against it without conversion,
// so both sets of constants must keep the same bits.
static_assert(FORMAT_MASK_ALIGNMENT == FORMAT_PARAGRAPH_ALIGNMENT && FORMAT_MASK_FONT_SIZE == FORMAT_TEXT_SIZE &&
              FORMAT_MASK_TEXT_COLOUR == FORMAT_TEXT_COLOUR && FORMAT_MASK_BACKGROUND == FORMAT_BACKGROUND_COLOUR);

namespace {

CFormula* FormulaOf(Cwindow* window) {
  auto* editor = dynamic_cast<CEqw5*>(window);
  return editor ? editor->Formula() : nullptr;
}

int32_t CurrentField(Cwindow* window, uint32_t mask, uint32_t* value) {
  CFormula* formula = FormulaOf(window);
  if (!formula || !value) return 0;
  FormatState state{};
  formula->GetFormatState(&state);
  // A field the caret has no format for, or that a selection holds mixed, shows no current entry.
  if (!(state.mask & mask)) return 0;
  // The switch takes exactly one field per call; a mask of several bits matches no case and
  // returns 0 with *value untouched.
  switch (mask) {
    case FORMAT_MASK_ALIGNMENT: *value = uint32_t(state.paragraph.alignment); return 1;
    case FORMAT_MASK_FONT_SIZE: *value = uint32_t(EffectiveSize(state.text)); return 1;
    case FORMAT_MASK_TEXT_COLOUR: *value = EffectiveTextColour(state.text); return 1;
    case FORMAT_MASK_BACKGROUND: *value = EffectiveBackgroundColour(state.text); return 1;
    default: return 0;
  }
}

// The menus' default format with the one field set; a set size or colour no longer follows the
// settings, or applying it would change nothing.
void ApplyField(Cwindow* window, uint32_t mask, uint32_t value) {
  auto* editor = dynamic_cast<CEqw5*>(window);
  if (!editor) return;
  FormatState state = DefaultDocumentFormatState();
  TextFormat& text = state.text;
  switch (mask) {
    case FORMAT_MASK_ALIGNMENT: state.paragraph.alignment = int32_t(value); break;
    case FORMAT_MASK_FONT_SIZE:
      // The shifted value is masked too, so an oversized size cannot spill into the neighbouring
      // attribute bits.
      text.attributes = (text.attributes & ~uint32_t(TEXT_SIZE_MASK)) | (value << TEXT_SIZE_SHIFT & TEXT_SIZE_MASK);
      text.followSize = 0;
      break;
    case FORMAT_MASK_TEXT_COLOUR:
      // One word packs both colours, text in the low half and background in the high: text 0x1234
      // with background 0xABCD is 0xABCD1234.
      text.colours = (text.colours & 0xFFFF0000u) | (value & 0xFFFFu);
      text.followTextColour = 0;
      break;
    case FORMAT_MASK_BACKGROUND:
      text.colours = (text.colours & 0xFFFFu) | (value & 0xFFFFu) << 16;
      text.followBackground = 0;
      break;
    default: return;
  }
  state.mask = mask;
  editor->ApplyFormatStateOwnMask(state);
}

}  // namespace

void InstallEqw5FormatMenuLinks() {
  FormatMenuLinks links;
  links.current = CurrentField;
  links.apply = ApplyField;
  InstallFormatMenuLinks(links);
}
