// The window system's part of the chooser window services: the focused window, message boxes, the
// chat window, drawing on chooser rows and the refusal icon. The chat's own state and its link
// come from the chat's owner (InstallChatAccess) and are kept when this part is installed again.
#pragma once

#include <cstdint>

struct ChatMessage;
class Cwindow;

void InstallChooserWindows();

struct ChatAccess {
  void (*accept)(Cwindow* chat) = nullptr;
  uint32_t* (*state)(Cwindow* chat) = nullptr;
  ChatMessage* (*composedMessage)(Cwindow* chat) = nullptr;
  int32_t (*transferPending)() = nullptr;
  int32_t (*sendPollRecord)(const ChatMessage* message) = nullptr;
};
void InstallChatAccess(const ChatAccess& access);
