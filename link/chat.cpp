/*
 * Shows the chat window, keeps its message log and sends what the user types over the PC link. The
 * log lives in CalcState, newest message first, with one sender bit per message; AddChatMessage
 * extends it and refreshes the window, Relayout splits it into lines and Paint draws those from
 * the bottom up, so the layout must match the log before painting. Keys arrive by the soft keys,
 * by the window itself or by the hook on the lent entry line, and end in the same functions.
 * InstallClassroom registers the window and the link entries with the rest of the program.
 */
#include "link/chat.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/linkobjects/filemessage.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/menucallbacks/chooserwindows.h"
#include "link/classpoll.h"
#include "link/communication.h"
#include "link/pc_link_commands.h"
#include "link/polls.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/chooserwindows.h"
#include "ui/windows/keycodes.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint8_t CMD_CHAT = 0xF2;
constexpr uint32_t TEXT_MESSAGES = 1747;
constexpr uint32_t TEXT_SEND = 119;
constexpr uint8_t KEY_ENTER_CODE = 30;
constexpr uint8_t KEY_CLEAR_A = 55;  // Shift+Esc
constexpr uint8_t KEY_CLEAR_C = 70;
// Theme colours: 305 the text, 307 the background, 309 the accent's main shade.
constexpr uint32_t THEME_TEXT = 305;
constexpr uint32_t THEME_BACKGROUND = 307;
constexpr uint32_t THEME_ACCENT = 309;

// The digit keys 1-9 pick a poll's choice.
int32_t ChoiceOfKey(uint8_t key) {
  // The order gives the digit: code 42 is first and answers 1, code 37 is fourth and answers 4.
  static constexpr uint8_t DIGIT_KEYS[9] = {42, 43, 44, 37, 38, 39, 32, 33, 34};
  for (int32_t i = 0; i < 9; ++i)
    if (DIGIT_KEYS[i] == key) return i + 1;
  return 0;
}

// Null when no chat is open or the window is of another type; deleting that null in OkKey does
// nothing.
CChat* OpenChat() { return dynamic_cast<CChat*>(gChatWindow); }

int32_t LineHeight() { return GetLineHeight(GetDefaultFontSize()); }

// The desktop's key repeat runs this while the key is held.
uint32_t ScrollAction(Cwindow*, uintptr_t delta, uint32_t) {
  // Looked up afresh rather than taken from the argument: the destructor clears gChatWindow, so a
  // chat already closed is not touched.
  CChat* chat = OpenChat();
  if (!chat) return 0;
  // The step passed through an unsigned parameter; going back by intptr_t restores the sign of a
  // downward scroll.
  chat->ScrollChat(int32_t(intptr_t(delta)));
  // Drawn at once: the repeat marks the desktop unchanged once the key is up.
  MarkWindowTreeForRedraw(chat);
  chat->PaintTree();
  return 1;
}

// The chat's keys act on the open chat window whichever of it and its lent line has the focus.
void OkKey(const SoftKey*, int32_t) { delete OpenChat(); }
// The reply line over the chat's lower edge, the chat shortened above it and its keys on the line.
void OpenReply(CChat* chat) {
  if (!chat) return;
  Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr;
  if (line && !line->IsHidden()) {  // already open: only the focus back on it
    if (gDesktop) gDesktop->SetFocus(line);
    return;
  }
  // The line goes under the chat's whole height, not under a height an earlier line left it.
  if (Cmenu* bar = MenuBar()) chat->SetGeometry(chat->width, bar->Top() - chat->y, chat->x, chat->y);
  // Relayout cuts the chat off above the new line and hooks the chat's keys to it.
  if (OpenChatEntryLine()) chat->Relayout();
}
void ReplyKey(const SoftKey*, int32_t) { OpenReply(OpenChat()); }
// "Send" answers an open poll; without one it sends what the entry line holds; nothing to send
// flashes the error icon.
void SendKey(const SoftKey*, int32_t) {
  if (OpenChat() && PollIsOpen()) {
    SendPollAnswer();
    return;
  }
  if (!OpenChat() || !SendChatEntry()) FlashErrorIcon();
}

