/*
 * Builds the Home Settings form, a chain of two settings pages, the exam page for the present exam
 * state and the wireless page, and the separate Symbolic Setup form of the current app. Static
 * tables describe the fields. When a page is built its event callback fills them from the core's
 * persistent block or the app's header, and later changes are written straight back, so there is
 * no apply step. HomeSettingsViewOpen must link the chain before it creates the form, and the
 * index constants must follow the order of the tables.
 */
#include "home/settings/homesettings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/persistance.h"
#include "core/persistentblock.h"
#include "core/power/power.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "core/testmodeconfiguration.h"
#include "eqw/views/wirelesstexts.h"
#include "home/commandline.h"
#include "home/hometexts.h"
#include "home/systemviews.h"
#include "language/cas/casbridge.h"
#include "numbers/conversions.h"
#include "numbers/timecalc.h"
#include "platform/mirel/mirel.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/forms/examformevents.h"
#include "ui/forms/stringchoices.h"
#include "ui/forms/wirelessform.h"
#include "ui/gfx/bitmap.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"
#include "ui/windows/recordstream.h"
#include "ui/windows/windowflags.h"

namespace HomeScreen {
namespace {

using T = HomeTextId;

// Language texts these pages use by number.
enum : uint32_t {
  TEXT_ANGLE_MEASURE = 17, TEXT_NUMBER_FORMAT = 18, TEXT_RADIANS = 21, TEXT_DEGREES = 22, TEXT_CHOOSE_ANGLE = 23,
  TEXT_STANDARD = 24, TEXT_SCIENTIFIC = 26, TEXT_ENGINEERING = 27, TEXT_CHOOSE_FORMAT = 30, TEXT_FONT_SIZE = 569,
  TEXT_OCTAL = 1700, TEXT_DECIMAL = 1701, TEXT_HEX = 1702, TEXT_CHOOSE_BASE = 1703, TEXT_INTEGERS = 1704,
  TEXT_AM = 1762, TEXT_PM = 1763, TEXT_OUT_OF_RANGE = 65, TEXT_INVALID_INPUT = 671,
};

constexpr uint32_t FLAG_TEXTBOOK = 0x4, FLAG_MENU_NAMES = 0x8, FLAG_CLOCK = 0x10;
// The entry mode is a two-bit field within the block's flags: mode 2 is stored as 2 << 7 = 0x100,
// under the mask 0x180.
constexpr uint32_t ENTRY_SHIFT = 7, ENTRY_MASK = 3u << ENTRY_SHIFT;
// These share homeSettingsBits: bit 0 is the 24-hour choice and bits 1 and 2 hold the date format,
// so format 2 is stored as 0x4.
constexpr uint8_t CLOCK_24_HOURS = 0x1, DATE_FORMAT_SHIFT = 1, DATE_FORMAT_MASK = 0x6;
constexpr uint32_t COMPLEX_OUTPUT = 0x1, COMPLEX_PAIR = 0x2;
constexpr int32_t MOST_BITS = 64, MOST_SIGNED_BITS = 63, DEFAULT_BITS = 32;
constexpr uint32_t RESET_SHADE = 4;
// One unit of the name array is kept for the terminator.
constexpr uint32_t NAME_UNITS = CALCULATOR_NAME_UNITS - 1;

// Points into the core itself, so a write through it changes the setting at once. Null without a
// core: the event callbacks test it once, and the Change and Reset helpers they call rely on that
// test.
PersistentBlock* Block() { return gCalcState ? &gCalcState->persistent : nullptr; }
CAppInstance* App() { return gCalcState ? gCalcState->currentApp : nullptr; }
bool ExamActive() { return gCalcState && ExamBlockInForce(gCalcState->examBlock); }
// Called after changes to settings that the CAS keeps its own copy of; without it the CAS would go
// on with the old values.
void CasFollows() { CopySettingsToCas(gCalcState); }
// Events pack an item into one argument, the index in the low byte and the kind in the next:
// 0x0203 is index 3 of kind 2.
uint32_t IndexOf(intptr_t b) { return uint32_t(b) & 0xFF; }
uint32_t KindOf(intptr_t b) { return uint32_t(b) >> 8 & 0xFF; }
// Takes a bit number, not a mask: bit 2 sets or clears the value 4.
void Show(uint32_t* mask, uint32_t bit, bool on) { *mask = on ? *mask | (1u << bit) : *mask & ~(1u << bit); }
void InvalidInput() { CMessageBox::ShowText(GetLangString(TEXT_INVALID_INPUT), nullptr, nullptr, 0); }

// ---- Entry sources ----

template <size_t N>
const char16_t* Pick(const T (&ids)[N], int32_t index) {
  // An index outside the list gives an empty text, so a chooser row never reads past the array.
  return index >= 0 && size_t(index) < N ? HomeText(ids[index]) : u"";
}

const char16_t* DigitText(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const digits[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11"};
  return index >= 0 && index < 12 ? digits[index] : u"";
}
const NumberedChoices DIGITS{DigitText, 12};
const StringChoices ANGLES{TEXT_RADIANS, TEXT_DEGREES};
// The entry position is the stored format number: 0 standard, 1 fixed, 2 scientific, 3
// engineering. Reordering the rows would change what stored settings mean.
const NumberedChoices FORMATS{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                                return i == 1 ? HomeText(T::Fixed) : GetLangString(i == 0 ? TEXT_STANDARD : i == 2 ? TEXT_SCIENTIFIC : TEXT_ENGINEERING);
                              },
                              4};
const NumberedChoices MARKS{[](CChoose2*, int32_t i, int32_t) { return Pick({T::Dot, T::Comma}, i); }, 2};
// These positions are not the stored language numbers. LanguageChooserPosition and
// LanguageAtChooserPosition translate between them, so this order has to agree with theirs.
const NumberedChoices LANGUAGES{[](CChoose2*, int32_t i, int32_t) {
                                  return Pick({T::Deutsch, T::English, T::Espanol, T::Francais, T::Nederlands,
                                               T::Portugues, T::Chinese},
                                              i);
                                },
                                7};
const NumberedChoices BASES{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                              return i == 0 ? HomeText(T::Binary) : GetLangString(i == 1 ? TEXT_OCTAL : i == 2 ? TEXT_DECIMAL : TEXT_HEX);
                            },
                            4};
const NumberedChoices ENTRIES{[](CChoose2*, int32_t i, int32_t) { return Pick({T::Textbook, T::Algebraic, T::Rpn}, i); }, 3};
const NumberedChoices COMPLEXES{[](CChoose2*, int32_t i, int32_t) { return Pick({T::ComplexRectangular, T::ComplexPair}, i); }, 2};
const NumberedChoices FONTS{[](CChoose2*, int32_t i, int32_t) { return Pick({T::SmallFont, T::MediumFont, T::LargeFont}, i); }, 3};
const NumberedChoices THEMES{[](CChoose2*, int32_t i, int32_t) { return Pick({T::Light, T::Dark}, i); }, 2};
const NumberedChoices TIME_FORMATS{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                                     return i == 0 ? HomeText(T::Hours24) : GetLangString(i == 1 ? TEXT_AM : TEXT_PM);
                                   },
                                   3};
const NumberedChoices DATE_FORMATS{[](CChoose2*, int32_t i, int32_t) {
                                     return Pick({T::YearMonthDay, T::DayMonthYear, T::MonthDayYear}, i);
                                   },
                                   3};
