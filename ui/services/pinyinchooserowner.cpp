/*
 * Answers 0 for a pick and hands other codes back unchanged.
 */
#include "ui/services/pinyinchooserowner.h"

#include "ui/choosers/chooserflags.h"

int32_t PinyinChooserOwnerCallback(CChoose2*, int32_t code, intptr_t) { return code == CHOOSE_PICK ? 0 : code; }
