// The held document read as a form: its pages, their check boxes and the field records of their
// choice and text fields. The document comes from the computer, so every accessor checks each
// offset and count it reads against the document's own length (the word at 72) and answers
// 0 / null for anything outside; HeldFormDocument also walks the whole document once and answers
// null for one that fails anywhere, which is then treated as absent.
//
// Layout (little-endian; offsets in bytes from the document's start, L its length):
//   0    u32  leading word, not 0
//   4    u32  page count P, 1 to 256 (a form's saved state keeps its page in one byte)
//   8    u32  the saved page, 0 for the first (any page past the last is taken as the last)
//   12        not read here, up to 72
//   72   u32  L, the whole document
//   76   u32  the place of the list part (not read here)
//   80   P page records of 16 bytes:
//          u32 field count F, u32 check-box count C (at most 32),
//          u32 check bits (bit i: check box i is checked),
//          u32 offset of the C check-box labels (texts one after another; any value when C is 0)
//   then the field records of all pages in page order, 8 bytes each:
//          u16 flags: bits 0-7 the kind (1 choice field, 2 text field); 0x100 a label text comes
//              before the value texts; 0x200 a single value text
//          u16 the chosen entry of a choice field (0 for a text field)
//          u32 offset of the field's texts
//   texts: UTF-16, each ended by a zero unit, at even offsets from 80 on, within L. A field's
//   texts are its label (with 0x100), then its value texts: one with 0x200, else a list ended by
//   an empty text. A choice field's entries are its value texts and its value text is the chosen
//   one (which must exist); a text field's value text is its first. A page has at most 32 fields
//   of each kind.
#pragma once

#include <cstdint>

class CalcState;

constexpr uint32_t HELD_FORM_PAGE_COUNT_OFFSET = 4;
constexpr uint32_t HELD_FORM_SAVED_PAGE_OFFSET = 8;
constexpr uint32_t HELD_FORM_PAGES_OFFSET = 80;
constexpr uint32_t HELD_FORM_PAGE_RECORD_BYTES = 16;
constexpr uint32_t HELD_FORM_FIELD_RECORD_BYTES = 8;
constexpr uint16_t HELD_FIELD_KIND_MASK = 0xFF;
constexpr uint16_t HELD_FIELD_CHOICE = 1;
constexpr uint16_t HELD_FIELD_TEXT = 2;
constexpr uint16_t HELD_FIELD_HAS_LABEL = 0x100;
constexpr uint16_t HELD_FIELD_SINGLE_TEXT = 0x200;
constexpr uint32_t HELD_FORM_ITEMS_MAX = 32;  // of each kind on a page
constexpr uint32_t HELD_FORM_PAGES_MAX = 256;

// The core's held document when it is a whole form, else null.
const uint8_t* HeldFormDocument(const CalcState* core);
// The same walk over any bytes (the fuzz target and the tests call it directly).
bool HeldFormValid(const uint8_t* document);

uint32_t HeldFormPageCount(const uint8_t* document);
// The saved page clamped to the pages there are.
uint32_t HeldFormSavedPage(const uint8_t* document);
uint32_t HeldFormFieldCount(const uint8_t* document, uint32_t page);
uint32_t HeldFormCheckBoxCount(const uint8_t* document, uint32_t page);
uint32_t HeldFormCheckBits(const uint8_t* document, uint32_t page);
const char16_t* HeldFormCheckBoxLabel(const uint8_t* document, uint32_t page, uint32_t box);

// Fields are numbered over the whole document; a page's leading field is the number of its first.
uint32_t HeldFormLeadingField(const uint8_t* document, uint32_t page);
uint16_t HeldFormFieldFlags(const uint8_t* document, uint32_t field);
uint16_t HeldFormFieldKind(const uint8_t* document, uint32_t field);
uint32_t HeldFormFieldChoice(const uint8_t* document, uint32_t field);
// Null when the field has no label.
const char16_t* HeldFormFieldLabel(const uint8_t* document, uint32_t field);
const char16_t* HeldFormFieldValue(const uint8_t* document, uint32_t field);
// Entry n of the field's value texts, null past the last.
const char16_t* HeldFormChoiceText(const uint8_t* document, uint32_t field, uint32_t n);
uint32_t HeldFormChoiceCount(const uint8_t* document, uint32_t field);
// Field n of the page counting only the fields that are not choice fields, or HELD_FORM_NO_FIELD.
constexpr uint32_t HELD_FORM_NO_FIELD = 0xFFFFFFFF;
uint32_t HeldFormTextField(const uint8_t* document, uint32_t page, uint32_t n);
