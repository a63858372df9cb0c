// The entries of the equation apps: check bits, definition slots, the display-text cache and colours.
#include "apps/framework/equationtemplate.h"

#include "apps/framework/appslots.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "core/textwriter.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"

namespace {

// Keeps each entry's definition as a pair of words in the app's state block, a text and a parsed
// value, and derives one from the other only when asked. Calls first turn the entry and expression
// numbers into a slot through the app's layout, so a wrong app or index is refused before state is
// touched. Changing a value drops the cached text, and the check bits are then settled by the
// app's check rule. Sequence leaves that rule to an analysis reached through this pointer, which
// may stay null.
const SequenceAnalysisServices* gSequenceServices = nullptr;



// The layout when the instance is an equation app and (i, expression) names one of its slots.
const EquationAppLayout* SlotLayout(const CAppInstance* instance, int32_t i, int32_t expression) {
  const EquationAppLayout* layout = EquationLayoutOf(instance);
  if (!layout || i < 0 || i >= layout->entries || expression < 0 || expression >= layout->expressions) return nullptr;
  return layout;
}

// Expression 0 stands in for the slot, so in effect only the app and the entry number are tested.
const EquationAppLayout* EntryLayout(const CAppInstance* instance, int32_t i) { return SlotLayout(instance, i, 0); }

char16_t* SlotText(const void* state, uint32_t slot) { return static_cast<char16_t*>(StatePointer(state, slot)); }
CalcValue* SlotValue(const void* state, uint32_t slot) { return static_cast<CalcValue*>(StatePointer(state, slot + 4)); }

// The slot's text replaced (the old one freed).
void ReplaceSlotText(void* state, uint32_t slot, char16_t* text) {
  // Takes ownership of text whatever happens: it is kept in the slot or freed, so a caller must
  // read the slot again instead of using its own pointer.
  char16_t* old = SlotText(state, slot);
  // Without this return the text just kept would be freed below.
  if (old == text) return;
  if (!SetStatePointer(state, slot, text)) {
    MemFree(text);
    return;
  }
  MemFree(old);
}

uint32_t FormBit(const EquationAppLayout* layout, int32_t i, int32_t expression) {
  // Slots are numbered entry by entry: with two expressions per entry, entry 3 expression 1 is
  // slot 3 * 2 + 1 = 7, mask 0x80. Ten entries of three slots end at bit 29, so the & 31 does not
  // make two slots share a bit.
  return uint32_t{1} << ((static_cast<uint32_t>(i) * layout->expressions + expression) & 31);
}

void SetFormBit(void* state, uint32_t bit, bool display) {
  uint32_t bits = StateWordAt(state, EQ_FORM_BITS);
  SetStateWordAt(state, EQ_FORM_BITS, display ? bits | bit : bits & ~bit);
}

void SetCheckBit(void* state, int32_t i, bool on) {
  uint32_t word = StateWordAt(state, EQ_CHECK_WORD);
  // Entries stay below 10, so this bit cannot reach the display-format key in bits 24-31 of the
  // same word.
  uint32_t bit = uint32_t{1} << i;
  SetStateWordAt(state, EQ_CHECK_WORD, on ? word | bit : word & ~bit);
}

}  // namespace

// The slot's value, parsed from its text when none is held yet.
CalcValue* EquationSlotValue(void* state, uint32_t slot) {
  CalcValue* value = SlotValue(state, slot);
  if (value) return value;
  char16_t* text = SlotText(state, slot);
  if (!text) return nullptr;
  ParsedTextCacheRecord cache{text, nullptr};
  value = ParsedTextCache(&cache);
  // The slot takes over the reference the parse produced, with no ValueAddRef. If the word cannot
  // be set nobody else holds the value, so it is released here.
  if (value && !SetStatePointer(state, slot + 4, value)) {
    ValueRelease(value);
    return nullptr;
  }
  return value;
}

