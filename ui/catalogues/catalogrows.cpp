/*
 * Supplies the program and note lists with their rows, counts and descriptions, and builds the
 * "New" keys and name forms that go with them. A chooser asks a count callback for the length and
 * a get-entry callback for an item. For both catalogues that item is one shared record in the
 * calculator state, given a name callback and a row painter, so the row index passed to those two
 * decides what appears. They translate the index through the display order kept by the catalogue
 * concerned. The remaining functions answer labels, texts and comparisons for other lists and
 * keys.
 */
#include "ui/catalogues/catalogrows.h"

#include <span>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/programs/notes.h"
#include "language/cas/cascommandtable.h"
#include "language/cmds/commandtable.h"
#include "numbers/values.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/catalogues/programnameform.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/noteactions.h"
#include "ui/services/textservices.h"

namespace {

constexpr uint32_t C_TEXT = 305, C_BACKGROUND = 307, C_SELECTED = 309, C_SEPARATOR = 312;
constexpr uint32_t TEXT_PROGRAM_CATALOG = 2, TEXT_NOTE_CATALOG = 541, TEXT_MORE = 12, TEXT_NEW = 548;
// The two catalogue sources keep their own copies of these ids and compare a picked entry's text
// id with them, so a number changed here must change there too.
constexpr uint32_t TEXT_SAVE = 115, TEXT_RENAME = 1421, TEXT_SORT = 118, TEXT_DELETE = 496, TEXT_CLEAR = 1392;
constexpr uint32_t TEXT_CHRONOLOGICALLY = 188, TEXT_ALPHABETICALLY = 187, TEXT_SEND = 119;
constexpr uint32_t TEXT_NO_MEMORY = 685, TEXT_NAME = 575;
constexpr uint32_t TEXT_NEW_NOTE = 578, TEXT_NEW_PROGRAM = 579, TEXT_RENAME_NOTE = 1422;
constexpr uint32_t TEXT_ENTER_NOTE_NAME = 574, TEXT_ENTER_NEW_NAME = 1434;
constexpr int32_t KIND_GAP = 6, SIZE_FIELD = 50, SIZE_LIMIT = 8, NAME_LIMIT = 127;
constexpr int32_t PROGRAM_NAME_X = 2;
constexpr size_t ARGUMENT_BLOCK_HEADER = 8;
// Kind texts by the low two bits of an entry's kind: a CAS function, the app's program, a user program.
constexpr const char16_t* KIND_TEXTS[4] = {u"(CAS)", u"(App)", u"", u""};

// The ids are shifted but not masked, so each must fit its own field or it spills into the
// neighbouring bits.
uint32_t ItemWord(uint32_t kind, uint32_t textId, uint32_t help) {
  return kind | (textId << ITEM_TEXT_ID_SHIFT) | (help << ITEM_HELP_SHIFT);
}

int32_t FontSize() { return GetDefaultFontSize(); }

// The second argument scales with the row: a width of 320 gives 200, a width of 300 gives 187.
// Multiplying before dividing keeps the integer division from losing more than the fraction.
TextStyle NameStyle(int32_t width) {
  return PackTextStyle(FontSize(), width * 200 / 320, 1, DesktopThemeColour(C_TEXT), 0, DesktopThemeColour(C_BACKGROUND), 0,
                       0, 0, 0, NAME_LIMIT, 0, 0, 0, 0, 0, 0);
}

// Background from the left edge, the size right-aligned at the row's end and the separator.
void DrawRowFrame(CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t paintFlags) {
  // The fill starts at 0 but keeps the width w, so it ends at w and not at x + w. It has to come
  // before the text and the separator, which it would otherwise cover.
  FillRect(chooser, 0, y, w, h, DesktopThemeColour((paintFlags & PAINT_SELECTED) ? C_SELECTED : C_BACKGROUND));
  (void)x;
}

// Two heights come in: ty places the size text level with the name, while y is the row's top edge
// and places the separator.
void DrawSizeAndSeparator(CChoose2* chooser, uint32_t bytes, int32_t x, int32_t y, int32_t ty, int32_t w, int32_t index) {
  char16_t size[KILOBYTES_TEXT_UNITS];
  FormatKilobytes(bytes, size);
  const TextStyle style = PackTextStyle(FontSize(), SIZE_FIELD, 1, DesktopThemeColour(C_TEXT), 0,
                                        DesktopThemeColour(C_BACKGROUND), 0, 0, 0, 1, SIZE_LIMIT, 1, 0, 0, 0, 0, 0);
  DrawText(chooser, size, w, ty, style.attributes, style.colours);
  // The line lies on the row's own top edge and is drawn after that row's fill, so filling a row
  // cannot wipe out the line of the row below. Row 0 has no neighbour above and gets none.
  if (index > 0) chooser->DrawHLine(x, x + w, y, DesktopThemeColour(C_SEPARATOR));
}

// Centres one line of text in the row: y 40, height 30 and a line height of 20 give 45. A line
// taller than the row starts above y.
int32_t TextTop(int32_t y, int32_t h) { return y + (h - GetLineHeight(FontSize())) / 2; }

// Null both for an index outside the display order and while no program list is loaded.
const char16_t* ProgramEntryName(CChoose2*, int32_t index, int32_t) {
  const ProgramCatalogEntry* e = ProgramCatalogEntryAt(index);
  return e ? e->name : nullptr;
}

// NoteAtDisplayIndex answers −1 when there is no calculator state, because the note count is then
// 0, so the test on note also guards the dereference.
const char16_t* NoteEntryName(CChoose2*, int32_t index, int32_t) {
  const int32_t note = NoteAtDisplayIndex(index);
  return note >= 0 ? gCalcState->notes[note].name : nullptr;
}

// The shared menu item keeps a pointer to one of these tables after the get-entry callback
// returns, so they need static storage.
const ChooseItemOps PROGRAM_ROW_OPS{nullptr, DrawProgramRow, nullptr, nullptr};
const ChooseItemOps NOTE_ROW_OPS{nullptr, DrawNoteRow, nullptr, nullptr};

// Describes a list whose length and entries come from callbacks instead of a fixed array, so both
// can differ from one reload to the next.
TChooseItem Catalog(uint32_t textId, uint32_t help, ChooseEntryCallback entry, ChooseCountCallback count) {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, textId, help) | ITEM_HAS_TITLE;
  d.getEntry = entry;
  d.getCount = count;
  return d;
}

