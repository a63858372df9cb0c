/*
 * Translates form events into reads and writes of an app's data. The built event copies data into
 * the form's items, a change copies input back, and a clear restores the defaults in the data
 * before refilling the form. Resetting a single item goes through the form's own setters, which
 * raise a changed event in turn. Real values lie in the current app's state block, reached through
 * the global calculator state, while flag bits lie in a word the caller hands in. The last
 * functions locate slots in a settings buffer that holds integers first and texts after them.
 */
#include "ui/forms/appformevents.h"

#include <cstdio>
#include <cstring>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "numbers/containers.h"
#include "ui/forms/formservices.h"

namespace {

constexpr uint32_t KIND_OF_INDEX_SHIFT = 8;
constexpr uint32_t INDEX_MASK = 0xFF;
constexpr uint32_t CHECK_BITS = 0x0F;
constexpr uint32_t CHOICE0_MASK = 0x30, CHOICE1_MASK = 0xC0;
constexpr uint32_t CHOICE0_SHIFT = 4, CHOICE1_SHIFT = 6;
constexpr size_t FORMAT_UNITS = 20;

// An item argument holds the index in bits 0 to 7 and the kind in bits 8 to 15, so 0x203 is index
// 3 of kind 2.
uint32_t KindOf(intptr_t b) { return uint32_t(b) >> KIND_OF_INDEX_SHIFT & 0xFF; }
uint32_t IndexOf(intptr_t b) { return uint32_t(b) & INDEX_MASK; }

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

// With a null block *out stays as it was, so callers zero it first. The copy goes through memcpy
// because a word offset need not be aligned for a BcdReal.
void ReadReal(const void* block, uint32_t index, BcdReal* out) {
  if (block) std::memcpy(out, static_cast<const uint8_t*>(block) + size_t(index) * 4, sizeof *out);
}

void MarkChanged(int32_t mode) {
  if (CAppInstance* app = CurrentApp())
    app->flags |= mode ? APP_FLAG_STATE_CHANGED : APP_FLAG_STATE_CHANGED | APP_FLAG_STATE_WRITTEN;
}

// SetRealField raises no changed event, so filling the form does not mark the app as changed.
void FillValues(Cdialog* form, const AppValueBinding* table, uint32_t count) {
  CAppInstance* app = CurrentApp();
  const void* block = app ? CAppInstance::State(app) : nullptr;
  if (!block) return;
  for (uint32_t i = count; i-- > 0;) {
    BcdReal value{};
    ReadReal(block, table[i].index, &value);
    // The field number is the position in the table; the entry's index only says where the value
    // lies in the block.
    form->SetRealField(i, value);
  }
}

// Writes the page state directly, so no changed event comes back; boxes from 4 up keep their
// state.
void FillCheckBoxes(Cdialog* form, uint32_t word) {
  form->state->checked = MaskedUpdate(form->state->checked, word, CHECK_BITS);
  form->flags |= WINDOW_REDRAW;
}

void FillChoices(Cdialog* form, uint32_t word) {
  // A word of 0x90 gives choice 0 the value 1 and choice 1 the value 2.
  form->state->choiceValues[0] = (word & CHOICE0_MASK) >> CHOICE0_SHIFT;
  form->state->choiceValues[1] = (word & CHOICE1_MASK) >> CHOICE1_SHIFT;
  form->flags |= WINDOW_REDRAW;
}

char16_t g_globalText[FORM_GLOBAL_TEXT_UNITS];

}  // namespace

int32_t AppValuesFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b, const AppValueBinding* table,
                            uint32_t count, int32_t mode) {
  if (!form || !table) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      FillValues(form, table, count);
      return 1;
    case FORM_EVENT_CHANGED: {
      const uint32_t i = IndexOf(b);
      if (KindOf(b) != FORM_ITEM_EDIT || i >= count || !a) return 0;
      CAppInstance* app = CurrentApp();
      void* block = app ? CAppInstance::StateForChange(app) : nullptr;
      if (block) std::memcpy(static_cast<uint8_t*>(block) + size_t(table[i].index) * 4, reinterpret_cast<const BcdReal*>(a), sizeof(BcdReal));
      MarkChanged(mode);
      return 1;
    }
    case FORM_EVENT_CLEARED: {
      CAppInstance* app = CurrentApp();
      const void* defaults = app ? CAppInstance::DefaultState(app) : nullptr;
      void* block = app ? CAppInstance::StateForChange(app) : nullptr;
      if (block && defaults)
        for (uint32_t i = 0; i < count; ++i)
          std::memcpy(static_cast<uint8_t*>(block) + size_t(table[i].index) * 4,
                      static_cast<const uint8_t*>(defaults) + size_t(table[i].index) * 4, sizeof(BcdReal));
      MarkChanged(mode);
      // The refill reads the block, so it has to follow the copying of the defaults.
      FillValues(form, table, count);
      return 1;
    }
    case FORM_EVENT_RESET_ITEM: {
      const uint32_t i = IndexOf(b);
      if (KindOf(b) != FORM_ITEM_EDIT || i >= count) return 0;
      CAppInstance* app = CurrentApp();
      BcdReal value{};
      ReadReal(app ? CAppInstance::DefaultState(app) : nullptr, table[i].index, &value);
      // StoreReal acts on the form's current item, validates the value and raises the changed
      // event, whose branch above writes it to the block.
      form->StoreReal(value);
      MarkChanged(mode);
      return 1;
    }
    case FORM_EVENT_VALIDATE: {
      const uint32_t i = IndexOf(b);
      if (i >= count || !a) return 1;
      const AppValueBinding& entry = table[i];
      if (entry.validate && !entry.validate(reinterpret_cast<const BcdReal*>(a)) && entry.messageId) {
        // StoreReal refuses a value only if it gets 0 and finds pendingRejection set, so the two
        // belong together.
        form->pendingRejection = entry.messageId;
        return 0;
      }
      return 1;
    }
    default:
      return 0;
  }
}

