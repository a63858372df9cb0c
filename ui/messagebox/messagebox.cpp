/*
 * Lays out, paints and closes message boxes. The constructor joins and wraps the text, sizes the
 * box around it, pushes the soft keys and takes the focus. Keys then arrive in OnKey and soft keys
 * in the two actions, and both end in Close, which deletes the box before its callback runs. The
 * destructor undoes the constructor's focus and soft-key changes, so those must stay paired. The
 * remaining functions are ways to open a box, a hook that passes typing keys on, and a
 * syntax-error report run from the core's per-turn hook.
 */
#include "ui/messagebox/messagebox.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/stringutil.h"
#include "platform/mirel/mirel.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textline.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint32_t COLOUR_OUTLINE = 305;
constexpr uint32_t COLOUR_BACKGROUND = 307;
constexpr uint32_t COLOUR_POPUP = 308;
constexpr uint32_t COLOUR_SHADOW_INNER = 311;
constexpr uint32_t COLOUR_SHADOW_OUTER = 312;
constexpr uint8_t KEY_ENTER_CODE = 30;
constexpr uint8_t KEY_ON_CODE = 46;
constexpr uint8_t KEY_ESCAPE_CODE = 4;

// Falls back to size 3 while there is no core, so that a box can still be laid out.
int32_t FontSizeSetting() { return gCalcState ? gCalcState->persistent.fontSize : 3; }

void BoundedCopy(char16_t* destination, int32_t capacity, const char16_t* source) {
  if (capacity <= 0) return;
  // Copies at most capacity − 1 units so the terminator always fits: "HELLO" into 4 units becomes
  // "HEL". A null source gives an empty text.
  int32_t n = 0;
  while (source && source[n] && n < capacity - 1) destination[n] = source[n], ++n;
  destination[n] = 0;
}

void BoundedAppend(char16_t* destination, int32_t capacity, const char16_t* source) {
  int32_t end = 0;
  while (end < capacity && destination[end]) ++end;
  // No terminator within capacity means there is no known end to append at, so the buffer is left
  // as it is.
  if (end >= capacity) return;
  BoundedCopy(destination + end, capacity - end, source);
}

void DebugLine(const char16_t* text) {
  char line[256] = "[MSGBOX] ";
  size_t at = std::strlen(line);
  const char16_t* end = text;
  while (end && *end) ++end;
  // The 2 kept back is for the newline and the final zero: after the 9-character prefix, 245 of
  // the 256 bytes remain for the text.
  at += Utf8Encode(text, end, line + at, sizeof line - at - 2, 1);
  line[at++] = '\n';
  line[at] = 0;
  mirel::DebugPrint(line);
}

void CloseFocusedBox(int32_t result) {
  // A soft-key action is not told which box it belongs to, so the focus decides; it does nothing
  // if the focus is not on a message box.
  if (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, result);
}
void OkAction(const SoftKey*, int32_t) { CloseFocusedBox(MESSAGE_OK); }
void CancelAction(const SoftKey*, int32_t) { CloseFocusedBox(MESSAGE_CANCEL); }

SoftKey MakeKey(uint32_t textId, void (*action)(const SoftKey*, int32_t)) {
  SoftKey key;
  key.labelTextId = textId;
  key.action = action;
  return key;
}
// A key set holds pointers to its keys, so these have static lifetime and outlast the boxes that
// show them.
const SoftKey OK_KEY = MakeKey(TEXT_OK_KEY, OkAction);
const SoftKey CANCEL_KEY = MakeKey(TEXT_CANCEL_KEY, CancelAction);

Cwindow* TerminalWindow() { return GetUiLinks().terminalWindow ? GetUiLinks().terminalWindow() : nullptr; }

}  // namespace

void DrawPopupFrame(Cwindow* w) {
  int32_t W = w->width, H = w->height;
  w->DrawRect(0, 0, W - 2, H - 2, DesktopThemeColour(COLOUR_OUTLINE), w->backgroundColour);
  uint16_t inner = DesktopThemeColour(COLOUR_SHADOW_INNER), outer = DesktopThemeColour(COLOUR_SHADOW_OUTER);
  // The shadow takes the last two columns and rows, 98 and 99 across and 48 and 49 down for a 100
  // by 50 window. The outer lines start at 2 and the inner at 1, which makes the shadow look
  // shifted down and right.
  w->DrawHLine(2, W - 1, H - 1, outer);
  w->DrawHLine(1, W - 2, H - 2, inner);
  w->DrawVLine(W - 1, 2, H - 1, outer);
  w->DrawVLine(W - 2, 1, H - 2, inner);
}

