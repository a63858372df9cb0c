// The Format form: one chooser per format field of the selection's records, the cache, and the
// "Name", "Column \u2194" and "Row \u2195" items with their small forms.
#include <string>

#include "apps/stats/spreadsheet/sheetformat.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "home/homeerrorbox.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/windows/windowgone.h"

namespace spreadsheet {
namespace {

// Choices 0 to 8 index FIELDS; the cache comes last because it belongs to the sheet and not to a
// record.
constexpr int32_t CHOICES = 10, CACHE_CHOICE = 9;
constexpr FormatField FIELDS[CHOICES - 1] = {
    FormatField::NumberFormat,    FormatField::Digits,        FormatField::FontSize,
    FormatField::TextColour,      FormatField::FillColour,    FormatField::HorizontalAlign,
    FormatField::VerticalAlign,   FormatField::StringDisplay, FormatField::Textbook,
};

constexpr uint32_t TEXT_INVALID_INPUT = 491;
// The items that open a small form, as edit fields of the Format form.
constexpr int32_t EDITS = 3, NAME_EDIT = 0, WIDTH_EDIT = 1, HEIGHT_EDIT = 2;

// Set when the form opens. Entry counts, entry texts and the conversion of a choice to a value all
// depend on it, because it decides whether entry 0 is "Auto"; they must see the same target.
FormatTarget g_target = FormatTarget::Cells;
// Holds the text built for a digits or colour entry. The pointer that FieldEntry returns from it
// is good only until the next such text is built.
std::u16string g_entry;
// Set when the Format form is built, so that an accepted small form can refresh the texts shown
// there.
WindowLink<Cdialog> g_formatForm;

CSpreadsheetCells* Cells() { return CellsForChange(gCalcState ? gCalcState->currentApp : nullptr); }

// The texts of a chooser's entries after "Auto" (when it has one).
const char16_t* FieldEntry(int32_t choice, int32_t index) {
  static const char16_t* const FORMATS[] = {u"Standard", u"Fixed", u"Scientific", u"Engineering"};
  static const char16_t* const SIZES[] = {u"10", u"12", u"14", u"16", u"18", u"20", u"22"};
  static const char16_t* const HORIZONTAL[] = {u"Left", u"Center", u"Right"};
  static const char16_t* const VERTICAL[] = {u"Top", u"Center", u"Bottom"};
  static const char16_t* const YES_NO[] = {u"Yes", u"No"};
  if (choice == CACHE_CHOICE) return index < 2 ? YES_NO[index] : u"";
  const FormatField field = FIELDS[choice];
  const bool hasAuto = ChooserHasAuto(g_target, field);
  // "Auto" takes index 0 and moves the other texts up by one, the same shift that ValueOfEntry
  // takes off again.
  if (hasAuto && index == 0) return u"Auto";
  const int32_t i = hasAuto ? index - 1 : index;
  switch (field) {
    case FormatField::NumberFormat: return i < 4 ? FORMATS[i] : u"";
    // Index i stands for i + 1 digits. For i = 4 there is no leading 1 and the text is "5"; for i
    // = 10 the leading 1 is followed by 11 % 10 = 1, giving "11".
    case FormatField::Digits: g_entry = std::u16string(i + 1 >= 10 ? 1 : 0, u'1') + char16_t(u'0' + (i + 1) % 10); return g_entry.c_str();
    case FormatField::FontSize: return i < 7 ? SIZES[i] : u"";
    case FormatField::TextColour:
    case FormatField::FillColour: {
      static const char16_t HEX[] = u"0123456789ABCDEF";
      const uint16_t c = i < PALETTE_SIZE ? FORMAT_PALETTE[i] : 0;
      g_entry.clear();
      // Takes four bits at a time from the top, so 0x7C00 becomes "7C00".
      for (int32_t shift = 12; shift >= 0; shift -= 4) g_entry += HEX[(c >> shift) & 15];
      return g_entry.c_str();
    }
    case FormatField::HorizontalAlign: return i < 3 ? HORIZONTAL[i] : u"";
    case FormatField::VerticalAlign: return i < 3 ? VERTICAL[i] : u"";
    default: return i < 2 ? YES_NO[i] : u"";
  }
}

// The counts must match the texts in FieldEntry. The starting value of 2 serves the Yes and No
// fields, which have no case of their own.
int32_t EntryCount(int32_t choice) {
  if (choice == CACHE_CHOICE) return 2;
  const FormatField field = FIELDS[choice];
  int32_t n = 2;
  switch (field) {
    case FormatField::NumberFormat: n = 4; break;
    case FormatField::Digits: n = 11; break;
    case FormatField::FontSize: n = 7; break;
    case FormatField::TextColour:
    case FormatField::FillColour: n = PALETTE_SIZE; break;
    case FormatField::HorizontalAlign:
    case FormatField::VerticalAlign: n = 3; break;
    default: break;
  }
  // Horizontal alignment has 3 entries for the sheet and 3 + 1 = 4 for rows, columns or cells.
  return n + (ChooserHasAuto(g_target, field) ? 1 : 0);
}

// The chooser's number is a template argument, so each chooser has its own callback with its field
// already fixed.
template <int32_t CHOICE>
const char16_t* EntryText(CChoose2*, int32_t index, int32_t) {
  return FieldEntry(CHOICE, index);
}

template <int32_t CHOICE>
TChooseItem* Entry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  // The same item in the calculator's state is reset and filled again on each call, so what one
  // chooser puts there is overwritten by the next.
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = EntryText<CHOICE>;
  return &e;
}

TChooseItem g_lists[CHOICES];
FormChoice g_choices[CHOICES];
FormPage g_page;

FormEditField g_edits[EDITS];

// Seven rows of items fit above the soft keys.
constexpr int32_t ItemY(int32_t row) { return 22 + row * 27; }

// Assigning a new object first clears what an earlier opening of the form left in the field.
void DescribeEdit(int32_t edit, const char16_t* label, const char16_t* help, int32_t x, int32_t row, int32_t width) {
  FormEditField& f = g_edits[edit];
  f = FormEditField();
  f.x = x;
  f.y = ItemY(row);
  f.width = width;
  f.label.literal = label;
  f.helpText = help;
}

template <int32_t CHOICE>
void Describe(const char16_t* label, const char16_t* help, int32_t x, int32_t row, int32_t width) {
  TChooseItem& list = g_lists[CHOICE];
  list = TChooseItem();
  list.item = ITEM_LIST;
  // Depends on g_target, which must therefore be set before the choosers are described.
  list.count = static_cast<uint32_t>(EntryCount(CHOICE));
  list.getEntry = Entry<CHOICE>;
  FormChoice& c = g_choices[CHOICE];
  c = FormChoice();
  c.x = x;
  c.y = ItemY(row);
  c.width = width;
  c.entries = &list;
  c.label.literal = label;
  c.helpText = help;
}

// A chooser shows no entry while the records it covers differ.
uint32_t MixedEntry(int32_t choice) { return static_cast<uint32_t>(EntryCount(choice)); }

CAppInstance* CurrentApp() { return gCalcState ? gCalcState->currentApp : nullptr; }

// Writes the minus as U+2212, which ParseSize accepts, so an automatic size shown as "−1" can be
// committed unchanged.
std::u16string SizeText(int32_t size) {
  std::u16string t = size < 0 ? u"\u2212" : u"";
  for (char c : std::to_string(size < 0 ? -size : size)) t += char16_t(c);
  return t;
}

// The name of the target's first position, or the target's common size (blank while mixed).
std::u16string CurrentEditText(int32_t edit) {
  const CSpreadsheetCells* cells = CellsOf(CurrentApp());
  if (!cells) return u"";
  if (edit == NAME_EDIT) {
    const CellSelection p = FormatPositions(cells);
    const CellRecord* record = GetRecord(const_cast<CSpreadsheetCells*>(cells), p.firstRow, p.firstColumn, false);
    std::u16string name;
    // A position without a record has no name, and the loop then adds nothing.
    for (uint32_t i = 0; record && i < record->NameLength(); ++i) name += record->NameUnit(i);
    return name;
  }
  bool mixed = false;
  // The size is automatic when TargetSize gives −1, and that number is shown as it is; only
  // differing sizes leave the field blank.
  const int32_t size = TargetSize(cells, edit == HEIGHT_EDIT, &mixed);
  return mixed ? u"" : SizeText(size);
}

void ShowEditTexts(Cdialog* form) {
  if (!form) return;
  for (int32_t i = 0; i < EDITS; ++i) form->SetTextField(static_cast<uint32_t>(i), CurrentEditText(i).c_str());
}

// Builds one bit per edit field. A single whole column gives name and width, 1 | 2 = 3; the sheet
// gives width and height, 2 | 4 = 6; several cells give 0.
uint32_t VisibleEdits(const CSpreadsheetCells* cells) {
  const CellSelection p = FormatPositions(cells);
  // Tested on the reduced positions, so one whole row counts as single although it covers many
  // cells.
  const bool single = p.firstRow == p.lastRow && p.firstColumn == p.lastColumn;
  uint32_t mask = 0;
  if (single && g_target != FormatTarget::Sheet) mask |= 1u << NAME_EDIT;
  if (g_target == FormatTarget::Columns || g_target == FormatTarget::Sheet) mask |= 1u << WIDTH_EDIT;
  if (g_target == FormatTarget::Rows || g_target == FormatTarget::Sheet) mask |= 1u << HEIGHT_EDIT;
  return mask;
}

// A text typed over one of the items in the form itself is taken as its small form takes it.
void ApplyTypedEdit(Cdialog* form, int32_t edit, const char16_t* text) {
  const int32_t done = edit == NAME_EDIT ? ApplyNameFormText(CurrentApp(), text)
                                         : ApplySizeFormText(CurrentApp(), edit == HEIGHT_EDIT, text);
  if (!done) HomeScreen::ShowErrorText(GetLangString(TEXT_INVALID_INPUT));
  // Texts are read back from the sheet whether or not the typed one was accepted, so a refused
  // text is replaced by the current value.
  ShowEditTexts(form);
}

// Fills the form from the records when it is built, opens a small form when an edit item is
// activated, and writes each change to the sheet at once. Returns 1 for an event it has handled
// and 0 otherwise.
int32_t FormatEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CSpreadsheetCells* cells = Cells();
  if (!cells || !form || !form->state) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      g_formatForm = form;
      for (int32_t i = 0; i < CHOICES - 1; ++i) {
        bool mixed = false;
        const int32_t v = CommonFieldValue(cells, FIELDS[i], &mixed);
        // Differing records give an index one past the last entry, so no entry matches; otherwise
        // the common value is turned into its entry.
        form->state->choiceValues[i] =
            mixed ? MixedEntry(i) : static_cast<uint32_t>(EntryOfValue(g_target, FIELDS[i], v));
      }
      // Entry 0 is "Yes" and entry 1 is "No", so a capacity other than zero selects 0. The change
      // event below uses the same order.
      form->state->choiceValues[CACHE_CHOICE] = cells->bytes[CELLS_CACHE_CAPACITY] ? 0 : 1;
      form->state->visibleEditFields = VisibleEdits(cells);
      ShowEditTexts(form);
      return 1;
    case FORM_EVENT_EDIT: {
      const int32_t index = static_cast<int32_t>(b & 0xFF);
      // b carries the item's kind above its low byte and the item's index within that byte.
      if (static_cast<uint32_t>(b >> 8) != FORM_ITEM_EDIT || index >= EDITS) return 0;
      if (index == NAME_EDIT)
        OpenNameForm();
      else
        OpenSizeForm(index == HEIGHT_EDIT);
      return 1;
    }
    case FORM_EVENT_CHANGED: {
      if (b & FORM_INDEX_EDIT) {
        const int32_t index = static_cast<int32_t>(b & 0xFF);
        // For an edit field a is a pointer to the typed text; for a chooser it is the number of
        // the entry.
        if (index < EDITS) ApplyTypedEdit(form, index, reinterpret_cast<const char16_t*>(a));
      } else if (b & FORM_INDEX_CHOICE) {
        const int32_t index = static_cast<int32_t>(b & 0xFF), entry = static_cast<int32_t>(a);
        if (index == CACHE_CHOICE)
          SetCacheSize(cells, entry == 0 ? DEFAULT_CACHE_CAPACITY : 0);
        else if (index >= 0 && index < CHOICES - 1)
          ApplyFieldValue(cells, FIELDS[index], ValueOfEntry(g_target, FIELDS[index], entry));
      } else {
        return 0;
      }
      if (CSpreadsheet* window = OpenSpreadsheetWindow()) window->Changed();
      return 1;
    }
    default: return 0;
  }
}

