/*
 * Compares a bitmap with its reference PNG, or rewrites the reference when the environment asks
 * for it. RootPixels flattens the bitmap row by row, and that order is shared by the comparison,
 * the difference picture and the PNG writer. References live in the source tree, while the
 * pictures made for a person to look at go into the build tree.
 */
#include "tests/eqw/support/golden_image.h"

#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/uishared/bitmaprecord.h"
#include "host/frame.h"

namespace eqwtest {

namespace {

std::string ReferencePath(const std::string& name) {
  return std::string(DEVICEFW_SOURCE_DIR) + "/tests/eqw/golden/" + name + ".png";
}

// Where ctest keeps its log.
std::string BesideTheLog(const std::string& file) {
  std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "Testing" / "Temporary";
  std::error_code ignored;
  // An existing directory is no error. The code is dropped because the picture is only an aid and
  // the test result does not depend on it.
  std::filesystem::create_directories(dir, ignored);
  return (dir / file).string();
}

}  // namespace

std::vector<uint16_t> RootPixels(const TBitmap* root) {
  std::vector<uint16_t> out;
  for (int32_t y = 0; y < root->height; ++y)
    for (int32_t x = 0; x < root->width; ++x) out.push_back(ReadPixel(root, x, y));
  return out;
}

std::string WritePicture(const TBitmap* root, const std::string& file) {
  const std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures";
  // A directory that can't be made shows up as the error of WritePng below.
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return devicefw_host::WritePng((dir / file).string(), RootPixels(root), uint32_t(root->width),
                                 uint32_t(root->height));
}

::testing::AssertionResult MatchesGolden(const TBitmap* root, const std::string& name) {
  std::vector<uint16_t> actual = RootPixels(root);
  uint32_t w = uint32_t(root->width), h = uint32_t(root->height);
  const char* update = std::getenv("DEVICEFW_UPDATE_GOLDEN");
  // Only the first character counts: "1" rewrites the reference and passes without comparing,
  // while "0" or an empty value compares as usual.
  if (update && update[0] == '1') {
    std::string error = devicefw_host::WritePng(ReferencePath(name), actual, w, h);
    if (!error.empty()) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  std::vector<unsigned char> reference;
  unsigned rw = 0, rh = 0;
  // Decoding to 8-bit RGB gives three bytes a pixel whatever the PNG's own format, so pixel i
  // starts at 3 * i.
  unsigned error = lodepng::decode(reference, rw, rh, ReferencePath(name), LCT_RGB, 8);
  std::string actualPath = BesideTheLog(name + ".actual.png");
  // The sizes must agree before the loop below, which indexes the reference by the actual
  // picture's pixel count. No difference picture is made here, as the pixels would not line up.
  if (error || rw != w || rh != h) {
    devicefw_host::WritePng(actualPath, actual, w, h);
    return ::testing::AssertionFailure() << "no reference of " << w << " x " << h << " for " << name
                                         << "; the picture is " << actualPath;
  }
  std::vector<uint16_t> diff(actual.size());
  size_t differing = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    uint8_t rgb[3];
    // The 15-bit pixel is widened to the reference's 8 bits a channel before comparing.
    devicefw_host::ExpandRgb555(actual[i], rgb);
    bool same = rgb[0] == reference[3 * i] && rgb[1] == reference[3 * i + 1] && rgb[2] == reference[3 * i + 2];
    differing += same ? 0 : 1;
    // In RGB555, 0x4210 is 16 in each channel, a mid grey, and 0x7C00 is full red.
    diff[i] = same ? uint16_t(0x4210) : uint16_t(0x7C00);
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  std::string diffPath = BesideTheLog(name + ".diff.png");
  devicefw_host::WritePng(actualPath, actual, w, h);
  devicefw_host::WritePng(diffPath, diff, w, h);
  return ::testing::AssertionFailure() << differing << " pixels differ from " << ReferencePath(name) << "; see "
                                       << actualPath << " and " << diffPath;
}

}  // namespace eqwtest
