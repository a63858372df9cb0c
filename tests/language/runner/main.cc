// language_runner: evaluates each line of its input (UTF-8, one expression a line) through the
// real parser and interpreter and prints "line => result". Reads the files given, or stdin.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "core/calcstate.h"
#include "core/stringutil.h"
#include "language/languageservices.h"
#include "runner/langrunner.h"

namespace {

std::u16string FromUtf8(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  out.resize(Utf8ToWide(s.c_str(), out.data(), s.size()));
  return out;
}

std::string ToUtf8(const std::u16string& s) {
  std::string out(3 * s.size() + 1, '\0');
  out.resize(WideToUtf8(s.c_str(), out.data(), s.size()));
  return out;
}

void RunStream(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::cout << line << " => " << ToUtf8(RunLanguageLine(FromUtf8(line))) << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The variables and the exam state live in the core object.
  CalcState core;
  gCalcState = &core;
  InstallLanguageServices();
  if (argc < 2) {
    RunStream(std::cin);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    FILE* probe = std::fopen(argv[i], "r");
    if (!probe) {
      std::cerr << "language_runner: cannot read " << argv[i] << "\n";
      return 1;
    }
    std::fclose(probe);
    std::ifstream file(argv[i]);
    RunStream(file);
  }
  return 0;
}
