/*
 * Builds a small home screen around each test and takes it down again. SetUp puts a soft-key bar,
 * an entry line and an algebraic list on the desktop and hooks the first two into the core object.
 * The service hooks it installs append to one file-wide record, emptied for each test and read
 * through Recorded(). Enter then drives the line with a key event to the focused window, and the
 * text helpers read the outcome back as strings.
 */
#include "home_fixture.h"

#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home/homeview.h"
#include "home/systemviews.h"
#include "language/languageservices.h"
#include "language/printer/printer.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

std::string HomeTest::font_;

namespace {
HomeRecords g_records;

// Takes ownership: the text is copied, then freed, so pass no borrowed pointer. Null gives
// "<null>", which keeps it distinct from an empty text.
std::u16string Take(char16_t* text) {
  std::u16string s = text ? std::u16string(text) : u"<null>";
  MemFree(text);
  return s;
}
}  // namespace

HomeRecords& Recorded() { return g_records; }

std::u16string U16(const char* s) {
  std::u16string out;
  while (*s) out.push_back(char16_t(static_cast<unsigned char>(*s++)));
  return out;
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

void HomeTest::SetUpTestSuite() {
  font_ = PicturePath("home-box8.bdf");
  MakeBoxFont(font_, "");
  InstallLanguageServices();
}

void HomeTest::SetUp() {
  WindowTest::SetUp();
  UseCore();
  SetFontFilePath(FACE_BITMAP, font_.c_str());
  RestartFontEngine();
  core->persistent.flags &= ~FLAGS_TEXTBOOK_DISPLAY;
  g_records = {};
  HomeScreen::HomeServices& s = HomeScreen::MutableHomeServices();
  s.clipboardSetText = [](const char16_t* t) { g_records.clipboard.emplace_back(t); };
  s.showEntry = [](HomeScreen::CHomeList*, int32_t i) { g_records.shown.push_back(i); };
  s.openIntegerEditor = [](HomeScreen::CHomeList*, int32_t i, CalcValue*) { g_records.integerEditors.push_back(i); };
  InstallEntryLineText();
  bar = new Cmenu(desktop);
  core->menuBar = bar;
  line = new CCommandLine(desktop);
  core->entryLine = line;
  EntryLineSetText(u"");
  core->viewAction = HomeViewRecord();  // the list stands for the home view
  // The line must exist by now, since its Y() is passed here.
  list = new HomeScreen::CHomeAlg(desktop, 0, 0, 320, line->Y());
  list->BeginEdit(nullptr);
}

void HomeTest::TearDown() {
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
  delete list;
  delete line;
  core->entryLine = nullptr;
  delete bar;
  core->menuBar = nullptr;
  CalcState::ClearHistory(core.get(), 0);
  if (core->ans) ValueRelease(core->ans);
  core->ans = nullptr;
  if (core->rpnAnsList) ValueRelease(core->rpnAnsList);  // the last RPN arguments
  core->rpnAnsList = nullptr;
  MemFree(core->deferred);  // what view switches queued and no loop ran
  core->deferred = nullptr;
  // Reset together with the pointer, as a leftover capacity would describe a freed array.
  core->deferredCount = core->deferredCapacity = 0;
  // The reference lets the null reach the slot itself, so no freed pointer stays behind.
  for (char16_t*& t : core->textSlots) {
    MemFree(t);
    t = nullptr;
  }
  HomeScreen::MutableHomeServices() = {};
  HomeScreen::ForgetModeLastTexts();
  InstallEntryLinks({});
  WindowTest::TearDown();
}

WindowEvent HomeTest::Key(uint8_t code) {
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = code;
  return e;
}

int32_t HomeTest::PressKey(uint8_t code) {
  QueueMessage m;
  m.event = Key(code);
  Cwindow* focus = desktop->GetFocus(0);
  // Without a focused window the result is 0, the same as a handler returning 0.
  return focus ? focus->HandleEvent(&m) : 0;
}

void HomeTest::Enter(const std::u16string& text) {
  EntryLineSetText(text.c_str());
  desktop->SetFocus(line);
  PressKey(HomeScreen::K_ENTER);
}

std::u16string HomeTest::EntryValueText(int32_t i) {
  return Take(ObjectToText(HistoryValue(core.get(), 0, i), -1, -1, -1));
}

std::u16string HomeTest::LineText() { return Take(EntryLineTextCopy()); }

std::u16string HomeTest::AnsText() { return Take(ObjectToText(core->ans, -1, -1, -1)); }

std::u16string HomeTest::Text(int32_t i) { return Take(list->EntryText(i)); }

uint32_t HomeTest::Id(int32_t i) {
  uint32_t* id = HistoryIdRef(core.get(), 0, i);
  // All ones stands for an entry that has no id.
  return id ? *id : 0xFFFFFFFFu;
}

std::string Utf8(const std::u16string& s) {
  // Three bytes per unit are enough: a lone unit needs at most three, a surrogate pair four for
  // its two.
  std::string out(s.size() * 3 + 1, '\0');
  out.resize(Utf8Encode(s.data(), s.data() + s.size(), out.data(), out.size(), 1));
  return out;
}
