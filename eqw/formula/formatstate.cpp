/*
 * Value initialisation leaves wrap width and mask zero; formats follow.
 */
#include "eqw/formula/formatstate.h"

FormatState DefaultDocumentFormatState() {
  FormatState state{};
  state.paragraph = ParagraphFormat{0, 0};
  state.text = DefaultTextFormat();
  return state;
}