int32_t AppFlagsCheckBoxEvents(Cdialog* form, int32_t event, intptr_t, intptr_t b, const AppFlagWord& flags) {
  if (!form || !flags.word) return 0;
  uint32_t& word = *flags.word;
  switch (event) {
    case FORM_EVENT_BUILT:
      FillCheckBoxes(form, word);
      return 1;
    case FORM_EVENT_CHANGED:
      // Check box changes arrive with the bare index and no kind in the upper bits, so this one
      // comparison is enough.
      if (uint32_t(b) >= 4) return 0;
      // Takes the four bits together, not just the one named by b, because checking a radio box
      // also clears its neighbours without further events.
      word = MaskedUpdate(word, form->state->checked, CHECK_BITS);
      return 1;
    case FORM_EVENT_RESET_ITEM: {
      const uint32_t i = IndexOf(b);
      if (KindOf(b) != FORM_ITEM_CHECK_BOX || i >= 4) return 0;
      // Toggles only a bit that differs: defaults 0101 and word 0011 differ in bits 1 and 2, so
      // box 0 is left alone and box 1 is flipped. This relies on the form's boxes agreeing with
      // the word.
      if ((flags.defaults ^ word) & (1u << i)) {
        form->SelectItem(FORM_ITEM_CHECK_BOX, i);
        form->SetCheckBox(-1);
      }
      return 1;
    }
    case FORM_EVENT_CLEARED:
      word = MaskedUpdate(word, flags.defaults, CHECK_BITS);
      FillCheckBoxes(form, word);
      return 1;
    default:
      return 0;
  }
}

int32_t AppFlagsChoiceEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b, const AppFlagWord& flags) {
  if (!form || !flags.word) return 0;
  uint32_t& word = *flags.word;
  switch (event) {
    case FORM_EVENT_BUILT:
      FillChoices(form, word);
      return 1;
    case FORM_EVENT_CHANGED:
      if (KindOf(b) != FORM_ITEM_CHOICE) return 0;
      // The mask keeps a large value from spilling into the other choice; a = 2 for choice 1
      // stores 0x80.
      if (IndexOf(b) == 0)
        word = MaskedUpdate(word, uint32_t(a) << CHOICE0_SHIFT, CHOICE0_MASK);
      else if (IndexOf(b) == 1)
        word = MaskedUpdate(word, uint32_t(a) << CHOICE1_SHIFT, CHOICE1_MASK);
      else
        return 0;
      return 1;
    case FORM_EVENT_RESET_ITEM: {
      const uint32_t i = IndexOf(b);
      if (KindOf(b) != FORM_ITEM_CHOICE || i >= 2) return 0;
      // SetChoice acts on the current item, so the selection comes first. The word itself is
      // updated through the changed event that SetChoice raises.
      form->SelectItem(FORM_ITEM_CHOICE, i);
      form->SetChoice(i == 0 ? (flags.defaults & CHOICE0_MASK) >> CHOICE0_SHIFT
                             : (flags.defaults & CHOICE1_MASK) >> CHOICE1_SHIFT);
      return 1;
    }
    case FORM_EVENT_CLEARED:
      word = MaskedUpdate(word, flags.defaults, CHOICE0_MASK | CHOICE1_MASK);
      FillChoices(form, word);
      return 1;
    default:
      return 0;
  }
}