// Entry 0 follows Home, so the others sit one above the Home numbers: radians is 0 there and 1
// here.
const NumberedChoices SYMBOLIC_ANGLES{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                                        return i == 0 ? HomeText(T::System) : GetLangString(i == 1 ? TEXT_RADIANS : TEXT_DEGREES);
                                      },
                                      3};
const NumberedChoices SYMBOLIC_FORMATS{[](CChoose2*, int32_t i, int32_t) -> const char16_t* {
                                         // Shifted by one for the System entry: row 2 asks FORMATS
                                         // for its row 1, Fixed.
                                         return i == 0 ? HomeText(T::System) : FORMATS.row.entryText(nullptr, i - 1, i - 1);
                                       },
                                       5};
// On is listed before Off, the reverse of the stored order; ComplexChoiceOf and ComplexWordOf
// translate.
const NumberedChoices SYMBOLIC_COMPLEX{[](CChoose2*, int32_t i, int32_t) { return Pick({T::System, T::On, T::Off}, i); }, 3};

// The shade swatches: a row of the theme's main shade.
uint16_t Swatch(int32_t index) {
  const PersistentBlock* b = Block();
  // The colour follows the theme in the block at the time of drawing, so the swatches change with
  // the theme; without a core theme 0 is used.
  return AccentShade(b ? BlockTheme(*b) : 0, 0, uint32_t(index));
}
int32_t DrawSwatchRow(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t, int32_t index) {
  // Leaves a margin of two pixels on each side: a row 40 wide is filled for 36.
  FillRect(chooser, x + 2, y + 2, width - 4, height - 4, Swatch(index));
  return 1;
}
const ChooseItemOps SWATCH_OPS{nullptr, DrawSwatchRow, nullptr, nullptr};
// The six entries are one and the same row, and the index passed to the drawing function tells
// which shade to paint. The list points into the object's own members, so a copy would still refer
// to the original.
struct SwatchList {
  TChooseItem row;
  const TChooseItem* pointers[6] = {};
  TChooseItem list;
  SwatchList() {
    row.InitText();
    // Blanks only, since the colour painted by the row's drawing operation is what the user sees.
    row.entryText = [](CChoose2*, int32_t, int32_t) { return u"    "; };
    row.ops = &SWATCH_OPS;
    for (auto& p : pointers) p = &row;
    list.InitList();
    list.entries = pointers;
    list.count = 6;
    list.ops = &SWATCH_OPS;
  }
};
const SwatchList SHADES;

// ---- Descriptions ----

FormChoice Choice(int32_t x, int32_t y, int32_t width, const TChooseItem* entries, int32_t defaultEntry) {
  FormChoice c;
  c.x = x, c.y = y, c.width = width;
  c.entries = entries;
  c.defaultEntry = defaultEntry;
  return c;
}
// Takes the description by value and returns the changed copy, so the helpers can be nested inside
// a table. Callers give either a language text number or a literal and leave the other 0 or null.
FormChoice WithLabel(FormChoice c, uint32_t textId, const char16_t* literal) {
  c.label.textId = textId;
  c.label.literal = literal;
  return c;
}
FormChoice WithHelp(FormChoice c, uint32_t textId, const char16_t* literal) {
  c.helpTextId = textId;
  c.helpText = literal;
  return c;
}
FormCheckBox Box(int32_t x, int32_t y, const char16_t* label, const char16_t* help) {
  FormCheckBox b;
  b.x = x, b.y = y;
  b.label.literal = label;
  b.helpText = help;
  return b;
}
FormEditField Field(int32_t x, int32_t y, int32_t width, const char16_t* label, const char16_t* help, uint32_t flags) {
  FormEditField f;
  f.x = x, f.y = y, f.width = width;
  f.label.literal = label;
  f.helpText = help;
  f.flags = flags;
  f.defaultText = u"";
  return f;
}
FormLabel Note(int32_t y, const char16_t* text) {
  FormLabel l;
  l.x = 0, l.y = y, l.width = 313;
  l.text.literal = text;
  return l;
}

// The order is that of the P1_ constants, which also number the bits of visibleChoices. The last
// argument of Choice is the default entry: 4 decimal places, and base entry 3, hexadecimal.
const FormChoice PAGE1_CHOICES[] = {
    WithHelp(WithLabel(Choice(141, 24, 172, &ANGLES.list, 0), TEXT_ANGLE_MEASURE, nullptr), TEXT_CHOOSE_ANGLE, nullptr),
    WithHelp(WithLabel(Choice(141, 50, 131, &FORMATS.list, 0), TEXT_NUMBER_FORMAT, nullptr), TEXT_CHOOSE_FORMAT, nullptr),
    WithHelp(Choice(276, 50, 37, &DIGITS.list, 4), 0, HomeText(T::ChooseDecimalPlaces)),
    WithHelp(WithLabel(Choice(141, 180, 172, &MARKS.list, 0), 0, HomeText(T::DecimalMark)), 0, HomeText(T::ChooseDecimalMark)),
    WithHelp(WithLabel(Choice(141, 154, 172, &LANGUAGES.list, 0), 0, HomeText(T::Language)), 0, HomeText(T::ChooseLanguage)),
    WithHelp(WithLabel(Choice(141, 102, 94, &BASES.list, 3), TEXT_INTEGERS, nullptr), TEXT_CHOOSE_BASE, nullptr),
    WithHelp(WithLabel(Choice(141, 76, 172, &ENTRIES.list, 0), 0, HomeText(T::Entry)), 0, HomeText(T::ChooseEntry)),
    WithHelp(WithLabel(Choice(141, 128, 94, &COMPLEXES.list, 0), 0, HomeText(T::ComplexLabel)), 0, HomeText(T::ChooseComplex)),
};
const FormCheckBox PAGE1_BOXES[] = {
    Box(241, 128, nullptr, HomeText(T::AllowComplexOutput)),
    [] {
      FormCheckBox b = Box(298, 102, HomeText(T::PlusMinus), HomeText(T::UseSigned));
      b.flags = FORM_CHECK_NO_COLON;
      return b;
    }(),
};
const FormEditField PAGE1_FIELDS[] = {[] {
  FormEditField f = Field(241, 102, 37, nullptr, HomeText(T::EnterBits), FORM_EDIT_NUMERIC);
  // A numeric field keeps its value as a BcdReal, so the default of 32 bits is converted.
  DoubleToBcd(double(DEFAULT_BITS), &f.defaultReal);
  return f;
}()};
const FormLabel PAGE1_NOTES[] = {Note(24, HomeText(T::AngleSeeSymbolic)), Note(50, HomeText(T::FormatSeeSymbolic)),
                                 Note(128, HomeText(T::ComplexSeeSymbolic))};