namespace {

// What follows a change of a Sequence slot: the entry checked, the app's analysis, and every entry
// whose definition is not complete unchecked.
void AfterSequenceChange(CAppInstance* instance, void* state, const EquationAppLayout* layout, int32_t i) {
  // The order matters: the changed entry is checked provisionally, the analysis refreshes the
  // state bytes, and the loop then clears the bit of each incomplete entry. The loop only clears,
  // so another entry can lose its check through this change but cannot gain one. With no services
  // installed the existing state bytes decide.
  SetCheckBit(state, i, true);
  if (gSequenceServices && gSequenceServices->analyse) gSequenceServices->analyse(instance);
  for (int32_t k = 0; k < layout->entries; ++k)
    if (!(static_cast<uint8_t*>(state)[EQ_SEQUENCE_STATE_BYTES + k] & 1)) SetCheckBit(state, k, false);
  if (gSequenceServices && gSequenceServices->refreshLayout) gSequenceServices->refreshLayout(instance);
}

// The checks that follow setting or emptying a slot.
void AfterSlotChange(CAppInstance* instance, void* state, const EquationAppLayout* layout, int32_t i) {
  if (layout->checkRule == EQ_CHECK_SEQUENCE) {
    AfterSequenceChange(instance, state, layout, i);
    return;
  }
  // CheckEntry leaves the bit alone when it refuses, so an entry checked earlier needs the
  // explicit uncheck.
  if (!CheckEntry(instance, i)) UncheckEntry(instance, i);
}

}  // namespace

void EquationEmptySlot(void* state, uint32_t slot) {
  // Both pointers are read first and the words cleared before anything is freed, so the block does
  // not refer to freed data at any point.
  char16_t* text = SlotText(state, slot);
  CalcValue* value = SlotValue(state, slot);
  SetStatePointer(state, slot, nullptr);
  SetStatePointer(state, slot + 4, nullptr);
  MemFree(text);
  if (value) ValueRelease(value);
}

// Only the pointer is kept, so the table must outlive its use here.
void SetSequenceAnalysisServices(const SequenceAnalysisServices* services) { gSequenceServices = services; }

// ---- Check bits ----
int32_t CanCheckEntry(CAppInstance* instance, int32_t i) {
  const EquationAppLayout* layout = EntryLayout(instance, i);
  if (!layout) return 0;
  void* state = CAppInstance::State(instance);
  if (!state) return 0;
  switch (layout->checkRule) {
    case EQ_CHECK_SEQUENCE:
      return static_cast<uint8_t*>(state)[EQ_SEQUENCE_STATE_BYTES + i] & 1;
    // An X definition without its Y is not enough. This test may parse the texts of both slots and
    // leave the values in the block.
    case EQ_CHECK_TWO_SLOTS:
      return EquationSlotValue(state, EquationSlotOffset(layout, i, 0)) &&
             EquationSlotValue(state, EquationSlotOffset(layout, i, 1));
    default:
      return EquationSlotValue(state, EquationSlotOffset(layout, i, 0)) != nullptr;
  }
}

int32_t CheckEntry(CAppInstance* instance, int32_t i) {
  if (!CanCheckEntry(instance, i)) return 0;
  void* state = CAppInstance::StateForWrite(instance);
  if (!state) return 0;
  SetCheckBit(state, i, true);
  if (instance->header.appIndex == 1) {
    // Solve: a newly checked equation starts the Numeric view's variable selection afresh.
    uint8_t* bytes = static_cast<uint8_t*>(state);
    // The old selection buffer is freed before its word is cleared, since clearing the word does
    // not free what it referred to. The length goes to 0 with it so that the pair stays
    // consistent.
    bytes[EQ_SOLVE_BUFFER_RECORD] = bytes[EQ_SOLVE_BUFFER_RECORD + 1] = 0;
    MemFree(StatePointer(state, EQ_SOLVE_BUFFER_POINTER));
    SetStatePointer(state, EQ_SOLVE_BUFFER_POINTER, nullptr);
    SetStateWordAt(state, EQ_SOLVE_BUFFER_LENGTH, 0);
  }
  return 1;
}