// The lent entry line keeps the focus: the chat's keys reach the chat through the line's hook,
// Enter sends the line's text, and Esc or On on an empty line close the chat.
int32_t EntryLineKeys(Cwindow*, WindowEvent* event, int32_t before) {
  CChat* chat = OpenChat();
  if (!chat || !before || event->type != EVENT_KEY) return 0;
  const FormServices& forms = GetFormServices();
  // Without the service the line counts as empty, and Enter and Esc then close the chat.
  const bool empty = !forms.entryTextEmpty || forms.entryTextEmpty();
  switch (EventKeyCode(*event)) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_SHIFT_UP:
    case KEY_SHIFT_DOWN:
    case KEY_ALPHA_UP:
    case KEY_ALPHA_DOWN: return chat->OnKey(event);
    case KEY_ENTER_CODE:
      // The chat deletes itself on this key, so it must not be used after the call.
      if (empty) return chat->OnKey(event);
      // An open poll not yet answered takes what is typed as its answer.
      if (PollIsOpen() && !(*PollState(chat) & CHAT_STATE_SENT))
        SendPollAnswer();
      else
        SendChatEntry();
      return 1;
    case KEY_ON:
    case KEY_ESCAPE: return empty ? chat->OnKey(event) : 0;
    default: return 0;
  }
}

SoftKey MakeKey(uint32_t textId, const char16_t* inlineLabel, void (*action)(const SoftKey*, int32_t)) {
  SoftKey key;
  key.labelTextId = textId;
  for (int32_t i = 0; inlineLabel && inlineLabel[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) key.inlineLabel[i] = inlineLabel[i];
  key.action = action;
  return key;
}

const SoftKey OK_KEY = MakeKey(TEXT_OK_KEY, nullptr, OkKey);
const SoftKey REPLY_KEY = MakeKey(0, u"Reply", ReplyKey);
const SoftKey SEND_KEY = MakeKey(TEXT_SEND, nullptr, SendKey);

SoftKeySet MakeChatKeys() {
  SoftKeySet set;
  set.keys[0] = &REPLY_KEY;
  set.keys[4] = &SEND_KEY;
  set.keys[5] = &OK_KEY;
  return set;
}
// Holds pointers to the three keys above, and the menu bar and the form services get its address,
// so all of them have to last as long as the program.
const SoftKeySet CHAT_KEYS = MakeChatKeys();

void CloseChat(Cwindow* chat) { delete chat; }

Cwindow* NewChat(Cbitmap* desktop, int32_t x, int32_t y, int32_t width, int32_t height) {
  return new CChat(desktop, x, y, width, height);
}

void LayoutChat(Cwindow* window) {
  if (auto* chat = dynamic_cast<CChat*>(window)) chat->Relayout();
}

}  // namespace

// With a core, text passes to the log, which frees it when it is empty, pushed out or cleared; the
// caller must not use it afterwards.
void AddChatMessage(CalcState* core, char16_t* text, int32_t sent) {
  if (!core || !text) return;
  if (!text[0]) {
    MemFree(text);
    return;
  }
  // A full log drops its oldest message first; otherwise the shift below would overwrite that
  // pointer without freeing it.
  if (core->chatCount >= CHAT_MESSAGE_COUNT) {
    MemFree(core->chatMessages[CHAT_MESSAGE_COUNT - 1]);
    core->chatMessages[CHAT_MESSAGE_COUNT - 1] = nullptr;
    core->chatCount = CHAT_MESSAGE_COUNT - 1;
  }
  // The ranges overlap, which memmove allows. Moving one slot fewer than the array holds keeps the
  // write inside it.
  std::memmove(core->chatMessages + 1, core->chatMessages, sizeof(char16_t*) * size_t(CHAT_MESSAGE_COUNT - 1));
  core->chatMessages[0] = text;
  ++core->chatCount;
  // Bit i belongs to message i, so the bits shift along with the pointers: 01 followed by a
  // received message becomes 10, and the older message stays marked as sent.
  core->chatSenders = (core->chatSenders << 1) | (sent ? 1u : 0u);
  RefreshChat();
}

void ClearChatLog(CalcState* core) {
  if (!core) return;
  // The reference lets the slot itself be nulled, so a later clear or push cannot free the same
  // text again.
  for (char16_t*& m : core->chatMessages) {
    MemFree(m);
    m = nullptr;
  }
  core->chatCount = 0;
  core->chatSenders = 0;
}