// The order is that of the P2_ choice constants. The shade field has no label, which leaves room
// for DrawPage2Label to paint its swatch.
const FormChoice PAGE2_CHOICES[] = {
    WithHelp(WithLabel(Choice(141, 24, 172, &FONTS.list, 1), TEXT_FONT_SIZE, nullptr), 0, HomeText(T::ChooseFontSize)),
    WithHelp(WithLabel(Choice(141, 180, 125, &THEMES.list, 1), 0, HomeText(T::ColorTheme)), 0, HomeText(T::ChooseTheme)),
    WithHelp(Choice(272, 180, 40, &SHADES.list, 1), 0, HomeText(T::ChooseShade)),
    WithHelp(Choice(247, 102, 40, &TIME_FORMATS.list, 1), 0, HomeText(T::ChooseTimeFormat)),
    WithHelp(Choice(141, 154, 125, &DATE_FORMATS.list, 1), 0, HomeText(T::ChooseDateFormat)),
};
const FormCheckBox PAGE2_BOXES[] = {
    Box(141, 76, HomeText(T::TextbookDisplay), HomeText(T::UseTextbookDisplay)),
    Box(294, 102, nullptr, HomeText(T::ClockInHeader)),
    Box(282, 76, HomeText(T::MenuDisplay), HomeText(T::UseDescriptiveNames)),
};
// For fields whose label is itself a separator, such as the slash between day and month; no
// further colon is put after it.
constexpr uint32_t GLUED = FORM_EDIT_NO_COLON;
// The last nine fields are three date layouts of three fields each, placed over one another:
// year-month-day, day-month-year, month-day-year. ShowDateLayout shows one group at a time and
// DateFields finds the parts in it, so the groups must stay in the order of DATE_FORMATS.
const FormEditField PAGE2_FIELDS[] = {
    Field(141, 50, 172, HomeText(T::CalculatorName), HomeText(T::EnterName), 0),
    Field(141, 102, 40, HomeText(T::Time), HomeText(T::EnterHour), 0),
    Field(194, 102, 40, HomeText(T::Colon), HomeText(T::EnterMinute), GLUED),
    Field(141, 128, 65, HomeText(T::Date), HomeText(T::EnterYear), 0),
    Field(219, 128, 40, HomeText(T::Slash), HomeText(T::EnterMonth), GLUED),
    Field(272, 128, 40, HomeText(T::Slash), HomeText(T::EnterDay), GLUED),
    Field(141, 128, 40, HomeText(T::Date), HomeText(T::EnterDay), 0),
    Field(194, 128, 40, HomeText(T::Slash), HomeText(T::EnterMonth), GLUED),
    Field(247, 128, 65, HomeText(T::Slash), HomeText(T::EnterYear), GLUED),
    Field(141, 128, 40, HomeText(T::Date), HomeText(T::EnterMonth), 0),
    Field(194, 128, 40, HomeText(T::Slash), HomeText(T::EnterDay), GLUED),
    Field(247, 128, 65, HomeText(T::Slash), HomeText(T::EnterYear), GLUED),
};

// SymbolicSetupEvents addresses these by plain position: 0 angle, 1 number format, 2 digits, 3
// complex.
const FormChoice SYMBOLIC_CHOICES[] = {
    WithHelp(WithLabel(Choice(156, 24, 156, &SYMBOLIC_ANGLES.list, 0), TEXT_ANGLE_MEASURE, nullptr), TEXT_CHOOSE_ANGLE, nullptr),
    WithHelp(WithLabel(Choice(156, 50, 109, &SYMBOLIC_FORMATS.list, 0), TEXT_NUMBER_FORMAT, nullptr), TEXT_CHOOSE_FORMAT, nullptr),
    WithHelp(Choice(266, 50, 47, &DIGITS.list, 4), 0, HomeText(T::ChooseDecimalPlaces)),
    WithHelp(WithLabel(Choice(156, 76, 156, &SYMBOLIC_COMPLEX.list, 0), 0, HomeText(T::ComplexLabel)), 0, HomeText(T::AllowComplexOutput)),
};

const char16_t* HomeSettingsTitle(Cdialog*, uint32_t, FormTitleRequest*) { return HomeText(T::HomeSettings); }

// Keeps the title alive after SymbolicTitle returns a pointer into it; the next call replaces it.
std::u16string g_symbolicTitle;
const char16_t* SymbolicTitle(Cdialog*, uint32_t, FormTitleRequest* request) {
  const std::u16string tail = std::u16string(u" ") + HomeText(T::SymbolicSetup);
  std::u16string name = App() ? AppInstanceDisplayName(App()) : u"";
  // The app's name is cut, never the tail: with a maximum of 20 and a tail of 15 units the name
  // gets 5. Without a request, or with no room left, the name is dropped altogether.
  const size_t room = request && request->maxLength > int32_t(tail.size()) ? size_t(request->maxLength) - tail.size() : 0;
  if (name.size() > room) name.resize(room);
  g_symbolicTitle = name + tail;
  return g_symbolicTitle.c_str();
}

// The shade field shows its swatch: drawn where the chooser's (empty) label goes.
int32_t DrawPage2Label(Cdialog* form, const char16_t*, int32_t kindCode, int32_t index, int32_t, int32_t, int32_t, intptr_t) {
  if (kindCode != 2 || index != int32_t(P2_SHADE)) return 0;
  const FormChoice& c = form->page->choices[P2_SHADE];
  // Reads the chooser's present value, so the swatch follows a new choice, and stops short of the
  // arrow.
  FillRect(form, c.x + 2, c.y + 2, c.width - FORM_CHOICE_ARROW_WIDTH - 4, GetLineHeight(FORM_FONT) - 4,
           Swatch(int32_t(form->state->choiceValues[P2_SHADE])));
  return 1;
}

// Writable, because LinkPages joins them afresh each time the view opens; the two linked pages are
// copies of pages defined elsewhere.
FormPage g_page1, g_page2, g_examPage, g_wirelessPage;
const FormPage* g_examInactive = nullptr;
const FormPage* g_examActive = nullptr;
const SoftKeySet* g_examPageKeys = nullptr;
const SoftKeySet* g_examKeys = nullptr;
const FormPage* g_examLinked = nullptr;  // the variant g_examPage copies
FormPage g_symbolic;

// Table sizes come from the arrays, so an added entry also reaches the page counts and visibility
// masks built from them.
template <size_t N, typename Item>
constexpr uint32_t Count(const Item (&)[N]) { return uint32_t(N); }

// Runs on first demand. Callers test g_page1.event to see whether it has run, so that field must
// be set here. Page 2 gets no next page yet; LinkPages adds it.
void BuildPages() {
  g_page1 = FormPage{};
  g_page1.labelCount = Count(PAGE1_NOTES);
  g_page1.labels = PAGE1_NOTES;
  g_page1.choiceCount = Count(PAGE1_CHOICES);
  g_page1.choices = PAGE1_CHOICES;
  g_page1.checkBoxCount = Count(PAGE1_BOXES);
  g_page1.checkBoxes = PAGE1_BOXES;
  g_page1.editFieldCount = Count(PAGE1_FIELDS);
  g_page1.editFields = PAGE1_FIELDS;
  g_page1.initialItemKind = FORM_ITEM_CHOICE;
  g_page1.event = HomeSettingsPage1Events;
  g_page1.title = HomeSettingsTitle;
  g_page1.helpTopic = HOME_SETTINGS_HELP_TOPIC;
  g_page1.nextPage = &g_page2;
  g_page2 = FormPage{};
  g_page2.choiceCount = Count(PAGE2_CHOICES);
  g_page2.choices = PAGE2_CHOICES;
  g_page2.checkBoxCount = Count(PAGE2_BOXES);
  g_page2.checkBoxes = PAGE2_BOXES;
  g_page2.editFieldCount = Count(PAGE2_FIELDS);
  g_page2.editFields = PAGE2_FIELDS;
  g_page2.initialItemKind = FORM_ITEM_CHOICE;
  g_page2.event = HomeSettingsPage2Events;
  g_page2.title = HomeSettingsTitle;
  g_page2.helpTopic = HOME_SETTINGS_HELP_TOPIC;
  g_page2.draw = DrawPage2Label;
  g_page2.previousPage = &g_page1;
  g_symbolic = FormPage{};
  g_symbolic.choiceCount = Count(SYMBOLIC_CHOICES);
  g_symbolic.choices = SYMBOLIC_CHOICES;
  g_symbolic.initialItemKind = FORM_ITEM_CHOICE;
  g_symbolic.event = SymbolicSetupEvents;
  g_symbolic.title = SymbolicTitle;
  g_symbolic.helpTopic = SYMBOLIC_SETUP_HELP_TOPIC;
}

