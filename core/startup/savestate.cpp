// Saving the core object into "calc.settings": the mirror of what the start-up takes from it.
// Blocks the core owns (texts, clipboard) are lent to the content for the write, never copied, so a
// save under a full heap still writes them; only the serialised values are made for the occasion.
#include <cstring>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/matrixfiles.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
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

// Names each with a zero unit, then one more zero unit.
bool NameList(Blob* blob, int32_t count, const char16_t* (*nameAt)(const CalcState*, int32_t), const CalcState* core) {
  size_t units = 1;
  for (int32_t i = 0; i < count; ++i) units += WideLength(nameAt(core, i)) + 1;
  auto* list = static_cast<char16_t*>(MemAlloc(units * sizeof(char16_t)));
  if (!list) return false;
  char16_t* at = list;
  for (int32_t i = 0; i < count; ++i) {
    const char16_t* name = nameAt(core, i);
    size_t n = WideLength(name);
    std::memcpy(at, name, n * sizeof(char16_t));
    at += n;
    *at++ = 0;
  }
  *at = 0;
  blob->bytes = reinterpret_cast<uint8_t*>(list);
  blob->size = uint32_t(units * sizeof(char16_t));
  return true;
}

bool ProgramAndNoteNames(const CalcState* core, Blob* programs, Blob* notes) {
  return NameList(programs, core->programCount, [](const CalcState* c, int32_t i) -> const char16_t* {
           return c->programs[i]->name;
         }, core) &&
         NameList(notes, core->noteCount, [](const CalcState* c, int32_t i) -> const char16_t* {
           return c->notes[i].name;
         }, core);
}

// Fills the content from the core. Blocks lent by the core are given back by Release.
void FillContent(CalcState* core, CalcSettingsContent* c) {
  // Record 1: the app list in list order; what cannot be added is left out.
  StoreAppList(core, c);

  // Records 2-3: the histories, as many as the block counts.
  c->homeCount = HistoryCount(core->persistent.homeHistoryCount, HOME_HISTORY_SLOTS);
  for (uint32_t i = 0; i < c->homeCount; ++i) c->home[i] = Serialised(core->valueTable[VALUE_SLOT_HOME_HISTORY + i]);
  c->rpnCount = HistoryCount(core->persistent.rpnHistoryCount, RPN_HISTORY_SLOTS);
  for (uint32_t i = 0; i < c->rpnCount; ++i) c->rpn[i] = Serialised(core->valueTable[VALUE_SLOT_RPN_HISTORY + i]);

  // Record 4: only a view that can restore its state is resumed at the next start.
  if (const AppViewEntry* view = core->viewAction; view && view->restoreHook) {
    c->hasResumeView = 1;
    c->resumeApp = view->appIndex;
    c->resumeView = view->viewIndex;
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

  // Records 13-14: the names in list order, so the next start orders the files the same way.
  if (!ProgramAndNoteNames(core, &c->programOrder, &c->noteOrder)) {
    BlobFree(&c->programOrder);
    BlobFree(&c->noteOrder);
    EmptyNameList(&c->programOrder);
    EmptyNameList(&c->noteOrder);
  }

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
  // Every app instance (its ".kvapp" state, note and program), then the notes and programs that
  // changed.
  for (int32_t i = 0; core->appInstances && i < core->persistent.appEntryCount; ++i) {
    if (CAppInstance* app = core->appInstances[i]) CAppInstance::Flush(app);
  }
  SaveChangedNotes(core);
  SaveChangedPrograms(core);
  // M0-M9 and L0-L9 only when changed. The type byte's bit 0x10 is the heap flag, so the core
  // keeps the changed marks per slot; a file that could not be written stays marked.
  for (int32_t i = 0; i < HOME_MATRIX_COUNT; ++i) {
    uint16_t bit = uint16_t(1u << i);
    if ((core->changedMatrices & bit) && core->matrices[i] && SaveMatrixFile(uint32_t(i), core->matrices[i]) == 0)
      core->changedMatrices &= uint16_t(~bit);
  }
  for (int32_t i = 0; i < HOME_LIST_COUNT; ++i) {
    uint16_t bit = uint16_t(1u << i);
    if (!(core->changedLists & bit) || !core->lists[i]) continue;
    Blob image = Serialised(core->lists[i]);
    if (image.bytes && WriteListFileImage(uint32_t(i), image) == 0) core->changedLists &= uint16_t(~bit);
    BlobFree(&image);
  }
  return written;
}

void CalcState::MarkMatrixChanged(CalcState* core, int32_t n) {
  if (core && n >= 0 && n < HOME_MATRIX_COUNT) core->changedMatrices |= uint16_t(1u << n);
}

int32_t CalcState::FindUserVariableByValue(const CalcState* core, const CalcValue* value) {
  for (int32_t i = 0; core && value && i < core->userVariableCount; ++i)
    if (core->userVariables[i].value == value) return i;
  return -1;
}

void CalcState::MarkListChanged(CalcState* core, int32_t n) {
  if (core && n >= 0 && n < HOME_LIST_COUNT) core->changedLists |= uint16_t(1u << n);
}