void PushSoftKeys(const SoftKeySet* set) {
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(set, 1);
}

CMessageBox::CMessageBox(Cbitmap* parent, const char16_t* text, const char16_t* secondText, const TBitmap* image,
                         MessageBoxCallback callback, int32_t withCancel, int32_t imageMargin)
    : Cwindow(parent, 0, 0, 0, 0), image_(image), callback_(callback) {
  // Comes before the focus is read below, so that previousFocus is the window that has it once the
  // terminal has been hidden.
  if (Cwindow* popup = TerminalWindow()) popup->HideAndRestoreFocus();
  int32_t size = FontSizeSetting(), lineHeight = GetLineHeight(size);
  // A picture no taller than a text line is doubled both ways: 16 by 16 beside 20-pixel lines is
  // drawn 32 by 32.
  if (image && image->height <= lineHeight) imageScale_ = 2;
  SetFlags(MESSAGE_WITH_CANCEL, withCancel);
  SetFlags(MESSAGE_IMAGE_MARGIN, imageMargin);
  // Moves a lone second text into first place, which avoids a leading space.
  if (!text && secondText) text = secondText, secondText = nullptr;
  BoundedCopy(text_, MESSAGE_TEXT_UNITS, text);
  if (secondText) {
    BoundedAppend(text_, MESSAGE_TEXT_UNITS, u" ");
    BoundedAppend(text_, MESSAGE_TEXT_UNITS, secondText);
  }
  int32_t parentWidth = parent ? parent->width : 0, parentHeight = parent ? parent->height : 0;
  int32_t desktopWidth = gDesktop ? gDesktop->Width() : parentWidth;
  int32_t imageExtra = image ? image->width * imageScale_ + 4 + (imageMargin ? 4 : 0) : 0;
  // Text may fill about five sevenths of the desktop less the picture. The division comes first:
  // 320 / 7 is 45, times 5 is 225, and a 32-pixel picture with margin takes 40, leaving 185.
  int32_t limit = desktopWidth / 7 * 5 - imageExtra;
  TextLine wrapped[MESSAGE_LINE_LIMIT];
  int32_t count = MESSAGE_LINE_LIMIT;
  TextLine* lines = wrapped;
  int32_t widest = WrapText(this, text_, &lines, &count, limit, size, 0, 0, 0);
  // count went in as the room in wrapped; it is clamped here so the copy cannot run past either
  // array.
  lineCount_ = std::min(count, MESSAGE_LINE_LIMIT);
  // Lines are kept as offsets into text_, not as text of their own. Empty lines at the end are
  // then dropped so they add no height, while empty lines in between stay.
  for (int32_t i = 0; i < lineCount_; ++i) lines_[i] = {int32_t(wrapped[i].offset), int32_t(wrapped[i].count)};
  while (lineCount_ > 0 && lines_[lineCount_ - 1].length == 0) --lineCount_;
  int32_t w = widest + 10 + imageExtra;
  int32_t h = lineCount_ * lineHeight;
  if (image) h = std::max(h, image->height * imageScale_ + (imageMargin ? 4 : 0));
  // Two 20-pixel lines give 40 + 7 = 47. Paint takes the same 7 off again when it centres, so both
  // must change together.
  h += 7;
  SetGeometry(w, h, (parentWidth - w) / 2, (parentHeight - h) / 2);
  SoftKeySet keys;
  keys.keys[5] = &OK_KEY;
  if (withCancel) keys.keys[0] = &CANCEL_KEY;
  PushSoftKeys(&keys);
  // Has to be saved before the box takes the focus, or the box would remember itself.
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (gDesktop) gDesktop->SetFocus(this);
  if (parent) MoveInZOrder(parent, this, 0);
  SaveUnder();
  // Over a window with the normal background the box takes the pop-up colour, so that the two can
  // be told apart.
  if (previousFocus && previousFocus->backgroundColour == DesktopThemeColour(COLOUR_BACKGROUND))
    backgroundColour = DesktopThemeColour(COLOUR_POPUP);
  DebugLine(text_);
}

// The callback is not called here; deleting a box without Close drops the answer silently.
CMessageBox::~CMessageBox() {
  if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
}

