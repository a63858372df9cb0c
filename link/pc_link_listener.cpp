/*
 * Passes the link's data-ready callback on to the main loop through NotifyLinkData.
 */
#include "link/pc_link_listener.h"

#include "link/linknotify.h"

void CPcLinkListener::OnDataReady() { NotifyLinkData(0); }
