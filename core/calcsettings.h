// "calc.settings": the persistent block as header, then records 1-19 in a fixed order. The
// records travel through CalcSettingsContent, plain owned data: the core object fills it before a
// save (serialising its values) and takes its values from it after a load. Every declared count
// and length is checked against the record that carries it; a record that does not fit ends the
// reading as if the file ended there, and the records before it stay restored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/persistentblock.h"

constexpr uint32_t HISTORY_SLOTS = 128;  // home and RPN history records kept
constexpr uint32_t TEXT_SLOT_COUNT = 5;  // the edit text in use and the four most recent entries
constexpr size_t APP_NAME_UNITS = 32;    // at most 31 units and a zero unit
constexpr size_t APP_ENTRY_RECORD_MAX = 68;
constexpr uint32_t APP_SLOT_STEP = 16;
constexpr uint32_t APP_FILE_MIN_BYTES = 12;  // an app file of 11 bytes or fewer holds no instance
constexpr uint32_t EMPTY_APP_SORT_KEY = 0xFFFFFFFF;
constexpr size_t USER_VARIABLE_NAME_UNITS = 32;
constexpr size_t USER_VARIABLE_RECORD_BYTES = 68;  // 64-byte name, 4 zero bytes for the value
constexpr size_t CLIPBOARD_HEAD_BYTES = 12;        // kind, sub-kind, length of what follows
constexpr size_t HELD_DOCUMENT_LENGTH_OFFSET = 72;
constexpr size_t HELD_DOCUMENT_MIN_BYTES = 5;
constexpr size_t HELD_DOCUMENT_POINTERS_MAX = 8;  // six texts and the two blocks of its list part

// A heap block of the memory services and its size; null and 0 for none.
struct Blob {
  uint8_t* bytes;
  uint32_t size;
};

struct CalcAppEntry {
  char16_t name[APP_NAME_UNITS];
  uint32_t sortKey;  // EMPTY_APP_SORT_KEY for an empty slot
  uint8_t present;   // read back: its app file exists with at least 12 bytes
};

// Where the held document's image keeps pointers: written as 0, read as null.
struct HeldDocumentLayout {
  uint32_t pointerOffsets[HELD_DOCUMENT_POINTERS_MAX];
  uint32_t pointerCount;
};

// Record 19: a value, n words, m texts (a missing text is empty).
struct HeldListPart {
  uint32_t value;
  uint32_t valueCount;
  uint32_t* values;
  uint32_t textCount;
  char16_t** texts;
};

struct CalcSettingsContent {
  uint32_t appCount, appCapacity;  // record 1 ×appCount; slots grow in steps of 16
  CalcAppEntry* apps;
  uint32_t homeCount;  // record 2: serialised values, at most HISTORY_SLOTS
  Blob home[HISTORY_SLOTS];
  uint32_t rpnCount;  // record 3
  Blob rpn[HISTORY_SLOTS];
  uint8_t hasResumeView;  // record 4: (app index or −1, view code) of a resumable view
  int32_t resumeApp, resumeView;
  uint32_t resumeLength;
  char16_t* texts[TEXT_SLOT_COUNT];  // records 5-9; null for an empty slot
  Blob clipboard;                    // record 10: 12-byte head and its contents
  Blob ans;                          // record 11: serialised Ans
  Blob rpnAns;                       // record 12: serialised RPN Ans list
  Blob programOrder;                 // record 13: names, each with a zero unit, then a zero unit
  Blob noteOrder;                    // record 14
  uint32_t userCount;                // records 15-17
  char16_t (*userNames)[USER_VARIABLE_NAME_UNITS];
  Blob* userValues;
  Blob heldDocument;  // record 18; pointer fields 0
  HeldDocumentLayout heldLayout;
  uint8_t hasListPart;  // record 19
  HeldListPart listPart;
  uint32_t recordsRestored;  // records taken by the last load
};

void CalcSettingsContentInit(CalcSettingsContent* content);
void CalcSettingsContentFree(CalcSettingsContent* content);  // every block back, then as Init

// Adds an app entry slot (slots grow by 16); false when the heap is full.
bool CalcSettingsAddApp(CalcSettingsContent* content, const char16_t* name, uint32_t sortKey);
// Copies bytes into a new heap blob; an empty blob for size 0.
bool BlobFromBytes(Blob* blob, const void* bytes, uint32_t size);
void BlobFree(Blob* blob);

// Writes "calc.settings": the block (its app and history counts taken from the content) and
// records 1-19. 0 when written; −1 when it could not be (the previous file is kept).
int32_t WriteCalcSettingsFile(const PersistentBlock& block, const CalcSettingsContent& content);

enum class CalcSettingsLoad { Missing = -1, Defaults = 0, Loaded = 1 };
// Reads "calc.settings" into block and content (content must be initialised; the held document's
// layout is taken from it). A missing file leaves both. A header cut short or of another layout
// version gives the default block and no records: the app list is to be rebuilt. Otherwise the
// whole records are restored and the block's app and history counts say how many.
CalcSettingsLoad LoadCalcSettings(PersistentBlock* block, CalcSettingsContent* content);

// The record consumer of "calc.settings" (the header has been read into the loader's block).
struct CalcSettingsLoader;
int LoadCalcSettingsRecord(uint32_t byteCount, void* buffer, uint32_t index, void* context);

// ---- Matrix and list files (M0-M9, L0-L9): whole-file value images ----
constexpr uint32_t MATRIX_IMAGE_HEAD_BYTES = 16;  // value header, shape, rows, columns
constexpr uint8_t MATRIX_IMAGE_TYPE = 4;
constexpr uint8_t MATRIX_IMAGE_COMPLEX_FLAG = 0x80;
constexpr uint32_t MATRIX_IMAGE_SHAPE_VECTOR = 1;  // one row
constexpr uint32_t MATRIX_IMAGE_SHAPE_MATRIX = 2;
// True when the image is a matrix head (type 4, shape 1 with one row or shape 2, no zero
// dimension) whose size is exactly 16 + rows × columns × 8, doubled for a complex matrix.
bool MatrixImageHeadValid(const uint8_t* bytes, uint32_t size);
// A valid head whose every element is a packed real the engine can take (a known kind and
// decimal digits): anything else is a damaged file.
bool MatrixImageValid(const uint8_t* bytes, uint32_t size);
// The image of "Mi" (i 0-9) when MatrixImageValid holds, else an empty blob (the caller then
// makes the empty 1 × 1 matrix).
Blob ReadMatrixFileImage(uint32_t i);
// The image of "Li" when the file holds at least one byte, else an empty blob (an empty list).
Blob ReadListFileImage(uint32_t i);
// Writes the value image as the whole file "Mi" / "Li"; 0, or −1 with the old file kept.
int32_t WriteMatrixFileImage(uint32_t i, const Blob& image);
int32_t WriteListFileImage(uint32_t i, const Blob& image);

// ---- "cas.settings": no header, two records in the CAS library's archive form ----
// The CAS history (record 1) and the CAS set-up list (record 2); an empty blob for a record the
// file does not hold whole. −1 when the file cannot be opened, else the records read (0-2).
int32_t ReadCasSettingsRecords(Blob* history, Blob* setup);
// 0 when written; −1 with the old file kept.
int32_t WriteCasSettingsRecords(const Blob& history, const Blob& setup);
