/*
 * Turns what was typed into a message window's fields into calculator values when the window is
 * committed. One path stores all fields, one stores a single field after checking its type, and
 * one builds a MAKELIST call and hands the result to the statistics column target. With commit 0
 * they return 1 and change nothing. Input that cannot be used gives 0 after a flash or message,
 * with the values held by the fields unchanged.
 */
#include "ui/forms/formvalues.h"

#include <string>
#include <vector>

#include "core/memory.h"
#include "numbers/bcdcomplex.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/packed.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"
#include "ui/forms/messagewindow.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t TEXT_SYNTAX_ERROR = 669;
constexpr uint32_t TEXT_INVALID = 671;

// Empty until a target is installed; MakeListIntoColumn then ends with the invalid-input message.
StatColumnTarget g_columnTarget;

// For values on which no reference has been taken; counted ones go through ValueRelease.
void Release(CalcValue* v) {
  if (v) ValueDestroyIfUnused(v);
}

// The value a field's contents stand for: an error object when they stand for none.
CalcValue* FieldValue(const MessageFieldNode* node) {
  // A number field already carries its number in the node; other fields are evaluated from their
  // text, a null text counting as empty.
  if (node->field->kind == MESSAGE_FIELD_NUMBER) return BcdToObject(&node->value, 0, 1);
  return ParseAndEvaluate(node->text ? node->text : u"");
}

// v as the type wanted (complex or real), evaluated first; null when it cannot be.
CalcValue* Converted(CalcValue* v, int8_t type) {
  CalcValue* value = EvaluateReleasing(v);
  // An error comes back as it is, so callers must test the result for an error as well as for
  // null.
  if (ValueIsError(value) || ValueTypeOf(value) == uint8_t(type)) return value;
  CalcValue* out = nullptr;
  if (type == VALUE_COMPLEX) {
    BcdComplex z{};
    if (ValueToBcdComplex(value, &z)) out = NewComplex(&z, 0);
  } else if (type == VALUE_REAL) {
    BcdReal r{};
    if (ObjectToBcd(value, &r)) out = BcdToObject(&r, 0, 1);
  }
  // A converted result is a new object, so the evaluated source is no longer needed whether or not
  // the conversion worked.
  Release(value);
  return out;
}

}  // namespace

const StatColumnTarget& GetStatColumnTarget() { return g_columnTarget; }
void InstallStatColumnTarget(const StatColumnTarget& target) { g_columnTarget = target; }

int32_t FormFieldsToValues(CMessageWindow* form, int32_t commit) {
  if (!commit) return 1;
  if (!form || !form->description) return 0;
  const uint32_t n = form->description->fieldCount;
  // Values are first made for all fields and only then stored. If the third field fails, the first
  // two still hold their old values.
  std::vector<CalcValue*> made(n, nullptr);
  for (uint32_t i = 0; i < n; ++i) {
    MessageFieldNode* node = form->Field(i);
    // Chooser fields have no typed value; their slot stays null and the second loop passes over
    // them.
    if (!node || node->field->kind == MESSAGE_FIELD_CHOOSER) continue;
    CalcValue* v = FieldValue(node);
    if (!v || ValueIsError(v)) {
      Release(v);
      for (CalcValue* m : made)
        if (m) ValueRelease(m);
      FlashUiError();
      return 0;
    }
    // This reference keeps the value alive while later fields are evaluated; it is dropped once
    // the node holds its own.
    ValueAddRef(v);
    made[i] = v;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (!made[i]) continue;
    MessageFieldNode* node = form->Field(i);
    AssignValueRef(&node->held, made[i]);
    ValueRelease(made[i]);
  }
  form->valuesSet = 1;
  return 1;
}

int32_t CommitTypedField(CMessageWindow* form, uint32_t index, const char16_t* previousText, int32_t commit) {
  if (!commit) return 1;
  MessageFieldNode* node = form ? form->Field(index) : nullptr;
  if (!node) return 0;
  CalcValue* v = ParseAndEvaluateCall(node->text ? node->text : u"");
  // A negative type accepts a value of any type; otherwise a mismatch gets one attempt at
  // conversion.
  const int8_t wanted = node->field->valueType;
  if (v && !ValueIsError(v) && wanted >= 0 && ValueTypeOf(v) != uint8_t(wanted)) v = Converted(v, wanted);
  if (!v || ValueIsError(v) || (wanted >= 0 && ValueTypeOf(v) != uint8_t(wanted))) {
    Release(v);
    FlashUiError();
    // Puts back the text from before the edit, so the field again agrees with the value it still
    // holds.
    form->SetFieldText(index, previousText);
    return 0;
  }
  AssignValueRef(&node->held, v);
  return 1;
}

int32_t MakeListIntoColumn(CMessageWindow* form, int32_t commit) {
  if (!commit) return 1;
  if (!form || !form->description || form->description->fieldCount < MAKELIST_FIELD_COUNT) return 0;
  std::u16string text = u"MAKELIST(";
  for (uint32_t i = 0; i < MAKELIST_FIELD_COUNT; ++i) {
    char16_t* t = form->FieldText(i);
    text += (t ? t : u"");
    text += u',';
    MemFree(t);
  }
  // Each field added a comma after its text, so the last one becomes the closing bracket: "A,B,"
  // ends as "A,B)".
  text.back() = u')';
  // Parsed apart from the evaluation: a syntax error has its own message.
  CalcValue* parsed = nullptr;
  // Stores the tree with a reference in parsed; returning null reports no error to the parser.
  ValueSetter keep{[](CalcValue** slot, CalcValue* v) -> CalcValue* {
                     AssignValueRef(slot, v);
                     return nullptr;
                   },
                   &parsed};
  if (CalcValue* error = ParseTextInto(keep, text.c_str())) {
    Release(error);
    ShowMessageBox(TEXT_SYNTAX_ERROR, nullptr, nullptr, 0);
    return 0;
  }
  ValueDecRef(parsed);  // the evaluation takes the tree over
  CalcValue* list = EvaluateReleasing(parsed);
  if (!list || ValueTypeOf(list) != VALUE_LIST || AsList(list)->itemCount == 0) {
    Release(list);
    ShowMessageBox(TEXT_INVALID, nullptr, nullptr, 0);
    return 0;
  }
  const uint32_t count = AsList(list)->itemCount;
  if (count > MAKELIST_MAX_ITEMS) {
    Release(list);
    ShowMessageBox(TEXT_SIZE_LIMIT_REACHED, nullptr, nullptr, 0);
    return 0;
  }
  // Rounds up to whole blocks: if a block were 10 items, 21 items would get room for 30 and 20 for
  // exactly 20.
  const uint32_t capacity = (count + COLUMN_BLOCK - 1) / COLUMN_BLOCK * COLUMN_BLOCK;
  auto* column = static_cast<uint64_t*>(MemAlloc(size_t(capacity) * sizeof(uint64_t)));
  bool ok = column != nullptr;
  // Stops at the first item that is not convertible to a real, and the column is then discarded as
  // a whole.
  for (uint32_t i = 0; ok && i < count; ++i) {
    BcdReal r{};
    ok = ObjectToBcd(AsList(list)->items[i], &r);
    if (ok) column[i] = BcdToPacked(&r);
  }
  Release(list);
  const StatColumnTarget& target = GetStatColumnTarget();
  // An accepted column belongs to the target from here on; otherwise it is freed below.
  if (!ok || !target.replaceSelectedColumn || !target.replaceSelectedColumn(column, count, capacity)) {
    MemFree(column);
    ShowMessageBox(TEXT_INVALID, nullptr, nullptr, 0);
    return 0;
  }
  return 1;
}
