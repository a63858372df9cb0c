#pragma once
// Where the tests find their scripts, fixtures and outputs (written by CMake into the build folder).
// The test programs reach these as DEVICEFW_SOURCE_DIR, DEVICEFW_BINARY_DIR and DEVICEFW_PYTHON.
namespace devicefw_test_paths {
extern const char sourceDir[];
extern const char binaryDir[];
extern const char python[];
}