void UncheckEntry(CAppInstance* instance, int32_t i) {
  void* state = EntryLayout(instance, i) ? CAppInstance::StateForWrite(instance) : nullptr;
  if (state) SetCheckBit(state, i, false);
}

void ToggleEntry(CAppInstance* instance, int32_t i) {
  if (IsEntryChecked(instance, i))
    UncheckEntry(instance, i);
  else
    CheckEntry(instance, i);
}

int32_t IsEntryChecked(CAppInstance* instance, int32_t i) {
  // The layout test also bounds i, which keeps the shift below in range.
  void* state = EntryLayout(instance, i) ? CAppInstance::State(instance) : nullptr;
  return state ? static_cast<int32_t>((StateWordAt(state, EQ_CHECK_WORD) >> i) & 1) : 0;
}

// ---- Slots ----
int32_t SetSlotValue(CAppInstance* instance, int32_t i, int32_t expression, CalcValue* value) {
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  if (!layout || !value || !IsNumberOrCall(value)) return 0;
  void* state = CAppInstance::StateForWrite(instance);
  if (!state) return 0;
  uint32_t slot = EquationSlotOffset(layout, i, expression);
  CalcValue* old = SlotValue(state, slot);
  // The slot already holds its reference to this value, so only the cached text is dropped and the
  // counts stay as they are.
  if (old == value) {
    ReplaceSlotText(state, slot, nullptr);
    return 1;
  }
  // The step that can fail comes first, so a refusal leaves value, text and counts unchanged. The
  // slot then adds its own reference, the caller keeps its own, and the old value is released
  // last.
  if (!SetStatePointer(state, slot + 4, value)) return 0;
  ValueAddRef(value);
  ReplaceSlotText(state, slot, nullptr);
  if (old) ValueRelease(old);
  return 1;
}

int32_t SetEntrySourceText(CAppInstance* instance, int32_t i, int32_t expression, char16_t* text) {
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  void* state = layout ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state) return 0;
  uint32_t slot = EquationSlotOffset(layout, i, expression);
  // The previous text is not freed here, which is why the slot must be empty of text beforehand. A
  // value already held is not replaced either, and EquationSlotValue would prefer it to this text.
  if (!SetStatePointer(state, slot, text)) return 0;
  SetFormBit(state, FormBit(layout, i, expression), false);
  return 1;
}

int32_t SetEntry(CAppInstance* instance, int32_t i, int32_t expression, CalcValue* value) {
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  if (!layout) return 0;
  if (!value) {
    ClearEntry(instance, i, expression);
    return 1;
  }
  if (!SetSlotValue(instance, i, expression, value)) return 0;
  AfterSlotChange(instance, CAppInstance::StateForWrite(instance), layout, i);
  return 1;
}

void ClearEntry(CAppInstance* instance, int32_t i, int32_t expression) {
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  void* state = layout ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state) return;
  EquationEmptySlot(state, EquationSlotOffset(layout, i, expression));
  // Sequence runs its analysis again, and the entry stays checked if it still counts as complete.
  // In the other apps emptying any one slot unchecks the whole entry.
  if (layout->checkRule == EQ_CHECK_SEQUENCE)
    AfterSequenceChange(instance, state, layout, i);
  else
    SetCheckBit(state, i, false);
}

CalcValue* EntryValue(CAppInstance* instance, int32_t i, int32_t expression) {
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  if (!layout) return nullptr;
  void* state = CAppInstance::State(instance);
  // The value is lent by the slot with no reference added; a caller that keeps it past a change of
  // the slot needs its own.
  return state ? EquationSlotValue(state, EquationSlotOffset(layout, i, expression)) : nullptr;
}

const char16_t* EntryName(CAppInstance* instance, int32_t i, int32_t expression, Utf16TextWriter* writer) {
  static char16_t name[3];
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  if (!layout) return nullptr;
  // With two letters the expression picks one: 0 gives the first, 1 the second. With a single
  // letter all expressions of an entry share the same name. The static buffer is overwritten by
  // the next call.
  name[0] = layout->letters[1] ? layout->letters[expression & 1] : layout->letters[0];
  name[1] = DigitForSlot(i);
  name[2] = 0;
  if (writer) writer->AppendString(name);
  return name;
}