int32_t SendChatText(const char16_t* text) {
  // The terminator is sent as well; a null text becomes that single zero unit, two bytes.
  const size_t units = text ? WideLength(text) + 1 : 1;
  // Keeps the byte count plus the header within 32 bits before the cast below.
  if (units * 2 > UINT32_MAX - LINK_HEADER_BYTES) return 0;
  uint8_t* message = NewLinkMessage(CMD_CHAT, uint32_t(units * 2));
  if (!message) return 0;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = text ? text[i] : 0;
    // Low byte first whatever the processor's order: U+2212 goes out as 12 22.
    message[LINK_HEADER_BYTES + 2 * i] = uint8_t(c);
    message[LINK_HEADER_BYTES + 2 * i + 1] = uint8_t(c >> 8);
  }
  const int32_t sent = SendPcLinkMessage(message);
  MemFree(message);
  return sent;
}

int32_t SendChatEntry() {
  if (!OpenChat()) return 0;
  // This function owns the returned text: it frees an empty one and hands any other to the log.
  char16_t* text = ChatEntryText();
  if (!text || !text[0]) {
    MemFree(text);
    return 0;
  }
  ClearChatEntryLine();
  if (gCalcState) gCalcState->linkRequestPending = 1;
  // Sent before it is logged, because AddChatMessage takes the text over. The message is logged
  // whatever the send answers.
  const int32_t sent = SendChatText(text);
  AddChatMessage(gCalcState, text, 1);
  return sent;
}

int32_t SendEmptyChat() {
  if (gCalcState) {
    MemFree(gCalcState->pendingMessage);
    gCalcState->pendingMessage = nullptr;
    gCalcState->linkRequestPending = 1;
  }
  return SendChatText(nullptr);
}

CChat::CChat(Cbitmap* desktop, int32_t x, int32_t y, int32_t width, int32_t height)
    : Cwindow(desktop, x, y, width, height) {}

CChat::~CChat() {
  // Cleared first, so that OpenChat finds no half-destroyed chat while the services below run.
  if (gChatWindow == this) gChatWindow = nullptr;
  ClearChatLayout(&layout);
  const FormServices& forms = GetFormServices();
  if (forms.endFieldEdit && forms.fieldEditOwner && forms.fieldEditOwner() == this) forms.endFieldEdit(this);
  // Only this chat's own hook is removed, and before the loan of the line ends.
  if (Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr; line && line->keyHook == EntryLineKeys)
    line->keyHook = nullptr;
  if (forms.endEntryLineLoan) forms.endEntryLineLoan();
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
}

int32_t CChat::OnFocus(int32_t gaining) {
  if (gaining) InstallSoftKeys();
  return Cwindow::OnFocus(gaining);
}

void CChat::InstallSoftKeys() {
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(&CHAT_KEYS, 0);
}

int32_t CChat::GetTitle(char16_t* buffer, int32_t capacity) {
  // No title text is supplied; Paint draws the heading inside the window.
  if (buffer && capacity > 0) buffer[0] = 0;
  return 1;
}

int32_t CChat::GetHelpTopic() { return CHAT_HELP_TOPIC; }