// The keys of the page a form is about to show: the form tells the page it leaves.
void KeysForPage(const FormPage* target) {
  // There is no neighbour at either end of the chain, and the keys then stay as they are.
  if (!target) return;
  const bool exam = ExamActive() && g_examKeys;
  if (target == &g_examPage) {
    // During an exam the exam keys win; otherwise the page's own set is used, and the plain form
    // keys when it has none.
    SetSoftKeys(exam ? g_examKeys : g_examPageKeys ? g_examPageKeys : FormSoftKeys());
  } else if (target == &g_wirelessPage) {
    // The plain form keys go in first and WirelessSoftKeys runs after them; in the other order the
    // plain set would replace its work.
    SetSoftKeys(FormSoftKeys());
    WirelessSoftKeys();
  } else {
    SetSoftKeys(target == &g_page2 && exam ? g_examKeys : FormSoftKeys());
  }
}
void PagingKeys(Cdialog* form, int32_t event) {
  // The event arrives while form->page is still the page being left, so the page about to show is
  // its neighbour.
  if (event == FORM_EVENT_PAGE_BACK) KeysForPage(form->page->previousPage);
  if (event == FORM_EVENT_PAGE_FORWARD) KeysForPage(form->page->nextPage);
}
bool IsPaging(int32_t event) { return event == FORM_EVENT_PAGE_BACK || event == FORM_EVENT_PAGE_FORWARD; }

// The linked exam and wireless pages run their own callbacks, then show the next page's keys.
int32_t LinkedExamEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The copied page's event was replaced by this function, so the original callback is reached
  // through g_examLinked. It runs first and its answer is passed on; the keys come last, so that
  // they are those of the page being entered.
  const int32_t answer = g_examLinked && g_examLinked->event ? g_examLinked->event(form, event, a, b) : 0;
  if (IsPaging(event)) PagingKeys(form, event);
  return answer;
}
int32_t LinkedWirelessEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  const int32_t answer = WirelessSettingsPage()->event ? WirelessSettingsPage()->event(form, event, a, b) : 0;
  if (IsPaging(event)) PagingKeys(form, event);
  return answer;
}

// The chain after page 2: the exam page of the exam state, then the wireless page.
void LinkPages() {
  if (!g_page1.event) BuildPages();
  // Chosen at each opening, since the exam state can differ from the last time.
  const FormPage* exam = ExamActive() ? g_examActive : g_examInactive;
  FormPage* last = &g_page2;
  g_examLinked = exam;
  if (exam) {
    // The copy must come before the changes below, which it would overwrite. The source page is
    // const and keeps its own links, title and callback.
    g_examPage = *exam;
    g_examPage.previousPage = last;
    g_examPage.title = HomeSettingsTitle;
    g_examPage.event = LinkedExamEvents;
    last->nextPage = &g_examPage;
    last = &g_examPage;
  }
  g_wirelessPage = *WirelessSettingsPage();
  g_wirelessPage.previousPage = last;
  g_wirelessPage.nextPage = nullptr;
  g_wirelessPage.title = HomeSettingsTitle;
  g_wirelessPage.event = LinkedWirelessEvents;
  // last is the exam page, or page 2 when there is none. Either way page 2's next link is
  // rewritten, so a link from an earlier opening does not survive.
  last->nextPage = &g_wirelessPage;
}

// ---- Page 1 ----

struct InForce {
  int32_t angle, format, digits;
};
InForce SettingsInForce() {
  const PersistentBlock* b = Block();
  // The Home values are the starting point; with a current app its three getters replace them.
  // Without a block the result is 0, 0 and 4 digits.
  InForce f{b ? b->homeAngle : 0, b ? b->homeFormat : 0, b ? b->homeDigits : 4};
  if (const CAppInstance* app = App()) {
    f.angle = CAppInstance::AngleSetting(app);
    f.format = CAppInstance::ModeSetting(app);
    f.digits = CAppInstance::ModeSetting2(app);
  }
  return f;
}

// The sign is tested before the conversion to unsigned: with a limit of 11, -3 gives 0 and 15
// gives 11.
uint32_t Clamp(int32_t v, uint32_t high) { return v < 0 ? 0 : uint32_t(v) > high ? high : uint32_t(v); }

void Page1Visibility(Cdialog* form) {
  FormPageState* s = form->state;
  const CAppInstance* app = App();
  // A header word other than 0 means the app sets this value itself, so the Home chooser is
  // replaced by a note that points to Symbolic Setup.
  const bool angle = app && app->header.angleMode != 0;
  const bool format = app && app->header.numberFormat != 0;
  const bool complex = app && app->header.complexMode != 0;
  const bool locked = IsDisabledByExamMode(EXAM_FEATURE_COMPLEX) != 0;
  s->visibleLabels = 0;
  // The masks are rebuilt from everything visible on each call, 8 choices giving 0xFF, so a field
  // hidden earlier comes back once its reason is gone.
  s->visibleChoices = (1u << Count(PAGE1_CHOICES)) - 1;
  s->visibleCheckBoxes = (1u << Count(PAGE1_BOXES)) - 1;
  if (angle) {
    Show(&s->visibleChoices, P1_ANGLE, false);
    Show(&s->visibleLabels, P1_ANGLE_NOTE, true);
    // A hidden chooser must not stay current. The angle test runs before the format test: when
    // both are hidden the selection goes from angle to format and then on to the decimal mark.
    if (s->currentKind == FORM_ITEM_CHOICE && s->currentIndex == P1_ANGLE) s->currentIndex = P1_FORMAT;
  }
  if (format) {
    Show(&s->visibleChoices, P1_FORMAT, false);
    Show(&s->visibleChoices, P1_DIGITS, false);
    Show(&s->visibleLabels, P1_FORMAT_NOTE, true);
    if (s->currentKind == FORM_ITEM_CHOICE && s->currentIndex == P1_FORMAT)
      s->currentIndex = P1_DECIMAL_MARK;
  }
  // An exam lock hides the same two fields as an app setting, but without the note, since Symbolic
  // Setup could not change it.
  if (complex || locked) {
    Show(&s->visibleCheckBoxes, P1_COMPLEX_OUTPUT, false);
    Show(&s->visibleChoices, P1_COMPLEX, false);
    if (complex && !locked) Show(&s->visibleLabels, P1_COMPLEX_NOTE, true);
  }
  // The standard format takes no digit count. This looks at the format in force, which may be the
  // app's.
  if (SettingsInForce().format == 0) Show(&s->visibleChoices, P1_DIGITS, false);
  form->UpdateTextFlag();
  form->flags |= WINDOW_REDRAW;
}

