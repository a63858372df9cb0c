/*
 * Lets programs read and write calculator settings as values. The Run functions turn a stored
 * field into a value. The Store functions convert the value given, check it, write the field and
 * hand back a result, or an error constant if something is refused. Home settings, Ans and the app
 * mode words each have their own storage, but a changed app word or one of four Home settings is
 * passed on to the CAS through one shared, optional callback.
 */
#include "numbers/settingsvars.h"

#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace {

void (*g_copySettingsToCas)() = nullptr;

constexpr int32_t BITS_MAX = 64;
constexpr int32_t SIGNED_BITS_MAX = 63;  // a signed integer keeps its sign bit within 63 bits

struct Range {
  int64_t low, high;
};

// The ranges of the settings that a store checks; Complex and Signed take any integer.
bool SettingRange(HomeSetting s, Range* r) {
  switch (s) {
    case HomeSetting::Angle: *r = {0, 1}; return true;
    case HomeSetting::Format: *r = {0, 3}; return true;
    case HomeSetting::Digits: *r = {0, 11}; return true;
    case HomeSetting::Language: *r = {1, 7}; return true;
    case HomeSetting::Entry: *r = {0, 2}; return true;
    case HomeSetting::Base: *r = {0, 3}; return true;
    case HomeSetting::Bits: *r = {1, BITS_MAX}; return true;
    default: return false;
  }
}

// The sign of the width byte is the signed flag: 32 becomes -32, and 64 is cut to -63.
int8_t SignedWidth(int32_t magnitude) {
  return int8_t(-(magnitude > SIGNED_BITS_MAX ? SIGNED_BITS_MAX : magnitude));
}

// The RPN-mode result stands for Ans only while RPN entry is in force and the home view is idle.
bool RpnEntryActive(const CalcState* core) { return CalcState::IsRpnEntryActive(core) != 0; }

}  // namespace