const char16_t* FormatTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u"Format"; }

}  // namespace

// Describes the items in static arrays, then hands the page that points to them to CreateForm. The
// number in each Describe call is also the index into FIELDS, so a label must stay with its
// field's number.
void OpenFormatForm() {
  CSpreadsheetCells* cells = Cells();
  if (!cells) return;
  // Comes before the Describe calls, which count their entries from it.
  g_target = TargetOf(GetSelection(cells));
  constexpr int32_t LEFT = 114, RIGHT = 266, LEFT_WIDTH = 50, RIGHT_WIDTH = 52, NAME_WIDTH = 90;
  DescribeEdit(NAME_EDIT, u"Name", u"Enter name for cell, row or column", LEFT, 0, NAME_WIDTH);
  Describe<0>(FORMAT_LABELS.numberFormat, u"Enter number format", LEFT, 1, LEFT_WIDTH);
  Describe<1>(FORMAT_LABELS.digits, u"Enter digits", LEFT, 2, LEFT_WIDTH);
  Describe<2>(FORMAT_LABELS.fontSize, u"Enter font size", LEFT, 3, LEFT_WIDTH);
  Describe<3>(u"Text", u"Enter text color", LEFT, 4, LEFT_WIDTH);
  Describe<4>(u"Background", u"Enter background color", LEFT, 5, LEFT_WIDTH);
  Describe<5>(u"Align \u2194", u"Enter horizontal alignment", RIGHT, 0, RIGHT_WIDTH);
  Describe<6>(u"Align \u2195", u"Enter vertical alignment", RIGHT, 1, RIGHT_WIDTH);
  DescribeEdit(WIDTH_EDIT, u"Column \u2194", u"Enter column(s) width", RIGHT, 2, RIGHT_WIDTH);
  DescribeEdit(HEIGHT_EDIT, u"Row \u2195", u"Enter row(s) height", RIGHT, 3, RIGHT_WIDTH);
  Describe<7>(u"Show \" \"", u"Select if you want strings to display \" \"", RIGHT, 4, RIGHT_WIDTH);
  Describe<8>(FORMAT_LABELS.textbook, u"Select two-dimensional display", RIGHT, 5, RIGHT_WIDTH);
  Describe<9>(FORMAT_LABELS.caching, u"Select caching of cell values", RIGHT, 6, RIGHT_WIDTH);
  g_page = FormPage();
  g_page.choiceCount = CHOICES;
  g_page.choices = g_choices;
  g_page.editFieldCount = EDITS;
  g_page.editFields = g_edits;
  g_page.initialItemKind = FORM_ITEM_CHOICE;
  g_page.event = FormatEvents;
  g_page.title = FormatTitle;
  g_page.flags = FORM_PAGE_POPUP | FORM_PAGE_ACCEPT_EACH_EDIT;
  CreateForm(&g_page, 0);
}

