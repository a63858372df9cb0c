// What the menu, chooser and form callbacks of the language reach in the window system and in the
// views that own them: the focused window, message boxes, the chat window and its link, drawing on
// a chooser row and the refusal icon. The window system installs its part at start and each view
// adds its own; a null entry is a piece that is not there, and the callback then does nothing.
#pragma once

#include <cstdint>

class Cwindow;
class CChoose2;
struct WindowEvent;

// The chat's composed message: flags (bit 0 marks a message handed to the link) and its bytes.
struct ChatMessage {
  uint32_t flags = 0;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
};
constexpr uint32_t CHAT_MESSAGE_SENT = 1u << 0;
// The chat state word: while both are set a message is under way and no other may go.
constexpr uint32_t CHAT_STATE_SENDING = 1u << 1;
constexpr uint32_t CHAT_STATE_SENT = 1u << 2;

struct ChooserWindowServices {
  // ---- The window system ----
  Cwindow* (*focus)() = nullptr;                                 // CDesktop::GetFocus
  int32_t (*isMessageBox)(Cwindow* window) = nullptr;            // a CMessageBox
  void (*closeMessageBox)(Cwindow* box, int32_t result) = nullptr;  // CMessageBox::Close
  void (*flashErrorIcon)() = nullptr;
  int32_t (*isDialogNavigationKey)(const WindowEvent* event) = nullptr;
  void (*redrawCoreWindow)() = nullptr;  // the core object's window marked for redraw
  // Drawing on a chooser row: a theme colour, a filled box, a horizontal line, a text in the row
  // colours (ink in bits 0-15, paper in 16-31) cut to width (→ the x after it), a text's width and
  // the row font's line height; the size text of a byte count.
  uint16_t (*themeColour)(uint32_t id) = nullptr;
  void (*fillRect)(CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour) = nullptr;
  void (*horizontalLine)(CChoose2* chooser, int32_t x1, int32_t x2, int32_t y, uint16_t colour) = nullptr;
  int32_t (*drawText)(CChoose2* chooser, const char16_t* text, int32_t x, int32_t y, int32_t width,
                      uint32_t colours) = nullptr;
  int32_t (*textWidth)(const char16_t* text) = nullptr;
  int32_t (*lineHeight)() = nullptr;
  void (*sizeText)(uint32_t bytes, char16_t* out, int32_t capacity) = nullptr;

  // ---- The chat window and its link ----
  Cwindow* (*chatWindow)() = nullptr;          // the one chat window, null while none is open
  void (*chatAccept)(Cwindow* chat) = nullptr;  // its accept operation
  int32_t (*openChatReply)() = nullptr;        // the reply entry at half the screen's width
  uint32_t* (*chatState)(Cwindow* chat) = nullptr;
  ChatMessage* (*composedMessage)(Cwindow* chat) = nullptr;
  int32_t (*transferPending)() = nullptr;
  int32_t (*sendPollRecord)(const ChatMessage* message) = nullptr;

  // ---- The current view ----
  // Its view type and subtype (the spreadsheet is 16, 2); 0 when it has none.
  int32_t (*viewKind)(int32_t* type, int32_t* subtype) = nullptr;
};

const ChooserWindowServices& GetChooserWindowServices();
// Replaces the whole table.
void InstallChooserWindowServices(const ChooserWindowServices& services);
// The error icon through the table (nothing when it is not installed).
void ChooserFlashError();
