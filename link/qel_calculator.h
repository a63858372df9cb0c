// The calculator as the USB host of another calculator (device type 4): numbered reports both
// ways, each received report answered by the acknowledgement report, no pause between reports.
#pragma once

#include "link/pc_link.h"

class CCalcLinkDriver : public CReportDriver {
 public:
  CCalcLinkDriver();
  static CUsbDriver* Create(CActor* owner, CUsbPort* port);
  int32_t Idle(uint32_t id, uintptr_t param);
  int32_t Connected(uint32_t id, uintptr_t param);
};

extern const DriverClassTable CALC_LINK_DRIVER_TABLE;