// ---- The small forms ----

namespace {

// Set by OpenSizeForm before the form is created; the title, the starting text and the close
// handler read it to tell height from width.
bool g_sizeRows = false;

// An integer of at most four digits with an optional minus sign, blanks around it.
bool ParseSize(const char16_t* text, int32_t* value) {
  if (!text) return false;
  while (*text == u' ') ++text;
  const bool negative = *text == u'-' || *text == u'\u2212';
  if (negative) ++text;
  int32_t v = 0, digits = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text, ++digits) {
    // A fifth digit is refused, leading zeros included, so v stays at 9999 or below and cannot
    // overflow.
    if (digits == 4) return false;
    v = v * 10 + (*text - u'0');
  }
  while (*text == u' ') ++text;
  if (digits == 0 || *text) return false;
  *value = negative ? -v : v;
  return true;
}

// Gives empty text when the form, its state or the field's text is missing, so the close handler
// never passes null on.
const char16_t* SmallFormText(Cdialog* form) {
  const char16_t* text = form && form->state ? form->state->editTexts[0] : nullptr;
  return text ? text : u"";
}

// Shared by both small forms. Cancelling returns 1 without applying anything; accepting applies
// the text first and lets the form close only if that succeeded.
int32_t CloseSmallForm(Cdialog* form, int32_t accepted, bool name) {
  if (!accepted) return 1;
  const char16_t* text = SmallFormText(form);
  if (!(name ? ApplyNameFormText(CurrentApp(), text) : ApplySizeFormText(CurrentApp(), g_sizeRows, text))) {
    HomeScreen::ShowErrorText(GetLangString(TEXT_INVALID_INPUT));
    return 0;  // the form stays
  }
  // The Format form may show the old name or size, so its texts are read again before the sheet
  // window is told of the change.
  ShowEditTexts(g_formatForm);
  if (CSpreadsheet* window = OpenSpreadsheetWindow()) window->Changed();
  return 1;
}
int32_t CloseNameForm(Cdialog* form, int32_t accepted) { return CloseSmallForm(form, accepted, true); }
int32_t CloseSizeForm(Cdialog* form, int32_t accepted) { return CloseSmallForm(form, accepted, false); }

