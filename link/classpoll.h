// The class poll as the student meets it: installed by the computer, shown at the top of the chat
// window with its question and numbered choices, answered from the chat's entry line (a choice
// tapped or any text typed) and sent back once with "Send".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CalcState;
class Cwindow;
struct ChatMessage;

// The poll's band in the chat window, one line height a row: the question in at most three rows
// (cut with an ellipsis), the choices that the digit keys reach and the room leaves, then the
// status.
constexpr int32_t POLL_QUESTION_ROWS = 3;
constexpr int32_t POLL_CHOICES_SHOWN = 9;
struct PollRow {
  std::u16string text;
  int32_t choice = 0;  // 1... for a choice row, 0 for the question and the status
  bool bold = false;
};

// Installs record as the current poll (SetCurrentPoll), forgets the answer of the previous one and
// shows the chat: a poll opens it (unless the event loop is nested), the end of a poll redraws an
// open one.
int32_t InstallClassPoll(CalcState* core, void* record);
// 1 while a poll (not the empty record) is installed.
int32_t PollIsOpen();
// The chat state word: CHAT_STATE_SENDING while a poll is open, CHAT_STATE_SENT once it was answered.
uint32_t* PollState(Cwindow* chat);
// The answer composed from the entry line's text (or, with the line empty, the pending message
// text, which the entry's text replaces): null without a poll or an answer.
ChatMessage* ComposedPollAnswer(Cwindow* chat);
// The composed answer handed to the link: reported, the poll marked answered, the line cleared.
int32_t SendComposedPollAnswer(const ChatMessage* message);
// "Send" with a poll open: unless it was answered already or a transfer is pending, the composed
// answer goes (→ 1); otherwise the error icon flashes (→ 0).
int32_t SendPollAnswer();
// The band's rows wrapped to width, at most maxRows of them (empty without a poll).
std::vector<PollRow> PollRows(Cwindow* window, int32_t width, int32_t maxRows);
