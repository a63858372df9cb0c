/*
 * Wakes the main loop through its queue's event, requesting a redraw first unless quiet.
 */
#include "link/linknotify.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "link/connection.h"

void NotifyLinkData(int32_t quiet) {
  MessageQueue* queue = gMessageQueue;
  if (!gCalcState || !queue) return;
  if (quiet == 0) {
    gCalcState->redrawRequest.store(1);
    mirel::EventSignal(queue->event);
  }
  // Quiet calls get here too, so waiting bytes still wake the loop.
  if (PcLinkBytesAvailable() > 0 || (Links().linkDataAvailable && Links().linkDataAvailable() > 0))
    mirel::EventSignal(queue->event);
}
