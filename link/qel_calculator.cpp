#include "link/qel_calculator.h"

#include "link/message_queue.h"
#include "link/usb_ids.h"

const DriverClassTable CALC_LINK_DRIVER_TABLE = {
    static_cast<CUsbDriver::StateHandler>(&CCalcLinkDriver::Idle),
    static_cast<CUsbDriver::StateHandler>(&CCalcLinkDriver::Connected),
    {DEVICE_TYPE_CALCULATOR, USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR},
};

// A device-side calculator runs the computer driver, which numbers every report 0: its messages
// are taken too.
CCalcLinkDriver::CCalcLinkDriver() : CReportDriver(REPORT_ACK, true) { state = CALC_LINK_DRIVER_TABLE.idle; }

CUsbDriver* CCalcLinkDriver::Create(CActor*, CUsbPort*) { return new CCalcLinkDriver; }

int32_t CCalcLinkDriver::Idle(uint32_t id, uintptr_t param) {
  return IdleConvention(id, param, CALC_LINK_DRIVER_TABLE.connected);
}

int32_t CCalcLinkDriver::Connected(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_DETACH: DetachStep(CALC_LINK_DRIVER_TABLE.idle); return 1;
    case MSG_LINK_SEND: {
      auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
      SendReports(buffer, true, false);
      buffer->Release();
      return 1;
    }
    case MSG_LINK_RECEIVED: {
      auto* report = reinterpret_cast<CSerialBuffer*>(param);
      Receive(report);
      report->Release();
      return 1;
    }
    default: return 0;
  }
}

void CCalcLinkDriver::Receive(CSerialBuffer* report) {
  CSerialBuffer* whole = nullptr;
  if (!TakeReport(report->cursor.Data() + report->cursor.Position(), report->cursor.Size(), &whole)) return;
  WriteControlReport();
  if (!whole) return;
  if (owner)
    owner->Post(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(whole));
  else
    whole->Release();
}
