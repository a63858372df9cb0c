/*
 * Replaces the core's link sender with one that keeps header and payload of each message in a list
 * and returns 1. The list is static because the sender is a lambda without captures.
 */
#include "link_test_support.h"

#include <cstdio>

#include "core/eventloop/corelinks.h"
#include "core/linkobjects/filemessage.h"

std::vector<std::vector<uint8_t>>& LinkTest::Sent() {
  static std::vector<std::vector<uint8_t>> sent;
  return sent;
}

void LinkTest::SetUp() {
  WindowTest::SetUp();
  // The list outlives each test, so without this a test would find its predecessor's messages.
  Sent().clear();
  CoreLinks links = Links();
  links.sendPcLinkMessage = [](uint8_t command, const uint8_t* payload, uint32_t length) -> int32_t {
    std::vector<uint8_t> message(LINK_HEADER_BYTES + length);
    MakePcLinkHeader(message.data(), command, length);
    for (uint32_t i = 0; i < length; ++i) message[LINK_HEADER_BYTES + i] = payload[i];
    Sent().push_back(message);
    return 1;
  };
  InstallCoreLinks(links);
}

std::string SaveMessage(const std::vector<uint8_t>& message, const std::string& name) {
  std::string path = PicturePath(name);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(message.data(), 1, message.size(), f);
    std::fclose(f);
  }
  return path;
}
