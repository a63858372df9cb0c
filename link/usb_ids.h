// The device types of the link layer and the USB identifiers that name them. The maker's vendor
// identifier and its two product identifiers are values of this system's own.
#pragma once

#include <cstdint>

constexpr uint32_t DEVICE_TYPE_COMPUTER = 1;    // the calculator is the USB device of a computer
constexpr uint32_t DEVICE_TYPE_WIRELESS = 2;    // the classroom wireless adapter
constexpr uint32_t DEVICE_TYPE_STREAMER = 3;    // the data-streamer sensor interface
constexpr uint32_t DEVICE_TYPE_CALCULATOR = 4;  // another calculator (this one is the USB host)

constexpr uint16_t USB_VENDOR_MAKER = 0x6D72;
constexpr uint16_t USB_PRODUCT_WIRELESS_ADAPTER = 0x0A01;
constexpr uint16_t USB_PRODUCT_CALCULATOR = 0x0C01;
constexpr uint16_t USB_VENDOR_STREAMER = 0x1F0C;
constexpr uint16_t USB_PRODUCT_STREAMER = 0x2000;
