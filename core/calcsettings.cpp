/*
 * Saves and restores the calculator's settings, histories, texts and user variables as a header
 * block followed by records, and handles the matrix, list and CAS files. The settings records
 * carry no type of their own: the writer and the loader walk the same list of phases, and a
 * record's place alone says what it is, so both sides must change together. Apps and the two
 * histories are counted in the header, user variables in a record of their own. The content
 * structure owns its buffers, and CalcSettingsContentFree releases them.
 */
#include "core/calcsettings.h"

#include <cstring>

#include "core/filestore.h"
#include "core/memory.h"
#include "numbers/bcdcheck.h"
#include "numbers/packed.h"

namespace {

constexpr const char16_t* CALC_SETTINGS_FILE = u"calc.settings";
constexpr const char16_t* CAS_SETTINGS_FILE = u"cas.settings";

// Records in file order. Phases with a count (apps, histories, user values) repeat.
enum Phase : int {
  // The order of these values is the file format. Moving or inserting a phase shifts the meaning
  // of all records after it.
  P_APPS,
  P_HOME,
  P_RPN,
  P_VIEW,
  P_TEXT0,
  // Reserves one phase per text slot, so the clipboard follows the last of them: with five slots
  // the texts take 4 to 8 and the clipboard 9.
  P_TEXT_LAST = P_TEXT0 + TEXT_SLOT_COUNT - 1,
  P_CLIPBOARD,
  P_ANS,
  P_RPN_ANS,
  P_PROGRAMS,
  P_NOTES,
  P_USER_COUNT,
  P_USER_NAMES,
  P_USER_VALUES,
  P_HELD,
  P_LIST_PART,
  P_END,
};

// Numbers in the files are stored low byte first, whatever the host uses.
uint32_t Get32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
void Put32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}
// The index i counts 16-bit units, not bytes.
char16_t Unit(const uint8_t* b, size_t i) { return char16_t(b[2 * i] | b[2 * i + 1] << 8); }
void PutUnit(uint8_t* b, size_t i, char16_t u) {
  b[2 * i] = uint8_t(u);
  b[2 * i + 1] = uint8_t(u >> 8);
}

// Stops at max, so a fixed-size name without a closing zero is not overrun.
size_t NameUnits(const char16_t* name, size_t max) {
  size_t n = 0;
  while (n < max && name[n]) ++n;
  return n;
}

// A declared count from the header: negative counts nothing.
uint32_t HeaderCount(int32_t v) { return v < 0 ? 0 : uint32_t(v); }

// A record of UTF-16 names each ended by a zero unit and the list by an empty name: an empty list
// is one zero unit, any other list ends in two.
bool NameListFits(const uint8_t* b, uint32_t n) {
  // The name "A" needs three units: the letter, its zero and the empty name. Those 6 bytes pass,
  // while the letter with a single zero (4 bytes) fails, as the unit before the last is not zero.
  if (n < 2 || n % 2) return false;
  size_t units = n / 2;
  if (Unit(b, units - 1) != 0) return false;
  return units == 1 || Unit(b, units - 2) == 0;
}

// Makes room for one more app entry. On failure the array and its capacity stay as they were, so
// the entries already held remain valid.
bool Grow(CalcSettingsContent* c) {
  if (c->appCount < c->appCapacity) return true;
  uint32_t capacity = c->appCapacity + APP_SLOT_STEP;
  void* p = MemRealloc(c->apps, size_t(capacity) * sizeof(CalcAppEntry));
  if (!p) return false;
  c->apps = static_cast<CalcAppEntry*>(p);
  c->appCapacity = capacity;
  return true;
}

// Overwrites the 4-byte pointer fields that the layout lists, so that addresses valid only in one
// run are neither saved nor restored.
void ZeroPointerFields(uint8_t* image, uint32_t size, const HeldDocumentLayout& layout) {
  uint32_t n = layout.pointerCount < HELD_DOCUMENT_POINTERS_MAX ? layout.pointerCount : HELD_DOCUMENT_POINTERS_MAX;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t at = layout.pointerOffsets[i];
    // The sum is formed in 64 bits, so a huge offset cannot wrap. In an image of 100 bytes a field
    // at 96 is cleared and one at 97 is skipped.
    if (uint64_t(at) + 4 <= size) Put32(image + at, 0);
  }
}