void FillPage1(Cdialog* form) {
  const PersistentBlock* b = Block();
  if (!b) return;
  FormPageState* s = form->state;
  const InForce f = SettingsInForce();
  // Limited to the entries of each chooser, so a stored value out of range cannot select a row
  // that does not exist.
  s->choiceValues[P1_ANGLE] = Clamp(f.angle, 1);
  s->choiceValues[P1_FORMAT] = Clamp(f.format, 3);
  s->choiceValues[P1_DIGITS] = Clamp(f.digits, 11);
  s->choiceValues[P1_DECIMAL_MARK] = b->numberFormatWord ? 1 : 0;
  s->choiceValues[P1_LANGUAGE] = LanguageChooserPosition(uint32_t(b->language));
  s->choiceValues[P1_BASE] = Clamp(b->base, 3);
  s->choiceValues[P1_ENTRY] = Clamp(int32_t((b->flags & ENTRY_MASK) >> ENTRY_SHIFT), 2);
  s->choiceValues[P1_COMPLEX] = (uint32_t(b->homeComplex) & COMPLEX_PAIR) ? 1 : 0;
  // The sign of bits is the signed setting: -32 shows as 32 with the box checked.
  const int32_t bits = b->bits < 0 ? -b->bits : b->bits;
  BcdReal size{};
  DoubleToBcd(double(bits), &size);
  form->SetRealField(P1_BITS, size);
  form->ForceCheck(P1_SIGNED, b->bits < 0 ? 1 : 0);
  form->ForceCheck(P1_COMPLEX_OUTPUT, (uint32_t(b->homeComplex) & COMPLEX_OUTPUT) ? 1 : 0);
  Page1Visibility(form);
}

void SetBits(PersistentBlock* b, int32_t magnitude, bool isSigned) {
  // One bit is kept for the sign, so signed 64 is stored as -63, while unsigned 64 stays 64.
  if (isSigned && magnitude > MOST_SIGNED_BITS) magnitude = MOST_SIGNED_BITS;
  b->bits = int8_t(isSigned ? -magnitude : magnitude);
}

// Writes one chooser's value to the block. The caller has already made sure there is a block.
// writeLanguage is false for a reset, where no system settings are to be written from here.
void ChangePage1Choice(Cdialog* form, uint32_t index, uint32_t value, bool writeLanguage) {
  PersistentBlock* b = Block();
  switch (index) {
    case P1_ANGLE: b->homeAngle = int32_t(value), CasFollows(); break;
    case P1_FORMAT:
      b->homeFormat = int32_t(value);
      CasFollows();
      // The digits chooser depends on the format, so the visible fields are worked out again.
      Page1Visibility(form);
      break;
    case P1_DIGITS: b->homeDigits = int32_t(value), CasFollows(); break;
    case P1_DECIMAL_MARK:
      // A comma is stored as all ones and a dot as 0; FillPage1 only tests for non-zero. The
      // current settings hold a copy of the word, which is updated with it.
      b->numberFormatWord = value ? 0xFFFFFFFFu : 0;
      SetCurrentNumberFormatWord(b->numberFormatWord);
      break;
    case P1_LANGUAGE:
      b->language = int32_t(LanguageAtChooserPosition(value));
      SetCurrentLanguage(uint32_t(b->language));
      if (writeLanguage) WriteSystemSettings(*b);
      break;
    case P1_BASE: b->base = uint8_t(value); break;
    // The two old bits are cleared before the new ones go in: RPN, entry 2, sets 0x100 and leaves
    // the other flags alone.
    case P1_ENTRY: b->flags = (b->flags & ~ENTRY_MASK) | ((value << ENTRY_SHIFT) & ENTRY_MASK); break;
    // Changes only the pair bit, so the separate choice of complex output is kept.
    case P1_COMPLEX: b->homeComplex = int32_t((uint32_t(b->homeComplex) & ~COMPLEX_PAIR) | (value ? COMPLEX_PAIR : 0)); break;
    default: break;
  }
}

void ChangePage1Box(Cdialog* form, uint32_t index, bool on) {
  PersistentBlock* b = Block();
  if (index == P1_COMPLEX_OUTPUT) {
    b->homeComplex = int32_t((uint32_t(b->homeComplex) & ~COMPLEX_OUTPUT) | (on ? COMPLEX_OUTPUT : 0));
    CasFollows();
  } else if (index == P1_SIGNED) {
    // Passes on the magnitude, since the stored number may be negative. Turning signed on at 64
    // lowers it to 63, which is why the field is filled again from the block.
    SetBits(b, b->bits < 0 ? -b->bits : b->bits, on);
    BcdReal size{};
    DoubleToBcd(double(b->bits < 0 ? -b->bits : b->bits), &size);
    form->SetRealField(P1_BITS, size);
  }
}

void ResetPage1(Cdialog* form) {
  PersistentBlock* b = Block();
  const FormPageState* s = form->state;
  // Sends the values now in the form's choosers through the same path as a user's change. Language
  // is left out and set separately below, together with its chooser position.
  for (uint32_t i = 0; i < Count(PAGE1_CHOICES); ++i)
    if (i != P1_LANGUAGE) ChangePage1Choice(form, i, s->choiceValues[i], false);
  b->homeComplex = int32_t(uint32_t(b->homeComplex) & ~COMPLEX_OUTPUT);
  SetBits(b, DEFAULT_BITS, false);
  b->language = int32_t(LANGUAGE_DEFAULT);
  SetCurrentLanguage(LANGUAGE_DEFAULT);
  form->state->choiceValues[P1_LANGUAGE] = LanguageChooserPosition(LANGUAGE_DEFAULT);
  // The copies made inside the loop ran before the complex output bit was cleared, so the CAS
  // needs one more.
  CasFollows();
  Page1Visibility(form);
}

// ---- Page 2 ----

mirel::ClockRecord Clock() {
  mirel::ClockRecord r;
  OsGetClock(&r);
  return r;
}

