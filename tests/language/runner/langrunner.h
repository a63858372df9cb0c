// Test-only driver: one line of the language through the real parser, interpreter and printer.
#pragma once

#include <string>

// The printed result of the line, "error N" for an error result, "parse error N" when the
// parser refused it.
std::u16string RunLanguageLine(const std::u16string& line);
