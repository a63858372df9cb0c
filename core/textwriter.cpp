#include "core/textwriter.h"

#include <climits>
#include <cstring>
#include <string>

#include <sqlite3.h>

#include "core/langtext.h"
#include "core/startup/startupservices.h"
#include "language/printer/printer.h"
#include "numbers/dcboperationsc.h"

namespace {

// A value's text is cut at this many units.
constexpr int32_t NUMBER_TEXT_MAX_UNITS = 31;
// The printer asks for room for a whole number before it writes one, so its scratch is larger than
// the text kept: enough for every number, complex pair or item that starts within the kept units.
constexpr uint32_t NUMBER_SCRATCH_UNITS = 256;

// A real of a caller's record as a real value: the engine leaves the header bytes undefined.
BcdReal AsRealValue(const BcdReal& x) {
  BcdReal v = x;
  v.refCount = 0;
  v.typeByte = static_cast<uint8_t>(x.typeByte & 0x20);  // type 0, keeping the degree display
  return v;
}

}  // namespace

Utf16TextWriter& Utf16TextWriter::Init(char16_t* buffer, int32_t units) {
  remaining = units > 0 ? units - 1 : 0;
  begin = cursor = buffer;
  buffer[0] = 0;
  return *this;
}

Utf16TextWriter& Utf16TextWriter::InitEmpty(char16_t* buffer) { return Init(buffer, 3); }
Utf16TextWriter& Utf16TextWriter::Init19(char16_t* buffer) { return Init(buffer, 20); }
Utf16TextWriter& Utf16TextWriter::Init20(char16_t* buffer) { return Init(buffer, 21); }
Utf16TextWriter& Utf16TextWriter::Init39(char16_t* buffer) { return Init(buffer, 40); }
Utf16TextWriter& Utf16TextWriter::Init69(char16_t* buffer) { return Init(buffer, 70); }

Utf16TextWriter& Utf16TextWriter::AppendChar(char16_t unit) {
  if (remaining > 0) {
    *cursor++ = unit;
    --remaining;
    *cursor = 0;
  }
  return *this;
}

Utf16TextWriter& Utf16TextWriter::AppendString(const char16_t* text) {
  if (text)
    while (*text && remaining > 0) AppendChar(*text++);
  return *this;
}

Utf16TextWriter& Utf16TextWriter::Write(const char16_t* text) { return AppendString(text); }

Utf16TextWriter& Utf16TextWriter::AppendN(const char16_t* text, int32_t n) {
  if (!text) return *this;
  for (int32_t i = 0; i < n && text[i] && remaining > 0; ++i) AppendChar(text[i]);
  return *this;
}

Utf16TextWriter& Utf16TextWriter::WriteN(const char16_t* text, int32_t n) {
  int32_t m = n < remaining ? n : remaining;
  if (!text || m <= 0) return *this;
  int32_t i = 0;
  for (; i < m && text[i]; ++i) {
    bool cut = i == m - 1 && text[i + 1] != 0;
    AppendChar(cut ? u'\u2026' : text[i]);
  }
  return *this;
}

Utf16TextWriter& Utf16TextWriter::WriteInt(int32_t value) {
  char16_t scratch[12];
  return AppendString(SignedToWide(value, scratch, 10));
}

Utf16TextWriter& Utf16TextWriter::WriteUnsigned(uint32_t value) {
  char16_t scratch[12];
  return AppendString(UnsignedToWide(value, scratch, 10));
}

Utf16TextWriter& Utf16TextWriter::WritePair(const IntPair& pair) {
  return WriteInt(pair.first).AppendChar(u',').WriteInt(pair.second);
}

Utf16TextWriter& Utf16TextWriter::WriteToken(TextTokenCursor* tokens) {
  const char16_t* start;
  size_t length = ReadTextToken(tokens, &start);
  if (length > 0) AppendN(start, length > INT32_MAX ? INT32_MAX : int32_t(length));
  return *this;
}

