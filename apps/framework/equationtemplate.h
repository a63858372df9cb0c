// The checkable-equation apps (Function, Solve, Parametric, Polar, Sequence, Razedevi Vivoduzo and
// the two statistics apps): one template over their state blocks. Each keeps up to ten numbered
// entries of one to three definition slots, a check word, a display-text cache and a colour per
// entry after the plot setup block; the template gives them the same records, release hook,
// CHECK/UNCHECK/ISCHECK commands, definition variables and colour operations.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "apps/framework/apprecord.h"
#include "core/programs/appinstance.h"
#include "language/cmds/commandentry.h"
#include "language/derivative/deriveapp.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

struct Utf16TextWriter;

// ---- Reference words of a state block ----
// A 4-byte word of a state block that stands for heap data holds a handle into a main-thread
// table (0 = none); the handle never leaves memory: records carry the data, and reading record 0
// clears every such word.
void* StatePointer(const void* state, uint32_t byteOffset);
// Replaces the word's reference (the old handle is given back; what it referred to is not freed).
// False, and the word left as it was, when the table cannot grow.
bool SetStatePointer(void* state, uint32_t byteOffset, void* pointer);

// A little-endian word at a byte offset of a state block (offsets are multiples of 4).
inline uint32_t StateWordAt(const void* state, uint32_t byteOffset) {
  const uint8_t* p = static_cast<const uint8_t*>(state) + byteOffset;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void SetStateWordAt(void* state, uint32_t byteOffset, uint32_t word) {
  uint8_t* p = static_cast<uint8_t*>(state) + byteOffset;
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(word >> (8 * k));
}

// ---- Layout ----
constexpr uint32_t EQ_CHECK_WORD = 132;  // bits 0-9 the entries; bits 24-31 the display-format key
constexpr uint32_t EQ_FORM_BITS = 136;   // bit (slot index) set = the cached text is the display form
constexpr uint32_t EQ_COLOURS = 140;     // 4 bytes an entry: red, green, blue, 0
constexpr uint32_t EQ_CHECK_WORD_INDEX = 33;
constexpr uint32_t EQ_SLOT_BYTES = 8;    // DefinitionSlot: text word, value word
constexpr uint32_t EQ_SEQUENCE_STATE_BYTES = 504;  // Sequence: byte 504 + entry, bit 0 = complete
// Solve: the Numeric view's row and page bytes, then the selection buffer {length, buffer word}.
constexpr uint32_t EQ_SOLVE_BUFFER_RECORD = 392;
constexpr uint32_t EQ_SOLVE_BUFFER_LENGTH = EQ_SOLVE_BUFFER_RECORD + 4;
constexpr uint32_t EQ_SOLVE_BUFFER_POINTER = EQ_SOLVE_BUFFER_RECORD + 8;

enum EquationCheckRule : uint8_t {
  EQ_CHECK_FIRST_SLOT,   // the entry's first slot has a value
  EQ_CHECK_TWO_SLOTS,    // its first and second slots have a value
  EQ_CHECK_SEQUENCE,     // the Sequence app's analysis says the definition is complete
};
enum EquationExtraRecords : uint8_t {
  EQ_EXTRA_LIST,          // one record: the NumIndep list {count, pointer} of 8-byte values
  EQ_EXTRA_SOLVE_BUFFER,  // a 4-byte length L, then a buffer of L bytes
  EQ_EXTRA_COLUMNS,       // ten data columns {count, pointer}; the count lives in record 0
};

struct EquationAppLayout {
  uint32_t appIndex;
  char16_t letters[2];  // the second for the Y entries of Parametric, else 0
  uint8_t entries;      // 10, or 5 for the statistics apps
  uint8_t expressions;  // slots per entry
  uint16_t slots;       // byte of the first DefinitionSlot
  uint16_t record0Bytes;
  uint16_t blockBytes;  // the state block in memory; bytes after record 0 are not stored
  uint8_t checkRule;    // EquationCheckRule
  uint8_t extraKind;    // EquationExtraRecords
  uint16_t extra;       // byte of the list's count word, of Solve's buffer record, of the first column
  uint16_t columnRefs;  // statistics apps: byte of the five per-analysis records, else 0
  char16_t independent; // the independent variable's letter
  uint16_t examFeature;
};

// The layout of an equation app; null for any other app index.
const EquationAppLayout* EquationLayout(uint32_t appIndex);
const EquationAppLayout* EquationLayoutOf(const CAppInstance* instance);
uint32_t EquationSlotCount(const EquationAppLayout* layout);
// Byte of slot (entry, expression).
uint32_t EquationSlotOffset(const EquationAppLayout* layout, int32_t entry, int32_t expression);

// The default state blocks (AppHeader word 6 of the eight apps).
extern const std::array<uint8_t, 492> FUNCTION_DEFAULT_STATE;
extern const std::array<uint8_t, 456> SOLVE_DEFAULT_STATE;
extern const std::array<uint8_t, 632> ONEVAR_DEFAULT_STATE;
extern const std::array<uint8_t, 740> TWOVAR_DEFAULT_STATE;
extern const std::array<uint8_t, 580> PARAMETRIC_DEFAULT_STATE;
extern const std::array<uint8_t, 460> POLAR_DEFAULT_STATE;
extern const std::array<uint8_t, 756> SEQUENCE_DEFAULT_STATE;
extern const std::array<uint8_t, 500> RAZEDEVI_DEFAULT_STATE;

// ---- Palette and colours ----
constexpr uint32_t EQ_PALETTE_SIZE = 10;
// 15-bit 5:5:5, red in bits 10-14: blue, red, dark green, orange, purple, magenta, green, navy,
// dark red, gold.
inline constexpr uint16_t EQ_PALETTE[EQ_PALETTE_SIZE] = {0x001F, 0x7C00, 0x0200, 0x7E80, 0x4010,
                                                         0x7C1F, 0x03E0, 0x0010, 0x4000, 0x7F40};
// The palette entry as the 32-bit colour word (bytes red, green, blue, 0).
uint32_t PaletteColourWord(uint32_t k);
// A 15-bit colour (red in bits 10-14) as the colour word.
uint32_t Colour15Word(uint16_t colour);

// ---- Operations (on the given instance; the views pass the current app) ----
// Entry i: 0 to entries - 1. Every operation refuses an instance that is no equation app.
int32_t CanCheckEntry(CAppInstance* instance, int32_t i);
int32_t CheckEntry(CAppInstance* instance, int32_t i);  // 1 when checkable and checked, else 0
void UncheckEntry(CAppInstance* instance, int32_t i);
void ToggleEntry(CAppInstance* instance, int32_t i);
int32_t IsEntryChecked(CAppInstance* instance, int32_t i);
// value null: the slot emptied and the entry unchecked → 1. Else 0 for a value that is no
// definition (slot kept); the slot takes it and the entry is checked when it can be → 1.
int32_t SetEntry(CAppInstance* instance, int32_t i, int32_t expression, CalcValue* value);
void ClearEntry(CAppInstance* instance, int32_t i, int32_t expression);
// The slot's value, parsed from its text when none is held yet (a default block holds no text);
// null when empty or unparsable.
CalcValue* EquationSlotValue(void* state, uint32_t slotOffset);
// The slot's text freed and its value released (the block's words cleared).
void EquationEmptySlot(void* state, uint32_t slotOffset);
// The slot takes the value without touching the check bit → 1; 0 when refused.
int32_t SetSlotValue(CAppInstance* instance, int32_t i, int32_t expression, CalcValue* value);
// The slot's text becomes text (owned; the slot must hold no text), its raw form → 1; 0 when it
// cannot be kept (the caller still owns text).
int32_t SetEntrySourceText(CAppInstance* instance, int32_t i, int32_t expression, char16_t* text);
// The slot's value, parsed from its text on first use; null when empty or unparsable.
CalcValue* EntryValue(CAppInstance* instance, int32_t i, int32_t expression);
// "F1", "X3", "Y0"...: written to the writer (may be null) and returned (static buffer).
const char16_t* EntryName(CAppInstance* instance, int32_t i, int32_t expression, Utf16TextWriter* writer);
// The slot's text from the cache: the display form, or with raw the short form. Null when empty.
const char16_t* EntryText(CAppInstance* instance, int32_t i, int32_t expression, int32_t raw);
// The field f of the equation list's row → the slot it edits.
int32_t FieldSlot(uint32_t appIndex, int32_t field);
int32_t SetEntryField(CAppInstance* instance, int32_t i, int32_t field, CalcValue* value);
void ClearEntryField(CAppInstance* instance, int32_t i, int32_t field);
const char16_t* EntryFieldText(CAppInstance* instance, int32_t i, int32_t field, int32_t raw);

uint32_t EntryColour(CAppInstance* instance, int32_t i);
void SetEntryColour(CAppInstance* instance, int32_t i, uint32_t colour);
void SetDefaultColour(CAppInstance* instance, int32_t i);
void SetPaletteColour(CAppInstance* instance, int32_t i, int32_t k);
int32_t NearestPaletteIndex(CAppInstance* instance, int32_t i);
// "#FF:24h" for blue: written to the writer (may be null) and returned (static buffer).
const char16_t* ColourText(CAppInstance* instance, int32_t i, Utf16TextWriter* writer);
// red × 65536 + green × 256 + blue of a colour word.
uint32_t ColourWordToRgb(uint32_t colour);
uint32_t RgbToColourWord(uint32_t rgb);

// The display-format key of the text cache for the instance's settings in force.
uint32_t DisplayFormatKey(const CAppInstance* instance);

// ---- Num Setup copy (Function, Parametric, Polar, Sequence) ----
// The start and step proposed for the numeric view: Function Xmin and (Xmax - Xmin) / 318,
// Parametric Tmin and Tstep, Polar θmin and θstep, Sequence Nmin and 1. False for other apps.
bool NumSetupCopyValues(CAppInstance* instance, BcdReal* start, BcdReal* step);
// "Num Start" and the start, a line feed, "Num Step" and the step: the confirmation's text.
std::u16string NumSetupCopyText(CAppInstance* instance);
// NumStart and NumStep take the proposed values (the confirmed copy's effect on the state).
bool CopyNumSetupValues(CAppInstance* instance);
// The NumType word of those four apps' numeric settings; false for other apps.
bool NumSetupNumTypeWord(uint32_t appIndex, uint32_t* word);

// ---- The Sequence app's analysis, supplied by that app ----
struct SequenceAnalysisServices {
  // Recomputes the state byte of every entry (bit 0 = the definition is complete).
  void (*analyse)(CAppInstance* instance);
  // Tells the equation list which slots of each entry to show, from bits 2-3 of its state byte.
  void (*refreshLayout)(CAppInstance* instance);
};
void SetSequenceAnalysisServices(const SequenceAnalysisServices* services);

// Installs the language's hook to the definitions of app functions (∫ and FNROOT expand them).
void InstallEquationTemplate();

// ---- Commands and definition variables ----
CalcValue* RunCheck(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunUncheck(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIsCheck(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallDefinition(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreDefinition(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* DeriveDefinitionCall(const CallNodeValue* call, const CalcValue* variable, int keep);
// The argument COLOR of F1(COLOR) and its kin.
bool IsColorArgument(const CalcValue* v);
// The app's independent variable as a constant call node of the built-in variable (T, θ, N or X).
CalcValue* AppIndependentVariable(const AppRecord* record);

// Definition entry parameter: bits 0-8 the check word's word index, 9-12 the check bit, 13-21 the
// colour word's index, 22-30 the slot's word index, bit 31 Solve.
constexpr int32_t DefinitionParameter(uint32_t entry, uint32_t slot, bool solve) {
  return static_cast<int32_t>(EQ_CHECK_WORD_INDEX | entry << 9 | (35 + entry) << 13 | (45 + 2 * slot) << 22 |
                              (solve ? 0x80000000u : 0u));
}
constexpr uint32_t DefinitionEntryOf(int32_t parameter) { return (static_cast<uint32_t>(parameter) >> 9) & 0xF; }
constexpr uint32_t DefinitionSlotWord(int32_t parameter) { return (static_cast<uint32_t>(parameter) >> 22) & 0x1FF; }
constexpr uint32_t DefinitionColourWord(int32_t parameter) { return (static_cast<uint32_t>(parameter) >> 13) & 0x1FF; }

constexpr uint32_t EQ_ENTRY_KIND = 0x45;
constexpr uint8_t EQ_ENTRY_CATEGORY = 0x4A;

enum EquationCommand { EQ_COMMAND_CHECK = 0, EQ_COMMAND_UNCHECK = 1, EQ_COMMAND_ISCHECK = 2 };
// A CHECK, UNCHECK or ISCHECK row for the command group of the app with that exam feature.
constexpr CommandEntry EquationCommandEntry(int which, uint16_t examFeature) {
  CommandEntry e{};
  e.name = which == EQ_COMMAND_CHECK ? u"CHECK" : which == EQ_COMMAND_UNCHECK ? u"UNCHECK" : u"ISCHECK";
  e.run = which == EQ_COMMAND_CHECK ? RunCheck : which == EQ_COMMAND_UNCHECK ? RunUncheck : RunIsCheck;
  e.minArgs = 1;
  e.maxArgs = 1;
  e.evaluateMask = 0xFFFF;
  e.kindFlags = EQ_ENTRY_KIND;
  e.category = EQ_ENTRY_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = examFeature;
  return e;
}
// A definition variable row: entry i, expression e of the app.
constexpr CommandEntry DefinitionEntry(const char16_t* name, uint32_t entry, uint32_t slot, bool solve,
                                       uint16_t examFeature) {
  CommandEntry e{};
  e.name = name;
  e.run = RecallDefinition;
  e.store = StoreDefinition;
  e.minArgs = 0;
  e.maxArgs = 1;
  e.evaluateMask = 0xFFFF;
  e.parameter = DefinitionParameter(entry, slot, solve);
  e.kindFlags = EQ_ENTRY_KIND;
  e.category = EQ_ENTRY_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = examFeature;
  e.derivative = DeriveDefinitionCall;
  return e;
}

// Definition variables, in keypad order (7 8 9 / 4 5 6 / 1 2 3 / 0); Parametric X1 Y1 X2 Y2 ... X0 Y0.
extern const CommandEntry FUNCTION_DEFINITION_ENTRIES[10];
extern const CommandEntry SOLVE_DEFINITION_ENTRIES[10];
extern const CommandEntry POLAR_DEFINITION_ENTRIES[10];
extern const CommandEntry RAZEDEVI_DEFINITION_ENTRIES[10];
extern const CommandEntry PARAMETRIC_DEFINITION_ENTRIES[20];
// CHECK, UNCHECK, ISCHECK of each app.
extern const CommandEntry FUNCTION_CHECK_COMMANDS[3];
extern const CommandEntry SOLVE_CHECK_COMMANDS[3];
extern const CommandEntry ONEVAR_CHECK_COMMANDS[3];
extern const CommandEntry TWOVAR_CHECK_COMMANDS[3];
extern const CommandEntry PARAMETRIC_CHECK_COMMANDS[3];
extern const CommandEntry POLAR_CHECK_COMMANDS[3];
extern const CommandEntry SEQUENCE_CHECK_COMMANDS[3];
extern const CommandEntry RAZEDEVI_CHECK_COMMANDS[3];

// ---- Records and release (AppRecord words 6, 7, 14) ----
int32_t EquationReadRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header);
int32_t EquationWriteRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
void EquationRelease(CAppInstance* instance);
// The release of a block outside an instance (a block being replaced).
void EquationReleaseBlock(const EquationAppLayout* layout, void* state);

// ---- Definition descriptor (the equation list, numeric views and plot models) ----
struct DefinitionDescriptor {
  uint32_t flags;  // bit 0: entries are X/Y pairs
  const char16_t* (*entryName)(int32_t i, int32_t expression, Utf16TextWriter* writer);
  const char16_t* (*entryText)(int32_t i, int32_t expression, int32_t raw);
  CalcValue* (*entryValue)(int32_t i, int32_t expression);
  int32_t (*setSlot)(int32_t i, int32_t expression, CalcValue* value);
  uint32_t (*entryColour)(int32_t i);
  void (*setEntryColour)(int32_t i, uint32_t colour);
  uint32_t word7;
  uint32_t word8;
  char16_t shownVariable;
  uint32_t word10;
  uint32_t word11;
};
// The descriptor of an equation app; null for another app index or for the statistics apps, whose
// text, value and setter operations are their own.
const DefinitionDescriptor* EquationDescriptor(uint32_t appIndex);
