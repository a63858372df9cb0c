/*
 * Carries one class poll from its installation to its answer. Installing a record resets the state
 * word and the kept answer; a send then composes the answer from the entry line or the pending
 * text, hands it to the link and, on success, marks both the record and the state word. The row
 * builder reads the same record and pending text, so a refresh after each change shows the current
 * status.
 */
#include "link/classpoll.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/menucallbacks/chooserwindows.h"
#include "link/pc_link_commands.h"
#include "link/polls.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textline.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/gfx/icons.h"

namespace {

// The band's own texts (the poll's text comes from the computer).
constexpr char16_t TEXT_POLL_PROMPT[] = u"Reply with your answer, then Send";
constexpr char16_t TEXT_POLL_ANSWER[] = u"Your answer: ";

uint32_t g_state = 0;
// Owned here, while g_message only points at it, so the two are replaced or cleared together.
uint8_t* g_answer = nullptr;  // the bytes of the last composed answer
ChatMessage g_message;

const uint8_t* Poll() { return gCalcState ? static_cast<const uint8_t*>(gCalcState->currentPoll) : nullptr; }

void ForgetAnswer() {
  MemFree(g_answer);
  g_answer = nullptr;
  g_message = ChatMessage{};
  // With the old text left here, an empty entry line would answer the next poll with it.
  if (gCalcState) {
    MemFree(gCalcState->pendingMessage);
    gCalcState->pendingMessage = nullptr;
  }
}

bool TransferPending() { return gCalcState && gCalcState->linkRequestPending; }

}  // namespace

int32_t InstallClassPoll(CalcState* core, void* record) {
  const int32_t result = CalcState::SetCurrentPoll(core, record);
  ForgetAnswer();
  // Assigning the whole word also drops CHAT_STATE_SENT, so a new poll can be answered. It follows
  // SetCurrentPoll because PollIsOpen looks at the current record.
  g_state = PollIsOpen() ? CHAT_STATE_SENDING : 0;
  if (PollIsOpen() || gChatWindow) RefreshChat();
  return result;
}

int32_t PollIsOpen() {
  const uint8_t* poll = Poll();
  return poll && (poll[0] | poll[1] | poll[2] | poll[3]) ? 1 : 0;
}

uint32_t* PollState(Cwindow*) { return &g_state; }

ChatMessage* ComposedPollAnswer(Cwindow*) {
  if (!PollIsOpen() || !gCalcState) return nullptr;
  char16_t* typed = ChatEntryText();
  if (typed && typed[0]) {
    // The typed block changes owner here and is not freed; only an empty one is.
    MemFree(gCalcState->pendingMessage);
    gCalcState->pendingMessage = typed;
  } else {
    MemFree(typed);
  }
  const char16_t* answer = gCalcState->pendingMessage;
  if (!answer || !answer[0]) return nullptr;
  uint32_t n = 0;
  uint8_t* bytes = BuildPollAnswer(Poll(), answer, &n);
  if (!bytes) return nullptr;
  // The old bytes go only once the new ones exist, so a failed build leaves g_message usable.
  MemFree(g_answer);
  g_answer = bytes;
  g_message = ChatMessage{0, bytes, n};
  return &g_message;
}

int32_t SendComposedPollAnswer(const ChatMessage* message) {
  if (!message || !gCalcState) return 0;
  gCalcState->linkRequestPending = 1;
  const int32_t sent = SendChatAnswer(message);
  // A failed send leaves the poll open to a second try (the user saw the link's error).
  if (sent && PollIsOpen()) {
    static_cast<uint8_t*>(gCalcState->currentPoll)[POLL_FLAGS_BYTE] |= POLL_FLAG_ANSWERED;
    ClearChatEntryLine();
  }
  if (gChatWindow) RefreshChat();
  return sent;
}

int32_t SendPollAnswer() {
  const uint32_t busy = CHAT_STATE_SENDING | CHAT_STATE_SENT;
  // Both bits must be set to refuse: SENDING alone is an open poll still unanswered. A refusal
  // composes nothing, so the pending text stays as it was.
  ChatMessage* message = (g_state & busy) == busy || TransferPending() ? nullptr : ComposedPollAnswer(gChatWindow);
  if (!message) {
    FlashErrorIcon();
    return 0;
  }
  message->flags |= CHAT_MESSAGE_SENT;
  const int32_t sent = SendComposedPollAnswer(message);
  if (sent) g_state |= CHAT_STATE_SENT;
  return sent;
}

std::vector<PollRow> PollRows(Cwindow* window, int32_t width, int32_t maxRows) {
  std::vector<PollRow> rows;
  char16_t* text = PollText(Poll());
  if (!text) return rows;
  const std::u16string all = text;
  MemFree(text);
  const size_t end = all.find(u'\n');
  const std::u16string question = all.substr(0, end);
  TextLine* lines = nullptr;
  int32_t count = 0;
  WrapText(window, question.c_str(), &lines, &count, width, GetDefaultFontSize(), 1, 0, 0);
  const int32_t questionRows = std::min(POLL_QUESTION_ROWS, std::max(1, maxRows - 1));
  // For maxRows 6 and a question wrapping to 5 lines, 3 rows are shown, the third with the
  // ellipsis; two choices follow and the last row is left for the status.
  for (int32_t i = 0; i < count && i < questionRows; ++i) {
    std::u16string line = question.substr(lines[i].offset, lines[i].count);
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\n')) line.pop_back();
    if (i == questionRows - 1 && count > questionRows) line += u'\u2026';
    rows.push_back({line, 0, true});
  }
  MemFree(lines);
  int32_t choice = 0;
  for (size_t at = end; at != std::u16string::npos;) {
    const size_t next = all.find(u'\n', at + 1);
    const std::u16string item = all.substr(at + 1, next == std::u16string::npos ? std::u16string::npos : next - at - 1);
    at = next;
    // An empty item takes no number: "Q\nA\n\nB" gives choice 1 for A and 2 for B.
    if (item.empty()) continue;
    if (choice == POLL_CHOICES_SHOWN || int32_t(rows.size()) + 1 >= maxRows) break;
    ++choice;
    rows.push_back({item, choice, false});
  }
  const bool answered = (Poll()[POLL_FLAGS_BYTE] & POLL_FLAG_ANSWERED) && gCalcState->pendingMessage;
  rows.push_back({answered ? std::u16string(TEXT_POLL_ANSWER) + gCalcState->pendingMessage : TEXT_POLL_PROMPT, 0, false});
  return rows;
}
