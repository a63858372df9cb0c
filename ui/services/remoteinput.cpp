/*
 * Runs the byte commands of the computer link against the desktop, the message queue and the home
 * settings. RemoteKeyBuffer reads the buffer in order and calls the other entries, which test the
 * exam lock themselves because they can also be called alone. Keys pass through the queue and text
 * goes straight to the focused window.
 */
#include "ui/services/remoteinput.h"

#include <vector>

#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "numbers/settingsvars.h"
#include "platform/mirel/mirel.h"
#include "ui/display/desktop.h"
#include "ui/services/screencapture.h"

namespace {

// The unchanged mark is taken off first so that the painting is not held back by it.
void RepaintNow() {
  if (!gDesktop) return;
  gDesktop->SetFlags(DESKTOP_UNCHANGED, 0);
  gDesktop->PaintTree();
}

void DeliverText(const uint8_t* bytes, size_t n) {
  // UTF-8 never needs more UTF-16 units than it has bytes, so n units and a terminator suffice.
  std::vector<char16_t> text(n + 1);
  Utf8ToWide(reinterpret_cast<const char*>(bytes), text.data(), n);
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (!focus) return;
  WindowEvent event = MakeTextEvent(text.data());
  focus->OnText(&event);
}

void PostKey(uint8_t code) {
  if (!gMessageQueue) return;
  MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, code);
  // Dispatched at once so that a key takes effect before the next byte of the buffer; text
  // following it bypasses the queue.
  MessageQueue::Dispatch(gMessageQueue, gCalcState ? gCalcState->dispatchFilter : nullptr);
}

}  // namespace

int32_t RemoteRefusedByExam() { return IsDisabledByExamMode(EXAM_FEATURE_IO); }

int32_t RemoteKeyBuffer(const uint8_t* payload, size_t length) {
  if (RemoteRefusedByExam()) return 1;
  // CaptureChangedArea also tests this flag and then encodes large areas without its thread.
  if (gCalcState) gCalcState->persistent.flags |= FLAGS_NO_BUSY_INDICATOR;
  size_t at = 0;
  while (at < length) {
    uint8_t command = payload[at++];
    switch (command) {
      case REMOTE_RESET_SETTINGS:
      case REMOTE_PICK:
      case REMOTE_CAPTURE: {
        if (at >= length) return 1;  // cut short: no argument
        uint8_t argument = payload[at++];
        if (command == REMOTE_RESET_SETTINGS) {
          RemoteResetSettings(argument);
        } else if (command == REMOTE_PICK) {
          RemotePick(argument);
        } else {
          // Painting first lets the capture show what earlier bytes of the same buffer changed.
          RepaintNow();
          CaptureScreen(argument);
        }
        break;
      }
      case REMOTE_TEXT: {
        if (at >= length) return 1;
        size_t n = payload[at++];
        // Comparing with the remainder cannot overflow. With length 6, a command at 0 and count 5,
        // at is 2 and 4 bytes remain, so the text is dropped.
        if (n > length - at) return 1;  // the text runs past the buffer
        DeliverText(payload + at, n);
        at += n;
        break;
      }
      case REMOTE_RESET_APP:
        if (gCalcState && gCalcState->currentApp) CAppInstance::Reset(gCalcState->currentApp);
        break;
      case REMOTE_FOCUS_TEXT:
        RepaintNow();
        SendFocusText();
        break;
      default:
        // Any other byte is a key code, so a key sharing a command's value cannot be sent this
        // way.
        PostKey(command);
        break;
    }
  }
  if (gDesktop) gDesktop->SetFlags(DESKTOP_UNCHANGED, 0);
  return 1;
}

int32_t RemotePick(uint32_t value) {
  if (RemoteRefusedByExam()) return 1;
  // Stored before the key is posted, so that the key's handler finds the value.
  if (gCalcState) gCalcState->remotePick = value;
  if (!gMessageQueue) return 1;
  // The main thread is the queue's only reader: waiting here cannot empty it, so give up in time.
  for (int32_t attempt = 0; attempt < REMOTE_PICK_TRIES; ++attempt) {
    if (MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, REMOTE_PICK_KEY)) break;
    // 100 tries of 10 ms limit the wait to about one second.
    mirel::Sleep(REMOTE_PICK_RETRY_MS);
  }
  MessageQueue::Dispatch(gMessageQueue, gCalcState ? gCalcState->dispatchFilter : nullptr);
  return 1;
}

int32_t RemoteResetSettings(uint32_t digits) {
  CalcState* core = gCalcState;
  if (!core || RemoteRefusedByExam()) return 1;
  PersistentBlock& block = core->persistent;
  block.homeAngle = 0;
  SetCurrentNumberFormatWord(0);
  StoreHomeSetting(&block, HomeSetting::Entry, 0);
  // 4 gives format 1 with 4 digits; 0 gives format 0 and leaves homeDigits as it was.
  if (digits) {
    block.homeFormat = 1;
    block.homeDigits = int32_t(digits);
  } else {
    block.homeFormat = 0;
  }
  for (uint32_t& w : core->remoteResetBlock) w = 0;
  // Comes last so that the CAS receives the values reset above.
  CopySettingsThroughCasCopier();
  return 1;
}

int32_t SendFocusText() {
  if (RemoteRefusedByExam()) return 1;
  // Zero-filled, so without a focused window an empty text is still sent.
  std::vector<char16_t> title(FOCUS_TEXT_MAX_UNITS + 1, 0);
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (focus) Cwindow::GetTitleText(focus, title.data(), FOCUS_TEXT_MAX_UNITS + 1);
  size_t units = 0;
  while (units < FOCUS_TEXT_MAX_UNITS && title[units]) ++units;
  std::vector<uint8_t> payload(units * 2);
  for (size_t i = 0; i < units; ++i) {
    // Low byte first whatever the processor's order: 0x4E2D goes out as 2D 4E.
    payload[2 * i] = uint8_t(title[i]);
    payload[2 * i + 1] = uint8_t(title[i] >> 8);
  }
  SendPcLinkMessage(LINK_COMMAND_FOCUS_TEXT, payload.data(), uint32_t(payload.size()));
  if (gDesktop) gDesktop->SetFlags(DESKTOP_UNCHANGED, 1);
  return 1;
}

void RemoteInputEnded() {
  if (gCalcState) EndRemoteInput(&gCalcState->persistent);
}
