// The two settings that the text services read on every call: the interface language (1 English,
// 2 Chinese, 3 French, 4 German, 5 Spanish, 6 Dutch, 7 Portuguese) and the number-format word,
// whose bits say where a comma is the decimal mark. The core object publishes its values here.
#pragma once

#include <cstdint>

uint32_t CurrentLanguage();
void SetCurrentLanguage(uint32_t language);

uint32_t CurrentNumberFormatWord();
void SetCurrentNumberFormatWord(uint32_t word);