uint32_t DisplayFormatKey(const CAppInstance* instance) {
  // Packs the settings that affect how numbers are written into one byte, the room left in the
  // check word. With ModeSetting 2, a decimal mark other than the point and ModeSetting2 1, the
  // key is 3 + 8 + 16 = 27.
  uint32_t key = static_cast<uint32_t>(CAppInstance::ModeSetting(instance) + 1);
  if (DecimalMarkChar() != u'.') key += 8;
  key += 16 * static_cast<uint32_t>(CAppInstance::ModeSetting2(instance));
  return key & 0xFF;
}

const char16_t* EntryText(CAppInstance* instance, int32_t i, int32_t expression, int32_t raw) {
  const EquationAppLayout* layout = SlotLayout(instance, i, expression);
  if (!layout) return nullptr;
  // Read with State; a change of the cache is taken with StateForChange, so that showing texts
  // that are cached already leaves the app unchanged.
  void* state = CAppInstance::State(instance);
  if (!state) return nullptr;
  uint32_t key = DisplayFormatKey(instance);
  uint32_t check = StateWordAt(state, EQ_CHECK_WORD);
  // A different key means the cached texts were made under other settings, so the slots of all
  // entries are handled at once, not just the one asked for.
  if (key != check >> 24) {
    CAppInstance::StateForChange(instance);
    // Texts made from values are made again; a text whose value is not parsed yet is the only
    // form of its definition and stays.
    for (uint32_t s = 0; s < EquationSlotCount(layout); ++s) {
      uint32_t slot = layout->slots + EQ_SLOT_BYTES * s;
      if (SlotValue(state, slot)) ReplaceSlotText(state, slot, nullptr);
    }
    // The low 24 bits carry the check bits and must survive: 0x03000005 with key 27 becomes
    // 0x1B000005.
    SetStateWordAt(state, EQ_CHECK_WORD, (check & 0x00FFFFFF) | key << 24);
    // The texts that survive are source texts, which count as the raw form. Slots without a text
    // are remade whatever their bit says.
    SetStateWordAt(state, EQ_FORM_BITS, 0);
  }
  uint32_t slot = EquationSlotOffset(layout, i, expression);
  uint32_t bit = FormBit(layout, i, expression);
  bool display = !raw;
  char16_t* text = SlotText(state, slot);
  bool shownAsDisplay = (StateWordAt(state, EQ_FORM_BITS) & bit) != 0;
  // A slot caches one form at a time, so asking for the other form replaces the text.
  if (!text || shownAsDisplay != display) {
    CalcValue* value = EquationSlotValue(state, slot);
    // A text that does not parse is returned as it stands, even when the display form was asked
    // for, so the source stays visible. An empty slot gives null.
    if (!value) return text;
    char16_t* made = display ? ObjectToText(value, -1, -1, -1) : ValueToShortText(value);
    if (!made) return text;
    CAppInstance::StateForChange(instance);
    ReplaceSlotText(state, slot, made);
    SetFormBit(state, bit, display);
    // Read back from the slot because ReplaceSlotText may have freed the new text. The result
    // belongs to the cache and lasts only until the slot's text is replaced.
    text = SlotText(state, slot);
  }
  return text;
}

// ---- The equation list's fields ----
int32_t FieldSlot(uint32_t appIndex, int32_t field) {
  switch (appIndex) {
    case 5:  // Parametric
    case 3:  // Zirudurozi 2Rev
      return field == 0 ? 0 : 1;
    case 7:  // Sequence
      // Fields 0-1 edit slot 0, fields 2-5 slot 1 and fields 6-9 slot 2; field 5, for example,
      // gives (2 + 1) >> 1 = 1.
      return ((field >> 1) + 1) >> 1;
    default:
      return 0;
  }
}

int32_t SetEntryField(CAppInstance* instance, int32_t i, int32_t field, CalcValue* value) {
  // The app index is read before any check, so the instance must not be null in the three field
  // functions.
  return SetEntry(instance, i, FieldSlot(instance->header.appIndex, field), value);
}

