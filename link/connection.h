// The link API: what the main loop, the apps and the settings screens use of the link, on their
// own thread. Every function answers 0, null or false while there is no link manager or no
// device of the asked type.
#pragma once

#include <cstdint>

#include "link/linkmanager.h"

// The link manager, as the owner of the USB port; null before the port exists and after it ends.
CLinkManager* GetCurrentLink();
// The bytes waiting when the link's type is `type` (a calculator counts as a computer), else 0.
int32_t LinkBytesAvailable(uint32_t type);
int32_t PcLinkBytesAvailable();
// Up to n received bytes when the link's type is `type`; the link indicator is on meanwhile.
int32_t ReadLink(void* buffer, int32_t n, uint32_t type);
int32_t ReadPcLink(void* buffer, int32_t n);
// The first n computer-link bytes, left queued.
int32_t PeekPcLink(void* buffer, int32_t n);
// Sends the n bytes when the link's type is `type` and answers n; else 0. The indicator is on
// meanwhile. The order is never used.
int32_t WriteLink(const void* data, int32_t n, uint32_t type, const ByteOrder* order);
// The same, answering the record of the message's outcome (one reference, for
// CLinkManager::WaitSent); null when nothing was posted.
CSendRecord* WriteLinkTracked(const void* data, int32_t n, uint32_t type);
// Asks the computer link's driver for its idle report.
void FlushLink();
