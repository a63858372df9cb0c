/*
 * Reads a form in place from one block of bytes, without copying. Page records give the counts
 * that locate the field records, and these give the offsets of texts, which are walked one after
 * another. Length and Within bound these reads, so an accessor given a bad offset answers 0 or
 * null. HeldFormValid walks the whole form using the same accessors, and HeldFormDocument repeats
 * that walk on every call. Returned texts point into the block and last only as long as it does.
 */
#include "core/menus/heldform.h"

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/stringutil.h"

namespace {

// The document's length; 0 when it is too short to hold its own page table's start.
uint32_t Length(const uint8_t* d) {
  // The length word is read before any bound is known, so a non-null block must at least reach
  // past that word.
  if (!d) return 0;
  uint32_t length = ReadU32Le(d + HELD_DOCUMENT_LENGTH_OFFSET);
  return length >= HELD_FORM_PAGES_OFFSET ? length : 0;
}

// n bytes at offset `at` lie within the document.
bool Within(const uint8_t* d, uint64_t at, uint64_t n) { return at + n <= Length(d); }

// The word at `at`, 0 when it is not within the document.
uint32_t Word(const uint8_t* d, uint64_t at) { return Within(d, at, 4) ? ReadU32Le(d + at) : 0; }

// Page 2 starts at 80 + 2 * 16 = 112. The 64-bit arithmetic keeps a huge page number from wrapping
// round to a small offset that Within would accept.
uint64_t PageRecord(uint32_t page) { return HELD_FORM_PAGES_OFFSET + uint64_t(page) * HELD_FORM_PAGE_RECORD_BYTES; }

// Field records follow the last page record: with 2 pages, field 3 is at 80 + 32 + 24 = 136. The
// result may lie outside the document, so it needs a Within check before it is read.
uint64_t FieldRecord(const uint8_t* d, uint32_t field) {
  return PageRecord(HeldFormPageCount(d)) + uint64_t(field) * HELD_FORM_FIELD_RECORD_BYTES;
}

// The text at `at` when it is at an even place and ends within the document; its end (the offset
// after its zero unit) goes to *end.
const char16_t* TextAt(const uint8_t* d, uint64_t at, uint64_t* end) {
  // An odd offset would give a misaligned char16_t pointer, and one below 80 would take the header
  // for text.
  if (at % 2 || at < HELD_FORM_PAGES_OFFSET || !Within(d, at, 2)) return nullptr;
  const uint64_t length = Length(d);
  uint64_t k = at;
  while (k + 2 <= length && (d[k] | d[k + 1])) k += 2;
  // The scan ends on a zero unit or with fewer than two bytes left; the second case is an
  // unterminated text. For "AB" at 200 the zero unit is at 204, and *end becomes 206.
  if (k + 2 > length) return nullptr;
  if (end) *end = k + 2;
  // The units are little-endian, as the machine's; the block is aligned and the offset even.
  return reinterpret_cast<const char16_t*>(d + at);
}

// Where the field's value texts start (after its label), 0 when its texts do not fit.
uint64_t ValuesAt(const uint8_t* d, uint32_t field) {
  const uint64_t record = FieldRecord(d, field);
  if (!Within(d, record, HELD_FORM_FIELD_RECORD_BYTES)) return 0;
  uint64_t at = ReadU32Le(d + record + 4);
  // A label moves the offset on to the unit after its terminator. Without one the offset is
  // returned unchecked, and TextAt tests it when the value is read.
  if (HeldFormFieldFlags(d, field) & HELD_FIELD_HAS_LABEL)
    if (!TextAt(d, at, &at)) return 0;
  return at;
}

// The number of the field's value texts; false when they run past the document.
bool CountValues(const uint8_t* d, uint32_t field, uint32_t* count) {
  *count = 0;
  uint64_t at = ValuesAt(d, field);
  if (!at) return false;
  if (HeldFormFieldFlags(d, field) & HELD_FIELD_SINGLE_TEXT) {
    *count = 1;
    // A single text counts as one entry even when it is empty.
    return TextAt(d, at, nullptr) != nullptr;
  }
  // Each counted text takes at least four bytes, so the offset keeps growing until an empty text
  // or the document's end stops the loop.
  for (;;) {
    uint64_t end = 0;
    const char16_t* text = TextAt(d, at, &end);
    if (!text) return false;
    if (!text[0]) return true;
    ++*count;
    at = end;
  }
}

// Checks one page's labels, field kinds, values and choices; leading is the document-wide number
// of its first field.
bool PageValid(const uint8_t* d, uint32_t page, uint32_t leading) {
  const uint32_t boxes = HeldFormCheckBoxCount(d, page);
  // Tested before the loop, so a huge stored count cannot drive it.
  if (boxes > HELD_FORM_ITEMS_MAX) return false;
  for (uint32_t b = 0; b < boxes; ++b)
    if (!HeldFormCheckBoxLabel(d, page, b)) return false;
  uint32_t kinds[3] = {};
  const uint32_t fields = HeldFormFieldCount(d, page);
  for (uint32_t f = leading; f < leading + fields; ++f) {
    const uint16_t kind = HeldFormFieldKind(d, f);
    // This must precede the count below, because kind indexes an array of three; slot 0 stays
    // unused.
    if (kind != HELD_FIELD_CHOICE && kind != HELD_FIELD_TEXT) return false;
    if (++kinds[kind] > HELD_FORM_ITEMS_MAX) return false;
    uint32_t entries = 0;
    if (!CountValues(d, f, &entries)) return false;
    // A choice field with an empty list fails too, since choice 0 is not below 0 entries.
    if (kind == HELD_FIELD_CHOICE && HeldFormFieldChoice(d, f) >= entries) return false;
  }
  return true;
}

}  // namespace

