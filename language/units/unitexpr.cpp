/*
 * Turns typed unit text into three-byte factors and turns such factors back into text. Reading is
 * a recursive descent: ScanUnitExpression runs a UnitScanner whose groups and factors append to
 * one caller-supplied array, and a division or a group's exponent then rescales the part of the
 * array that it covers. ParseUnitExpression wraps the scan and builds the value or the error.
 * UnitTextLength and UnitText run the same WriteFactors, once counting and once storing, so the
 * measured length and the written text agree.
 */
#include "language/units/unitexpr.h"

#include "language/compiledform.h"
#include "language/errors.h"
#include "language/units/unittable.h"

namespace {

constexpr char16_t SQUARE_MARK = 0x00B2;
constexpr char16_t MINUS_SIGN = 0x2212;
constexpr char16_t DEGREE_SIGN = 0x00B0;
constexpr char16_t ANGSTROM_LETTER = 0x00C5;
constexpr char16_t MICRO_SIGN = 0x00B5;

// The micro sign is read too: it is a prefix character and computed units print it.
bool IsNameUnit(char16_t c) {
  // The digit 2 belongs to names because of inH2O; as a result "m2" is scanned as one name and
  // refused, not read as a square.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == DEGREE_SIGN || c == ANGSTROM_LETTER ||
         c == MICRO_SIGN || c == u'2';
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The unit that is not menu only and whose whole name is the n units at text; -1 for none.
int32_t ReadableUnit(const char16_t* text, uint32_t n) {
  const UnitRecord* table = UnitTable();
  for (int32_t i = 0; i < UNIT_COUNT; ++i) {
    const UnitRecord& u = table[i];
    // Skipping these rows sends "cm" to the prefix path, where it becomes prefix c with unit m,
    // and "kg" becomes prefix k with unit g.
    if (u.flags & UNIT_FLAG_MENU_ONLY) continue;
    uint32_t k = 0;
    while (k < n && u.name[k] == text[k]) ++k;
    if (k == n && u.name[k] == 0) return i;
  }
  return -1;
}

int32_t PrefixOf(char16_t c) {
  for (int32_t i = 0; i < UNIT_PREFIX_COUNT; ++i)
    if (UnitPrefixAt(i)->symbol == c) return i;
  return -1;
}

// -128 is left out so that a stored exponent can be negated and still fit an int8_t.
bool InExponentRange(int32_t e) { return e >= -127 && e <= 127; }

class UnitScanner {
 public:
  UnitScanner(const char16_t* text, UnitFactor* factors, int32_t capacity)
      : p_(text), factors_(factors), capacity_(capacity) {}

  // Operators are read only inside parentheses: bare "m/s" stops after "m", and the caller gets
  // length 1.
  bool Expression() { return *p_ == u'(' ? Group(1) : Factor(); }
  const char16_t* Position() const { return p_; }
  int32_t Count() const { return count_; }

 private:
  // An exponent after a name or a group: 1 when none follows; false for a malformed one.
  bool Exponent(int32_t* e) {
    *e = 1;
    if (*p_ == SQUARE_MARK) {
      ++p_;
      *e = 2;
    } else if (*p_ == UNIT_INVERSE_MARK) {
      ++p_;
      *e = -1;
    } else if (*p_ == u'^') {
      ++p_;
      bool negative = *p_ == u'-' || *p_ == MINUS_SIGN;
      if (negative) ++p_;
      if (!IsDigit(*p_)) return false;
      int32_t v = *p_++ - u'0';
      // Two digits are the most that are taken, so the value stays within 99 before any scaling.
      if (IsDigit(*p_)) v = 10 * v + (*p_++ - u'0');
      *e = negative ? -v : v;
    }
    return true;
  }

  bool Factor() {
    const char16_t* name = p_;
    while (IsNameUnit(*p_)) ++p_;
    uint32_t n = static_cast<uint32_t>(p_ - name);
    if (n == 0) return false;
    int32_t prefix = -1;
    // The whole name is tried before a prefix is split off, so "min" is the minute and not a
    // milli-inch.
    int32_t unit = ReadableUnit(name, n);
    if (unit < 0 && n > 1) {
      prefix = PrefixOf(name[0]);
      if (prefix >= 0) unit = ReadableUnit(name + 1, n - 1);
    }
    if (unit < 0) return false;
    int32_t e;
    if (!Exponent(&e)) return false;
    if (count_ >= UNIT_MAX_FACTORS || 3 * (count_ + 1) > capacity_) return false;
    factors_[count_++] = {static_cast<int8_t>(prefix), static_cast<uint8_t>(unit), static_cast<int8_t>(e)};
    return true;
  }

  // Multiplies the exponents from index from to the end, which is the latest operand or group. A
  // product out of range ends the scan: (m^50)^3 would need 150.
  bool Scale(int32_t from, int32_t by) {
    for (int32_t i = from; i < count_; ++i) {
      int32_t e = factors_[i].exponent * by;
      if (!InExponentRange(e)) return false;
      factors_[i].exponent = static_cast<int8_t>(e);
    }
    return true;
  }

  // At "(": factors and groups separated by "*" and "/", up to the matching ")" and its exponent.
  bool Group(int32_t depth) {
    if (depth > UNIT_MAX_GROUPS) return false;
    ++p_;
    int32_t start = count_;
    bool divided = false;
    for (;;) {
      bool invert = divided;
      if (p_[0] == u'1' && p_[1] == u'/') {
        invert = !invert;
        p_ += 2;
      }
      // Marks where this operand's factors begin, so a division negates them and nothing before:
      // in (m/(s*K)) m keeps 1 while s and K both become -1.
      int32_t operand = count_;
      if (!(*p_ == u'(' ? Group(depth + 1) : Factor())) return false;
      if (invert && !Scale(operand, -1)) return false;
      if (*p_ == u'*' || *p_ == u'/') {
        // A slash reaches just the next operand; in (m/s*K) K stays positive.
        divided = *p_++ == u'/';
        continue;
      }
      if (*p_ != u')') return false;
      ++p_;
      break;
    }
    int32_t e;
    if (!Exponent(&e)) return false;
    return e == 1 || Scale(start, e);
  }

  const char16_t* p_;
  UnitFactor* factors_;
  int32_t capacity_;
  int32_t count_ = 0;
};

// The text of the factors, piece by piece. Counting (no output) never stops; writing stops at the
// first piece after which no unit of the capacity would be left for the terminator.
class FactorTextWriter {
 public:
  FactorTextWriter(char16_t* out, uint32_t capacity) : out_(out), capacity_(capacity) {}

  bool Piece(const char16_t* units, uint32_t n) {
    if (!ok_) return false;
    if (out_) {
      // The sum is taken in 64 bits so it cannot wrap, and the 1 reserves the terminator: with
      // capacity 5 and 2 units written, 2 more fit and 3 do not.
      if (uint64_t(written_) + n + 1 > capacity_) return ok_ = false;
      for (uint32_t i = 0; i < n; ++i) out_[written_ + i] = units[i];
    }
    written_ += n;
    return true;
  }
  bool Unit(char16_t c) { return Piece(&c, 1); }
  uint32_t Written() const { return written_; }
  bool Ok() const { return ok_; }

 private:
  char16_t* out_;
  uint32_t capacity_;
  uint32_t written_ = 0;
  bool ok_ = true;
};

void WriteFactors(const UnitFactor* f, int32_t count, FactorTextWriter& w) {
  if (count <= 0) return;
  // "1/" is understood only inside a group, so a lone negative factor gets parentheses too: s with
  // -2 becomes (1/s²).
  bool enclose = count >= 2 || f[0].exponent < 0;
  if (enclose && !w.Unit(u'(')) return;
  if (f[0].exponent < -1 && !w.Piece(u"1/", 2)) return;
  for (int32_t i = 0; i < count; ++i) {
    int32_t e = f[i].exponent;
    // Below -1 the slash carries the sign and the magnitude is written after the name, as in
    // (m/s²); -1 keeps "*" because the inverse mark carries its sign.
    if (i && !w.Unit(e < -1 ? u'/' : u'*')) return;
    if (f[i].prefix != -1) {
      const UnitPrefix* prefix = UnitPrefixAt(f[i].prefix);
      if (!w.Unit(prefix ? prefix->symbol : u'?')) return;
    }
    const UnitRecord* unit = UnitRecordAt(f[i].unit);
    const char16_t* name = unit ? unit->name : u"?";
    uint32_t length = 0;
    while (name[length]) ++length;
    if (!w.Piece(name, length)) return;
    if (e == 1) continue;
    if (e == -1) {
      if (!w.Unit(UNIT_INVERSE_MARK)) return;
    } else if (e == 2 || e == -2) {
      if (!w.Unit(SQUARE_MARK)) return;
    } else {
      char16_t suffix[4];
      uint32_t k = 0;
      int32_t magnitude = e < 0 ? -e : e;
      suffix[k++] = u'^';
      if (magnitude >= 100) suffix[k++] = static_cast<char16_t>(u'0' + magnitude / 100);
      // For 105 this gives 0, which keeps the middle digit.
      if (magnitude >= 10) suffix[k++] = static_cast<char16_t>(u'0' + magnitude / 10 % 10);
      suffix[k++] = static_cast<char16_t>(u'0' + magnitude % 10);
      if (!w.Piece(suffix, k)) return;
    }
  }
  if (enclose) w.Unit(u')');
}

const UnitFactor* AsFactors(const int8_t* bytes) { return reinterpret_cast<const UnitFactor*>(bytes); }

}  // namespace

uint32_t ScanUnitExpression(const char16_t* text, int8_t* factors, int32_t* byteCount, int32_t capacity) {
  *byteCount = 0;
  if (!text) return 0;
  UnitScanner scanner(text, reinterpret_cast<UnitFactor*>(factors), capacity);
  // A refused scan may leave some factors in the array, but the byte count stays 0.
  if (!scanner.Expression()) return 0;
  *byteCount = 3 * scanner.Count();
  return static_cast<uint32_t>(scanner.Position() - text);
}

CalcValue* ParseUnitExpression(const char16_t* text, CalcValue* value, uint32_t* length) {
  int8_t factors[UNIT_FACTOR_BYTES_MAX];
  int32_t bytes = 0;
  uint32_t n = ScanUnitExpression(text, factors, &bytes, UNIT_FACTOR_BYTES_MAX);
  if (length) *length = n;
  if (n == 0) {
    ValueDestroyIfUnused(value);
    return MakeError(ERROR_SYNTAX);
  }
  return NewUnitValue(text, static_cast<int32_t>(n), factors, bytes, value);
}

uint32_t UnitTextLength(const int8_t* factors, int32_t n) {
  if (!factors || n < 3) return 0;
  FactorTextWriter w(nullptr, 0);
  WriteFactors(AsFactors(factors), n / 3, w);
  return w.Written();
}

char16_t* UnitText(const int8_t* factors, int32_t n, char16_t* out, uint32_t capacity) {
  if (!out || capacity == 0) return nullptr;
  if (!factors || n < 3) {
    out[0] = 0;
    return out;
  }
  FactorTextWriter w(out, capacity);
  WriteFactors(AsFactors(factors), n / 3, w);
  if (!w.Ok()) return nullptr;
  out[w.Written()] = 0;
  return out + w.Written();
}