// Also serves half-decoded parts, which is why the text pointers must be zeroed before the first
// of them is filled.
void FreeListPart(HeldListPart* part) {
  MemFree(part->values);
  if (part->texts)
    for (uint32_t i = 0; i < part->textCount; ++i) MemFree(part->texts[i]);
  MemFree(part->texts);
  std::memset(part, 0, sizeof *part);
}

// Record 19: value, n, n words, m, m texts, and nothing after them.
bool DecodeListPart(const uint8_t* b, uint32_t n, HeldListPart* out) {
  std::memset(out, 0, sizeof *out);
  // Twelve bytes are the least possible: the value and the two counts, with no words and no texts.
  if (n < 12) return false;
  uint32_t count = Get32(b + 4);
  // Checked before anything is allocated. In a record of 20 bytes a count of 2 just fits (8 + 12),
  // while 3 would need 24.
  if (uint64_t(count) * 4 + 12 > n) return false;
  size_t at = 8 + size_t(count) * 4;
  uint32_t texts = Get32(b + at);
  at += 4;
  if (uint64_t(texts) * 2 > n - at) return false;  // every text needs its zero unit
  if (count) {
    out->values = static_cast<uint32_t*>(MemAlloc(size_t(count) * 4));
    if (!out->values) return false;
  }
  out->value = Get32(b);
  out->valueCount = count;
  for (uint32_t i = 0; i < count; ++i) out->values[i] = Get32(b + 8 + 4 * i);
  if (texts) {
    out->texts = static_cast<char16_t**>(MemAlloc(size_t(texts) * sizeof(char16_t*)));
    if (!out->texts) {
      FreeListPart(out);
      return false;
    }
    // A failure further down frees the whole array, so slots not yet reached must be null.
    std::memset(out->texts, 0, size_t(texts) * sizeof(char16_t*));
  }
  out->textCount = texts;
  for (uint32_t t = 0; t < texts; ++t) {
    size_t end = at;
    while (end + 2 <= n && (b[end] | b[end + 1])) end += 2;
    // The text ran to the end of the record without a zero unit, so the whole part is refused.
    if (end + 2 > n) {
      FreeListPart(out);
      return false;
    }
    size_t units = (end - at) / 2;
    out->texts[t] = static_cast<char16_t*>(MemAlloc((units + 1) * sizeof(char16_t)));
    if (!out->texts[t]) {
      FreeListPart(out);
      return false;
    }
    for (size_t i = 0; i < units; ++i) out->texts[t][i] = Unit(b + at, i);
    out->texts[t][units] = 0;
    at = end + 2;
  }
  if (at != n) {
    FreeListPart(out);
    return false;
  }
  return true;
}

// Must agree byte for byte with what EncodeListPart writes. Two values and one text of three units
// take 12 + 8 + 8 = 28 bytes; a null text counts as an empty one and takes 2.
uint32_t ListPartBytes(const HeldListPart& p) {
  uint64_t n = 12 + uint64_t(p.valueCount) * 4;
  for (uint32_t t = 0; t < p.textCount; ++t) n += 2 * (NameUnits(p.texts[t] ? p.texts[t] : u"", SIZE_MAX) + 1);
  return uint32_t(n);
}

// Returns a buffer that passes to the caller, or null when the allocation fails.
uint8_t* EncodeListPart(const HeldListPart& p, uint32_t* size) {
  *size = ListPartBytes(p);
  auto* b = static_cast<uint8_t*>(MemAlloc(*size));
  if (!b) return nullptr;
  Put32(b, p.value);
  Put32(b + 4, p.valueCount);
  for (uint32_t i = 0; i < p.valueCount; ++i) Put32(b + 8 + 4 * i, p.values[i]);
  size_t at = 8 + size_t(p.valueCount) * 4;
  Put32(b + at, p.textCount);
  at += 4;
  for (uint32_t t = 0; t < p.textCount; ++t) {
    const char16_t* text = p.texts[t] ? p.texts[t] : u"";
    size_t units = NameUnits(text, SIZE_MAX);
    // Runs one step past the text to write its closing zero.
    for (size_t i = 0; i <= units; ++i) PutUnit(b + at, i, i < units ? text[i] : 0);
    at += 2 * (units + 1);
  }
  return b;
}

}  // namespace

// ---- Content ----

void CalcSettingsContentInit(CalcSettingsContent* c) { std::memset(c, 0, sizeof *c); }