int32_t CMessageBox::GetTitle(char16_t* buffer, int32_t capacity) {
  BoundedCopy(buffer, capacity, text_);
  return 1;
}

void CMessageBox::Paint() {
  DrawPopupFrame(this);
  int32_t margin = HasFlag(MESSAGE_IMAGE_MARGIN);
  int32_t textX = 4;
  if (image_) {
    int32_t iw = image_->width * imageScale_, ih = image_->height * imageScale_;
    BlitScaled(this, margin ? 5 : 3, (height - ih - 7) / 2 + 3, iw, ih, image_, 0, 0, image_->width, image_->height,
               0x8000, 1);
    // Matches the width the constructor reserved: a 32-pixel picture with margin starts the text
    // at 40, and with the width at widest + 50 the line still has widest + 6.
    textX = iw + 6 + (margin ? 2 : 0);
  }
  int32_t size = FontSizeSetting(), lineHeight = GetLineHeight(size);
  int32_t y = (height - lineHeight * lineCount_ - 7) / 2 + 3;
  // Two 16-bit colours in one word: outline in the low half, background in the high half.
  uint32_t colours = uint32_t(DesktopThemeColour(COLOUR_OUTLINE)) | uint32_t(DesktopThemeColour(COLOUR_BACKGROUND)) << 16;
  for (int32_t i = 0; i < lineCount_; ++i, y += lineHeight) {
    uint32_t field = uint32_t(std::max(0, width - textX - 4)) & TEXT_WIDTH_MASK;
    // The lines in text_ have no terminators between them, so this limit is what stops the drawing
    // at the wrap point. The length is clamped first to fit its field.
    uint32_t limit = uint32_t(std::min<int32_t>(lines_[i].length, TEXT_NO_LIMIT)) << TEXT_LIMIT_SHIFT;
    DrawText(this, text_ + lines_[i].start, textX, y, uint32_t(size) << TEXT_SIZE_SHIFT | field | limit, colours);
  }
}

int32_t CMessageBox::OnKey(WindowEvent* event) {
  // The hook may have deleted the box, so nothing of it may be touched once the hook returns
  // non-zero.
  if (keyHook && keyHook(this, event, 0)) return 1;
  // Without Cancel whatever key arrives closes the box as OK.
  if (!HasFlag(MESSAGE_WITH_CANCEL)) {
    Close(this, MESSAGE_OK);
    return 1;
  }
  uint8_t code = EventKeyCode(*event);
  if (code == KEY_ENTER_CODE) {
    Close(this, MESSAGE_OK);
  } else if (code == KEY_ON_CODE) {
    Close(this, MESSAGE_CANCEL);
  } else if (code == KEY_ESCAPE_CODE) {
    Cancel(nullptr);
  } else if (!Cwindow::OnKey(event)) {
    if (GetUiLinks().flashErrorIcon)
      GetUiLinks().flashErrorIcon();
    else
      FlashErrorIcon();
  }
  // A key is reported as handled even when it was refused with a flash, so it does not go on to
  // the window beneath.
  return 1;
}

int32_t CMessageBox::Cancel(Cwindow*) {
  Close(this, MESSAGE_CANCEL);
  return 1;
}

void CMessageBox::Close(CMessageBox* box, int32_t result) {
  if (!box) return;
  // These are read out first because the box is gone when the callback runs. By then focus and
  // soft keys are restored, so a callback can open another box on top of the right window.
  MessageBoxCallback callback = box->callback_;
  Cwindow* previous = box->previousFocus;
  void* extra = box->ownedBuffer;
  delete box;
  if (callback) callback(previous, result, extra);
}

CMessageBox* CMessageBox::ShowText(const char16_t* text, const TBitmap* image, MessageBoxCallback callback,
                                   int32_t withCancel) {
  if (!gDesktop) {
    // With no desktop the text still reaches the debug output; otherwise the constructor writes
    // it.
    DebugLine(text);
    return nullptr;
  }
  return new CMessageBox(gDesktop, text, nullptr, image, callback, withCancel, 1);
}

CFFMessageBoxBase::CFFMessageBoxBase(Cbitmap* parent, const TBitmap* image, const char16_t* text,
                                     const char16_t* secondText, MessageBoxCallback callback, uint32_t flags)
    : CMessageBox(parent, text, secondText, image, callback, flags & 1, (flags >> 1) & 1) {
  // Marks the box so that its first Paint draws.
  this->flags |= WINDOW_REDRAW;  // the window's flags, not the argument of the same name
}