int32_t NameFormEvents(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  if (event != FORM_EVENT_BUILT || !form) return 0;
  // Starts from the same text the Format form shows for this item, so accepting without typing
  // submits the current name.
  form->SetTextField(0, CurrentEditText(NAME_EDIT).c_str());
  return 1;
}
int32_t SizeFormEvents(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  if (event != FORM_EVENT_BUILT || !form) return 0;
  // Blank while the sizes differ; accepting that blank is refused by ParseSize, so the sizes are
  // not levelled by accident.
  form->SetTextField(0, CurrentEditText(g_sizeRows ? HEIGHT_EDIT : WIDTH_EDIT).c_str());
  return 1;
}

const char16_t* NameTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u"Name"; }
const char16_t* SizeTitle(Cdialog*, uint32_t, FormTitleRequest*) {
  return g_sizeRows ? u"Row \u2195" : u"Column \u2194";
}

FormEditField g_smallField;
FormPage g_smallPage;

// One static field and page serve both small forms and are rebuilt on each opening; name picks the
// title, event and close handlers together.
void OpenSmallForm(const char16_t* label, const char16_t* help, bool name) {
  g_smallField = FormEditField();
  g_smallField.x = 100;
  g_smallField.y = 100;
  g_smallField.width = 150;
  g_smallField.label.literal = label;
  g_smallField.helpText = help;
  g_smallPage = FormPage();
  g_smallPage.flags = FORM_PAGE_POPUP;
  g_smallPage.editFieldCount = 1;
  g_smallPage.editFields = &g_smallField;
  g_smallPage.initialItemKind = FORM_ITEM_EDIT;
  g_smallPage.title = name ? NameTitle : SizeTitle;
  g_smallPage.event = name ? NameFormEvents : SizeFormEvents;
  g_smallPage.close = name ? CloseNameForm : CloseSizeForm;
  CreateForm(&g_smallPage, 0);
}

}  // namespace