void CChat::Paint() {
  const uint16_t background = DesktopThemeColour(THEME_BACKGROUND);
  const uint16_t ink = DesktopThemeColour(THEME_TEXT);
  const uint16_t accent = DesktopThemeColour(THEME_ACCENT);
  const int32_t size = GetDefaultFontSize();
  const int32_t lineHeight = LineHeight();
  DrawRect(0, 0, width, CHAT_HEADING_HEIGHT, background, background);
  DrawText(this, GetLangString(TEXT_MESSAGES), 4, 2,
           uint32_t(size) << TEXT_SIZE_SHIFT | TEXT_BOLD | TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT | (uint32_t(width - 8) & TEXT_WIDTH_MASK),
           uint32_t(ink) | uint32_t(background) << 16);
  DrawHLine(0, width - 1, CHAT_HEADING_HEIGHT - 1, ink);
  const CalcState* core = gCalcState;
  const int32_t count = core ? std::clamp(core->chatCount, 0, CHAT_MESSAGE_COUNT) : 0;
  const int32_t field = width * 7 / 8;
  const int32_t roof = CHAT_HEADING_HEIGHT + PollBandHeight();  // the messages' upper limit
  if (roof > CHAT_HEADING_HEIGHT) PaintPollBand();
  // Scrolling pushes the newest lines below the lower edge: with height 200, scroll 40 and lines
  // of 20, the first two start at 220 and 200 and are skipped, and the third is drawn at 180.
  int32_t baseline = height + layout.scroll;
  int32_t top = height;  // the first drawn line's top
  for (int32_t i = 0; i < count && baseline - lineHeight > roof; ++i) {
    const ChatLineSet& set = layout.sets[i];
    const char16_t* text = core->chatMessages[i];
    const bool own = (core->chatSenders >> i) & 1;
    // The accent shades are too pale for text on the background: own messages sit on an accent band.
    const uint16_t paper = own ? accent : background;
    const uint32_t colours = uint32_t(ink) | uint32_t(paper) << 16;
    for (int32_t k = set.count - 1; k >= 0; --k) {
      if (baseline - lineHeight <= roof) break;
      const int32_t lineTop = baseline - lineHeight;
      if (lineTop < height) {
        const TextLine& line = set.lines[k];
        // A wrapped line is a slice of the whole message, so the count must stop the drawing at
        // its end.
        const uint32_t limit = uint32_t(std::min<uint32_t>(line.count, TEXT_NO_LIMIT)) << TEXT_LIMIT_SHIFT;
        const int32_t x = own ? width - field - 4 : 4;
        DrawRect(0, lineTop, width, lineHeight, background, background);
        if (own) DrawRect(x - 2, lineTop, field + 4, lineHeight, paper, paper);
        DrawText(this, text + line.offset, x, lineTop,
                 uint32_t(size) << TEXT_SIZE_SHIFT | (own ? TEXT_RIGHT : 0u) | (uint32_t(field) & TEXT_WIDTH_MASK) | limit,
                 colours);
        top = lineTop;
      }
      baseline -= lineHeight;
    }
  }
  // Clears what is left between the band and the highest line; with no messages that is the whole
  // area, since top still equals height.
  if (top > roof) DrawRect(0, roof, width, top - roof, background, background);
}

void CChat::Relayout() {
  // The lent entry line lies over the chat's lower edge: the newest message stays above it.
  Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr;
  // Once cut, the chat ends exactly at line->y and the test fails, so laying out again does not
  // shrink it further.
  if (line && !line->IsHidden() && line->y > y && line->y < y + height) SetGeometry(width, line->y - y, x, y);
  if (line) line->keyHook = EntryLineKeys;
  // The band leaves the messages one line at least.
  pollRows = PollRows(this, width - 8, (height - CHAT_HEADING_HEIGHT - POLL_BAND_RULE) / LineHeight() - 1);
  LayoutChatList(this, &layout);
  // The poll's band takes its rows from the messages' room.
  if (PollBandHeight()) {
    // The height of the lines that does not fit: 400 of lines in a chat of 200 with 70 taken by
    // heading and band gives 270.
    layout.scrollMax = std::max(0, LineHeight() * layout.lineCount - height + CHAT_HEADING_HEIGHT + PollBandHeight());
    layout.scroll = std::clamp(layout.scroll, 0, layout.scrollMax);
  }
}

int32_t CChat::PollBandHeight() const {
  return pollRows.empty() ? 0 : int32_t(pollRows.size()) * LineHeight() + POLL_BAND_RULE;
}

void CChat::PaintPollBand() {
  const int32_t lineHeight = LineHeight();
  const uint16_t background = DesktopThemeColour(THEME_BACKGROUND);
  const uint16_t ink = DesktopThemeColour(THEME_TEXT);
  const uint32_t colours = uint32_t(ink) | uint32_t(background) << 16;
  const int32_t size = GetDefaultFontSize();
  int32_t top = CHAT_HEADING_HEIGHT;
  for (const PollRow& row : pollRows) {
    DrawRect(0, top, width, lineHeight, background, background);
    std::u16string text = row.text;
    // The number is a single character, in step with the digit keys 1 to 9: choice 3 is shown as
    // 3, two spaces and its text.
    if (row.choice) text = std::u16string(1, char16_t(u'0' + row.choice)) + u"  " + text;
    DrawText(this, text.c_str(), 4, top,
             uint32_t(size) << TEXT_SIZE_SHIFT | (row.bold ? TEXT_BOLD : 0u) | TEXT_ELLIPSIS |
                 TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT | (uint32_t(width - 8) & TEXT_WIDTH_MASK),
             colours);
    top += lineHeight;
  }
  DrawRect(0, top, width, POLL_BAND_RULE, background, background);
  DrawHLine(0, width - 1, top + POLL_BAND_RULE / 2, ink);
}