TChooseItem StringEntry(uint32_t textId) {
  TChooseItem e;
  e.item = ItemWord(ITEM_STRING, textId, ITEM_HELP_FROM_OWNER);
  return e;
}


// Only a free count of exactly 0 counts as full; a pass does not promise room for a program or
// note of a given size.
bool MemoryLeft() { return FreeUserMemory() != 0; }

// Steps 1 and 3 of both "New" keys; true when the form may open.
bool NewAllowed() {
  // The exam check comes first, so under a block only the icon flashes and the memory message is
  // not shown.
  if (IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS)) {
    FlashErrorIcon();
    return false;
  }
  if (!MemoryLeft()) {
    ShowMessageBoxTitled(TEXT_NO_MEMORY, 0, &IMAGE_ERROR_ICON, nullptr, 0);
    return false;
  }
  return true;
}

// The geometry is common to the four name forms. Three of them pass no default-text callback and
// have only the empty default text.
FormEditField NameField(const char16_t* (*defaultText)(int32_t), uint32_t helpTextId) {
  FormEditField f;
  f.x = 94;
  f.y = 46;
  f.width = 219;
  f.defaultTextCallback = defaultText;
  f.defaultText = u"";
  f.helpTextId = helpTextId;
  f.label.textId = TEXT_NAME;
  return f;
}

// NameForm stores just the pointer to its field, so these arrays need static storage; each has the
// single element that editFieldCount announces.
const FormEditField NEW_NOTE_FIELDS[] = {NameField(nullptr, TEXT_ENTER_NOTE_NAME)};
const FormEditField NEW_PROGRAM_FIELDS[] = {NameField(nullptr, TEXT_ENTER_NEW_NAME)};
const FormEditField RENAME_NOTE_FIELDS[] = {NameField(CurrentNoteName, TEXT_ENTER_NEW_NAME)};
const FormEditField SAVE_NOTE_FIELDS[] = {NameField(nullptr, TEXT_ENTER_NEW_NAME)};

