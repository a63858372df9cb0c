// The data listener of the computer link (device types 1 and 4, and a joined wireless network):
// received messages wake the main loop, which runs the link's commands.
#pragma once

#include "link/linkmanager.h"

class CPcLinkListener : public CLinkDataListener {
 public:
  void OnDataReady() override;
};
