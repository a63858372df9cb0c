// The Format form: one chooser per format field of the selection's records, and the cache.
#include <string>

#include "apps/stats/spreadsheet/sheetformat.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/calcstate.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"

namespace spreadsheet {
namespace {

constexpr int32_t CHOICES = 10, CACHE_CHOICE = 9;
constexpr FormatField FIELDS[CHOICES - 1] = {
    FormatField::NumberFormat,    FormatField::Digits,        FormatField::FontSize,
    FormatField::TextColour,      FormatField::FillColour,    FormatField::HorizontalAlign,
    FormatField::VerticalAlign,   FormatField::StringDisplay, FormatField::Textbook,
};

FormatTarget g_target = FormatTarget::Cells;
std::u16string g_entry;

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
  if (hasAuto && index == 0) return u"Auto";
  const int32_t i = hasAuto ? index - 1 : index;
  switch (field) {
    case FormatField::NumberFormat: return i < 4 ? FORMATS[i] : u"";
    case FormatField::Digits: g_entry = std::u16string(i + 1 >= 10 ? 1 : 0, u'1') + char16_t(u'0' + (i + 1) % 10); return g_entry.c_str();
    case FormatField::FontSize: return i < 7 ? SIZES[i] : u"";
    case FormatField::TextColour:
    case FormatField::FillColour: {
      static const char16_t HEX[] = u"0123456789ABCDEF";
      const uint16_t c = i < PALETTE_SIZE ? FORMAT_PALETTE[i] : 0;
      g_entry.clear();
      for (int32_t shift = 12; shift >= 0; shift -= 4) g_entry += HEX[(c >> shift) & 15];
      return g_entry.c_str();
    }
    case FormatField::HorizontalAlign: return i < 3 ? HORIZONTAL[i] : u"";
    case FormatField::VerticalAlign: return i < 3 ? VERTICAL[i] : u"";
    default: return i < 2 ? YES_NO[i] : u"";
  }
}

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
  return n + (ChooserHasAuto(g_target, field) ? 1 : 0);
}

template <int32_t CHOICE>
const char16_t* EntryText(CChoose2*, int32_t index, int32_t) {
  return FieldEntry(CHOICE, index);
}

template <int32_t CHOICE>
TChooseItem* Entry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = EntryText<CHOICE>;
  return &e;
}

TChooseItem g_lists[CHOICES];
FormChoice g_choices[CHOICES];
FormPage g_page;

template <int32_t CHOICE>
void Describe(const char16_t* label, const char16_t* help, int32_t x, int32_t row, int32_t width) {
  TChooseItem& list = g_lists[CHOICE];
  list = TChooseItem();
  list.item = ITEM_LIST;
  list.count = static_cast<uint32_t>(EntryCount(CHOICE));
  list.getEntry = Entry<CHOICE>;
  FormChoice& c = g_choices[CHOICE];
  c = FormChoice();
  c.x = x;
  c.y = 24 + row * 36;
  c.width = width;
  c.entries = &list;
  c.label.literal = label;
  c.helpText = help;
}

int32_t FormatEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CSpreadsheetCells* cells = Cells();
  if (!cells || !form || !form->state) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      for (int32_t i = 0; i < CHOICES - 1; ++i) {
        bool mixed = false;
        const int32_t v = CommonFieldValue(cells, FIELDS[i], &mixed);
        form->state->choiceValues[i] = static_cast<uint32_t>(EntryOfValue(g_target, FIELDS[i], v));
      }
      form->state->choiceValues[CACHE_CHOICE] = cells->bytes[CELLS_CACHE_CAPACITY] ? 0 : 1;
      return 1;
    case FORM_EVENT_CHANGED: {
      if (!(b & FORM_INDEX_CHOICE)) return 0;
      const int32_t index = static_cast<int32_t>(b & 0xFF), entry = static_cast<int32_t>(a);
      if (index == CACHE_CHOICE)
        SetCacheSize(cells, entry == 0 ? DEFAULT_CACHE_CAPACITY : 0);
      else if (index >= 0 && index < CHOICES - 1)
        ApplyFieldValue(cells, FIELDS[index], ValueOfEntry(g_target, FIELDS[index], entry));
      if (CSpreadsheet* window = OpenSpreadsheetWindow()) window->Changed();
      return 1;
    }
    default: return 0;
  }
}

const char16_t* FormatTitle(Cdialog*, uint32_t, FormTitleRequest*) { return u"Format"; }

}  // namespace

void OpenFormatForm() {
  CSpreadsheetCells* cells = Cells();
  if (!cells) return;
  g_target = TargetOf(GetSelection(cells));
  constexpr int32_t LEFT = 114, RIGHT = 266, LEFT_WIDTH = 50, RIGHT_WIDTH = 52;
  Describe<0>(FORMAT_LABELS.numberFormat, u"Enter number format", LEFT, 0, LEFT_WIDTH);
  Describe<1>(FORMAT_LABELS.digits, u"Enter digits", LEFT, 1, LEFT_WIDTH);
  Describe<2>(FORMAT_LABELS.fontSize, u"Enter font size", LEFT, 2, LEFT_WIDTH);
  Describe<3>(u"Text", u"Enter text color", LEFT, 3, LEFT_WIDTH);
  Describe<4>(u"Background", u"Enter background color", LEFT, 4, LEFT_WIDTH);
  Describe<5>(u"Align \u2194", u"Enter horizontal alignment", RIGHT, 0, RIGHT_WIDTH);
  Describe<6>(u"Align \u2195", u"Enter vertical alignment", RIGHT, 1, RIGHT_WIDTH);
  Describe<7>(u"Show \" \"", u"Select if you want strings to display \" \"", RIGHT, 2, RIGHT_WIDTH);
  Describe<8>(FORMAT_LABELS.textbook, u"Select two-dimensional display", RIGHT, 3, RIGHT_WIDTH);
  Describe<9>(FORMAT_LABELS.caching, u"Select caching of cell values", RIGHT, 4, RIGHT_WIDTH);
  g_page = FormPage();
  g_page.choiceCount = CHOICES;
  g_page.choices = g_choices;
  g_page.initialItemKind = FORM_ITEM_CHOICE;
  g_page.event = FormatEvents;
  g_page.title = FormatTitle;
  g_page.flags = FORM_PAGE_POPUP | FORM_PAGE_ACCEPT_EACH_EDIT;
  CreateForm(&g_page, 0);
}

}  // namespace spreadsheet