bool HeldFormValid(const uint8_t* d) {
  if (!Length(d) || ReadU32Le(d) == 0) return false;
  const uint32_t pages = HeldFormPageCount(d);
  // The page records must fit before their field counts can be summed.
  if (pages == 0 || pages > HELD_FORM_PAGES_MAX || !Within(d, HELD_FORM_PAGES_OFFSET, uint64_t(pages) * HELD_FORM_PAGE_RECORD_BYTES)) return false;
  uint64_t fields = 0;
  for (uint32_t p = 0; p < pages; ++p) fields += HeldFormFieldCount(d, p);
  // The 64-bit sum cannot wrap with at most 256 pages. Once all records are known to fit, the
  // field loops in PageValid are bounded by the document's size.
  if (!Within(d, PageRecord(pages), fields * HELD_FORM_FIELD_RECORD_BYTES)) return false;
  uint32_t leading = 0;
  // The step adds page p's count before p moves on: pages with 3 and 2 fields start at fields 0
  // and 3.
  for (uint32_t p = 0; p < pages; leading += HeldFormFieldCount(d, p), ++p)
    if (!PageValid(d, p, leading)) return false;
  return true;
}

const uint8_t* HeldFormDocument(const CalcState* core) {
  const auto* d = core ? static_cast<const uint8_t*>(core->heldDocument) : nullptr;
  return HeldFormValid(d) ? d : nullptr;
}

uint32_t HeldFormPageCount(const uint8_t* d) { return Word(d, HELD_FORM_PAGE_COUNT_OFFSET); }

uint32_t HeldFormSavedPage(const uint8_t* d) {
  const uint32_t pages = HeldFormPageCount(d);
  const uint32_t saved = Word(d, HELD_FORM_SAVED_PAGE_OFFSET);
  // With 5 pages, a saved page of 9 becomes 4.
  return pages == 0 ? 0 : saved < pages ? saved : pages - 1;
}

uint32_t HeldFormFieldCount(const uint8_t* d, uint32_t page) {
  return page < HeldFormPageCount(d) ? Word(d, PageRecord(page)) : 0;
}

uint32_t HeldFormCheckBoxCount(const uint8_t* d, uint32_t page) {
  return page < HeldFormPageCount(d) ? Word(d, PageRecord(page) + 4) : 0;
}

uint32_t HeldFormCheckBits(const uint8_t* d, uint32_t page) {
  return page < HeldFormPageCount(d) ? Word(d, PageRecord(page) + 8) : 0;
}

