// Golden images: a root bitmap compared pixel for pixel with a checked-in PNG of tests/eqw/golden.
// On a difference the actual picture and a difference picture (changed pixels red on grey) are
// written beside the test log. DEVICEFW_UPDATE_GOLDEN=1 writes the reference instead, on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct TBitmap;

namespace eqwtest {

// The root's pixels, rows top to bottom.
std::vector<uint16_t> RootPixels(const TBitmap* root);
::testing::AssertionResult MatchesGolden(const TBitmap* root, const std::string& name);
// Writes the root as build/pictures/FILE to look at; "" or the error.
std::string WritePicture(const TBitmap* root, const std::string& file);

}  // namespace eqwtest