void CFFMessageBoxBase::Paint() {
  if (!HasFlag(WINDOW_REDRAW)) return;
  // Cleared before painting, so another Paint draws nothing until the flag is set again.
  SetFlags(WINDOW_REDRAW, 0);
  CMessageBox::Paint();
}

// Because it is noexcept, a null result makes the new expression skip the constructor and yield
// null, which Create passes on.
void* CFFMessageBox::operator new(std::size_t size) noexcept { return mirel::HeapAlloc(size); }

void CFFMessageBox::operator delete(void* block) noexcept { mirel::HeapFree(block); }

CFFMessageBox* CFFMessageBox::Create(const TBitmap* image, const char16_t* const* text,
                                     const char16_t* const* secondText, MessageBoxCallback callback, uint32_t flags) {
  if (!gDesktop) return nullptr;
  // Each text is given through a pointer to a pointer, and the outer one may be null for no text.
  return new CFFMessageBox(gDesktop, image, text ? *text : nullptr, secondText ? *secondText : nullptr, callback,
                           flags);
}

CMessageBox* ShowMessageBox(uint32_t textId, const TBitmap* image, MessageBoxCallback callback, int32_t withCancel) {
  return CMessageBox::ShowText(GetLangString(textId), image, callback, withCancel);
}

CMessageBox* ShowMessageBoxTitled(uint32_t textId, uint32_t secondTextId, const TBitmap* image,
                                  MessageBoxCallback callback, int32_t withCancel) {
  if (!gDesktop) return nullptr;
  return new CMessageBox(gDesktop, GetLangString(textId), GetLangString(secondTextId), image, callback, withCancel, 1);
}

CMessageBox* ShowMessageTextCallback(const char16_t* text, MessageBoxCallback callback, int32_t withCancel) {
  return CMessageBox::ShowText(text, nullptr, callback, withCancel);
}

namespace {

int32_t CloseAndPassTypingKey(Cwindow* window, WindowEvent* event, int32_t) {
  if (!IsTypingKey(event)) return 0;
  QueueMessage message;
  // The event is copied before the box closes, and the copy is what gets delivered afterwards.
  message.event = *event;
  CMessageBox::Close(static_cast<CMessageBox*>(window), MESSAGE_OK);
  // The key as the queue would have offered it to the window below: that window first, then the
  // core's filter, which turns a key no window took into the text it types, offered once more.
  auto focus = [] { return gDesktop ? gDesktop->GetFocus(0) : nullptr; };
  // The focus is asked for again at each step, since handling a key can move it. From the close
  // onwards the hook returns 1, as the box no longer exists and OnKey must not go on.
  if (!focus() || focus()->HandleEvent(&message)) return 1;
  uint8_t handled = 0;
  CalcState* core = gCalcState;
  if (core && core->dispatchFilter && core->dispatchFilter(&message, &handled) && message.event.type != EVENT_NONE &&
      focus())
    focus()->HandleEvent(&message);
  return 1;
}

}  // namespace

void PassTypingKeysOn(CMessageBox* box) {
  if (box) box->keyHook = CloseAndPassTypingKey;
}

CMessageBox* ShowTextMessageBox(const char16_t* text) { return CMessageBox::ShowText(text, nullptr, nullptr, 0); }

void ShowStartupMessage(const char16_t* text) { ShowTextMessageBox(text); }

void SyntaxErrorReportTurn(uintptr_t line) {
  if (line > uintptr_t(SYNTAX_REPORT_LINE_LIMIT)) return;
  // Disarms the hook so that the error is reported once, not on each turn.
  if (gCalcState) gCalcState->perTurnHook = nullptr;
  char16_t number[12];
  char16_t* at = number + 11;
  *at = 0;
  uintptr_t v = line;
  do *--at = char16_t(u'0' + v % 10), v /= 10;
  while (v);
  if (gDesktop)
    new CMessageBox(gDesktop, GetLangString(TEXT_SYNTAX_ERROR_LINE), at, &IMAGE_CROSS_ICON, nullptr, 0, 1);
}

void ArmSyntaxErrorReport(int32_t line) {
  if (!gCalcState) return;
  gCalcState->perTurnHook = SyntaxErrorReportTurn;
  // A negative line becomes 0; converted as it is, it would be a huge unsigned number and fall
  // beyond the report's line limit.
  gCalcState->hookArgument = uintptr_t(line < 0 ? 0 : line);
}