void BlobFree(Blob* blob) {
  MemFree(blob->bytes);
  blob->bytes = nullptr;
  blob->size = 0;
}

// Overwrites the blob without freeing what it held, so it must be given a fresh or freed one. Size
// 0 succeeds and leaves a null pointer.
bool BlobFromBytes(Blob* blob, const void* bytes, uint32_t size) {
  blob->bytes = nullptr;
  blob->size = 0;
  if (size == 0) return true;
  blob->bytes = static_cast<uint8_t*>(MemAlloc(size));
  if (!blob->bytes) return false;
  std::memcpy(blob->bytes, bytes, size);
  blob->size = size;
  return true;
}

void CalcSettingsContentFree(CalcSettingsContent* c) {
  MemFree(c->apps);
  for (auto& b : c->home) BlobFree(&b);
  for (auto& b : c->rpn) BlobFree(&b);
  for (auto* t : c->texts) MemFree(t);
  BlobFree(&c->clipboard);
  BlobFree(&c->ans);
  BlobFree(&c->rpnAns);
  BlobFree(&c->programOrder);
  BlobFree(&c->noteOrder);
  MemFree(c->userNames);
  // The blobs go before the array that holds them, and userCount must match that array's length.
  if (c->userValues)
    for (uint32_t i = 0; i < c->userCount; ++i) BlobFree(&c->userValues[i]);
  MemFree(c->userValues);
  BlobFree(&c->heldDocument);
  FreeListPart(&c->listPart);
  // The layout survives the reset: it is not read from the file, and later loads and saves still
  // need it to find the pointer fields.
  HeldDocumentLayout layout = c->heldLayout;
  CalcSettingsContentInit(c);
  c->heldLayout = layout;
}

bool CalcSettingsAddApp(CalcSettingsContent* c, const char16_t* name, uint32_t sortKey) {
  if (!Grow(c)) return false;
  CalcAppEntry& e = c->apps[c->appCount++];
  // Longer names are cut to leave room for the closing zero, and the rest of the array is filled
  // with zeros.
  size_t units = NameUnits(name, APP_NAME_UNITS - 1);
  for (size_t i = 0; i < APP_NAME_UNITS; ++i) e.name[i] = i < units ? name[i] : 0;
  e.sortKey = sortKey;
  e.present = 0;
  return true;
}

// ---- Writing ----