void OpenNameForm() { OpenSmallForm(u"Name", u"Enter name for cell, row or column", true); }

void OpenSizeForm(bool rows) {
  // Must come before OpenSmallForm, whose handlers read it.
  g_sizeRows = rows;
  OpenSmallForm(rows ? u"Row \u2195" : u"Column \u2194", rows ? u"Enter row(s) height" : u"Enter column(s) width",
                false);
}

// The sheet as a whole takes no name and is refused with 0. For any other target only the first
// position is named: the header record for a whole row or column.
int32_t ApplyNameFormText(CAppInstance* app, const char16_t* text) {
  const CSpreadsheetCells* cells = CellsOf(app);
  if (!cells || TargetOf(GetSelection(cells)) == FormatTarget::Sheet) return 0;
  const CellSelection p = FormatPositions(cells);
  return NamePosition(app, p.firstRow, p.firstColumn, text, nullptr);
}

// The steps run from left to right and stop at the first failure, so text that doesn't parse never
// reaches the sheet. SetTargetSize still refuses a number out of range or a size that doesn't fit
// the target, such as 121 for a row.
int32_t ApplySizeFormText(CAppInstance* app, bool rows, const char16_t* text) {
  int32_t value = 0;
  CSpreadsheetCells* cells = CellsForChange(app);
  return cells && ParseSize(text, &value) && SetTargetSize(cells, rows, value) ? 1 : 0;
}

}  // namespace spreadsheet
