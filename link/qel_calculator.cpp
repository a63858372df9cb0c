/*
 * Joins a two-state driver to the shared report driver. The table supplies both handlers: the
 * constructor starts in Idle, which passes the connected handler to IdleConvention, and Connected
 * handles detaching itself, going back to Idle, and leaves other messages to Carry.
 */
#include "link/qel_calculator.h"

#include "link/message_queue.h"
#include "link/usb_ids.h"

const DriverClassTable CALC_LINK_DRIVER_TABLE = {
    static_cast<CUsbDriver::StateHandler>(&CCalcLinkDriver::Idle),
    static_cast<CUsbDriver::StateHandler>(&CCalcLinkDriver::Connected),
    {DEVICE_TYPE_CALCULATOR, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR},
};

CCalcLinkDriver::CCalcLinkDriver() : CReportDriver(false) { state = CALC_LINK_DRIVER_TABLE.idle; }

CUsbDriver* CCalcLinkDriver::Create(CActor*, CUsbPort*) { return new CCalcLinkDriver; }

int32_t CCalcLinkDriver::Idle(uint32_t id, uintptr_t param) {
  return IdleConvention(id, param, CALC_LINK_DRIVER_TABLE.connected);
}

int32_t CCalcLinkDriver::Connected(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_DETACH: DetachStep(CALC_LINK_DRIVER_TABLE.idle); return 1;
    default: return Carry(id, param);
  }
}