void ClearEntryField(CAppInstance* instance, int32_t i, int32_t field) {
  ClearEntry(instance, i, FieldSlot(instance->header.appIndex, field));
}

const char16_t* EntryFieldText(CAppInstance* instance, int32_t i, int32_t field, int32_t raw) {
  return EntryText(instance, i, FieldSlot(instance->header.appIndex, field), raw);
}

// ---- Colours ----
uint32_t ColourWordToRgb(uint32_t colour) {
  // Swaps the lowest and third bytes and drops the top one: red FF, green 80, blue 00 is the word
  // 0x000080FF and becomes 0xFF8000.
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Swapping the same two bytes again restores the order, so one function serves both directions.
uint32_t RgbToColourWord(uint32_t rgb) { return ColourWordToRgb(rgb & 0xFFFFFF); }

uint32_t EntryColour(CAppInstance* instance, int32_t i) {
  void* state = EntryLayout(instance, i) ? CAppInstance::State(instance) : nullptr;
  // A refused entry also gives 0, the same word as black.
  return state ? StateWordAt(state, EQ_COLOURS + 4 * static_cast<uint32_t>(i)) : 0;
}

void SetEntryColour(CAppInstance* instance, int32_t i, uint32_t colour) {
  void* state = EntryLayout(instance, i) ? CAppInstance::StateForWrite(instance) : nullptr;
  if (state) SetStateWordAt(state, EQ_COLOURS + 4 * static_cast<uint32_t>(i), colour);
}

void SetDefaultColour(CAppInstance* instance, int32_t i) { SetPaletteColour(instance, i, i); }

void SetPaletteColour(CAppInstance* instance, int32_t i, int32_t k) {
  // The size is cast to signed so that a negative k keeps its sign and wraps from the end: -3
  // leaves -3, then 7. A k of 12 gives 2.
  int32_t index = k % static_cast<int32_t>(EQ_PALETTE_SIZE);
  if (index < 0) index += EQ_PALETTE_SIZE;
  SetEntryColour(instance, i, PaletteColourWord(static_cast<uint32_t>(index)));
}

int32_t NearestPaletteIndex(CAppInstance* instance, int32_t i) {
  uint32_t colour = EntryColour(instance, i);
  int32_t best = -1;
  uint32_t bestDistance = 0;
  // Entry 9 is no candidate; from 8 down, so that a tie goes to the higher index.
  for (int32_t k = 8; k >= 0; --k) {
    uint32_t candidate = PaletteColourWord(static_cast<uint32_t>(k));
    uint32_t distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // Sums the squared differences of the three colour bytes; the largest total, 3 * 255 * 255 =
      // 195075, fits easily.
      int32_t d = static_cast<int32_t>((colour >> shift) & 0xFF) - static_cast<int32_t>((candidate >> shift) & 0xFF);
      distance += static_cast<uint32_t>(d * d);
    }
    // The first candidate is accepted unconditionally, so the result is 0 to 8 and the initial -1
    // is not returned, even for a refused entry, whose colour reads as 0.
    if (best < 0 || distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  return best;
}

const char16_t* ColourText(CAppInstance* instance, int32_t i, Utf16TextWriter* writer) {
  static char16_t text[16];
  uint32_t rgb = ColourWordToRgb(EntryColour(instance, i));
  char16_t digits[8];
  int n = 0;
  // Digits come out lowest first and are reversed below. Leading zeros are not written, so
  // 0x0000FF gives FF, and the do-while still yields one 0 for black. The longest text, six digits
  // with the mark, suffix and terminator, takes 12 of the 16 places.
  do {
    digits[n++] = u"0123456789ABCDEF"[rgb & 0xF];
    rgb >>= 4;
  } while (rgb);
  int at = 0;
  text[at++] = u'#';
  while (n) text[at++] = digits[--n];
  for (const char16_t* s = u":24h"; *s; ++s) text[at++] = *s;
  text[at] = 0;
  if (writer) writer->AppendString(text);
  return text;
}
