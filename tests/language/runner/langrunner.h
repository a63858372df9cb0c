// Test-only driver: one line of the language through the real parser, interpreter and printer.
#pragma once

#include <cstdint>
#include <string>

// The printed result of the line, "error N" for an error result, "parse error N" when the
// parser refused it. contextFlags are set in the evaluation context (0x200: a plot's evaluation).
std::u16string RunLanguageLine(const std::u16string& line, uint32_t contextFlags = 0);