std::u16string Decimal(int32_t v, int32_t width) {
  std::u16string s;
  // The loop runs at least once, so 0 gives one digit. Zeros are then put in front up to the
  // width: 7 with width 2 becomes 07. The value must not be negative.
  do {
    s.insert(s.begin(), char16_t(u'0' + v % 10));
    v /= 10;
  } while (v > 0);
  while (int32_t(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

// A decimal integer from the text; false for an empty text or any other character.
bool ReadInteger(const char16_t* text, int32_t* out) {
  if (!text || !*text) return false;
  int64_t v = 0;
  for (const char16_t* p = text; *p; ++p) {
    // The size is tested before the multiplication, so the largest value that can come out is
    // 1000009, well within 32 bits. On failure *out is left as it was.
    if (*p < u'0' || *p > u'9' || v > 100000) return false;
    v = v * 10 + (*p - u'0');
  }
  *out = int32_t(v);
  return true;
}

uint32_t DateFormat() {
  const PersistentBlock* b = Block();
  // Two bits can hold 3, which has no layout; it is read as 2.
  return b ? Clamp((b->homeSettingsBits & DATE_FORMAT_MASK) >> DATE_FORMAT_SHIFT, 2) : 0;
}

// The fields of the shown layout holding year, month and day.
void DateFields(uint32_t format, uint32_t* year, uint32_t* month, uint32_t* day) {
  // Three fields per layout: format 1 starts at P2_DATE_FIRST + 3 with the day, then month and
  // year.
  const uint32_t first = P2_DATE_FIRST + 3 * format;
  if (format == 0) *year = first, *month = first + 1, *day = first + 2;
  else if (format == 1) *day = first, *month = first + 1, *year = first + 2;
  else *month = first, *day = first + 1, *year = first + 2;
}

void ShowDateLayout(Cdialog* form, uint32_t format) {
  uint32_t& mask = form->state->visibleEditFields;
  // Shows the layout's three fields and hides the other six: format 2 shows offsets 6 to 8.
  for (uint32_t i = P2_DATE_FIRST; i < P2_DATE_FIRST + 9; ++i) Show(&mask, i, i >= P2_DATE_FIRST + 3 * format && i < P2_DATE_FIRST + 3 * format + 3);
  form->flags |= WINDOW_REDRAW;
}

void HideClock(Cdialog* form) {
  FormPageState* s = form->state;
  // Every field from the hour to the end of the table belongs to the clock; the calculator name
  // stays visible.
  for (uint32_t i = P2_HOUR; i < Count(PAGE2_FIELDS); ++i) Show(&s->visibleEditFields, i, false);
  Show(&s->visibleCheckBoxes, P2_CLOCK, false);
  Show(&s->visibleChoices, P2_TIME_FORMAT, false);
  Show(&s->visibleChoices, P2_DATE_FORMAT, false);
  form->UpdateTextFlag();
  form->flags |= WINDOW_REDRAW;
}

// Puts the clock's time and date into the fields. The change functions also call it after a
// refused entry, so the typed text is replaced by what the clock holds.
void FillClock(Cdialog* form) {
  if (ExamActive()) {
    HideClock(form);
    return;
  }
  const PersistentBlock* b = Block();
  const mirel::ClockRecord c = Clock();
  FormPageState* s = form->state;
  int32_t hour = c.hour;
  if (b && (b->homeSettingsBits & CLOCK_24_HOURS)) {
    s->choiceValues[P2_TIME_FORMAT] = 0;
  } else {
    // In twelve-hour form 0 shows as 12 AM, 12 as 12 PM and 13 as 01 PM.
    s->choiceValues[P2_TIME_FORMAT] = hour >= 12 ? 2 : 1;
    if (hour == 0) hour = 12;
    else if (hour > 12) hour -= 12;
  }
  form->SetTextField(P2_HOUR, Decimal(hour, 2).c_str());
  form->SetTextField(P2_MINUTE, Decimal(c.minute, 2).c_str());
  // The three layouts are all filled, though one is visible, so the hidden ones hold the same date
  // when the format changes.
  for (uint32_t format = 0; format < 3; ++format) {
    uint32_t year = 0, month = 0, day = 0;
    DateFields(format, &year, &month, &day);
    form->SetTextField(year, Decimal(c.year, 1).c_str());
    form->SetTextField(month, Decimal(c.month, 1).c_str());
    form->SetTextField(day, Decimal(c.day, 1).c_str());
  }
  s->choiceValues[P2_DATE_FORMAT] = DateFormat();
  ShowDateLayout(form, DateFormat());
}

void FillPage2(Cdialog* form) {
  const PersistentBlock* b = Block();
  if (!b) return;
  FormPageState* s = form->state;
  // Sizes below 3 select small, 3 medium and larger ones large; ChangePage2 goes the other way
  // with 2 plus the position.
  s->choiceValues[P2_FONT] = b->fontSize < 3 ? 0 : b->fontSize == 3 ? 1 : 2;
  s->choiceValues[P2_THEME] = BlockTheme(*b);
  s->choiceValues[P2_SHADE] = BlockAccent(*b);
  form->ForceCheck(P2_TEXTBOOK, (b->flags & FLAG_TEXTBOOK) ? 1 : 0);
  form->ForceCheck(P2_CLOCK, (b->flags & FLAG_CLOCK) ? 1 : 0);
  form->ForceCheck(P2_MENU_NAMES, (b->flags & FLAG_MENU_NAMES) ? 1 : 0);
  form->SetTextField(P2_NAME, b->name);
  FillClock(form);
}

// The entry line takes the height of the new font.
void RefitEntryLine() {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line || !gDesktop) return;
  int32_t top = 0, tall = 0;
  // Height and top depend on the line's flags and the desktop's height, so they are asked for
  // again after a font change, and the line is laid out last, in its new frame.
  EntryLineGeometry(line->Flags(), gDesktop->Height(), &top, &tall);
  line->SetGeometry(gDesktop->Width(), tall, 0, top);
  line->Relayout();
}

void SetTheme(PersistentBlock* b, uint32_t theme, uint32_t shade) {
  // Bit 0 holds the theme and bits 1 to 3 the shade; the upper four bits are kept. Theme 1 with
  // shade 4 gives 1 | 8 = 9 in the lower half.
  b->themeAccent = uint8_t((b->themeAccent & 0xF0) | (theme & 1) | (shade & 7) << 1);
  // The theme's whole colour table is copied first and the shade applied on top; in the other
  // order the copy would wipe out the shade.
  const uint16_t* colours = ThemeColourTable(theme);
  for (size_t i = 0; i < THEME_COLOUR_COUNT; ++i) b->colours[i] = colours[i];
  ApplyShadeColours(b, shade);
  WriteSystemSettings(*b);
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

void SetFlag(uint32_t bit, bool on) {
  PersistentBlock* b = Block();
  b->flags = on ? b->flags | bit : b->flags & ~bit;
}
// In the order of PAGE2_BOXES, so that a check box index finds its flag.
constexpr uint32_t BOX_BITS[] = {FLAG_TEXTBOOK, FLAG_CLOCK, FLAG_MENU_NAMES};

void ChangeTimeFormat(uint32_t value) {
  PersistentBlock* b = Block();
  if (value == 0) {
    // Going to 24 hours changes the display alone; the clock keeps its time.
    b->homeSettingsBits |= CLOCK_24_HOURS;
    return;
  }
  b->homeSettingsBits &= uint8_t(~CLOCK_24_HOURS);
  const mirel::ClockRecord c = Clock();
  // AM and PM choose the half of the day, so the clock itself moves by twelve hours when it is in
  // the other half: PM at 09:30 sets 21:30. Choosing the half it is already in changes nothing.
  if (value == 1 && c.hour >= 12) SetClockTime(uint16_t(c.hour - 12), c.minute, c.second);
  if (value == 2 && c.hour < 12) SetClockTime(uint16_t(c.hour + 12), c.minute, c.second);
}

void ChangeHour(Cdialog* form, const char16_t* text) {
  const PersistentBlock* b = Block();
  const mirel::ClockRecord c = Clock();
  int32_t v = -1;
  const bool read = ReadInteger(text, &v);
  const uint32_t format = (b->homeSettingsBits & CLOCK_24_HOURS) ? 0 : form->state->choiceValues[P2_TIME_FORMAT];
  // Stays -1 unless the text is a number in the range of the format. In the twelve-hour forms v %
  // 12 turns 12 into 0, so 12 AM is hour 0 and 12 PM is hour 12.
  int32_t hour = -1;
  if (read && format == 0 && v >= 0 && v <= 23) hour = v;
  else if (read && format == 1 && v >= 1 && v <= 12) hour = v % 12;
  else if (read && format == 2 && v >= 1 && v <= 12) hour = v % 12 + 12;
  if (hour < 0) InvalidInput();
  else SetClockTime(uint16_t(hour), c.minute, c.second);
  FillClock(form);
}

void ChangeMinute(Cdialog* form, const char16_t* text) {
  const mirel::ClockRecord c = Clock();
  int32_t v = -1;
  // ReadInteger accepts digits only, so the value cannot be negative and the upper limit is
  // enough.
  if (ReadInteger(text, &v) && v <= 59) SetClockTime(c.hour, uint16_t(v), c.second);
  else InvalidInput();
  FillClock(form);
}

void ChangeDate(Cdialog* form) {
  uint32_t yf = 0, mf = 0, df = 0;
  // An edit of one part takes the other two from the visible fields, and the date is set only when
  // the three are valid together. A month that does not suit the day already shown is therefore
  // refused, and the clock's date comes back.
  DateFields(DateFormat(), &yf, &mf, &df);
  int32_t year = 0, month = 0, day = 0;
  if (ReadInteger(form->GetTextField(yf), &year) && ReadInteger(form->GetTextField(mf), &month) &&
      ReadInteger(form->GetTextField(df), &day) && IsValidDate(day, month, year, nullptr))
    SetSystemDate(uint16_t(year), uint16_t(month), uint16_t(day));
  else
    InvalidInput();
  FillClock(form);
}

void ChangeName(Cdialog* form, const char16_t* text) {
  PersistentBlock* b = Block();
  // The whole array is cleared first, so nothing of a longer old name remains in the block that is
  // written out.
  std::memset(b->name, 0, sizeof b->name);
  WideCopyN(b->name, text ? text : u"", NAME_UNITS + 1);
  // Shows the stored name, which may be shorter than what was typed.
  form->SetTextField(P2_NAME, b->name);
  WriteSystemSettings(*b);
}

void ChangePage2(Cdialog* form, intptr_t a, intptr_t b) {
  PersistentBlock* block = Block();
  // The kind decides how a is read: a chooser's value, a pointer to an edit field's text, or a
  // check box's state.
  const uint32_t kind = KindOf(b), index = IndexOf(b);
  if (kind == FORM_ITEM_CHOICE) {
    const uint32_t value = uint32_t(a);
    switch (index) {
      case P2_FONT:
        block->fontSize = int32_t(2 + Clamp(int32_t(value), 2));
        // The block must have the new font size before the entry line is measured again.
        RefitEntryLine();
        if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
        break;
      // Theme and shade are stored and coloured together, so a change of one passes the present
      // value of the other along.
      case P2_THEME: SetTheme(block, value, BlockAccent(*block)); break;
      case P2_SHADE: SetTheme(block, BlockTheme(*block), Clamp(int32_t(value), 5)); break;
      case P2_TIME_FORMAT:
        ChangeTimeFormat(value);
        FillClock(form);
        break;
      case P2_DATE_FORMAT:
        block->homeSettingsBits = uint8_t((block->homeSettingsBits & ~DATE_FORMAT_MASK) | ((value << DATE_FORMAT_SHIFT) & DATE_FORMAT_MASK));
        FillClock(form);
        break;
      default: break;
    }
    return;
  }
  if (kind == FORM_ITEM_EDIT) {
    const auto* text = reinterpret_cast<const char16_t*>(a);
    if (index == P2_NAME) ChangeName(form, text);
    else if (index == P2_HOUR) ChangeHour(form, text);
    else if (index == P2_MINUTE) ChangeMinute(form, text);
    else if (index >= P2_DATE_FIRST && index < Count(PAGE2_FIELDS)) ChangeDate(form);
    return;
  }
  if (index < Count(PAGE2_BOXES)) SetFlag(BOX_BITS[index], a != 0);
}

void ResetPage2(Cdialog* form) {
  PersistentBlock* b = Block();
  const uint32_t defaults = DefaultPersistentBlock().flags;
  SetFlag(FLAG_CLOCK, false);
  // Textbook display goes back to the default block's setting and the header clock is turned off;
  // the menu names flag keeps its value. The boxes are then checked again from the flags.
  SetFlag(FLAG_TEXTBOOK, (defaults & FLAG_TEXTBOOK) != 0);
  for (uint32_t i = 0; i < Count(PAGE2_BOXES); ++i) form->ForceCheck(i, (b->flags & BOX_BITS[i]) ? 1 : 0);
  b->fontSize = 3;
  form->state->choiceValues[P2_FONT] = 1;
  RefitEntryLine();
  // Reads the saved system settings into the block; the name and theme shown afterwards come from
  // there, while the shade is set to RESET_SHADE.
  ReadSystemSettings(b, nullptr);
  form->SetTextField(P2_NAME, b->name);
  form->state->choiceValues[P2_THEME] = BlockTheme(*b);
  form->state->choiceValues[P2_SHADE] = RESET_SHADE;
  SetTheme(b, BlockTheme(*b), RESET_SHADE);
  FillClock(form);
}

// Null while the view is closed.
Cdialog* g_form = nullptr;

}  // namespace

const FormPage* HomeSettingsPage1() {
  if (!g_page1.event) BuildPages();
  return &g_page1;
}
const FormPage* HomeSettingsPage2() {
  if (!g_page1.event) BuildPages();
  return &g_page2;
}
const FormPage* SymbolicSetupPage() {
  if (!g_page1.event) BuildPages();
  return &g_symbolic;
}

// Keeps the pointers only, so pages and key sets must outlive the form. The pages are taken up at
// the next opening, by LinkPages; the key sets are read when keys are put up.
void SetHomeSettingsExamPages(const FormPage* inactive, const SoftKeySet* inactiveKeys, const FormPage* active,
                              const SoftKeySet* examKeys) {
  g_examInactive = inactive;
  g_examPageKeys = inactiveKeys;
  g_examActive = active;
  g_examKeys = examKeys;
}

int32_t HomeSettingsPage1Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  // The test on the block here is what lets the page's helpers use it without asking again.
  if (!form || !Block()) return 0;
  switch (event) {
    case FORM_EVENT_PAGE_BACK:
    case FORM_EVENT_PAGE_FORWARD:
      PagingKeys(form, event);
      return 0;
    case FORM_EVENT_BUILT:
      FillPage1(form);
      return 1;
    case FORM_EVENT_CHANGED: {
      const uint32_t kind = KindOf(b), index = IndexOf(b);
      if (kind == FORM_ITEM_CHOICE) {
        ChangePage1Choice(form, index, uint32_t(a), true);
      } else if (kind == FORM_ITEM_EDIT && index == P1_BITS && a) {
        const int64_t magnitude = BcdToInt64(reinterpret_cast<const BcdReal*>(a));
        // The magnitude comes from the field and the sign from the check box, as SetBits expects
        // them.
        SetBits(Block(), int32_t(magnitude), form->IsChecked(P1_SIGNED) != 0);
      } else if (kind == FORM_ITEM_CHECK_BOX) {
        ChangePage1Box(form, index, a != 0);
      }
      return 1;
    }
    case FORM_EVENT_VALIDATE: {
      // Bits is the one field with a range to keep; others are accepted as they are.
      if (IndexOf(b) != P1_BITS || !a) return 1;
      const double v = BcdToDouble(reinterpret_cast<const BcdReal*>(a));
      const int32_t most = form->IsChecked(P1_SIGNED) ? MOST_SIGNED_BITS : MOST_BITS;
      // Needs a whole number from 1 to the limit: 31.5 fails because it differs from its integer
      // part 31, and 64 fails when signed is checked, where the limit is 63.
      if (v == double(int64_t(v)) && v > 0 && v <= most) return 1;
      form->pendingRejection = TEXT_OUT_OF_RANGE;
      return 0;
    }
    case FORM_EVENT_CLEARED:
      ResetPage1(form);
      return 1;
    case FORM_EVENT_DISPLAY_TEXT: {
      if (uint32_t(b) != P1_BITS || !a) return 0;
      // A count of bits shows as digits alone, whatever the number format and decimal mark.
      static char16_t digits[12];
      // The text is handed back as a pointer, so it lives in a static buffer; the value is limited
      // to 64 first and thus has at most two digits.
      const int64_t magnitude = BcdToInt64(&form->state->editReals[P1_BITS]);
      IntToWide(int32_t(std::clamp<int64_t>(magnitude, 0, MOST_BITS)), digits, 10);
      *reinterpret_cast<const char16_t**>(a) = digits;
      return 1;
    }
    default:
      return 0;
  }
}

int32_t HomeSettingsPage2Events(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form || !Block()) return 0;
  switch (event) {
    case FORM_EVENT_BUILT:
      FillPage2(form);
      return 1;
    case FORM_EVENT_SOFT_KEYS:
      if (ExamActive() && g_examKeys) SetSoftKeys(g_examKeys);
      return 1;
    case FORM_EVENT_PAGE_BACK:
    case FORM_EVENT_PAGE_FORWARD:
      PagingKeys(form, event);
      return 0;
    case FORM_EVENT_CHANGED:
      ChangePage2(form, a, b);
      return 1;
    case FORM_EVENT_CLEARED:
      ResetPage2(form);
      return 1;
    case FORM_EVENT_RESET_ITEM: {
      const uint32_t index = IndexOf(b);
      // Handles just the check boxes, and only while one is the current item; other items answer
      // 0.
      if (KindOf(b) != FORM_ITEM_CHECK_BOX || form->state->currentKind != FORM_ITEM_CHECK_BOX ||
          index >= Count(PAGE2_BOXES))
        return 0;
      const bool on = (DefaultPersistentBlock().flags & BOX_BITS[index]) != 0;
      SetFlag(BOX_BITS[index], on);
      form->ForceCheck(index, on ? 1 : 0);
      return 1;
    }
    default:
      return 0;
  }
}

