// Message boxes: a framed window centred over its parent with up to five lines of text and an
// optional picture, OK or OK and Cancel. A box does not wait: the caller returns at once, the event
// loop delivers the keys that close it and the callback learns the answer. Each box gives the focus
// and the soft keys it found back when it closes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/windows/window.h"

struct TBitmap;
class CMessageBox;

constexpr int32_t MESSAGE_TEXT_UNITS = 128;
constexpr int32_t MESSAGE_LINE_LIMIT = 5;
constexpr uint32_t MESSAGE_WITH_CANCEL = 0x1000;
constexpr uint32_t MESSAGE_IMAGE_MARGIN = 0x2000;
constexpr int32_t MESSAGE_OK = 1;
constexpr int32_t MESSAGE_CANCEL = 0;
constexpr uint32_t TEXT_CANCEL_KEY = 5;
constexpr uint32_t TEXT_OK_KEY = 6;
constexpr uint32_t TEXT_SYNTAX_ERROR_LINE = 1339;
constexpr int32_t SYNTAX_REPORT_LINE_LIMIT = 2000;

using MessageBoxCallback = int32_t (*)(Cwindow* previousFocus, int32_t result, void* extra);

struct MessageLine {
  int32_t start = 0, length = 0;
};

class CMessageBox : public Cwindow {
 public:
  CMessageBox(Cbitmap* parent, const char16_t* text, const char16_t* secondText, const TBitmap* image,
              MessageBoxCallback callback, int32_t withCancel, int32_t imageMargin);
  ~CMessageBox() override;
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;

  // Destroys the box, then tells its callback.
  static void Close(CMessageBox* box, int32_t result);
  static CMessageBox* ShowText(const char16_t* text, const TBitmap* image, MessageBoxCallback callback,
                               int32_t withCancel);

  const char16_t* Text() const { return text_; }
  MessageBoxCallback Callback() const { return callback_; }
  int32_t LineCount() const { return lineCount_; }
  const MessageLine& Line(int32_t i) const { return lines_[i]; }
  int32_t ImageScale() const { return imageScale_; }
  const TBitmap* Image() const { return image_; }

 private:
  char16_t text_[MESSAGE_TEXT_UNITS] = {};
  const TBitmap* image_ = nullptr;
  MessageLine lines_[MESSAGE_LINE_LIMIT];
  int32_t lineCount_ = 0;
  int32_t imageScale_ = 1;
  MessageBoxCallback callback_ = nullptr;
};

// Paints only while marked for redraw.
class CFFMessageBoxBase : public CMessageBox {
 public:
  // flags bit 0: with Cancel; bit 1: image margin.
  CFFMessageBoxBase(Cbitmap* parent, const TBitmap* image, const char16_t* text, const char16_t* secondText,
                    MessageBoxCallback callback, uint32_t flags);
  void Paint() override;
};

class CFFMessageBox : public CFFMessageBoxBase {
 public:
  using CFFMessageBoxBase::CFFMessageBoxBase;
  // Its memory comes from the system heap: Create answers null when the heap has nothing left.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  static CFFMessageBox* Create(const TBitmap* image, const char16_t* const* text, const char16_t* const* secondText,
                               MessageBoxCallback callback, uint32_t flags);
};

CMessageBox* ShowMessageBox(uint32_t textId, const TBitmap* image, MessageBoxCallback callback, int32_t withCancel);
CMessageBox* ShowMessageBoxTitled(uint32_t textId, uint32_t secondTextId, const TBitmap* image,
                                  MessageBoxCallback callback, int32_t withCancel);
CMessageBox* ShowMessageTextCallback(const char16_t* text, MessageBoxCallback callback, int32_t withCancel);
// The box answers a refused entry: a typing key closes it and then goes on to the window that has
// the focus again (the form), so that the first letter the user types next is not lost.
void PassTypingKeysOn(CMessageBox* box);
// A text box with OK and no callback; every box opened also writes "[MSGBOX] text" to the debug output.
CMessageBox* ShowTextMessageBox(const char16_t* text);
void ShowStartupMessage(const char16_t* text);
// Pushes the bar's key set and installs the given one.
void PushSoftKeys(const struct SoftKeySet* set);
// The framed background of boxes and pop-ups: outline 305 over the window's background, shadow
// lines 311 inside and 312 outside along the right and bottom edges.
void DrawPopupFrame(Cwindow* window);

// The syntax-error report of the per-turn hook: armed with a program line number.
void ArmSyntaxErrorReport(int32_t line);
void SyntaxErrorReportTurn(uintptr_t line);
