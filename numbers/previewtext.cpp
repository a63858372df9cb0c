/*
 * Parses and evaluates a text, prints the value, and gives the value up only after the printing.
 */
#include "numbers/previewtext.h"

#include "language/printer/printer.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"

char16_t* EvaluatedPreviewText(const char16_t* text) {
  if (!text) return nullptr;
  CalcValue* value = ParseAndEvaluate(text);
  if (!value) return nullptr;
  char16_t* printed = ObjectToText(value, -1, -1, 0);
  ValueDestroyIfUnused(value);
  return printed;
}
