/*
 * Passes four USB codes from the OS notices on to the port and drops other ids and codes;
 * InstallNoticeListener copies the current core links and replaces just the listener entry,
 * keeping the rest.
 */
#include "link/mirel_event.h"

#include "core/eventloop/corelinks.h"
#include "link/usb_subsystem.h"

namespace {

NoticeListener g_listener;

void ForwardNotice(uint32_t id, uint32_t code) { g_listener.OnNotice(id, code); }

}  // namespace

void NoticeListener::OnNotice(uint32_t id, uint32_t code) {
  if (id != MSG_OS_USB_EVENT) return;
  if (code != USB_EVENT_HOST_ATTACH && code != USB_EVENT_DEVICE_ATTACH && code != USB_EVENT_ENDED &&
      code != USB_EVENT_ENDED_TOO)
    return;
  CUsbPort::PostOsUsbEvent(code);
}

void InstallNoticeListener() {
  CoreLinks links = Links();
  links.noticeListener = ForwardNotice;
  InstallCoreLinks(links);
}
