// The classroom chat: the log of 32 messages in the core object, the window that shows it newest
// at the bottom, and the sending of chat texts to the computer or the joined network.
#pragma once

#include <cstdint>
#include <vector>

#include "link/classpoll.h"
#include "ui/menus/chatlayout.h"
#include "ui/windows/window.h"

class CalcState;
struct SoftKeySet;

// Takes text (a heap block, the log's from then on; an empty one is freed, a null one ignored):
// message 0 becomes text, the oldest of 32 is freed, the senders word moves up by one with sent in
// bit 0; then the chat is refreshed.
void AddChatMessage(CalcState* core, char16_t* text, int32_t sent);
// Every message freed, the count and the senders word 0.
void ClearChatLog(CalcState* core);

// Message 0xF2 with the text and its terminator (the empty payload 00 00 for null) through the
// computer link → 1 when it all went.
int32_t SendChatText(const char16_t* text);
// The chat's entry line: its text sent and added to the log as sent, the line cleared; the send is
// reported. 0 when no chat window is open or the line is empty.
int32_t SendChatEntry();
// The chat menu's cancel: the pending message text cleared and an empty chat message sent, reported.
int32_t SendEmptyChat();

class CChat : public Cwindow {
 public:
  CChat(Cbitmap* desktop, int32_t x, int32_t y, int32_t width, int32_t height);
  ~CChat() override;
  int32_t OnFocus(int32_t gaining) override;
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t Cancel(Cwindow* origin) override;

  // scroll += delta; inside (0, scrollMax) → 1, else clamped to the end it passed → 0.
  int32_t ScrollChat(int32_t delta);
  // The window's timer: the chat's soft keys on the bar.
  void InstallSoftKeys();
  // Laid out again over a height that ends where the lent entry line starts.
  void Relayout();

  // The open poll's band under the heading (rows one line height each, then a rule): 0 without one.
  int32_t PollBandHeight() const;

  ChatLayout layout;
  std::vector<PollRow> pollRows;

 private:
  void PaintPollBand();
  // Choice n of the open poll onto the entry line; false when it has none such.
  bool ChoosePollAnswerByNumber(int32_t n);
};

constexpr int32_t POLL_BAND_RULE = 5;

// The chat's soft keys: "OK", "Reply" and "Send".
const SoftKeySet* ChatKeySet();

// The chat window, its keys and its layout into the form services; the log and poll entries into
// the computer link's command processor.
void InstallClassroom();
