/*
 * Rewrites a key message in place as a text event over one shared buffer. TypeKeyText builds
 * space, label and brackets in g_typedText, so each key overwrites the text of the last.
 */
#include "core/keyboard/typedtext.h"

#include "core/calcstate.h"

namespace {

constexpr uint32_t ENTRY_MODE_ALGEBRAIC = 1;

char16_t g_typedText[TYPED_TEXT_UNITS];

bool AlgebraicOrCasEntry() {
  const CalcState* core = gCalcState;
  if (!core) return false;
  // The CAS flag decides before the entry mode is looked at.
  if (core->persistent.casFlag) return true;
  return (core->persistent.flags & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT == ENTRY_MODE_ALGEBRAIC;
}

// Appends what fits, keeping room for the zero.
void Append(size_t* at, const char16_t* text) {
  for (; *text && *at + 1 < TYPED_TEXT_UNITS; ++text) g_typedText[(*at)++] = *text;
}

}  // namespace

int32_t TypeKeyText(QueueMessage* message, const KeyLegend* entry, int32_t code) {
  const char16_t* label = KeyLabelText(entry, code);
  if (!message || !label || !*label) return 0;
  uint32_t flags = entry ? entry->flags : 0;
  size_t at = 0;
  if ((flags & KEY_SPACE_BEFORE) && AlgebraicOrCasEntry()) Append(&at, u" ");
  Append(&at, label);
  bool function = (flags & KEY_FUNCTION) != 0;
  if (function) Append(&at, u"()");
  g_typedText[at] = 0;
  // For a function the cursor goes back one unit, landing between the brackets.
  message->event = MakeTextEvent(g_typedText, function ? TEXT_INSERT_BRACKETS : 0, function ? -1 : 0);
  return 1;
}