int32_t CChat::ScrollChat(int32_t delta) {
  layout.scroll += delta;
  // Answers 1 only strictly between the ends; at or past an end the position is clamped and the
  // answer is 0. A positive delta moves towards older messages.
  if (layout.scroll > 0 && layout.scroll < layout.scrollMax) return 1;
  layout.scroll = layout.scroll <= 0 ? 0 : layout.scrollMax;
  return 0;
}

int32_t CChat::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (event->type == EVENT_DRAG) {
    WindowEvent totals;
    totals.words[0] = event->words[1];
    ScrollChat(EventY(totals));
    MarkWindowTreeForRedraw(this);
    return 1;
  }
  if (event->type == EVENT_TAP) {
    if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
    // A tapped choice of the poll becomes the answer.
    const int32_t row = (EventY(*event) - CHAT_HEADING_HEIGHT) / LineHeight();
    // The first test is needed because division truncates towards zero: a tap 5 above the band
    // with lines of 20 would also give row 0.
    const bool inBand = EventY(*event) >= CHAT_HEADING_HEIGHT && row < int32_t(pollRows.size());
    return inBand && ChoosePollAnswerByNumber(pollRows[size_t(row)].choice) ? 1 : 0;
  }
  return Cwindow::OnPointer(event, grabbed);
}

int32_t CChat::OnKey(WindowEvent* event) {
  if (event->type != EVENT_KEY) return 0;
  const uint8_t key = EventKeyCode(*event);
  const int32_t page = height - CHAT_HEADING_HEIGHT;
  switch (key) {
    case KEY_ENTER_CODE:
    case KEY_ON:
    case KEY_ESCAPE:
      // No member may be touched after this; the destructor also gives the focus back.
      delete this;
      return 1;
    case KEY_UP: RunKeyAction(event, this, ScrollAction, uintptr_t(intptr_t(LineHeight()))); return 1;
    case KEY_DOWN: RunKeyAction(event, this, ScrollAction, uintptr_t(intptr_t(-LineHeight()))); return 1;
    case KEY_SHIFT_UP: RunKeyAction(event, this, ScrollAction, uintptr_t(intptr_t(page))); return 1;
    case KEY_SHIFT_DOWN: RunKeyAction(event, this, ScrollAction, uintptr_t(intptr_t(-page))); return 1;
    case KEY_ALPHA_UP:
      layout.scroll = layout.scrollMax;
      MarkWindowTreeForRedraw(this);
      return 1;
    case KEY_ALPHA_DOWN:
      layout.scroll = 0;
      MarkWindowTreeForRedraw(this);
      return 1;
    case KEY_CLEAR_A:
    case KEY_CLEAN_START:
    case KEY_CLEAR_C:
      ClearChatLog(gCalcState);
      RefreshChat();
      return 1;
    default: break;
  }
  // A digit that matches no choice falls through to the ordinary key handling.
  if (const int32_t n = ChoiceOfKey(key); n && ChoosePollAnswerByNumber(n)) return 1;
  if (IsDialogNavKey(event)) {
    FlashErrorIcon();
    return 1;
  }
  return Cwindow::OnKey(event);
}

bool CChat::ChoosePollAnswerByNumber(int32_t n) {
  // Rows that are not choices hold 0, so 0 must not match.
  if (n < 1) return false;
  for (const PollRow& row : pollRows) {
    if (row.choice != n) continue;
    const std::u16string choice = row.text;  // opening the line lays the rows out again
    OpenReply(this);
    if (GetFormServices().setEntryText) GetFormServices().setEntryText(choice.c_str());
    // Leaves at once: OpenReply may have rebuilt pollRows, so row and the loop are no longer
    // valid.
    return true;
  }
  return false;
}

int32_t CChat::Cancel(Cwindow*) {
  delete this;
  return 1;
}

const SoftKeySet* ChatKeySet() { return &CHAT_KEYS; }

void InstallClassroom() {
  // Starts from the services already installed, so that those not set here are kept.
  FormServices forms = GetFormServices();
  forms.newChatWindow = NewChat;
  forms.chatKeySet = &CHAT_KEYS;
  forms.layoutChatMessages = LayoutChat;
  InstallFormServices(forms);
  ChatAccess access;
  access.accept = CloseChat;
  access.state = PollState;
  access.composedMessage = ComposedPollAnswer;
  access.transferPending = [] { return int32_t(gCalcState && gCalcState->linkRequestPending); };
  access.sendPollRecord = SendComposedPollAnswer;
  InstallChatAccess(access);
  InstallClassroomLinkEntries(AddChatMessage, ParsePollRecord, InstallClassPoll);
}