void AppPairsFormReset(Cdialog* form, const AppPairsValues& values) {
  if (!form) return;
  // FormatDouble reuses one buffer, which works here because SetTextField duplicates the text
  // before the next round overwrites it.
  for (uint32_t i = 0; i < 4; ++i) form->SetTextField(i, FormatDouble(values.doubles[i][0], values.doubles[i][1]));
  form->ForceCheck(0, values.first ? 1 : 0);
  // One value drives two boxes: 1 checks box 1 only, 2 checks boxes 1 and 2.
  form->ForceCheck(1, values.second != 0 ? 1 : 0);
  form->ForceCheck(2, (values.second >> 1) & 1);
  form->ForceCheck(3, values.stateByte ? 1 : 0);
}

// The result is valid until the next call. Low 0 with high 0x3FF80000 is the double 1.5 and gives
// "1.5".
const char16_t* FormatDouble(uint32_t low, uint32_t high) {
  static char16_t buffer[FORMAT_UNITS];
  const uint64_t bits = uint64_t(high) << 32 | low;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  char narrow[FORMAT_UNITS];
  // A finite double needs at most 12 characters in this format, as in -1.2346e-308, so the buffer
  // has room to spare.
  std::snprintf(narrow, sizeof narrow, "%.5g", value);
  size_t i = 0;
  for (; narrow[i] && i + 1 < FORMAT_UNITS; ++i) buffer[i] = char16_t(static_cast<unsigned char>(narrow[i]));
  buffer[i] = 0;
  return buffer;
}

void FormatDoubleField(uint32_t index, uint32_t low, uint32_t high) {
  if (Cdialog* form = GetFocusedDialog()) form->SetTextField(index, FormatDouble(low, high));
}

int32_t FieldsFromUserValues(Cdialog* form, int32_t event) {
  if (event != FORM_EVENT_BUILT || !form) return 0;
  const auto* list = reinterpret_cast<const CalcValue*>(form->stateWord);
  const FormServices& services = GetFormServices();
  if (!list || !services.valueText) return 1;
  const ListValue* items = AsList(list);
  // Stops at the shorter of the two; further fields keep the text the page reset gave them.
  for (uint32_t i = 0; i < form->page->editFieldCount && i < items->itemCount; ++i) {
    char16_t* text = services.valueText(items->items[i]);
    form->SetTextField(i, text);
    // The text from valueText is released here, as SetTextField keeps its own copy.
    MemFree(text);
  }
  return 1;
}

char16_t* FormGlobalText() { return g_globalText; }

int32_t FieldFromGlobalText(Cdialog* form, int32_t event) {
  if (event != FORM_EVENT_BUILT || !form) return 0;
  // Whoever fills the buffer may have used its last unit, so it is terminated before reading; at
  // most 255 units are shown.
  g_globalText[FORM_GLOBAL_TEXT_UNITS - 1] = 0;
  form->SetTextField(0, g_globalText);
  return 1;
}

// ---- Settings bindings ----

namespace {

uint32_t TextSlotsOf(uint8_t kind) { return kind == SETTINGS_ITEM_TEXT ? 1 : kind == SETTINGS_ITEM_TWO_TEXTS ? 2 : 0; }
uint32_t IntSlotsOf(uint8_t kind) { return kind >= SETTINGS_ITEM_CHOICE && kind <= SETTINGS_ITEM_CHECK_ALT ? 1 : 0; }

// Slots of the pages before page, counted by the rule.
uint32_t SlotsBefore(const SettingsBinding* binding, uint32_t page, uint32_t (*slotsOf)(uint8_t)) {
  // item runs on across pages because kinds is one flat array. With itemCounts 2, 3 and kinds 1,
  // 4, 5, 2, 4, page 1 starts after 1 text slot and 1 integer slot, page 2 after 4 and 2.
  uint32_t n = 0, item = 0;
  for (uint32_t p = 0; p < page && p < binding->pageCount; ++p)
    for (uint32_t k = 0; k < binding->itemCounts[p]; ++k) n += slotsOf(binding->kinds[item++]);
  return n;
}

}  // namespace

uint8_t* SettingsTextSlot(const SettingsBinding* binding, uint32_t n) {
  if (!binding || !binding->slots) return nullptr;
  // With 3 integer slots, text slot 2 starts at byte 4 × 3 + 12 × 2 = 36. The binding records no
  // number of text slots, so the caller keeps n in range.
  return binding->slots + SETTINGS_INT_SLOT_BYTES * binding->intSlotCount + SETTINGS_TEXT_SLOT_BYTES * n;
}

uint8_t* SettingsPageTexts(const SettingsBinding* binding, uint32_t page) {
  return binding ? SettingsTextSlot(binding, SlotsBefore(binding, page, TextSlotsOf)) : nullptr;
}

uint8_t* SettingsPageInts(const SettingsBinding* binding, uint32_t page) {
  if (!binding || !binding->slots) return nullptr;
  return binding->slots + SETTINGS_INT_SLOT_BYTES * SlotsBefore(binding, page, IntSlotsOf);
}
