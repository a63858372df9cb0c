// Runs an independent oracle script (system Python, which has the decimal module and mpmath) over a
// file of cases that a test wrote, and hands back its exit code and what it printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace testsupport {

struct OracleResult {
  int exitCode = -1;
  std::string output;
};

// A fresh path in the test's temporary folder; the caller writes the cases there.
inline std::string TempCaseFile(const std::string& stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  return base + "/devicefw-" + stem + "-" + std::to_string(::getpid()) + ".txt";
}

// script: path relative to the source root, e.g. "tests/numbers/oracles/bcd_arith.py".
inline OracleResult RunOracle(const std::string& script, const std::string& caseFile,
                              const std::string& extraArgs = "") {
  std::string cmd = std::string(DEVICEFW_PYTHON) + " " + DEVICEFW_SOURCE_DIR + "/" + script + " " +
                    caseFile + " " + extraArgs + " 2>&1";
  OracleResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace testsupport