// The close handler may be left out here because NEW_PROGRAM_FORM sets its own afterwards.
FormPage NameForm(const FormEditField* field, uint32_t titleTextId, int32_t (*close)(Cdialog*, int32_t) = nullptr) {
  FormPage p;
  p.close = close;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = 1;
  p.editFields = field;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.titleTextId = titleTextId;
  return p;
}

// The position matters: the program catalogue's SortOwner takes a pick of entry 1 as alphabetical,
// so that entry must stay second.
const TChooseItem* const SORT_ENTRIES[] = {&SORT_CHRONOLOGICALLY_ENTRY, &SORT_ALPHABETICALLY_ENTRY};
// NoteMoreMenuEntry indexes this array and the owner then goes by the picked text id, so entries
// can be reordered without touching the handler.
const TChooseItem* const NOTE_MORE_ENTRIES[] = {&MORE_SAVE_ENTRY, &MORE_RENAME_ENTRY, &CATALOG_SORT_MENU,
                                                &MORE_DELETE_ENTRY, &MORE_CLEAR_ENTRY};

}  // namespace

const TChooseItem MORE_SAVE_ENTRY = StringEntry(TEXT_SAVE);
const TChooseItem MORE_RENAME_ENTRY = StringEntry(TEXT_RENAME);
const TChooseItem MORE_DELETE_ENTRY = StringEntry(TEXT_DELETE);
const TChooseItem MORE_CLEAR_ENTRY = StringEntry(TEXT_CLEAR);
const TChooseItem SORT_CHRONOLOGICALLY_ENTRY = StringEntry(TEXT_CHRONOLOGICALLY);
const TChooseItem SORT_ALPHABETICALLY_ENTRY = StringEntry(TEXT_ALPHABETICALLY);
const TChooseItem CATALOG_SORT_MENU = [] {
  TChooseItem d;
  d.item = ItemWord(ITEM_LIST, TEXT_SORT, ITEM_HELP_FROM_OWNER) | ITEM_HAS_TITLE;
  // The count below is written by hand and must follow the length of SORT_ENTRIES.
  d.entries = SORT_ENTRIES;
  d.count = 2;
  return d;
}();

// ---- Rows ----

int32_t DrawProgramRow(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h,
                       uint32_t paintFlags, int32_t index) {
  // The background is painted before the entry is looked up, so a row whose entry is gone ends up
  // blank and does not keep old pixels.
  DrawRowFrame(chooser, x, y, w, h, paintFlags);
  const ProgramCatalogEntry* e = ProgramCatalogEntryAt(index);
  if (!e) return 1;
  const int32_t ty = TextTop(y, h);
  const TextStyle name = NameStyle(w);
  // DrawText's result is used as the x where the name ended: a name ending at 80 puts the kind
  // text at 86.
  const int32_t end = DrawText(chooser, e->name, PROGRAM_NAME_X, ty, name.attributes, name.colours);
  // The mask keeps the index inside the four texts whatever else the kind holds.
  DrawText(chooser, KIND_TEXTS[e->kind & 3], end + KIND_GAP, ty, name.attributes, name.colours);
  DrawSizeAndSeparator(chooser, e->size, x, y, ty, w, index);
  return 1;
}

int32_t DrawNoteRow(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint32_t paintFlags, int32_t index) {
  DrawRowFrame(chooser, x, y, w, h, paintFlags);
  const int32_t note = NoteAtDisplayIndex(index);
  // A row without a note is left as bare background, and the painter still answers 1.
  if (!gCalcState || gCalcState->noteCount == 0 || note < 0) return 1;
  const int32_t ty = TextTop(y, h);
  const TextStyle name = NameStyle(w);
  // Notes start at the font-size index, programs at a fixed margin.
  DrawText(chooser, gCalcState->notes[note].name, FontSize(), ty, name.attributes, name.colours);
  DrawSizeAndSeparator(chooser, gCalcState->notes[note].size, x, y, ty, w, index);
  return 1;
}

// ---- Descriptions ----

const TChooseItem PROGRAM_CATALOG = Catalog(TEXT_PROGRAM_CATALOG, PROGRAM_CATALOG_HELP, ProgramCatalogGetEntry,
                                            ProgramCatalogCount);