namespace {

// The writer's position between calls: the phase and how many of its records have been handed out.
struct Writer {
  const CalcSettingsContent* content;
  int phase;
  uint32_t inPhase;
};

// The header's history counts come from here too, so they match the number of records written even
// when a count exceeds the slots.
uint32_t PhaseCount(const CalcSettingsContent& c, int phase) {
  switch (phase) {
    case P_APPS: return c.appCount;
    case P_HOME: return c.homeCount < HISTORY_SLOTS ? c.homeCount : HISTORY_SLOTS;
    case P_RPN: return c.rpnCount < HISTORY_SLOTS ? c.rpnCount : HISTORY_SLOTS;
    case P_USER_VALUES: return c.userCount;
    default: return 1;
  }
}

// Hands out a blob's bytes as they are (code 1), or an empty record.
int BlobRecord(const Blob& b, uint32_t* length, void** data) {
  *length = b.bytes ? b.size : 0;
  *data = b.bytes;
  // The return codes of the producer: 1 goes with bytes that the content still owns or with an
  // empty record, 2 with a buffer allocated for this record, and 0 ends the file.
  return 1;
}

int ProduceCalcSettingsRecord(uint32_t* length, void** data, uint32_t, void* context) {
  auto* w = static_cast<Writer*>(context);
  const CalcSettingsContent& c = *w->content;
  // A loop, since several phases in a row may be empty. With no apps and no histories the first
  // call goes straight to the view record.
  while (w->phase < P_END && w->inPhase >= PhaseCount(c, w->phase)) {
    ++w->phase;
    w->inPhase = 0;
  }
  if (w->phase >= P_END) return 0;
  int phase = w->phase;
  uint32_t i = w->inPhase++;
  *length = 0;
  *data = nullptr;
  switch (phase) {
    case P_APPS: {
      const CalcAppEntry& e = c.apps[i];
      size_t units = NameUnits(e.name, APP_NAME_UNITS - 1);
      // The name, its zero unit and the sort key as two units: a name of three units gives 12
      // bytes.
      uint32_t n = uint32_t(2 * units + 6);
      auto* b = static_cast<uint8_t*>(MemAlloc(n));
      if (!b) return 1;  // an empty record keeps the later records in place
      for (size_t k = 0; k < units; ++k) PutUnit(b, k, e.name[k]);
      PutUnit(b, units, 0);
      // The low half of the key goes first, and TakeRecord joins the halves in the same order.
      PutUnit(b, units + 1, char16_t(e.sortKey));
      PutUnit(b, units + 2, char16_t(e.sortKey >> 16));
      *length = n;
      *data = b;
      return 2;
    }
    case P_HOME: return BlobRecord(c.home[i], length, data);
    case P_RPN: return BlobRecord(c.rpn[i], length, data);
    case P_VIEW: {
      // Absent data still takes its place as an empty record; left out, it would make the loader
      // read the next record as the view.
      if (!c.hasResumeView) return 1;
      auto* b = static_cast<uint8_t*>(MemAlloc(8));
      if (!b) return 1;
      Put32(b, uint32_t(c.resumeApp));
      Put32(b + 4, uint32_t(c.resumeView));
      *length = 8;
      *data = b;
      return 2;
    }
    case P_CLIPBOARD: return BlobRecord(c.clipboard, length, data);
    case P_ANS: return BlobRecord(c.ans, length, data);
    case P_RPN_ANS: return BlobRecord(c.rpnAns, length, data);
    case P_PROGRAMS: return BlobRecord(c.programOrder, length, data);
    case P_NOTES: return BlobRecord(c.noteOrder, length, data);
    case P_USER_COUNT: {
      auto* b = static_cast<uint8_t*>(MemAlloc(4));
      if (!b) return 1;
      Put32(b, c.userCount);
      *length = 4;
      *data = b;
      return 2;
    }
    case P_USER_NAMES: {
      // Name and 4 zero bytes per entry: the value pointer never leaves memory.
      uint32_t n = uint32_t(c.userCount * USER_VARIABLE_RECORD_BYTES);
      if (n == 0) return 1;
      auto* b = static_cast<uint8_t*>(MemAlloc(n));
      if (!b) return 1;
      std::memset(b, 0, n);
      for (uint32_t k = 0; k < c.userCount; ++k) {
        size_t units = NameUnits(c.userNames[k], USER_VARIABLE_NAME_UNITS - 1);
        for (size_t u = 0; u < units; ++u) PutUnit(b + k * USER_VARIABLE_RECORD_BYTES, u, c.userNames[k][u]);
      }
      *length = n;
      *data = b;
      return 2;
    }
    case P_USER_VALUES: return BlobRecord(c.userValues[i], length, data);
    case P_HELD: {
      if (!c.heldDocument.bytes) return 1;
      Blob copy;
      // The pointers are cleared in a copy, because the document in memory still needs its own.
      if (!BlobFromBytes(&copy, c.heldDocument.bytes, c.heldDocument.size)) return 1;
      ZeroPointerFields(copy.bytes, copy.size, c.heldLayout);
      *length = copy.size;
      *data = copy.bytes;
      return 2;
    }
    case P_LIST_PART: {
      // The list part belongs to the held document and is written only together with one.
      if (!c.heldDocument.bytes || !c.hasListPart) return 1;
      uint32_t n = 0;
      uint8_t* b = EncodeListPart(c.listPart, &n);
      if (!b) return 1;
      *length = n;
      *data = b;
      return 2;
    }
    default: {  // the five text slots
      const char16_t* text = c.texts[phase - P_TEXT0];
      // A null and an empty text both become an empty record, so an empty text comes back as null.
      if (!text || !text[0]) return 1;
      size_t units = NameUnits(text, SIZE_MAX);
      uint32_t n = uint32_t(2 * (units + 1));
      auto* b = static_cast<uint8_t*>(MemAlloc(n));
      if (!b) return 1;
      for (size_t k = 0; k <= units; ++k) PutUnit(b, k, text[k]);
      *length = n;
      *data = b;
      return 2;
    }
  }
}

}  // namespace