Utf16TextWriter& Utf16TextWriter::WriteNumber(const CalcValue* value) {
  char16_t scratch[NUMBER_SCRATCH_UNITS];
  CTextSink sink;
  InitFixedSink(&sink, scratch, NUMBER_SCRATCH_UNITS);
  sink.formFlags = SINK_ONE_LINE;
  // A text the scratch cannot hold keeps what fitted.
  PrintObject(value, &sink);
  return AppendN(scratch, NUMBER_TEXT_MAX_UNITS);
}

char16_t* Utf16TextWriter::WriteSlotLabel(uint32_t id) {
  AppendString(GetLangString(id)).AppendChar(u'E');
  const StartupServices& apps = Startup();
  // With no app framework or no current app the first slot is the selected one.
  int32_t slot = apps.selectedEquationSlot ? apps.selectedEquationSlot() : 0;
  if (apps.digitForSlot) AppendChar(apps.digitForSlot(slot));
  return begin;
}

Utf16TextWriter& Utf16TextWriter::WriteRangePair(const BcdReal* reals) {
  BcdReal v[4] = {AsRealValue(reals[0]), AsRealValue(reals[1]), AsRealValue(reals[2]), AsRealValue(reals[3])};
  auto value = [&v](int i) { return reinterpret_cast<const CalcValue*>(&v[i]); };
  return WriteNumber(value(0))
      .AppendChar(u'\u2026')
      .WriteNumber(value(1))
      .AppendChar(u'\u00D7')
      .WriteNumber(value(2))
      .AppendChar(u'\u2026')
      .WriteNumber(value(3));
}

Utf16TextWriter& Utf16TextWriter::WriteAnglePair(const BcdReal* reals) {
  BcdReal v[2] = {AsRealValue(reals[0]), AsRealValue(reals[1])};
  return AppendChar(u'\u3008')
      .WriteNumber(reinterpret_cast<const CalcValue*>(&v[0]))
      .AppendChar(u',')
      .WriteNumber(reinterpret_cast<const CalcValue*>(&v[1]))
      .AppendChar(u'\u3009');
}

namespace {

// Length of the directive at p (which points at its '%') when the engine runs it as the standard
// printf directive of the same text: flags "-+ 0#", a width and a precision (digits or '*'), an
// optional l or ll, and one of d i u o x X c s f e E g G p %. 0 for anything else: the engine's
// own directives (%q %Q %w %z %T %S %! ...) and the C ones it lacks (%zu %hd %n ...).
size_t StandardDirectiveLength(const char* p) {
  const char* q = p + 1;
  while (*q && std::strchr("-+ 0#", *q)) ++q;
  if (*q == '*') ++q;
  else while (*q >= '0' && *q <= '9') ++q;
  if (*q == '.') {
    ++q;
    if (*q == '*') ++q;
    else while (*q >= '0' && *q <= '9') ++q;
  }
  if (*q == 'l') ++q;
  if (*q == 'l') ++q;
  if (*q == 0 || !std::strchr("diuoxXcsfeEgGp%", *q)) return 0;
  if (*q == '%' && q != p + 1) return 0;
  return size_t(q - p + 1);
}

// The format the engine is given: from the earliest directive it would not run as printf does,
// the rest is text, since which argument comes next is no longer known.
std::string EngineFormat(const char* format) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    size_t n = StandardDirectiveLength(p);
    if (n == 0) {
      for (; *p; ++p) out += *p == '%' ? "%%" : std::string(1, *p);
      break;
    }
    out.append(p, n);
    p += n - 1;
  }
  return out;
}

}  // namespace

int FormatText8(char* buffer, size_t size, const char* format, va_list args) {
  if (size == 0) return 0;
  // Wide conversions take their room from the engine's allocator, which exists only once it is
  // initialised; this runs once, on the earliest call.
  static const int initialised = sqlite3_initialize();
  (void)initialised;
  int n = size > size_t(INT_MAX) ? INT_MAX : int(size);
  sqlite3_vsnprintf(n, buffer, EngineFormat(format ? format : "").c_str(), args);
  return int(std::strlen(buffer));
}

int FormatText8MaxV(char* buffer, size_t size, const char* format, va_list args) {
  return FormatText8(buffer, size, format, args);
}

int FormatText8Max(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatText8(buffer, size, format, args);
  va_end(args);
  return n;
}
