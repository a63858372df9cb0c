// The classroom wireless adapter on the calculator's USB host port (device type 2): it scans the
// radio channels for network beacons, joins the network the user picks and carries computer-link
// messages over it through a reliable packet channel, answering the network's polls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/connect_marshal.h"
#include "link/message_timer.h"
#include "link/pack_data_marshal.h"
#include "link/rf_mode.h"
#include "link/rf_proto_marshal.h"
#include "link/usb_device.h"

class CSerialBuffer;

class CWirelessAdapterDriver : public CUsbDriver, public CFrameWriter {
 public:
  CWirelessAdapterDriver();
  ~CWirelessAdapterDriver() override;
  static CUsbDriver* Create(CActor* owner, CUsbPort* port);
  // Detaches, stale timer messages and sends are the same in every state; frames are released
  // after their state read them.
  void Dispatch(uint32_t id, uintptr_t param) override;

  // One handler per state, in the table's order.
  int32_t Idle(uint32_t id, uintptr_t param);
  int32_t Attached(uint32_t id, uintptr_t param);
  int32_t Scanning(uint32_t id, uintptr_t param);
  int32_t JoinWait(uint32_t id, uintptr_t param);
  int32_t JoinBackOff(uint32_t id, uintptr_t param);
  int32_t JoinSent(uint32_t id, uintptr_t param);
  int32_t Receiving(uint32_t id, uintptr_t param);
  int32_t Resync(uint32_t id, uintptr_t param);
  int32_t Sending(uint32_t id, uintptr_t param);
  int32_t Leaving(uint32_t id, uintptr_t param);
  int32_t Connected(uint32_t id, uintptr_t param);

  uint32_t WriteFrame(const uint8_t* frame, uint32_t length) override;
  RfState State() const { return rfState_; }

  CMessageTimer timer;
  uint8_t channelNo = 0;
  uint8_t networkId = 0;
  std::u16string networkName;
  DeviceRecord device;
  std::unique_ptr<CReliableChannel> channel;
  // Where the driver's own messages and its timer go: the port (a test puts its pump there).
  CActor* portActor = nullptr;

 private:
  void SetState(RfState next);
  void Send(std::initializer_list<uint8_t> bytes);
  void SendFrame(const std::vector<uint8_t>& frame);
  void Arm(uint32_t param, uint32_t ms);
  void PostOwner(uint32_t id, uintptr_t param);
  void PostPort(uint32_t id, uintptr_t param);
  void StartScanning();
  void TuneNextChannel();
  void EnterConnected();
  void StartResync();
  void StartLeaving();
  void Leave();
  bool SilentTooLong() const;
  // The frame of a MSG_LINK_RECEIVED, decoded within its bytes.
  static RfFrame FrameOf(uintptr_t param);
  static const uint8_t* FrameBytes(uintptr_t param, size_t* size);
  void PostVersion(const RfFrame& frame);
  void Join(uintptr_t param);
  void QueueSend(CSerialBuffer* buffer);
  void TakeData(const RfFrame& frame);
  int32_t JoinedCommon(uint32_t id, uintptr_t param);
  int32_t Detach();

  RfState rfState_ = RfState::IDLE;
};

extern const DriverClassTable RF_DONGLE_DRIVER_TABLE;