// ---- Symbolic Setup ----

namespace {

// The complex word: 0 follow Home, n Home complex mode n − 1; the chooser: System, On, Off.
uint32_t ComplexChoiceOf(uint32_t word) { return word == 0 ? 0 : word == 1 ? 2 : 1; }
uint32_t ComplexWordOf(uint32_t choice) { return choice == 0 ? 0 : choice == 1 ? 2 : 1; }

void SymbolicVisibility(Cdialog* form) {
  // Entries 0 and 1, System and Standard, take no digit count; the digits chooser appears from
  // Fixed on.
  Show(&form->state->visibleChoices, 2, form->state->choiceValues[1] >= 2);
  form->flags |= WINDOW_REDRAW;
}

void SymbolicChanged(CAppInstance* app) {
  app->flags |= APP_FLAG_STATE_CHANGED;  // the next flush writes the header words
  CasFollows();
}

}  // namespace

int32_t SymbolicSetupEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CAppInstance* app = App();
  if (!form || !app) return 0;
  // A reference into the app, so the assignments below take effect in the app at once.
  AppHeader& h = app->header;
  FormPageState* s = form->state;
  switch (event) {
    case FORM_EVENT_BUILT:
      // Limits differ from page 1 by one because entry 0 stands for System: angles go up to 2 and
      // formats up to 4.
      s->choiceValues[0] = Clamp(int32_t(h.angleMode), 2);
      s->choiceValues[1] = Clamp(int32_t(h.numberFormat), 4);
      s->choiceValues[2] = Clamp(int32_t(h.digits), 11);
      s->choiceValues[3] = ComplexChoiceOf(h.complexMode);
      SymbolicVisibility(form);
      return 1;
    case FORM_EVENT_CHANGED: {
      if (KindOf(b) != FORM_ITEM_CHOICE) return 0;
      const uint32_t value = uint32_t(a);
      switch (IndexOf(b)) {
        case 0: h.angleMode = value; break;
        case 1: h.numberFormat = value; break;
        case 2: h.digits = value; break;
        case 3: h.complexMode = ComplexWordOf(value); break;
        default: return 0;
      }
      SymbolicVisibility(form);
      SymbolicChanged(app);
      return 1;
    }
    case FORM_EVENT_CLEARED:
      // Zero in the angle, format and complex words means following Home, so clearing hands these
      // settings back rather than copying Home's values.
      h.angleMode = h.numberFormat = h.digits = h.complexMode = 0;
      for (uint32_t i = 0; i < 4; ++i) s->choiceValues[i] = 0;
      SymbolicVisibility(form);
      SymbolicChanged(app);
      return 1;
    default:
      return 0;
  }
}