const TChooseItem NOTE_CATALOG = Catalog(TEXT_NOTE_CATALOG, NOTE_CATALOG_HELP, NoteCatalogGetEntry, NoteCatalogCount);
const TChooseItem NOTE_MORE_MENU = Catalog(TEXT_MORE, ITEM_HELP_FROM_OWNER, NoteMoreMenuEntry, NoteMoreMenuCount);

// The index is ignored: the row is resolved later, when the name callback and the painter receive
// it. The record is shared with the note rows and the function chooser, so the returned pointer
// describes this list only until another get-entry callback refills it.
TChooseItem* ProgramCatalogGetEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = ProgramEntryName;
  // Only the help bits are replaced; the kind and text bits left by InitText stay.
  e.item = (e.item & ~ITEM_HELP_MASK) | (PROGRAM_CATALOG_HELP << ITEM_HELP_SHIFT);
  e.ops = &PROGRAM_ROW_OPS;
  return &e;
}

// Counts the display order and not the entries, since rows are looked up through the order. A
// closed catalogue has no list and counts 0.
int32_t ProgramCatalogCount(CChoose2*, const TChooseItem*) {
  const ProgramCatalogList* list = ProgramCatalogData();
  return list ? int32_t(list->order.size()) : 0;
}

TChooseItem* NoteCatalogGetEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = NoteEntryName;
  e.ops = &NOTE_ROW_OPS;
  return &e;
}

int32_t NoteCatalogCount(CChoose2*, const TChooseItem*) { return gCalcState ? gCalcState->noteCount : 0; }

// Without notes the menu has one row, for which NoteMoreMenuEntry answers the sort list. The two
// functions must keep the same condition, or rows and entries no longer match.
int32_t NoteMoreMenuCount(CChoose2*, const TChooseItem*) {
  return gCalcState && gCalcState->noteCount > 0 ? int32_t(std::size(NOTE_MORE_ENTRIES)) : 1;
}

TChooseItem* NoteMoreMenuEntry(CChoose2*, int32_t index) {
  const bool notes = gCalcState && gCalcState->noteCount > 0;
  // An index outside the array also falls back to the sort list, so this callback does not answer
  // null.
  if (!notes || index < 0 || size_t(index) >= std::size(NOTE_MORE_ENTRIES))
    return const_cast<TChooseItem*>(&CATALOG_SORT_MENU);
  // The callback type wants a non-const pointer, but the entries are constants, so nobody may
  // write through the result.
  return const_cast<TChooseItem*>(NOTE_MORE_ENTRIES[index]);
}

// ---- "New" ----

const char16_t* NewEntryLabel(const SoftKey*) {
  return IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS) ? nullptr : GetLangString(TEXT_NEW);
}

void NewProgramAction(const SoftKey*, int32_t) {
  if (!NewAllowed()) return;
  // The word is set once CreateForm has returned, so code that runs during creation does not see
  // PROGRAM_FORM_NEW yet.
  if (Cdialog* form = CreateForm(&NEW_PROGRAM_FORM, 0)) form->stateWord = PROGRAM_FORM_NEW;
}

void NewNoteAction(const SoftKey*, int32_t) {
  if (NewAllowed()) CreateForm(&NEW_NOTE_FORM, 0);
}

const SoftKey NEW_PROGRAM_KEY{NewEntryLabel, TEXT_NEW, {}, NewProgramAction, nullptr};
const SoftKey NEW_NOTE_KEY{NewEntryLabel, TEXT_NEW, {}, NewNoteAction, nullptr};
const FormPage NEW_NOTE_FORM = NameForm(NEW_NOTE_FIELDS, TEXT_NEW_NOTE, NewNoteFormClose);
const FormPage NEW_PROGRAM_FORM = [] {
  FormPage p = NameForm(NEW_PROGRAM_FIELDS, TEXT_NEW_PROGRAM);
  p.close = ProgramFormClose;
  p.title = ProgramFormTitle;
  p.helpTopic = PROGRAM_CATALOG_HELP;
  return p;
}();
// Rename and Save close through the same handler; they differ in their title and in the default
// name, which only Rename takes from CurrentNoteName.
const FormPage RENAME_NOTE_FORM = NameForm(RENAME_NOTE_FIELDS, TEXT_RENAME_NOTE, NoteNameFormClose);
const FormPage SAVE_NOTE_FORM = NameForm(SAVE_NOTE_FIELDS, TEXT_SAVE, NoteNameFormClose);