int32_t WriteCalcSettingsFile(const PersistentBlock& block, const CalcSettingsContent& content) {
  PersistentBlock header = block;
  // The counts are set from the content and not from the caller's block, because the loader relies
  // on them to split the records into phases.
  header.appEntryCount = int32_t(content.appCount);
  header.homeHistoryCount = int32_t(PhaseCount(content, P_HOME));
  header.rpnHistoryCount = int32_t(PhaseCount(content, P_RPN));
  uint8_t image[PERSISTENT_BLOCK_BYTES];
  EncodePersistentBlock(header, image);
  Writer w{&content, P_APPS, 0};
  return WriteRecordFile(FILE_SYSTEM, CALC_SETTINGS_FILE, image, int32_t(PERSISTENT_BLOCK_BYTES), &w,
                         ProduceCalcSettingsRecord);
}

// ---- Reading ----

struct CalcSettingsLoader {
  // ReadRecordFile fills this block, and the first record callback already works from it.
  uint8_t header[PERSISTENT_BLOCK_BYTES];
  CalcSettingsContent* content;
  int phase;
  uint32_t inPhase;
  uint32_t declaredApps, declaredHome, declaredRpn, declaredUsers;
  bool started, versionBad;  // versionBad: the reading stopped at the earliest record
};

namespace {

// The user count stays 0 until its own record has been taken; the phase that uses it comes later
// in the order.
uint32_t DeclaredCount(const CalcSettingsLoader& l, int phase) {
  switch (phase) {
    case P_APPS: return l.declaredApps;
    case P_HOME: return l.declaredHome;
    case P_RPN: return l.declaredRpn;
    case P_USER_VALUES: return l.declaredUsers;
    default: return 1;
  }
}

// Moves past phases whose declared records have all been taken, including those that declare none.
void SkipFinishedPhases(CalcSettingsLoader* l) {
  while (l->phase < P_END && l->inPhase >= DeclaredCount(*l, l->phase)) {
    ++l->phase;
    l->inPhase = 0;
  }
}

// Takes one record; false when it does not fit its place (the reading ends there). Buffers that
// are kept move into the content; the rest are freed by the caller.
bool TakeRecord(CalcSettingsLoader* l, uint32_t n, uint8_t** buffer) {
  CalcSettingsContent* c = l->content;
  const uint8_t* b = *buffer;
  // Clearing the caller's pointer marks the change of owner; otherwise LoadCalcSettingsRecord
  // would free bytes that the content now holds.
  auto keep = [&](Blob* blob) {
    blob->bytes = *buffer;
    blob->size = n;
    *buffer = nullptr;
  };
  int phase = l->phase;
  uint32_t i = l->inPhase;
  switch (phase) {
    case P_APPS: {
      // The record's length is known whatever it holds: one that names no app is read over, so
      // the history, the texts and Ans after it are still taken.
      if (n < 6 || n > APP_ENTRY_RECORD_MAX || n % 2) return true;
      // Three units are not part of the name: its zero and the two halves of the key. A record of
      // 12 bytes holds a name of 3 units, with the zero at unit 3 and the key at 4 and 5.
      size_t units = n / 2 - 3;
      if (Unit(b, units) != 0) return true;
      if (!Grow(c)) return false;
      CalcAppEntry& e = c->apps[c->appCount];
      for (size_t k = 0; k < APP_NAME_UNITS; ++k) e.name[k] = k < units ? Unit(b, k) : 0;
      // The name comes from the file: one that cannot be a base name names no app file.
      e.present = !FileNameCharsBad(nullptr, e.name) && FileSizeByName(FILE_APP, e.name) >= APP_FILE_MIN_BYTES;
      // An app whose file is missing or too small keeps its entry, but loses its saved sort key.
      e.sortKey = e.present ? uint32_t(Unit(b, units + 1)) | uint32_t(Unit(b, units + 2)) << 16 : EMPTY_APP_SORT_KEY;
      ++c->appCount;
      return true;
    }
    case P_HOME:
      if (i < HISTORY_SLOTS) keep(&c->home[c->homeCount++]);
      return true;  // records past the slots are read over, so the later ones stay in place
    case P_RPN:
      if (i < HISTORY_SLOTS) keep(&c->rpn[c->rpnCount++]);
      return true;
    case P_VIEW:
      // Empty is how the writer stores "no view", so it is accepted; a length other than 0 or 8
      // ends the reading.
      if (n == 0) return true;
      if (n != 8) return false;
      c->resumeApp = int32_t(Get32(b));
      c->resumeView = int32_t(Get32(b + 4));
      c->resumeLength = n;
      // An app index below −1 or a negative view code names no view.
      c->hasResumeView = c->resumeApp >= -1 && c->resumeView >= 0;
      return true;
    case P_CLIPBOARD:
      if (n == 0) return true;
      // The word at byte 8 must give the number of bytes behind the head.
      if (n < CLIPBOARD_HEAD_BYTES || Get32(b + 8) != n - CLIPBOARD_HEAD_BYTES) return false;
      keep(&c->clipboard);
      return true;
    case P_ANS:
      keep(&c->ans);
      return true;
    case P_RPN_ANS:
      keep(&c->rpnAns);
      return true;
    case P_PROGRAMS:
    case P_NOTES:
      if (n == 0) return true;
      if (!NameListFits(b, n)) return false;
      keep(phase == P_PROGRAMS ? &c->programOrder : &c->noteOrder);
      return true;
    case P_USER_COUNT:
      if (n != 4) return false;
      // Governs the next two phases: the length of the names record and the number of value
      // records.
      l->declaredUsers = Get32(b);
      return true;
    case P_USER_NAMES: {
      uint32_t count = l->declaredUsers;
      // The count must account for the record's exact length, which also bounds the allocations
      // below by data that was really read.
      if (uint64_t(count) * USER_VARIABLE_RECORD_BYTES != n) return false;
      if (count == 0) return true;
      c->userNames = static_cast<char16_t(*)[USER_VARIABLE_NAME_UNITS]>(MemAlloc(size_t(count) * 64));
      c->userValues = static_cast<Blob*>(MemAlloc(size_t(count) * sizeof(Blob)));
      if (!c->userNames || !c->userValues) {
        MemFree(c->userNames);
        MemFree(c->userValues);
        c->userNames = nullptr;
        c->userValues = nullptr;
        return false;
      }
      // Reading may stop before all values have arrived; zeroed blobs let the content be freed all
      // the same.
      std::memset(c->userValues, 0, size_t(count) * sizeof(Blob));
      for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* entry = b + size_t(k) * USER_VARIABLE_RECORD_BYTES;
        for (size_t u = 0; u < USER_VARIABLE_NAME_UNITS; ++u) c->userNames[k][u] = Unit(entry, u);
        c->userNames[k][USER_VARIABLE_NAME_UNITS - 1] = 0;  // the value word after it is never looked at
      }
      // Set only once both arrays exist, because CalcSettingsContentFree walks the values by this
      // count.
      c->userCount = count;
      return true;
    }
    case P_USER_VALUES:
      // The index is within the array: SkipFinishedPhases keeps it below the declared count, for
      // which the names record made room.
      keep(&c->userValues[i]);
      return true;
    case P_HELD:
      if (n < HELD_DOCUMENT_MIN_BYTES) return true;  // too short to keep
      // The document carries its own length, which must equal the length of the record.
      if (n < HELD_DOCUMENT_LENGTH_OFFSET + 4 || Get32(b + HELD_DOCUMENT_LENGTH_OFFSET) != n) return false;
      // Cleared on loading as well, so that no number from the file is ever used as an address.
      ZeroPointerFields(*buffer, n, c->heldLayout);
      keep(&c->heldDocument);
      return true;
    case P_LIST_PART:
      // Without a held document the list part has no owner and is read over.
      if (!c->heldDocument.bytes || n == 0) return true;
      if (!DecodeListPart(b, n, &c->listPart)) return false;
      c->hasListPart = 1;
      return true;
    default: {  // text slots
      char16_t** slot = &c->texts[phase - P_TEXT0];
      if (n == 0) return true;
      // The last unit must be zero, as the text is copied whole and relies on that terminator.
      if (n % 2 || Unit(b, n / 2 - 1) != 0) return false;
      size_t units = n / 2;
      auto* text = static_cast<char16_t*>(MemAlloc(units * sizeof(char16_t)));
      if (!text) return false;
      for (size_t k = 0; k < units; ++k) text[k] = Unit(b, k);
      *slot = text;
      return true;
    }
  }
}

}  // namespace