Cdialog* OpenSymbolicSetup() {
  if (!App()) return nullptr;
  return CreateForm(SymbolicSetupPage(), 0);
}

// ---- The view ----

Cdialog* HomeSettingsForm() { return g_form; }

int32_t HomeSettingsViewOpen(const AppViewEntry*) {
  if (!gCalcState) return 0;
  // Brings the exam configurations up to date before the pages are linked and the form is created
  // with the exam model.
  UpdateExamConfigurations(gCalcState);
  LinkPages();
  // Read before the form is made and set again at the end, so the current language is the block's
  // whatever opening the pages did to it.
  const uint32_t language = uint32_t(gCalcState->persistent.language);
  // The exam page's "Config" finds the configuration model as the form's user data.
  g_form = CreateForm(&g_page1, reinterpret_cast<uintptr_t>(ExamFormModel()));
  if (!g_form) return 0;
  g_form->flags |= WINDOW_OWNS_BUFFER;
  ShowWirelessSettingsPage(g_form);
  SetCurrentLanguage(language);
  return 1;
}

void HomeSettingsViewLeave(const AppViewEntry*) {
  // Windows above the form are closed before the form is deleted. The loop counts on each deleted
  // box giving up the focus, and ends when the focus is on something other than a message box.
  if (auto* chooser = FocusedAs<CChoose2>()) CloseChoosers(chooser);
  while (auto* box = FocusedAs<CMessageBox>()) delete box;
  // The wireless page is told while the form still exists.
  HideWirelessSettingsPage();
  delete g_form;
  g_form = nullptr;
}

// Saving and restoring share this function, so both go through the fields in the same order; the
// stream decides the direction.
static void ExchangeFormState(void* form, RecordStream* stream) { static_cast<Cdialog*>(form)->SerializeState(stream); }

void HomeSettingsViewSave(const AppViewEntry*, uint32_t* length, const void** buffer) {
  SaveStreamedState(ExchangeFormState, g_form, length, buffer);
}

void HomeSettingsViewRestore(const AppViewEntry*, const void* buffer, uint32_t length) {
  // The state goes into a form that is already open, so the view must be opened before it is
  // restored.
  if (!g_form || !buffer) return;
  RestoreStreamedState(ExchangeFormState, g_form, buffer, length);
  // The restored page need not be the first one, so its soft keys are put up here, without a
  // paging event to do it.
  KeysForPage(g_form->page);
}

void SwitchToHomeSettings() {
  const auto* row = static_cast<const AppViewEntry*>(SpecialViewRecord(HOME_SETTINGS_VIEW));
  // Does nothing unless both the view's record and the core's link are there.
  if (row && Links().switchViewAction) Links().switchViewAction(row);
}

void InstallHomeSettings() {
  SetHomeSettingsExamPages(ExamModePage(), ExamModePageKeys(), ExamActivePage(), ExamModeKeys());
  // The present callbacks are read, two are replaced and the set is put back, so the others stay
  // installed.
  WirelessLinkAccess access = GetWirelessLinkAccess();
  access.statusText = GetWirelessStatusText;
  access.versionText = GetAdapterVersionText;
  InstallWirelessLinkAccess(access);
}

}  // namespace HomeScreen
