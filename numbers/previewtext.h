// The text a chooser shows as the value of its highlighted item.
#pragma once

// The text parsed, evaluated and printed in the default format: a new text (MemFree), null for a
// null text or when no memory could be had.
char16_t* EvaluatedPreviewText(const char16_t* text);
