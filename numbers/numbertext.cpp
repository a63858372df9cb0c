#include "numbers/numbertext.h"

#include <cstring>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/printer/printer.h"
#include "numbers/conversions.h"
#include "numbers/integerfunctions.h"
#include "numbers/textmeasure.h"

namespace {

constexpr char16_t kMinus = u'\u2212';
constexpr char16_t kDegree = u'\u00B0';
constexpr char16_t kPrime = u'\u2032';
constexpr char16_t kDoublePrime = u'\u2033';
constexpr int kDmsFlag = 0x20;  // the real's own request for degree-minute-second display

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int Nibble(uint64_t m, int digit) { return static_cast<int>((m >> (4 * digit)) & 0xF); }

// The i-th digit from the top (0 = d14); zero beyond d0.
int DigitAt(const BcdReal& y, int i) { return i >= 0 && i <= 14 ? Nibble(y.mantissa, 14 - i) : 0; }

// Significant digits up to the last nonzero one (0 for a zero mantissa).
int SignificantDigits(const BcdReal& y) {
  const uint64_t digits = y.mantissa & 0x0FFFFFFFFFFFFFFFull;
  return digits ? 15 - __builtin_ctzll(digits) / 4 : 0;
}

void SetUndefinedKeepHeader(BcdReal* out) {
  out->kind = BCD_KIND_UNDEFINED;
  out->exponent = 0;
  out->mantissa = 0;
}

void SetValueKeepHeader(BcdReal* out, const BcdReal& v) {
  out->kind = v.kind;
  out->exponent = v.exponent;
  out->mantissa = v.mantissa;
}

// ---------------------------------------------------------------------------------------------
// Output

struct Writer {
  char16_t* p;
  void Put(char16_t c) { *p++ = c; }
  void PutAscii(const char* s) {
    while (*s) *p++ = static_cast<char16_t>(*s++);
  }
  void PutUnsigned(uint32_t v) {
    if (v < 10) {  // most exponents
      *p++ = static_cast<char16_t>(u'0' + v);
      return;
    }
    if (v < 100) {
      p[0] = static_cast<char16_t>(u'0' + v / 10);
      p[1] = static_cast<char16_t>(u'0' + v % 10);
      p += 2;
      return;
    }
    char16_t tmp[12];
    int n = 0;
    do {
      tmp[n++] = static_cast<char16_t>(u'0' + v % 10);
      v /= 10;
    } while (v);
    while (n) *p++ = tmp[--n];
  }
};

struct Layout {
  uint32_t separators;
  uint32_t digits;
  uint32_t flags;
  char16_t Decimal() const { return static_cast<char16_t>(separators & 0xFF); }
  char16_t Group() const { return static_cast<char16_t>((separators >> 8) & 0xFF); }
  int DigitBudget() const { return static_cast<int>(digits & 0xFF); }
  int CharBudget() const { return static_cast<int>((digits >> 8) & 0xFF); }
  int FormatDigits() const { return static_cast<int>((digits >> 16) & 0xFF); }
};

int DecimalLength(uint32_t v) {
  if (v < 10) return 1;
  if (v < 100) return 2;
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

// Characters left in the budgets for a number of integerDigits (for a value below 1 pass its
// exponent, a negative count: that many leading characters "0.00…", one fewer without the
// leading zero) and fractionDigits, with shownExponent written after it when nonzero. The
// leading characters of a value below 1 use the character budget only: the digit budget counts
// the digits that carry the value.
int RemainingWidth(bool negative, const Layout& l, int integerDigits, int fractionDigits, int shownExponent) {
  int usedDigits, usedChars;
  if (integerDigits > 0) {
    usedDigits = usedChars = integerDigits + fractionDigits;
  } else {
    int lead = -integerDigits - ((l.flags & NUMBER_NO_LEADING_ZERO) ? 1 : 0);
    usedDigits = fractionDigits;
    usedChars = lead + fractionDigits;
  }
  int extra = 0;
  if ((l.flags & NUMBER_COUNT_MINUS) && negative) ++extra;
  if (l.flags & NUMBER_COUNT_SEPARATORS) {
    if (fractionDigits > 0 || integerDigits <= 0) ++extra;
    if (l.Group() && shownExponent == 0 && integerDigits > 3) extra += (integerDigits - 1) / 3;
  }
  usedDigits += extra;
  usedChars += extra;
  int exponentChars = 0;
  if (shownExponent != 0) {
    exponentChars = DecimalLength(static_cast<uint32_t>(shownExponent < 0 ? -shownExponent : shownExponent));
    if (shownExponent < 0 && (l.flags & NUMBER_COUNT_EXPONENT_MINUS)) ++exponentChars;
    if (l.flags & NUMBER_COUNT_MARK) exponentChars += (l.flags & NUMBER_TWO_CHAR_MARK) ? 2 : 1;
  }
  int byDigits = l.DigitBudget() - usedDigits;
  int byChars = l.CharBudget() - usedChars - exponentChars;
  return byDigits < byChars ? byDigits : byChars;
}

// Digits a value needs: integer digits plus fraction digits up to the last nonzero one; for a
// value below 1 its significant digits.
int DigitCount(const BcdReal& y) {
  if (y.mantissa == 0) return 1;
  int sig = SignificantDigits(y);
  if (y.exponent >= 14) return y.exponent + 1;
  if (y.exponent >= 0) return y.exponent + 1 > sig ? y.exponent + 1 : sig;
  return sig;
}

bool MagnitudeBelowHalf(const BcdReal& x) {
  if (x.mantissa == 0) return true;
  return x.exponent < -1 || (x.exponent == -1 && DigitAt(x, 0) < 5);
}

// The two digit characters of every nibble pair 00 ... 99 (other pairs unused).
struct DigitPairTable {
  char16_t units[256][2];
  constexpr DigitPairTable() : units() {
    for (int b = 0; b < 256; ++b) {
      units[b][0] = static_cast<char16_t>(u'0' + (b >> 4));
      units[b][1] = static_cast<char16_t>(u'0' + (b & 0xF));
    }
  }
};
constexpr DigitPairTable kDigitPairs;

// count digits of the mantissa m from digit `from` on (0 = d14), zeros beyond d0; two units a
// store.
void PutDigits(Writer& w, uint64_t m, int from, int count) {
  uint64_t rest = from < 15 ? m << (4 * (from + 1)) : 0;  // the next digit in the top nibble
  char16_t* p = w.p;  // a local, so the stores need not reload w.p
  for (; count >= 2; count -= 2) {
    std::memcpy(p, kDigitPairs.units[rest >> 56], sizeof kDigitPairs.units[0]);
    p += 2;
    rest <<= 8;
  }
  if (count > 0) *p++ = static_cast<char16_t>(u'0' + (rest >> 60));
  w.p = p;
}

// The digits of y with integerDigits before the separator (the leading zeros of a value below 1
// when exponent < 0), fractionDigits after it, and the exponent when shownExponent is nonzero.
[[gnu::always_inline]] inline void EmitNumber(Writer& out, const BcdReal& y, const Layout& l, int exponent, int fractionDigits, int shownExponent) {
  Writer w{out.p};  // a local, kept in a register
  if (y.kind < 0) w.Put(kMinus);
  if (exponent >= 0) {
    const int k = exponent + 1;
    if (l.Group() && shownExponent == 0 && k > 3) {
      // A group separator before every third digit from the right.
      int untilGroup = k % 3 == 0 ? 3 : k % 3;
      for (int i = 0; i < k; ++i) {
        if (untilGroup == 0) {
          w.Put(l.Group());
          untilGroup = 3;
        }
        w.Put(static_cast<char16_t>(u'0' + DigitAt(y, i)));
        --untilGroup;
      }
    } else {
      PutDigits(w, y.mantissa, 0, k);
    }
    if (fractionDigits > 0) {
      w.Put(l.Decimal());
      PutDigits(w, y.mantissa, k, fractionDigits);
    }
  } else {
    if (!(l.flags & NUMBER_NO_LEADING_ZERO)) w.Put(u'0');
    w.Put(l.Decimal());
    for (int i = 0; i < -exponent - 1; ++i) w.Put(u'0');
    PutDigits(w, y.mantissa, 0, fractionDigits);
  }
  if (shownExponent != 0) {
    uint32_t mark = l.separators >> 16;
    if (l.flags & NUMBER_TWO_CHAR_MARK) {
      w.Put(static_cast<char16_t>((mark >> 8) & 0xFF));
      w.Put(static_cast<char16_t>(mark & 0xFF));
    } else {
      w.Put(static_cast<char16_t>(mark));
    }
    if (shownExponent < 0) w.Put(kMinus);
    w.PutUnsigned(static_cast<uint32_t>(shownExponent < 0 ? -shownExponent : shownExponent));
  }
  out.p = w.p;
}

// Integer digits of Scientific (1) or Engineering (so that the shown exponent is a multiple of 3).
int LeadingDigits(int exponent, bool engineering) {
  if (!engineering) return 1;
  if (exponent >= 1) return exponent % 3 + 1;
  return 3 - (2 - exponent) % 3;
}

char16_t* FormatScientific(const BcdReal& x, Writer w, const Layout& l, int n, bool engineering) {
  bool negative = x.kind < 0;
  for (int guard = 0; guard < 512; ++guard) {
    int e = x.mantissa == 0 ? 0 : x.exponent;
    int k = LeadingDigits(e, engineering);
    BcdReal y{};
    RoundToDigits(&x, n + k, &y, ROUND_SIGNIFICANT);
    int ey = y.mantissa == 0 ? 0 : y.exponent;
    if (ey != e) k = LeadingDigits(ey, engineering);  // rounding carried into a new digit
    int shown = ey - k + 1;
    int left = RemainingWidth(negative, l, k, n, shown);
    if (left < 0) {
      n += left;
      if (n < 0) return nullptr;
      continue;
    }
    EmitNumber(w, y, l, k - 1, n, shown);
    *w.p = 0;
    return w.p;
  }
  return nullptr;
}

// Standard and Fixed; falls back to Scientific when the number needs an exponent.
char16_t* FormatPlain(const BcdReal& x, Writer w, Layout l, bool standard) {
  bool negative = x.kind < 0;
  int c = l.CharBudget();
  int n = standard ? l.DigitBudget() : l.FormatDigits();
  for (int guard = 0; guard < 512; ++guard) {
    BcdReal y{};
    RoundToDigits(&x, n, &y, MagnitudeBelowHalf(x) ? ROUND_SIGNIFICANT : 0);
    int u = DigitCount(y);
    if (u > c) break;
    int e = y.mantissa == 0 ? 0 : y.exponent;
    if (e >= 0) {
      int k = e + 1;
      if (RemainingWidth(negative, l, k, 0, 0) < 0) break;
      int left = RemainingWidth(negative, l, k, u - k, 0);
      if (left < 0) {
        if (u + left < k) break;
        n = u - k;
      }
      if (standard && n > u - k) n = u - k;
      left = RemainingWidth(negative, l, k, n, 0);
      if (left < 0) {
        n += left;
        if (n < 0) return nullptr;
        continue;
      }
      EmitNumber(w, y, l, e, n, 0);
      *w.p = 0;
      return w.p;
    }
    if (standard) n = u;
    if (u - e + 1 > c) break;
    int left = RemainingWidth(negative, l, e, n, 0);
    if (left < -3) break;
    if (left < 0) {
      BcdReal shorter{};
      RoundToDigits(&y, n + left, &shorter, ROUND_SIGNIFICANT);
      y = shorter;
      n = standard ? DigitCount(y) : n + left;
      e = y.mantissa == 0 ? 0 : y.exponent;
      if (e >= 0) {  // rounded up to 1
        EmitNumber(w, y, l, e, 0, 0);
        *w.p = 0;
        return w.p;
      }
    }
    EmitNumber(w, y, l, e, n, 0);
    *w.p = 0;
    return w.p;
  }
  // No plain form fits: Scientific, showing every digit of x in Standard.
  if (standard) {
    int sig = SignificantDigits(x);
    l.digits = (l.digits & 0xFF00FFFFu) | (static_cast<uint32_t>(sig > 0 ? sig - 1 : 0) << 16);
  }
  return FormatScientific(x, w, l, l.FormatDigits(), false);
}

// m rounded half up to keep (1 and more) significant digits, as RoundToDigits does; false when
// the rounding carries into a new leading digit.
bool RoundedMantissa(uint64_t m, int keep, uint64_t* out) {
  if (keep > 14) {
    *out = m;
    return true;
  }
  const int cleared = 15 - keep;
  const uint64_t unit = 1ull << (4 * cleared);
  const bool up = Nibble(m, cleared - 1) >= 5;
  m &= ~(unit - 1);
  if (up) m = BcdAddDigits64(m, unit);
  *out = m;
  return (m & BCD_CARRY_NIBBLE) == 0;
}

// FormatPlain's Standard search worked out once for a nonzero finite x when only the exponent
// counts toward the budgets: the same text, or nullptr for FormatPlain to do the rest (a rounding
// carry, a text that does not fit).
char16_t* FormatStandardDirect(const BcdReal& x, Writer w, Layout l) {
  const int d = l.DigitBudget(), c = l.CharBudget();
  const int m = d < c ? d : c;
  const int e = x.exponent;
  BcdReal y = x;
  if (e >= 0) {
    const int k = e + 1;
    if (k <= m) {
      if (!RoundedMantissa(x.mantissa, d + k, &y.mantissa)) return nullptr;
      int sig = SignificantDigits(y);
      int u = k > sig ? k : sig;
      if (u > c) return nullptr;
      if (u > m) {
        // Too long: rounded again to what the tighter budget holds.
        if (!RoundedMantissa(x.mantissa, m, &y.mantissa)) return nullptr;
        sig = SignificantDigits(y);
        u = k > sig ? k : sig;
      }
      EmitNumber(w, y, l, e, u - k, 0);
      *w.p = 0;
      return w.p;
    }
  } else {
    if (!RoundedMantissa(x.mantissa, d, &y.mantissa)) return nullptr;
    const int u = SignificantDigits(y);
    if (u - e + 1 <= c) {
      // The leading "0.00…" and the digits fit: u - e + 1 <= c leaves room in both budgets.
      EmitNumber(w, y, l, e, u, 0);
      *w.p = 0;
      return w.p;
    }
  }
  // Scientific with every digit of x, fewer when the budgets are short.
  const int sig = SignificantDigits(x);
  int exponentChars = 0;
  if (e != 0) {
    exponentChars = DecimalLength(static_cast<uint32_t>(e < 0 ? -e : e));
    if (e < 0 && (l.flags & NUMBER_COUNT_EXPONENT_MINUS)) ++exponentChars;
    if (l.flags & NUMBER_COUNT_MARK) exponentChars += (l.flags & NUMBER_TWO_CHAR_MARK) ? 2 : 1;
  }
  const int byDigits = d - sig, byChars = c - sig - exponentChars;
  const int left = byDigits < byChars ? byDigits : byChars;
  const int n = left < 0 ? sig - 1 + left : sig - 1;
  if (n < 0) return nullptr;
  if (left < 0 && !RoundedMantissa(x.mantissa, n + 1, &y.mantissa)) return nullptr;
  EmitNumber(w, y, l, 0, n, e);
  *w.p = 0;
  return w.p;
}

char16_t* FormatFraction(const BcdReal& x, Writer w, const Layout& l) {
  BcdReal precision{}, whole{}, num{}, den{};
  IntToBcd(l.FormatDigits(), &precision);
  bool improper = (l.flags & NUMBER_FORMAT_MASK) == NUMBER_FIXED;
  BcdToFraction(&x, &precision, improper ? nullptr : &whole, &num, &den);
  uint32_t sub = l.flags & ~(NUMBER_FORMAT_MASK | NUMBER_FRACTION | NUMBER_DMS | NUMBER_FRACTION_PARENS);
  bool parens = (l.flags & NUMBER_FRACTION_PARENS) != 0;
  whole.typeByte &= ~kDmsFlag;
  num.typeByte &= ~kDmsFlag;
  den.typeByte &= ~kDmsFlag;
  if (parens) w.Put(u'(');
  if (!improper && BcdIsFinite(&whole) && whole.mantissa != 0) {
    w.p = BcdToText(&whole, w.p, l.separators, l.digits, sub);
    if (!w.p) return nullptr;
    if (num.kind > 0 && num.mantissa != 0) w.Put(u'+');
  }
  w.p = BcdToText(&num, w.p, l.separators, l.digits, sub);
  if (!w.p) return nullptr;
  if (!BcdSameValue(&den, &kBcdOne)) {
    w.Put(u'/');
    w.p = BcdToText(&den, w.p, l.separators, l.digits, sub);
    if (!w.p) return nullptr;
  }
  if (parens) w.Put(u')');
  *w.p = 0;
  return w.p;
}

char16_t* FormatDms(const BcdReal& x, Writer w, const Layout& l) {
  BcdReal degrees{}, fraction{};
  int32_t minutes = 0, seconds = 0;
  DmsSplit(&x, &degrees, &minutes, &seconds, &fraction);
  bool hasFraction = fraction.mantissa != 0;
  bool showSeconds = seconds != 0 || hasFraction;
  bool showMinutes = minutes != 0 || showSeconds;
  if (x.kind < 0 && degrees.mantissa == 0) w.Put(kMinus);
  degrees.typeByte &= ~kDmsFlag;
  uint32_t sub = l.flags & ~(NUMBER_FORMAT_MASK | NUMBER_FRACTION | NUMBER_DMS | NUMBER_FRACTION_PARENS);
  w.p = BcdToText(&degrees, w.p, l.separators, l.digits, sub);
  if (!w.p) return nullptr;
  w.Put(kDegree);
  if (showMinutes) w.PutUnsigned(static_cast<uint32_t>(minutes));
  if (showSeconds) {
    w.Put(kPrime);
    w.PutUnsigned(static_cast<uint32_t>(seconds));
  }
  if (hasFraction) {
    w.Put(l.Decimal());
    for (int i = 0; i < -fraction.exponent - 1; ++i) w.Put(u'0');
    PutDigits(w, fraction.mantissa, 0, SignificantDigits(fraction));
    w.Put(kDoublePrime);
  }
  *w.p = 0;
  return w.p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

bool TextStartsWith(const char* text, const char* keyword) {
  while (*keyword)
    if (*text++ != *keyword++) return false;
  return true;
}

int ParseBcdText(const char* text, BcdReal* out, const char** endOut, int requireEnd,
                 char decimalSeparator, char groupSeparator) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char dec = static_cast<unsigned char>(decimalSeparator);
  const unsigned char group = static_cast<unsigned char>(groupSeparator);
  const bool separatorIsDigit = IsDigit(dec) || IsDigit(group);
  out->typeByte = static_cast<uint8_t>((out->typeByte & 0x0F) | 0x10);
  auto stopAt = [&](const unsigned char* at) {
    if (endOut) *endOut = reinterpret_cast<const char*>(at);
  };
  auto fail = [&](int status, const unsigned char* at) {
    SetUndefinedKeepHeader(out);
    stopAt(at);
    return status;
  };
  auto finish = [&](const unsigned char* at) {
    if (requireEnd && *at) return fail(TEXT_SYNTAX_ERROR, at);
    stopAt(at);
    return 0;
  };

  const char* t = reinterpret_cast<const char*>(p);
  if (*p == 'N' && TextStartsWith(t, "NaN")) {
    SetUndefinedKeepHeader(out);
    return finish(p + 3);
  }
  if ((*p == '+' || *p == '-' || *p == 'I') &&
      (TextStartsWith(t, "+Inf") || TextStartsWith(t, "-Inf") || TextStartsWith(t, "Inf"))) {
    bool minus = *p == '-';
    SetValueKeepHeader(out, minus ? kBcdMinusInfinity : kBcdPlusInfinity);
    return finish(p + (*p == 'I' ? 3 : 4));
  }

  int8_t kind = BCD_KIND_POSITIVE;
  if (*p == '-') {
    kind = BCD_KIND_NEGATIVE;
    ++p;
  }
  int32_t exponent = -1;
  uint64_t mantissa = 0;
  int position = 14;
  bool separatorSeen = false, nonzeroSeen = false, digitSeen = false;
  bool degrees = false;
  int32_t minutes = 0, seconds = 0;
  BcdReal secondsFraction = kBcdZero;

  for (;;) {
    unsigned char c = *p;
    if (group && c == group) {
      ++p;
      continue;
    }
    if (dec && c == dec) {
      if (separatorSeen) return fail(TEXT_TWO_SEPARATORS, p);
      separatorSeen = true;
      ++p;
      continue;
    }
    if (IsDigit(c)) {
      if (exponent > BCD_WORKING_EXPONENT_MAX) return fail(TEXT_BAD_EXPONENT, p);
      digitSeen = true;
      int d = c - '0';
      if (d == 0 && !nonzeroSeen) {
        if (separatorSeen) --exponent;
      } else {
        nonzeroSeen = true;
        if (position >= 0) mantissa |= static_cast<uint64_t>(d) << (4 * position);
        if (!separatorSeen) ++exponent;
        --position;
      }
      ++p;
      // The rest of a run of significant digits without the separator and mark tests.
      if (nonzeroSeen && !separatorIsDigit) {
        if (separatorSeen) {
          // The exponent stays as it is: checked once.
          if (IsDigit(*p) && exponent > BCD_WORKING_EXPONENT_MAX) return fail(TEXT_BAD_EXPONENT, p);
          for (; IsDigit(*p); ++p, --position)
            if (position >= 0) mantissa |= static_cast<uint64_t>(*p - '0') << (4 * position);
        } else {
          for (; IsDigit(*p); ++p, --position, ++exponent) {
            if (exponent > BCD_WORKING_EXPONENT_MAX) return fail(TEXT_BAD_EXPONENT, p);
            if (position >= 0) mantissa |= static_cast<uint64_t>(*p - '0') << (4 * position);
          }
        }
      } else {
        while (nonzeroSeen && IsDigit(*p) && *p != group && *p != dec) {
          if (exponent > BCD_WORKING_EXPONENT_MAX) return fail(TEXT_BAD_EXPONENT, p);
          if (position >= 0) mantissa |= static_cast<uint64_t>(*p - '0') << (4 * position);
          if (!separatorSeen) ++exponent;
          --position;
          ++p;
        }
      }
      continue;
    }
    if (c == 'E') {
      ++p;
      bool negativeExponent = false;
      if (*p == '+') {
        ++p;
      } else if (*p == '-') {
        negativeExponent = true;
        ++p;
      }
      if (!IsDigit(*p)) return fail(TEXT_BAD_EXPONENT, p);
      int32_t value = 0;
      while (IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        if (value > BCD_WORKING_EXPONENT_MAX) return fail(TEXT_BAD_EXPONENT, p);
        ++p;
      }
      digitSeen = true;
      exponent += negativeExponent ? -value : value;
      break;
    }
    if (c == 0xC2 && p[1] == 0xB0) {
      if (separatorSeen) return fail(TEXT_SYNTAX_ERROR, p);
      p += 2;
      degrees = true;
      // Minutes, then after the prime the seconds with an optional fraction, then the double prime.
      auto readWhole = [&](int32_t* value) {
        while (IsDigit(*p)) {
          *value = *value * 10 + (*p - '0');
          if (*value > 1000000) return false;
          ++p;
        }
        return true;
      };
      if (!readWhole(&minutes)) {
        stopAt(p);
        return TEXT_SYNTAX_ERROR;
      }
      if (p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0xB2) {
        p += 3;
        if (!readWhole(&seconds)) {
          stopAt(p);
          return TEXT_SYNTAX_ERROR;
        }
        if (dec && *p == dec) {
          ++p;
          uint64_t m = 0;
          int pos = 14, lead = 0;
          bool nonzero = false;
          while (IsDigit(*p)) {
            int d = *p - '0';
            if (!nonzero && d == 0) {
              ++lead;
            } else {
              nonzero = true;
              if (pos >= 0 && 14 - pos + lead < 15) m |= static_cast<uint64_t>(d) << (4 * pos);
              --pos;
            }
            ++p;
          }
          if (m != 0) secondsFraction = MakeBcdReal(BCD_KIND_POSITIVE, -1 - lead, m, 0x10);
        }
        if (p[0] == 0xE2 && p[1] == 0x80 && p[2] == 0xB3) p += 3;
      }
      digitSeen = true;
    }
    break;
  }
  if (!digitSeen) return fail(TEXT_NO_DIGITS, p);

  BcdReal value = MakeBcdReal(kind, exponent, mantissa, out->typeByte);
  if (mantissa == 0) {
    value.kind = BCD_KIND_POSITIVE;
    value.exponent = 0;
  } else if (exponent > BCD_WORKING_EXPONENT_MAX) {
    return fail(TEXT_BAD_EXPONENT, p);
  } else if (exponent < BCD_WORKING_EXPONENT_MIN) {
    value = kBcdZero;
  }
  if (degrees) {
    BcdReal part{}, tmp{};
    IntToBcd(minutes, &part);
    BcdMul(&part, &kBcdConstants.sixty, &part);
    IntToBcd(seconds, &tmp);
    BcdAdd(&part, &tmp, &part, Subtract::No);
    BcdAdd(&part, &secondsFraction, &part, Subtract::No);
    BcdDiv(&part, &kBcdConstants.secondsPerHour, &part);
    if (kind < 0) BcdNegate(&part);
    BcdAdd(&value, &part, &value, Subtract::No);
  }
  SetValueKeepHeader(out, value);
  if (degrees) out->typeByte |= kDmsFlag;
  return finish(p);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

char16_t* WriteText(const BcdReal* x, char16_t* out, uint32_t separators, uint32_t digits, uint32_t flags, bool direct) {
  Writer w{out};
  switch (x->kind) {
    case BCD_KIND_UNDEFINED: w.PutAscii("NaN"); *w.p = 0; return w.p;
    case BCD_KIND_PLUS_INFINITY: w.PutAscii("Inf"); *w.p = 0; return w.p;
    case BCD_KIND_MINUS_INFINITY: w.PutAscii("-Inf"); *w.p = 0; return w.p;
    default: break;
  }
  Layout l{separators, digits, flags};
  if (flags & NUMBER_FRACTION) {
    if (!BcdIsInteger(x)) return FormatFraction(*x, w, l);
    l.flags &= ~NUMBER_FORMAT_MASK;
  }
  if (((l.flags & NUMBER_DMS) || (x->typeByte & kDmsFlag)) && x->exponent >= -11) return FormatDms(*x, w, l);
  switch (l.flags & NUMBER_FORMAT_MASK) {
    case NUMBER_STANDARD:
      // The common case directly: finite, nonzero with a leading digit, sign and separators uncounted.
      if (direct && (l.flags & (NUMBER_COUNT_SEPARATORS | NUMBER_COUNT_MINUS)) == 0 && l.DigitBudget() > 0 &&
          l.CharBudget() > 0 && (x->kind == BCD_KIND_POSITIVE || x->kind == BCD_KIND_NEGATIVE) &&
          (x->mantissa >> 56) - 1 < 9) {
        if (char16_t* end = FormatStandardDirect(*x, w, l)) return end;
      }
      return FormatPlain(*x, w, l, true);
    case NUMBER_FIXED: return FormatPlain(*x, w, l, false);
    case NUMBER_SCIENTIFIC: return FormatScientific(*x, w, l, l.FormatDigits(), false);
    default: return FormatScientific(*x, w, l, l.FormatDigits(), true);
  }
}

}  // namespace

char16_t* BcdToText(const BcdReal* x, char16_t* out, uint32_t separators, uint32_t digits, uint32_t flags) {
  return WriteText(x, out, separators, digits, flags, true);
}

char16_t* BcdToTextSearched(const BcdReal* x, char16_t* out, uint32_t separators, uint32_t digits, uint32_t flags) {
  return WriteText(x, out, separators, digits, flags, false);
}

// ---------------------------------------------------------------------------------------------
// Fractions and degrees

void BcdToFraction(const BcdReal* x, const BcdReal* precision, BcdReal* wholeOut, BcdReal* numeratorOut,
                   BcdReal* denominatorOut) {
  if (wholeOut) *wholeOut = kBcdZero;
  if (BcdIsUndefined(x) || !BcdIsFinite(precision)) {
    *numeratorOut = kBcdUndefined;
    *denominatorOut = kBcdUndefined;
    return;
  }
  if (BcdIsInfinite(x)) {
    *denominatorOut = kBcdOne;
    if (wholeOut) {
      *wholeOut = *x;
      *numeratorOut = kBcdZero;
    } else {
      *numeratorOut = *x;
    }
    return;
  }
  if (x->exponent < -11 || BcdIsInteger(x)) {
    *numeratorOut = *x;
    *denominatorOut = kBcdOne;
    return;
  }
  // Tolerance.
  BcdReal tolerance{};
  if (precision->kind < 0 && precision->mantissa != 0) {
    BcdSub(&kBcdConstants.log10Of2, precision, &tolerance);
  } else if (BcdLess(precision, &kBcdOne)) {
    tolerance = *precision;
  } else {
    int32_t e = x->exponent - BcdToInt(precision) + 1;
    if (e < BCD_USER_EXPONENT_MIN) e = BCD_USER_EXPONENT_MIN;
    tolerance = MakeBcdReal(BCD_KIND_POSITIVE, e, BCD_ONE_MANTISSA, 0x10);
  }

  BcdReal target = *x;
  BcdAbs(&target);
  auto withinTolerance = [&](const BcdReal& h, const BcdReal& k) {
    BcdReal q{}, d{};
    BcdDiv(&h, &k, &q);
    BcdSub(&target, &q, &d);
    BcdAbs(&d);
    return BcdLess(&d, &tolerance);
  };
  // Convergents h/k: (h1, k1) the latest, (h2, k2) the one before.
  BcdReal h1 = kBcdOne, k1 = kBcdZero, h2 = kBcdZero, k2 = kBcdOne;
  BcdReal v = target, a{}, r{}, lastA = kBcdZero;
  for (int step = 0; step < 64; ++step) {
    BcdDivMod(&v, &kBcdOne, &a, &r);
    BcdReal h{}, k{};
    BcdMul(&a, &h1, &h);
    BcdAdd(&h, &h2, &h, Subtract::No);
    BcdMul(&a, &k1, &k);
    BcdAdd(&k, &k2, &k, Subtract::No);
    h2 = h1;
    k2 = k1;
    h1 = h;
    k1 = k;
    lastA = a;
    if (r.mantissa == 0 || withinTolerance(h1, k1)) break;
    BcdDiv(&kBcdOne, &r, &v);
  }
  // Between the last two convergents a semiconvergent (h2' + j·h1')/(k2' + j·k1') with a
  // smaller denominator may already be close enough: halve the step to find the least j.
  if (BcdLess(&kBcdOne, &lastA)) {
    BcdReal hPrev{}, kPrev{}, hBefore{}, kBefore{};
    // Undo the last step: h1 = a·hPrev + hBefore with hPrev = h2.
    hPrev = h2;
    kPrev = k2;
    BcdReal t{};
    BcdMul(&lastA, &hPrev, &t);
    BcdSub(&h1, &t, &hBefore);
    BcdMul(&lastA, &kPrev, &t);
    BcdSub(&k1, &t, &kBefore);
    int32_t lo = 1, hi = BcdToInt(&lastA);
    while (lo < hi) {
      int32_t mid = lo + (hi - lo) / 2;
      BcdReal j{}, h{}, k{};
      IntToBcd(mid, &j);
      BcdMul(&j, &hPrev, &h);
      BcdAdd(&h, &hBefore, &h, Subtract::No);
      BcdMul(&j, &kPrev, &k);
      BcdAdd(&k, &kBefore, &k, Subtract::No);
      if (withinTolerance(h, k))
        hi = mid;
      else
        lo = mid + 1;
    }
    BcdReal j{};
    IntToBcd(hi, &j);
    BcdMul(&j, &hPrev, &h1);
    BcdAdd(&h1, &hBefore, &h1, Subtract::No);
    BcdMul(&j, &kPrev, &k1);
    BcdAdd(&k1, &kBefore, &k1, Subtract::No);
  }
  if (wholeOut) {
    BcdReal q{}, rem{};
    int status = BcdDivMod(&h1, &k1, &q, &rem);
    BcdRound12(status, &q, 0);
    BcdRound12(status, &rem, 0);
    h1 = rem;
    *wholeOut = q;
    if (x->kind < 0) BcdNegate(wholeOut);
  }
  BcdRound12(0, &h1, 0);
  BcdRound12(0, &k1, 0);
  if (x->kind < 0) BcdNegate(&h1);
  *numeratorOut = h1;
  *denominatorOut = k1;
}

void DmsSplit(const BcdReal* x, BcdReal* degreesOut, int32_t* minutesOut, int32_t* secondsOut,
              BcdReal* fractionOut) {
  BcdReal degrees{}, f{}, rounded{};
  BcdIntPart(x, &degrees);
  BcdFracPart(x, &f);
  BcdAbs(&f);
  int status = BcdMul(&f, &kBcdConstants.secondsPerHour, &f);
  BcdRound12(status, &f, 0);
  BcdRoundDigits(&f, 8, &rounded, ROUND_SIGNIFICANT);
  int32_t s = BcdToInt(&rounded);
  int32_t seconds = s % 60, minutes = s / 60;
  BcdReal fraction{};
  BcdFracPart(&rounded, &fraction);
  if (fraction.mantissa == 0 || fraction.exponent < -4) fraction = kBcdZero;
  // 0.9999999… of a second is a whole second lost to rounding.
  if (fraction.mantissa != 0 && fraction.exponent == -1 && (fraction.mantissa >> 32) == 0x09999999u) {
    fraction = kBcdZero;
    if (++seconds == 60) {
      seconds = 0;
      ++minutes;
    }
  }
  if (minutes >= 60) {
    minutes -= 60;
    // The carry goes away from zero, also for -0.99… whose integer part is +0.
    BcdReal one = kBcdOne;
    if (x->kind < 0) BcdNegate(&one);
    BcdAdd(&degrees, &one, &degrees, Subtract::No);
  }
  *degreesOut = degrees;
  *minutesOut = minutes;
  *secondsOut = seconds;
  *fractionOut = fraction;
}

namespace {

constexpr uint32_t TEXT_UNDEFINED_LONG = 1127;   // "undefined"
constexpr uint32_t TEXT_UNDEFINED_SHORT = 1128;  // "undef"

char16_t* CopyText(char16_t* out, const char16_t* text) {
  if (text)
    while (*text) *out++ = *text++;
  *out = 0;
  return out;
}

bool FitsPixels(const char16_t* text, int32_t size, int32_t width) {
  return MeasureNumberTextWidth(text, size) <= width;
}

}  // namespace

char16_t* FormatRealText(const BcdReal* x, char16_t* out, uint32_t widthAndFont, uint32_t separators, uint32_t flags,
                         uint32_t digitsBase) {
  auto width = static_cast<int32_t>(widthAndFont & 0xFF);
  auto size = static_cast<int32_t>((widthAndFont >> 8) & 0xF);
  switch (x->kind) {
    case BCD_KIND_UNDEFINED: {
      const char16_t* text = GetLangString(LangTextId(0, TEXT_UNDEFINED_LONG));
      if (!text || !FitsPixels(text, size, width)) text = GetLangString(LangTextId(0, TEXT_UNDEFINED_SHORT));
      return CopyText(out, text);
    }
    case BCD_KIND_MINUS_INFINITY: return CopyText(out, u"\u2212\u221E");
    case BCD_KIND_PLUS_INFINITY: return CopyText(out, u"+\u221E");
    default: break;
  }
  // The pixel width is the only budget.
  flags &= ~(NUMBER_COUNT_SEPARATORS | NUMBER_COUNT_MINUS);
  auto digitsFor = [digitsBase](uint32_t d) {
    uint32_t n = d < 15 ? d : 15;
    return digitsBase + n + (n << 8);
  };
  char16_t trial[BCD_TEXT_UNITS];
  uint32_t best = 0;
  for (uint32_t step = 16; step > 0; step /= 2) {
    uint32_t d = best + step;
    // A budget too small for any text gives none, which takes no room: the search goes on to
    // larger budgets rather than stopping below the texts that do fit.
    if (!BcdToText(x, trial, separators, digitsFor(d), flags) || FitsPixels(trial, size, width)) best = d;
  }
  char16_t* end = BcdToText(x, out, separators, digitsFor(best), flags);
  if (!end) {
    out[0] = 0;
    return out;
  }
  return end;
}

uint32_t CurrentNumberSeparators() {
  return (static_cast<uint32_t>(DecimalMarkChar()) & 0xFF) | (0x1D07u << 16);
}

char16_t* FormatReal(char16_t* buffer, const BcdReal* x, uint32_t widthAndFormat, uint32_t flags) {
  uint32_t width = widthAndFormat & 0xFF;
  uint32_t digits = width | (width << 8) | (widthAndFormat & 0xFF0000u);
  uint32_t format = (widthAndFormat >> 8) & NUMBER_FORMAT_MASK;
  return BcdToText(x, buffer, CurrentNumberSeparators(), digits, (flags & ~NUMBER_FORMAT_MASK) | format);
}

namespace {

constexpr uint32_t SHORT_TEXT_MAX_UNITS = 256;
constexpr uint32_t SHORT_TEXT_DIGITS = 0xC1010;
// The printer asks for room for a whole number (a complex pair twice) before writing it: the
// scratch has that room beyond the units kept, so every number that starts within them is whole.
constexpr uint32_t SHORT_TEXT_SCRATCH_UNITS = 2 * SHORT_TEXT_MAX_UNITS + 8;

}  // namespace

char16_t* ValueToShortText(const CalcValue* v) {
  char16_t scratch[SHORT_TEXT_SCRATCH_UNITS];
  CTextSink sink;
  InitFixedSink(&sink, scratch, SHORT_TEXT_SCRATCH_UNITS);
  sink.formFlags = SINK_ONE_LINE;
  sink.numberFormat1 = static_cast<int32_t>(CurrentNumberSeparators());
  sink.numberFormat2 = SHORT_TEXT_DIGITS;
  PrintObject(v, &sink);  // a refused rest leaves what was written
  uint32_t length = SinkLength(&sink);
  if (length > SHORT_TEXT_MAX_UNITS) length = SHORT_TEXT_MAX_UNITS;
  auto* text = static_cast<char16_t*>(MemAlloc((length + 1) * sizeof(char16_t)));
  if (!text) return nullptr;
  std::memcpy(text, scratch, length * sizeof(char16_t));
  text[length] = 0;
  return text;
}