// Called once per record. It returns 1 to go on and 0 to stop, and it owns the buffer in either
// case.
int LoadCalcSettingsRecord(uint32_t byteCount, void* buffer, uint32_t, void* context) {
  auto* l = static_cast<CalcSettingsLoader*>(context);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (!l->started) {
    l->started = true;
    // Tested before any count is taken from the header, since another version may lay its fields
    // out differently.
    if (Get32(l->header) != PERSISTENT_BLOCK_VERSION) {
      l->versionBad = true;
      MemFree(bytes);
      return 0;
    }
    PersistentBlock read;
    DecodePersistentBlock(l->header, &read);
    l->declaredApps = HeaderCount(read.appEntryCount);
    l->declaredHome = HeaderCount(read.homeHistoryCount);
    l->declaredRpn = HeaderCount(read.rpnHistoryCount);
  }
  SkipFinishedPhases(l);
  if (l->phase >= P_END) {  // nothing follows record 19
    MemFree(bytes);
    return 0;
  }
  bool fits = TakeRecord(l, byteCount, &bytes);
  // Null by now if TakeRecord kept the buffer, else still the original one.
  MemFree(bytes);
  // Records taken before the one that did not fit stay in the content, so a damaged file is
  // restored up to that point.
  if (!fits) return 0;
  ++l->inPhase;
  ++l->content->recordsRestored;
  return 1;
}

