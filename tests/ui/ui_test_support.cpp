/*
 * Gives window-system tests a clean start, a per-pixel count of what a span routine was handed,
 * and dumps of a root's pixels. The hash and both picture writers go through one row-by-row pixel
 * read, so they agree on order. The script runners hand a command line to the shell and collect
 * its output through a pipe.
 */
#include "ui_test_support.h"
#include "tests/support/test_paths.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "host/frame.h"
#include "platform/mirel/mirel_host.h"
#include "ui/uiglobals.h"

void UiTest::SetUp() {
  mirel::host::FailHeapAfter(-1);
  ResetUiGlobals();
}

// Runs after a failed test too, so a pending heap failure cannot leak into later code.
void UiTest::TearDown() { mirel::host::FailHeapAfter(-1); }

// The word carries the address of a PixelCounts, which must outlive the drawing call.
void CountingSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  auto* c = reinterpret_cast<PixelCounts*>(word);
  ++c->pieces;
  if (root != c->root) {
    ++c->foreignRoots;
    return;
  }
  EXPECT_TRUE(x1 <= x2 && y1 <= y2 && x1 >= 0 && y1 >= 0 && x2 < c->width && y2 < c->height)
      << "piece " << x1 << "," << y1 << " - " << x2 << "," << y2;
  // The expectation above does not stop the function, so the loops clamp to the root: with width
  // 10, a piece from x -2 to 12 counts only 0 to 9.
  for (int32_t y = y1 < 0 ? 0 : y1; y <= y2 && y < c->height; ++y)
    for (int32_t x = x1 < 0 ? 0 : x1; x <= x2 && x < c->width; ++x) ++c->counts[size_t(y) * c->width + x];
}

std::vector<uint16_t> RootPixels(const TBitmap* root) {
  std::vector<uint16_t> out;
  // Leaving here also keeps a negative size from becoming a huge size_t in the reserve.
  if (root->width <= 0 || root->height <= 0) return out;
  out.reserve(size_t(root->width) * root->height);
  for (int32_t y = 0; y < root->height; ++y)
    for (int32_t x = 0; x < root->width; ++x) out.push_back(ReadPixel(root, x, y));
  return out;
}

uint32_t RootHash(const TBitmap* root) { return devicefw_host::FrameHash(RootPixels(root)); }

std::string PicturePath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures";
  // With an error code the call does not throw; the path is returned either way.
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return (dir / name).string();
}

std::string DumpPng(const TBitmap* root, const std::string& name) {
  return devicefw_host::WritePng(PicturePath(name), RootPixels(root), uint32_t(root->width), uint32_t(root->height));
}

std::string DumpRgb555(const TBitmap* root, const std::string& name) {
  return devicefw_host::WriteRgb555(PicturePath(name), RootPixels(root));
}

std::string RunToolScript(const std::string& script, const std::string& arguments) {
  const std::string command = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/tools/" + script +
                              "' " + arguments + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    pclose(pipe);
  }
  return out;
}

// The size directly follows the closing quote, so a non-empty one needs a leading space to be a
// separate argument.
void MakeBoxFont(const std::string& path, const char* size) {
  const std::string own = path + "." + std::to_string(getpid());
  const std::string command = std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/ui/make_box_font.py' '" +
                              own + "'" + size + " 2>&1";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[256];
    // Draining the output lets the script finish without blocking on a full pipe.
    while (std::fgets(line, sizeof line, pipe)) {
    }
    pclose(pipe);
  }
  std::rename(own.c_str(), path.c_str());
}

std::string PythonOutput(const std::string& arguments) {
  std::string command = std::string(DEVICEFW_PYTHON) + " " + arguments + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    pclose(pipe);
  }
  return out;
}