const char16_t* HeldFormCheckBoxLabel(const uint8_t* d, uint32_t page, uint32_t box) {
  if (box >= HeldFormCheckBoxCount(d, page) || box >= HELD_FORM_ITEMS_MAX) return nullptr;
  uint64_t at = Word(d, PageRecord(page) + 12);
  // Labels have no offsets of their own, so box 2 is reached by stepping over the texts of boxes 0
  // and 1.
  for (uint32_t b = 0; b < box; ++b)
    if (!TextAt(d, at, &at)) return nullptr;
  return TextAt(d, at, nullptr);
}

uint32_t HeldFormLeadingField(const uint8_t* d, uint32_t page) {
  uint32_t leading = 0;
  const uint32_t pages = HeldFormPageCount(d);
  // A page past the last gives the total number of fields.
  for (uint32_t p = 0; p < page && p < pages; ++p) leading += HeldFormFieldCount(d, p);
  return leading;
}

uint16_t HeldFormFieldFlags(const uint8_t* d, uint32_t field) {
  const uint64_t record = FieldRecord(d, field);
  // Flags of 0 for a record outside the document also mean kind 0, which is neither choice nor
  // text.
  if (!Within(d, record, HELD_FORM_FIELD_RECORD_BYTES)) return 0;
  return uint16_t(d[record] | d[record + 1] << 8);
}

uint16_t HeldFormFieldKind(const uint8_t* d, uint32_t field) {
  return HeldFormFieldFlags(d, field) & HELD_FIELD_KIND_MASK;
}

uint32_t HeldFormFieldChoice(const uint8_t* d, uint32_t field) {
  const uint64_t record = FieldRecord(d, field);
  if (!Within(d, record, HELD_FORM_FIELD_RECORD_BYTES)) return 0;
  return uint32_t(d[record + 2] | d[record + 3] << 8);
}

const char16_t* HeldFormFieldLabel(const uint8_t* d, uint32_t field) {
  const uint64_t record = FieldRecord(d, field);
  // This test also guards the read below, since a record outside the document has no flags set.
  if (!(HeldFormFieldFlags(d, field) & HELD_FIELD_HAS_LABEL)) return nullptr;
  return TextAt(d, ReadU32Le(d + record + 4), nullptr);
}

const char16_t* HeldFormFieldValue(const uint8_t* d, uint32_t field) {
  // A field of another kind shows its first value text.
  const uint32_t n = HeldFormFieldKind(d, field) == HELD_FIELD_CHOICE ? HeldFormFieldChoice(d, field) : 0;
  return HeldFormChoiceText(d, field, n);
}

const char16_t* HeldFormChoiceText(const uint8_t* d, uint32_t field, uint32_t n) {
  uint64_t at = ValuesAt(d, field);
  if (!at) return nullptr;
  const bool single = HeldFormFieldFlags(d, field) & HELD_FIELD_SINGLE_TEXT;
  // Nothing marks the end after a single text, so walking on would read whatever text comes next.
  if (single && n > 0) return nullptr;
  for (uint32_t k = 0;; ++k) {
    uint64_t end = 0;
    const char16_t* text = TextAt(d, at, &end);
    // A list ends at its empty text; a single text may itself be empty.
    if (!text || (!single && !text[0])) return nullptr;
    if (k == n) return text;
    at = end;
  }
}

uint32_t HeldFormChoiceCount(const uint8_t* d, uint32_t field) {
  uint32_t count = 0;
  // A list that runs past the document counts as 0, not as the entries found so far.
  return CountValues(d, field, &count) ? count : 0;
}

uint32_t HeldFormTextField(const uint8_t* d, uint32_t page, uint32_t n) {
  const uint32_t leading = HeldFormLeadingField(d, page);
  const uint32_t fields = HeldFormFieldCount(d, page);
  for (uint32_t k = 0; k < fields; ++k) {
    const uint32_t f = leading + k;
    // Stops a stored field count that is larger than the records present.
    if (!Within(d, FieldRecord(d, f), HELD_FORM_FIELD_RECORD_BYTES)) break;
    if (HeldFormFieldKind(d, f) == HELD_FIELD_CHOICE) continue;
    // With the kinds choice, text, text, n = 1 passes the first text field and answers the third
    // field.
    if (n-- == 0) return f;
  }
  return HELD_FORM_NO_FIELD;
}