CalcSettingsLoad LoadCalcSettings(PersistentBlock* block, CalcSettingsContent* content) {
  auto* l = static_cast<CalcSettingsLoader*>(MemAlloc(sizeof(CalcSettingsLoader)));
  if (!l) return CalcSettingsLoad::Missing;
  std::memset(l, 0, sizeof *l);
  l->content = content;
  // The header goes into this fixed buffer. The matrix and list readers pass a null slot instead
  // and take over the buffer that comes back.
  void* slot = l->header;
  int32_t got = ReadRecordFile(FILE_SYSTEM, CALC_SETTINGS_FILE, &slot, int32_t(PERSISTENT_BLOCK_BYTES), l,
                               LoadCalcSettingsRecord);
  // No header came back, so the caller's block is left untouched.
  if (got < 0) {
    MemFree(l);
    return CalcSettingsLoad::Missing;
  }
  // Decoded again here, because the record callback does not run for a file without records.
  PersistentBlock read;
  DecodePersistentBlock(l->header, &read);
  MemFree(l);
  // A header cut short or of another layout (a file with no records is checked here too).
  if (got != int32_t(PERSISTENT_BLOCK_BYTES) || read.version != PERSISTENT_BLOCK_VERSION) {
    // Drops what was read so far, so the defaults are not mixed with parts of the file.
    CalcSettingsContentFree(content);
    *block = DefaultPersistentBlock();
    return CalcSettingsLoad::Defaults;
  }
  *block = read;
  EndRemoteInput(block);
  // The counts say how many records came back, never more.
  block->appEntryCount = int32_t(content->appCount);
  block->homeHistoryCount = int32_t(content->homeCount);
  block->rpnHistoryCount = int32_t(content->rpnCount);
  return CalcSettingsLoad::Loaded;
}

// ---- Matrix and list files ----

bool MatrixImageHeadValid(const uint8_t* b, uint32_t size) {
  if (!b || size < MATRIX_IMAGE_HEAD_BYTES) return false;
  // The low four bits hold the type; the complex flag is tested separately below.
  if ((b[2] & 0x0F) != MATRIX_IMAGE_TYPE) return false;
  uint32_t shape = Get32(b + 4);
  uint64_t rows = Get32(b + 8), columns = Get32(b + 12);
  if (rows == 0 || columns == 0) return false;
  if (shape != MATRIX_IMAGE_SHAPE_VECTOR && shape != MATRIX_IMAGE_SHAPE_MATRIX) return false;
  if (shape == MATRIX_IMAGE_SHAPE_VECTOR && rows != 1) return false;
  uint64_t elements = rows * columns;  // both below 2^32: no overflow
  // Without this bound the multiplication by 8 or 16 could wrap in 64 bits and match a small size
  // by chance.
  if (elements > 0xFFFFFFFFull) return false;
  // Each real takes 8 bytes and a complex element two of them: 2 rows by 3 columns need 48 bytes,
  // or 96 when complex.
  uint64_t bytes = elements * 8 * ((b[2] & MATRIX_IMAGE_COMPLEX_FLAG) ? 2 : 1);
  return bytes + MATRIX_IMAGE_HEAD_BYTES == size;
}

bool MatrixImageValid(const uint8_t* b, uint32_t size) {
  if (!MatrixImageHeadValid(b, size)) return false;
  // Goes real by real, so both parts of a complex element are checked. The head check has already
  // made sure that the size ends on a whole element.
  for (uint32_t at = MATRIX_IMAGE_HEAD_BYTES; at < size; at += 8)
    if (!PackedWellFormed(PackedRealFromBytes(b + at).word)) return false;
  return true;
}

