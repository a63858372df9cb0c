// The link layer's listener of the OS system notices: the USB plug and unplug codes go to the port.
#pragma once

#include <cstdint>

// The input pump calls it with (0x3000, code) after handling the notice itself.
class NoticeListener {
 public:
  virtual ~NoticeListener() = default;
  virtual void OnNotice(uint32_t id, uint32_t code);
};

// Makes the link layer's listener the core's notice listener.
void InstallNoticeListener();