int32_t ReadHomeSetting(const PersistentBlock& b, HomeSetting s) {
  switch (s) {
    case HomeSetting::Angle: return b.homeAngle;
    case HomeSetting::Format: return b.homeFormat;
    case HomeSetting::Digits: return b.homeDigits;
    case HomeSetting::Complex: return (b.homeComplex & 1) ? 1 : 0;
    case HomeSetting::Language: return b.language;
    case HomeSetting::Entry: {
      uint32_t e = (b.flags & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT;
      // Field values above 1 read alike, as 2.
      return e <= 1 ? int32_t(e) : 2;
    }
    case HomeSetting::Base: return b.base;
    case HomeSetting::Bits: return b.bits;
    case HomeSetting::Signed: return b.bits < 0 ? 1 : 0;
  }
  return 0;
}

int32_t StoreHomeSetting(PersistentBlock* b, HomeSetting s, int64_t n) {
  Range r;
  // The test is made on the 64-bit n, before the casts below narrow it; otherwise 2^32 would wrap
  // to 0 and pass as a legal angle setting.
  if (SettingRange(s, &r) && (n < r.low || n > r.high)) return ERROR_INVALID_INPUT;
  switch (s) {
    case HomeSetting::Angle: b->homeAngle = int32_t(n); break;
    case HomeSetting::Format: b->homeFormat = int32_t(n); break;
    case HomeSetting::Digits: b->homeDigits = int32_t(n); break;
    case HomeSetting::Complex:
      // Only bit 0 belongs to this setting; the other bits of homeComplex are kept.
      b->homeComplex = n != 0 ? (b->homeComplex | 1) : (b->homeComplex & ~1);
      break;
    case HomeSetting::Language: b->language = int32_t(n); break;
    case HomeSetting::Entry:
      b->flags = (b->flags & ~FLAGS_ENTRY_MASK) | (uint32_t(n) << FLAGS_ENTRY_SHIFT);
      break;
    case HomeSetting::Base: b->base = uint8_t(n); break;
    case HomeSetting::Bits: b->bits = int8_t(n); break;
    case HomeSetting::Signed: {
      int32_t magnitude = b->bits < 0 ? -int32_t(b->bits) : b->bits;
      // Going signed can lose a bit for good: 64 is stored as -63, and switching back to unsigned
      // gives 63.
      b->bits = n != 0 ? SignedWidth(magnitude) : int8_t(magnitude);
      break;
    }
  }
  return 0;
}

CalcValue* RunHomeSettingVariable(const CalcState* core, HomeSetting s) {
  if (!core) return ErrorConstant(ERROR_INVALID_INPUT);
  return IntToObject(ReadHomeSetting(core->persistent, s), 0);
}

CalcValue* StoreHomeSettingVariable(CalcState* core, HomeSetting s, CalcValue* v) {
  if (!core) return ErrorConstant(ERROR_INVALID_INPUT);
  int64_t n = 0;
  if (!v || !ObjectToInt64(v, &n, false)) return ErrorConstant(ERROR_BAD_ARGUMENT_TYPE);
  int32_t status = StoreHomeSetting(&core->persistent, s, n);
  if (status) return ErrorConstant(uint8_t(status));
  bool casSetting = s == HomeSetting::Angle || s == HomeSetting::Format || s == HomeSetting::Digits ||
                    s == HomeSetting::Complex;
  // The copier takes no arguments, so it has to run after the block has been written.
  if (casSetting && g_copySettingsToCas) g_copySettingsToCas();
  return v;
}

CalcValue* RunAnsVariable(CalcState* core) {
  if (!core) return ErrorConstant(ERROR_INVALID_INPUT);
  CalcValue* result = RpnEntryActive(core) ? core->rpnAnsList : core->ans;
  if (result) return result;
  // A missing Ans reads as the empty text.
  CalcValue* empty = NewStringFromTextN(u"", 0, false);
  return empty ? empty : ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
}

CalcValue* StoreAnsVariable(CalcState* core, CalcValue* v) {
  if (!core || !v) return ErrorConstant(ERROR_INVALID_INPUT);
  CalcValue** holder = &core->ans;
  CalcValue* result = v;
  if (RpnEntryActive(core)) {
    result = NewList(1);
    if (ValueIsError(result)) return result;
    ListSetItem(result, 0, v);
    holder = &core->rpnAnsList;
  }
  // The new result gets its reference before the old one is released. When Ans is stored into
  // itself both are the same object, and releasing first could destroy it.
  ValueAddRef(result);
  if (*holder) ValueRelease(*holder);
  *holder = result;
  return result;
}

// The -1 doubles as the selector check: both app mode functions test for it before they index
// words.
int32_t AppModeWordLimit(int32_t selector) {
  static constexpr int32_t LIMITS[APP_MODE_WORD_COUNT] = {2, 4, 11, 2};
  return selector >= 0 && selector < APP_MODE_WORD_COUNT ? LIMITS[selector] : -1;
}

CalcValue* RunAppModeVariable(const int32_t* words, int32_t selector) {
  if (!words || AppModeWordLimit(selector) < 0) return ErrorConstant(ERROR_INVALID_INPUT);
  return IntToObject(words[selector], 0);
}

CalcValue* StoreAppModeVariable(int32_t* words, int32_t selector, CalcValue* v) {
  int32_t limit = AppModeWordLimit(selector);
  BcdReal x;
  if (!words || limit < 0 || !v || !ObjectToBcd(v, &x) || !BcdIsNonNegativeInteger(&x))
    return ErrorConstant(ERROR_INVALID_INPUT);
  int32_t n = BcdToInt(&x);
  if (n < 0 || n > limit) return ErrorConstant(ERROR_INVALID_INPUT);
  words[selector] = n;
  // Comes after the word is written, so that the copier finds the new value.
  CopySettingsThroughCasCopier();
  return v;
}

void SetCasSettingsCopier(void (*copySettingsToCas)()) { g_copySettingsToCas = copySettingsToCas; }

void CopySettingsThroughCasCopier() {
  if (g_copySettingsToCas) g_copySettingsToCas();
}