namespace {
void DigitName(char16_t letter, uint32_t i, char16_t name[3]) {
  name[0] = letter;
  // One digit only, so index 10 gives the same name as index 0, such as M0.
  name[1] = char16_t(u'0' + i % 10);
  name[2] = 0;
}
}  // namespace

Blob ReadMatrixFileImage(uint32_t i) {
  char16_t name[3];
  DigitName(u'M', i, name);
  void* slot = nullptr;
  int32_t got = ReadRecordFile(FILE_MATRIX, name, &slot, 0, nullptr, nullptr);
  Blob blob{static_cast<uint8_t*>(slot), got > 0 ? uint32_t(got) : 0};
  // A missing, empty or malformed image comes back as an empty blob, so callers need only look at
  // its bytes. A good one belongs to the caller.
  if (got < 1 || !MatrixImageValid(blob.bytes, blob.size)) BlobFree(&blob);
  return blob;
}

Blob ReadListFileImage(uint32_t i) {
  char16_t name[3];
  DigitName(u'L', i, name);
  void* slot = nullptr;
  int32_t got = ReadRecordFile(FILE_LIST, name, &slot, 0, nullptr, nullptr);
  Blob blob{static_cast<uint8_t*>(slot), got > 0 ? uint32_t(got) : 0};
  // Only the length is tested; the list's contents are handed on as read.
  if (got < 1) BlobFree(&blob);
  return blob;
}

int32_t WriteMatrixFileImage(uint32_t i, const Blob& image) {
  char16_t name[3];
  DigitName(u'M', i, name);
  // No record producer is passed: the image is written as the leading block and nothing follows
  // it.
  return WriteRecordFile(FILE_MATRIX, name, image.bytes, int32_t(image.size), nullptr, nullptr);
}

int32_t WriteListFileImage(uint32_t i, const Blob& image) {
  char16_t name[3];
  DigitName(u'L', i, name);
  return WriteRecordFile(FILE_LIST, name, image.bytes, int32_t(image.size), nullptr, nullptr);
}

// ---- "cas.settings" ----

namespace {

// Maps record 0 to the history and record 1 to the setup, and notes how many have arrived.
struct CasRecords {
  Blob* slots[2];
  int32_t taken;
};

int TakeCasRecord(uint32_t n, void* buffer, uint32_t index, void* context) {
  auto* r = static_cast<CasRecords*>(context);
  // A record beyond the second has no place; its buffer was handed over with the call and is freed
  // here.
  if (index >= 2) {
    MemFree(buffer);
    return 0;
  }
  r->slots[index]->bytes = static_cast<uint8_t*>(buffer);
  r->slots[index]->size = buffer ? n : 0;
  r->taken = int32_t(index + 1);
  // After record 0 it asks for more, after record 1 it stops.
  return index + 1 < 2 ? 1 : 0;
}

// The context is the array of two blob pointers built in WriteCasSettingsRecords. Code 1 is
// returned because the bytes stay with the caller.
int ProduceCasRecord(uint32_t* length, void** data, uint32_t index, void* context) {
  if (index >= 2) return 0;
  const Blob* b = static_cast<const Blob* const*>(context)[index];
  *length = b->bytes ? b->size : 0;
  *data = b->bytes;
  return 1;
}

}  // namespace

int32_t ReadCasSettingsRecords(Blob* history, Blob* setup) {
  *history = Blob{nullptr, 0};
  *setup = Blob{nullptr, 0};
  // Both outputs were emptied without being freed, so the caller must not pass blobs that still
  // own bytes. The result is the number of records taken, 0 to 2, or −1 when the read fails.
  CasRecords r{{history, setup}, 0};
  if (ReadRecordFile(FILE_SYSTEM, CAS_SETTINGS_FILE, nullptr, 0, &r, TakeCasRecord) < 0) return -1;
  return r.taken;
}

int32_t WriteCasSettingsRecords(const Blob& history, const Blob& setup) {
  // The order must match the slots in ReadCasSettingsRecords: history first, then setup.
  const Blob* records[2] = {&history, &setup};
  return WriteRecordFile(FILE_SYSTEM, CAS_SETTINGS_FILE, nullptr, 0, records, ProduceCasRecord);
}