const char16_t* CurrentNoteName(int32_t) {
  const int32_t current = gCalcState ? gCalcState->currentNote : -1;
  // A current index of 5 with 3 notes is out of range, so the catalogue's selection is used
  // instead, which is −1 when no catalogue is open. Without a calculator state current is −1, and
  // the short circuit keeps noteCount from being read.
  const int32_t note = current >= 0 && current < gCalcState->noteCount ? current : CurrentNoteIndex();
  return note >= 0 ? gCalcState->notes[note].name : u"";
}

// ---- Other list callbacks ----

const char16_t* ArgumentNameAt(const ArgumentNameBlock& block, int32_t i) {
  // A block shorter than its header holds no text; refusing it here also keeps the unsigned
  // subtraction below from wrapping to a huge count.
  if (!block.bytes || i < 0 || block.size < ARGUMENT_BLOCK_HEADER) return nullptr;
  const auto* units = reinterpret_cast<const char16_t*>(static_cast<const uint8_t*>(block.bytes) + ARGUMENT_BLOCK_HEADER);
  // An odd last byte is dropped: 15 bytes leave 7 after the header, which makes 3 whole units.
  const size_t count = (block.size - ARGUMENT_BLOCK_HEADER) / sizeof(char16_t);
  // For the units F 0 X 0 Y 0, i = 0 skips F and stops at 2, giving X, and i = 1 stops at 4,
  // giving Y. With i = 2 the position reaches 6, the end of the block, and the answer is null.
  size_t at = 0;
  // Skip i + 1 texts; each must end inside the block.
  for (int32_t skipped = 0; skipped <= i; ++skipped) {
    while (at < count && units[at]) ++at;
    if (at >= count) return nullptr;
    ++at;
  }
  // The text found must have its terminator inside the block as well, because callers read it as a
  // zero-terminated string. An empty text is returned as such and not as null.
  size_t end = at;
  while (end < count && units[end]) ++end;
  return end < count ? units + at : nullptr;
}

// The form's word is a pointer to the block, so the block must live for as long as the form asks
// for labels. A missing form, block or name gives an empty label.
const char16_t* ArgumentFieldLabel(Cdialog* form, int32_t i) {
  const auto* block = form ? reinterpret_cast<const ArgumentNameBlock*>(form->stateWord) : nullptr;
  const char16_t* name = block ? ArgumentNameAt(*block, i) : nullptr;
  return name ? name : u"";
}

namespace {

uint32_t MenuKeyOf(uint16_t code) {
  // The base bit tells the two tables apart, and the low 13 bits are then the index into the CAS
  // table. A code found in neither table gets key 0, so it sorts before those with a higher key.
  if (code & CAS_COMMAND_NUMBER_BASE) {
    const std::span<const CasCommandEntry> table = CasCommandTable();
    const size_t index = code & 0x1FFF;
    return index < table.size() ? table[index].catalogueKey : 0;
  }
  const CommandEntry* entry = BuiltinEntry(code);
  return entry ? entry->menuPosition : 0;
}

}  // namespace

// The keys are compared and not subtracted, because an unsigned difference would wrap. Different
// codes with equal keys tie.
int32_t CommandMenuOrder(uint16_t a, uint16_t b) {
  const uint32_t ka = MenuKeyOf(a), kb = MenuKeyOf(b);
  return ka == kb ? 0 : ka > kb ? 1 : -1;
}

// There is one buffer for every row, so the text belongs to the entry that was copied last.
const char16_t* SharedTextEntryText(CChoose2*, int32_t, int32_t) { return gCalcState ? gCalcState->textBuffer : u""; }

const char16_t* SendKeyLabel(const SoftKey*) { return SendingAllowed() ? GetLangString(TEXT_SEND) : nullptr; }

// The exam block is tested before the key, so "Send" is answered even for a null key.
const char16_t* ExamStartKeyLabel(const SoftKey* key) {
  if (PendingExamBlockInForce()) return GetLangString(TEXT_SEND);
  return key ? GetLangString(key->labelTextId) : nullptr;
}
