// Saving the core object into "calc.settings": the mirror of what the start-up takes from it.
// Blocks the core owns (texts, clipboard) are lent to the content for the write, never copied, so a
// save under a full heap still writes them; only the serialised values are made for the occasion.
#include <cstring>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "numbers/bcdcomplex.h"
#include "numbers/containers.h"
#include "numbers/packed.h"
#include "numbers/values.h"
#include "numbers/vars.h"

namespace {

uint32_t Get32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// A value's stream, or an empty blob for no value or a failed serialisation: the record stays in
// place, so the records after it keep their positions.
Blob Serialised(const CalcValue* value) {
  Blob blob{nullptr, 0};
  if (!value) return blob;
  uint32_t size = 0;
  uint8_t* bytes = nullptr;
  if (ValueSerialize(value, &size, &bytes) != 2 || !bytes) {
    MemFree(bytes);
    return blob;
  }
  blob.bytes = bytes;
  blob.size = size;
  return blob;
}

uint32_t HistoryCount(int32_t declared, int32_t slots) {
  if (declared <= 0) return 0;
  uint32_t n = uint32_t(declared < slots ? declared : slots);
  return n < HISTORY_SLOTS ? n : HISTORY_SLOTS;
}

// The variables live as values between saves; the block carries them in packed form. A slot that
// holds no number of its kind leaves its packed field as it was.
void PackVariables(CalcState* core) {
  PersistentBlock& b = core->persistent;
  for (size_t i = 0; i < REAL_VARIABLE_COUNT; ++i) {
    const CalcValue* v = core->valueTable[VALUE_SLOT_REAL_FIRST + i];
    if (v && ValueTypeOf(v) == VALUE_REAL) b.realVariables[i] = BcdToPacked(AsReal(v));
  }
  for (size_t i = 0; i < COMPLEX_VARIABLE_COUNT; ++i) {
    const CalcValue* v = core->valueTable[VALUE_SLOT_COMPLEX_FIRST + i];
    if (!v || ValueTypeOf(v) != VALUE_COMPLEX) continue;
    b.complexVariables[i][0] = BcdToPacked(&AsComplex(v)->re);
    b.complexVariables[i][1] = BcdToPacked(&AsComplex(v)->im);
  }
}

// An empty name list: no names, then the closing zero unit.
bool EmptyNameList(Blob* blob) {
  const uint8_t none[2] = {0, 0};
  return BlobFromBytes(blob, none, sizeof none);
}

// Fills the content from the core. Blocks lent by the core are given back by Release.
void FillContent(CalcState* core, CalcSettingsContent* c) {
  // Records 2-3: the histories, as many as the block counts.
  c->homeCount = HistoryCount(core->persistent.homeHistoryCount, HOME_HISTORY_SLOTS);
  for (uint32_t i = 0; i < c->homeCount; ++i) c->home[i] = Serialised(core->valueTable[VALUE_SLOT_HOME_HISTORY + i]);
  c->rpnCount = HistoryCount(core->persistent.rpnHistoryCount, RPN_HISTORY_SLOTS);
  for (uint32_t i = 0; i < c->rpnCount; ++i) c->rpn[i] = Serialised(core->valueTable[VALUE_SLOT_RPN_HISTORY + i]);

  // Record 4: only a view that marks itself resumable is kept.
  if (const auto* view = static_cast<const ViewActionHead*>(core->viewAction); view && view->resumable) {
    c->hasResumeView = 1;
    c->resumeApp = view->app;
    c->resumeView = view->viewCode;
    c->resumeLength = 2 * sizeof(int32_t);
  }

  // Records 5-10, lent.
  for (int i = 0; i < CORE_TEXT_SLOTS && i < int(TEXT_SLOT_COUNT); ++i) c->texts[i] = core->textSlots[i];
  if (auto* clip = static_cast<uint8_t*>(core->clipboard)) {
    c->clipboard.bytes = clip;
    c->clipboard.size = uint32_t(CLIPBOARD_HEAD_BYTES) + Get32(clip + 8);
  }

  // Records 11-12.
  c->ans = Serialised(core->ans);
  c->rpnAns = Serialised(core->rpnAnsList);

  // Records 13-14: the program and note stores keep no names in the core object's lists yet, so
  // both lists are written empty and the start-up keeps the file order.
  EmptyNameList(&c->programOrder);
  EmptyNameList(&c->noteOrder);

  // Records 15-17: names and values stay paired; a table that cannot be copied is saved empty.
  uint32_t users = core->userVariables && core->userVariableCount > 0 ? uint32_t(core->userVariableCount) : 0;
  if (users) {
    c->userNames = static_cast<char16_t(*)[USER_VARIABLE_NAME_UNITS]>(
        MemAlloc(size_t(users) * sizeof(char16_t[USER_VARIABLE_NAME_UNITS])));
    c->userValues = static_cast<Blob*>(MemAlloc(size_t(users) * sizeof(Blob)));
    if (c->userNames && c->userValues) {
      for (uint32_t i = 0; i < users; ++i) {
        const UserVariable& u = core->userVariables[i];
        std::memcpy(c->userNames[i], u.name, sizeof u.name);
        c->userNames[i][USER_VARIABLE_NAME_UNITS - 1] = 0;
        c->userValues[i] = Serialised(u.value);
      }
      c->userCount = users;
    } else {
      MemFree(c->userNames);
      MemFree(c->userValues);
      c->userNames = nullptr;
      c->userValues = nullptr;
    }
  }

  // Record 18, lent: its own length word gives its size; one too short to hold that word is none.
  // The core keeps no list part of its own, so record 19 is empty.
  if (auto* held = static_cast<uint8_t*>(core->heldDocument)) {
    uint32_t size = Get32(held + HELD_DOCUMENT_LENGTH_OFFSET);
    if (size >= HELD_DOCUMENT_LENGTH_OFFSET + 4) {
      c->heldDocument.bytes = held;
      c->heldDocument.size = size;
    }
  }
}

// Hands the lent blocks back before the content frees what is its own.
void Release(CalcSettingsContent* c) {
  for (auto*& t : c->texts) t = nullptr;
  c->clipboard = Blob{nullptr, 0};
  c->heldDocument = Blob{nullptr, 0};
  CalcSettingsContentFree(c);
}

}  // namespace

int32_t CalcState::SaveCalcSettings(CalcState* core) {
  PackVariables(core);
  CalcSettingsContent content;
  CalcSettingsContentInit(&content);
  FillContent(core, &content);
  int32_t written = WriteCalcSettingsFile(core->persistent, content);
  Release(&content);
  // M0-M9 and L0-L9 are written only when changed; their values carry no changed flag (bit 0x10
  // of the type byte is the heap flag), so no matrix or list file is written here.
  return written;
}
