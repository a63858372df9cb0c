// The data listener of the data-streamer sensor interface (device type 3): each received packet
// runs the receive handler of the streaming app, once the app has installed one (on the link
// manager's thread).
#pragma once

#include "link/linkmanager.h"

using StreamerDataHandler = void (*)();
void SetStreamerDataHandler(StreamerDataHandler handler);
StreamerDataHandler GetStreamerDataHandler();

class CStreamerListener : public CLinkDataListener {
 public:
  void OnDataReady() override;
};
