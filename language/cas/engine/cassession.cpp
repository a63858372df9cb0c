// The CAS context the core keeps, the settings copied into it, protected evaluation with the
// interrupt, type-14 values (their text, archive and release), the CAS variables and the CAS state
// kept in "cas.settings".
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include <atomic>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/filestore.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "core/testmode.h"
#include "language/errors.h"
#include "language/printer/printservices.h"
#include "language/printer/textsink.h"
#include "language/stream/valuestream.h"
#include "numbers/settingsvars.h"
#include "platform/mirel/faultguard.h"
#include "platform/mirel/heldlocks.h"

namespace casbridge {

namespace {

constexpr int EVAL_LEVEL = 25;
// The calculation-mode setting a fresh context gets.
constexpr int CAS_CALC_MODE = -38;
constexpr int CAS_ANGLE_RADIANS = 0, CAS_ANGLE_DEGREES = 1, CAS_ANGLE_GRADIANS = 2;
constexpr int CAS_FORMAT_STANDARD = 0, CAS_FORMAT_SCIENTIFIC = 1, CAS_FORMAT_ENGINEERING = 2;
constexpr int STANDARD_DIGITS = 12;
// A history longer than this in "cas.settings" is not read.
constexpr size_t CAS_HISTORY_MAX = 128;
// The place of the digit count in the library's set-up list, and the most digits a stored set-up
// may ask for: beyond that every approximate evaluation would take seconds and a large heap.
constexpr size_t SETUP_DIGITS_ITEM = 6;
constexpr int CAS_DIGITS_MAX = 1000;

// Library output outside an evaluation for the Terminal is dropped.
class DropBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c == EOF ? 0 : c; }
};
DropBuffer g_drop;
std::ostream* QuietStream() {
  static std::ostream* quiet = new std::ostream(&g_drop);
  return quiet;
}

// The library's print output into the core's Terminal. Bytes gather in the buffer; a flush hands
// the complete UTF-8 sequences to the Terminal as units (a form feed clears it) and keeps a
// sequence the buffer ends inside for the next flush.
class CTerminalStreambuf : public std::streambuf {
 public:
  CTerminalStreambuf() { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int overflow(int c) override {
    Flush();
    if (c == EOF) return 0;
    // A full buffer: plain characters go straight to the window, UTF-8 bytes into the buffer.
    if (c < 0x80 && pptr() == pbase()) Emit(static_cast<char16_t>(c));
    else {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return c;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  static void Emit(char16_t unit) {
    const StartupServices& s = Startup();
    CTerminal* terminal = gCalcState ? gCalcState->terminal : nullptr;
    if (unit == 12) {
      if (s.terminalClear) s.terminalClear(terminal);
    } else if (s.terminalAppendChar) {
      s.terminalAppendChar(terminal, unit);
    }
  }
  void Flush() {
    size_t n = static_cast<size_t>(pptr() - pbase());
    // The complete part: up to the lead byte of a sequence that has not all its bytes yet.
    size_t complete = n;
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
      auto b = static_cast<uint8_t>(buffer_[n - back]);
      if ((b & 0xC0) == 0x80) continue;
      size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (need > back) complete = n - back;
      break;
    }
    char16_t units[sizeof buffer_ + 1];
    size_t count = Utf8Decode(buffer_, buffer_ + complete, units, units + sizeof buffer_, 1);
    size_t left = n - complete;
    std::memmove(buffer_, buffer_ + complete, left);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(left));
    for (size_t i = 0; i < count; ++i) Emit(units[i]);
  }
  char buffer_[256];
};

std::ostream* TerminalStream() {
  static CTerminalStreambuf* buffer = new CTerminalStreambuf;
  static std::ostream* stream = new std::ostream(buffer);
  return stream;
}

giac::context* g_ownContext = nullptr;  // used while no core object exists
// The only thread the CAS runs on: the one start-up claims, else the first to make a context.
std::atomic<std::thread::id> g_casThread{};
// Set by the ON key for the evaluation that runs: the library clears its own flags when it stops.
std::atomic<bool> g_interruptAsked{false};

void Prepare(giac::context* ctx) {
  giac::logptr(QuietStream(), ctx);
  giac::calc_mode(CAS_CALC_MODE, ctx);
}

giac::context* NewContext() {
  auto* ctx = new (std::nothrow) giac::context;
  if (ctx) {
    Prepare(ctx);
    std::thread::id unclaimed{};
    g_casThread.compare_exchange_strong(unclaimed, std::this_thread::get_id());
  }
  return ctx;
}

CasHistory& History() { return TheCasHistory(); }

// ---- Archive: the library's archive writer and reader over bounded memory ----

// This build of the library archives a negative big integer in a form its reader takes for another
// number; such integers travel as the negation of their magnitude and are put back on reading.
// A function value (a display option's name) has no form there that its reader takes back. A
// function outside the library's archive table travels by its name, which the library's own
// restorer does not take back for every function (the calculator's upper-case names such as SIN,
// or any such call inside another one): as a call by name of an identifier marked with this lead,
// which no typed name can hold, looked up by the CAS view's own reading of the name again; a
// function value as such a call of its name after a further mark, of 0.
constexpr char NAMED_CALL_LEAD = ' ';

// The name after the lead for an integer's digits: no function's name.
constexpr const char* INTEGER_MARK = "#";
// The lead of a function value's name: no function's name either.
constexpr char FUNCTION_MARK = '&';

giac::gen MarkedCall(const std::string& name, const giac::gen& leaf) {
  giac::gen id(giac::identificateur(std::string(1, NAMED_CALL_LEAD) + name));
  return giac::symbolic(giac::at_of, giac::gen(giac::makevecteur(id, leaf), giac::_SEQ__VECT));
}

// The name of a marked call (without its lead), or empty when g is none.
std::string MarkedName(const giac::gen& g) {
  if (g._SYMBptr->sommet != giac::at_of) return {};
  const giac::gen& leaf = g._SYMBptr->feuille;
  if (leaf.type != giac::_VECT || leaf._VECTptr->size() != 2 || (*leaf._VECTptr)[0].type != giac::_IDNT) return {};
  const char* id = (*leaf._VECTptr)[0]._IDNTptr->id_name;
  if (!id) return {};
  // The library quotes a name that holds a space in back-quotes.
  std::string name(id);
  while (!name.empty() && name.front() == '`') name.erase(0, 1);
  while (!name.empty() && name.back() == '`') name.pop_back();
  if (name.size() < 2 || name[0] != NAMED_CALL_LEAD) return {};
  return name.substr(1);
}

// The digits of a marked integer, or null.
const std::string* MarkedIntegerDigits(const giac::gen& g) {
  if (MarkedName(g) != INTEGER_MARK) return nullptr;
  const giac::gen& digits = (*g._SYMBptr->feuille._VECTptr)[1];
  if (digits.type != giac::_STRNG || digits._STRNGptr->empty() || digits._STRNGptr->size() > 12) return nullptr;
  for (char c : *digits._STRNGptr)
    if (c < '0' || c > '9') return nullptr;
  return digits._STRNGptr;
}

// Calls rebuilt by name so far: a value holding one is printed once under the fault guard.
uint32_t g_namedCallsRebuilt = 0;

// The function of that name as the CAS view reads a call of it, or null when it is none.
const giac::unary_function_ptr* FunctionByName(const std::string& name) {
  if (name.empty()) return nullptr;
  std::u16string call;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return nullptr;
    call += char16_t(c);
  }
  call += u"(0)";
  giac::gen parsed;
  if (ParseCasText(call.c_str(), &parsed) != 0 || parsed.type != giac::_SYMB) return nullptr;
  const giac::unary_function_ptr& f = parsed._SYMBptr->sommet;
  if (!f.ptr() || !f.ptr()->s || name != f.ptr()->s) return nullptr;
  // The table of what was read keeps the function object alive past the parsed call.
  static std::map<std::string, giac::unary_function_ptr> read;
  return &read.emplace(name, f).first->second;
}

// The function a marked call by name stands for, or null when it is none.
const giac::unary_function_ptr* NamedCallFunction(const giac::gen& g) {
  std::string name = MarkedName(g);
  if (name.empty() || name == INTEGER_MARK || name[0] == FUNCTION_MARK) return nullptr;
  const giac::unary_function_ptr* f = FunctionByName(name);
  if (f) ++g_namedCallsRebuilt;
  return f;
}

// A function as a value itself (the name of a display option): its name after the mark, of 0.
const giac::unary_function_ptr* MarkedFunctionValue(const giac::gen& g) {
  std::string name = MarkedName(g);
  if (name.size() < 2 || name[0] != FUNCTION_MARK) return nullptr;
  return FunctionByName(name.substr(1));
}

giac::gen ArchiveForm(const giac::gen& g, bool restoring, uint32_t depth = 0) {
  if (depth > 512) return g;
  switch (g.type) {
    case giac::_ZINT:
      if (restoring) return g;
      if (giac::is_strictly_positive(-g, Context())) return giac::symbolic(giac::at_neg, ArchiveForm(-g, false, depth + 1));
      // The restorer reads an integer of exactly 32 bits back as a 32-bit int: it travels as its digits.
      if (mpz_sizeinbase(*g._ZINTptr, 2) == 32) return MarkedCall(INTEGER_MARK, giac::string2gen(g.print(Context()), false));
      return g;
    case giac::_SYMB: {
      const giac::gen& leaf = g._SYMBptr->feuille;
      if (restoring) {
        if (const giac::unary_function_ptr* f = NamedCallFunction(g))
          return giac::symbolic(*f, ArchiveForm((*leaf._VECTptr)[1], true, depth + 1));
        if (const std::string* digits = MarkedIntegerDigits(g)) return giac::gen(*digits, Context());
        if (const giac::unary_function_ptr* f = MarkedFunctionValue(g)) return giac::gen(*f);
        // A marked call that names nothing known is damage: the value is refused whole.
        if (!MarkedName(g).empty()) throw std::runtime_error("unknown marked call");
        if (g._SYMBptr->sommet == giac::at_neg) {
          giac::gen inner = ArchiveForm(leaf, true, depth + 1);
          if (inner.type == giac::_ZINT) return -inner;
          return giac::symbolic(giac::at_neg, inner);
        }
      } else if (giac::archive_function_index(g._SYMBptr->sommet) == 0) {
        return MarkedCall(g._SYMBptr->sommet.ptr()->s, ArchiveForm(leaf, false, depth + 1));
      }
      return giac::symbolic(g._SYMBptr->sommet, ArchiveForm(leaf, restoring, depth + 1));
    }
    case giac::_VECT: {
      giac::vecteur v;
      v.reserve(g._VECTptr->size());
      for (const giac::gen& e : *g._VECTptr) v.push_back(ArchiveForm(e, restoring, depth + 1));
      return giac::gen(v, g.subtype);
    }
    case giac::_IDNT: {
      // The library wraps a name that holds a space in back-quotes whenever it makes an identifier
      // of it, its restorer included; the pair it added on reading is taken off again.
      const char* id = g._IDNTptr->id_name;
      const size_t n = restoring && id ? std::strlen(id) : 0;
      if (n > 4 && std::strncmp(id, "``", 2) == 0 && std::strcmp(id + n - 2, "``") == 0 && std::strchr(id, ' '))
        return giac::gen(giac::identificateur(std::string(id + 2, n - 4)));
      return g;
    }
    case giac::_FUNC:
      if (!restoring && g._FUNCptr->ptr() && g._FUNCptr->ptr()->s)
        return MarkedCall(std::string(1, FUNCTION_MARK) + g._FUNCptr->ptr()->s, giac::gen(0));
      return g;
    case giac::_FRAC:
      return giac::fraction(ArchiveForm(g._FRACptr->num, restoring, depth + 1),
                            ArchiveForm(g._FRACptr->den, restoring, depth + 1));
    case giac::_CPLX:
      return giac::gen(ArchiveForm(*g._CPLXptr, restoring, depth + 1), ArchiveForm(*(g._CPLXptr + 1), restoring, depth + 1));
    default:
      return g;
  }
}

struct MemoryCursor {
  uint8_t* at;
  const uint8_t* end;
};

size_t WriteToMemory(const void* p, size_t size, size_t count, void* file) {
  auto* c = static_cast<MemoryCursor*>(file);
  size_t want = size * count;
  size_t room = static_cast<size_t>(c->end - c->at);
  if (want > room) return 0;
  std::memcpy(c->at, p, want);
  c->at += want;
  return count;
}

size_t CountBytes(const void*, size_t size, size_t count, void* file) {
  *static_cast<uint64_t*>(file) += static_cast<uint64_t>(size) * count;
  return count;
}

struct ReadCursor {
  const uint8_t* at;
  size_t left;
};

// Never past the archive's end; what it cannot give reads as zeros.
size_t ReadFromMemory(void* p, size_t size, size_t count, void* file) {
  auto* c = static_cast<ReadCursor*>(file);
  size_t want = size * count;
  size_t n = want < c->left ? want : c->left;
  std::memcpy(p, c->at, n);
  if (n < want) std::memset(static_cast<uint8_t*>(p) + n, 0, want - n);
  c->at += n;
  c->left -= n;
  return size ? n / size : 0;
}

uint32_t ArchiveSize(const giac::gen& g) {
  uint64_t total = 0;
  try {
    if (!giac::archive_save(&total, ArchiveForm(g, false), CountBytes, Context())) return 0;
  } catch (...) {
    return 0;
  }
  return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

uint32_t ArchivedValueSize(const uint8_t* p, uint32_t left, uint32_t depth, bool scrub = false);

// The archive of g in a new heap buffer → 2; 0 with nothing allocated.
int SaveArchive(const giac::gen& g, uint32_t* sizeOut, uint8_t** bufferOut) {
  *sizeOut = 0;
  *bufferOut = nullptr;
  uint32_t size = ArchiveSize(g);
  if (size == 0) return 0;
  auto* buffer = static_cast<uint8_t*>(MemAlloc(size));
  if (!buffer) return 0;
  MemoryCursor cursor{buffer, buffer + size};
  bool ok = false;
  try {
    ok = giac::archive_save(&cursor, ArchiveForm(g, false), WriteToMemory, Context());
  } catch (...) {
    ok = false;
  }
  // What the reader would refuse is not written, nor anything the file cannot show without addresses.
  if (!ok || cursor.at != buffer + size || ArchivedValueSize(buffer, size, 0, true) != size) {
    MemFree(buffer);
    return 0;
  }
  *sizeOut = size;
  *bufferOut = buffer;
  return 2;
}

// The library's restorer trusts its input: the framing is checked first, for the kinds of value
// its writer produces. Each value starts with 8 bytes (the type in the low 5 bits of the first);
// immediates end there, every other kind goes on with its total length (32 bits) and its parts.
// Returns the bytes the value at p takes, or 0 when the framing does not hold.
// With scrub set (p is then the caller's own writable archive) each head keeps only its type and
// subtype: the writer copies the value's head as it is in memory, heap address and unused bits
// included, and the restorer never reads them back.
uint32_t ArchivedValueSize(const uint8_t* p, uint32_t left, uint32_t depth, bool scrub) {
  constexpr uint32_t HEAD = 8, FRAMED = 12;
  if (left < HEAD || depth > 512) return 0;
  uint8_t type = p[0] & 31;
  if (type == giac::_DOUBLE_ || type == giac::_FLOAT_) return HEAD;
  if (type == giac::_INT_) {
    if (scrub) std::memset(const_cast<uint8_t*>(p) + 2, 0, 2);  // unused; the number is the last four
    return HEAD;
  }
  if (left < FRAMED) return 0;
  if (scrub) std::memset(const_cast<uint8_t*>(p) + 2, 0, HEAD - 2);
  uint32_t total;
  std::memcpy(&total, p + HEAD, 4);
  if (total < FRAMED || total > left) return 0;
  const uint8_t* at = p + FRAMED;
  const uint8_t* end = p + total;
  auto part = [&]() {
    uint32_t n = ArchivedValueSize(at, static_cast<uint32_t>(end - at), depth + 1, scrub);
    at += n;
    return n != 0;
  };
  switch (type) {
    case giac::_ZINT:
    case giac::_REAL:  // the number's digits
      if (at == end) return 0;
      for (const uint8_t* c = at; c < end; ++c)
        if (!std::strchr("0123456789abcdefABCDEFx+-.e@", *c) || *c == 0) return 0;
      return total;
    case giac::_IDNT:  // a name the restorer reads as empty could never be written back
      return at < end && *at != 0 ? total : 0;
    case giac::_STRNG:
    case giac::_MAP:  // text the restorer parses
      return total;
    case giac::_CPLX:
    case giac::_FRAC:
    case giac::_MOD:
      return part() && part() && at == end ? total : 0;
    case giac::_VECT: {
      if (end - at < 4) return 0;
      uint32_t count;
      std::memcpy(&count, at, 4);
      at += 4;
      // A matrix's word holds its column count in the high half.
      if (count > static_cast<uint32_t>(end - at) / HEAD) count &= 0xFFFF;
      if (count > static_cast<uint32_t>(end - at) / HEAD) return 0;
      for (uint32_t i = 0; i < count; ++i)
        if (!part()) return 0;
      return at == end ? total : 0;
    }
    case giac::_SYMB: {
      if (!part() || end - at < 2) return 0;
      uint16_t index;
      std::memcpy(&index, at, 2);
      at += 2;
      if (index == 0) return at < end ? total : 0;  // the function's name follows
      giac::archive_function_tab();
      return index <= giac::archive_function_tab_length && at == end ? total : 0;
    }
    default:
      return 0;
  }
}

giac::sym_tab VariablesNow(giac::context* ctx);
void RebuildSession(const giac::sym_tab& variables);

// Runs work(ctx) for a call into the library; false, with the session rebuilt, when it faulted.
template <typename Work>
bool RunContained(giac::context* ctx, Work&& work) {
  giac::sym_tab before = VariablesNow(ctx);
  struct Call {
    Work* work;
    static void Run(void* self) { (*static_cast<Call*>(self)->work)(); }
  } call{&work};
  if (mirel::RunFaultGuarded(&Call::Run, &call)) return true;
  RebuildSession(before);
  return false;
}

// False when printing g faults in the library: a function rebuilt by its name over arguments of
// another shape than its printer expects (a damaged file). The session is rebuilt then.
bool PrintsWithoutFault(const giac::gen& g) {
  return RunContained(Context(), [&] { (void)g.print(Context()); });
}

bool RestoreArchive(const uint8_t* bytes, uint32_t length, giac::gen* out) {
  if (!bytes || length == 0) return false;
  if (ArchivedValueSize(bytes, length, 0) != length) return false;
  ReadCursor cursor{bytes, length};
  try {
    // The restorer reads a table's text and a call's name with the library's parser, which can
    // fault on text its writer never made: contained as every parse is.
    giac::gen g;
    bool threw = false;
    const bool finished = RunContained(Context(), [&] {
      try {
        g = giac::archive_restore(&cursor, ReadFromMemory, Context());
      } catch (...) {
        threw = true;
      }
    });
    if (!finished || threw || giac::is_undef(g)) return false;
    const uint32_t named = g_namedCallsRebuilt;
    giac::gen restored = ArchiveForm(g, true);
    if (g_namedCallsRebuilt != named && !PrintsWithoutFault(restored)) return false;
    *out = restored;
    return true;
  } catch (...) {
    return false;
  }
}

// ---- Type-14 services ----

uint32_t CasArchiveSize(const CasValue* value) { return OnCasThread() ? ArchiveSize(CasValueGen(value)) : 0; }

int CasSaveToBuffer(const CasValue* value, uint32_t* sizeOut, uint8_t** bufferOut) {
  if (!OnCasThread()) {
    *sizeOut = 0;
    *bufferOut = nullptr;
    return 0;
  }
  return SaveArchive(CasValueGen(value), sizeOut, bufferOut);
}

int CasRestoreFromBuffer(const uint8_t* bytes, uint32_t length, uint64_t* genOut) {
  if (!OnCasThread()) return 0;
  giac::gen g;
  if (!RestoreArchive(bytes, length, &g)) return 0;
  auto* held = new (std::nothrow) giac::gen(g);
  if (!held) return 0;
  *genOut = reinterpret_cast<uintptr_t>(held);
  return 1;
}

void CasDestroyGen(CasValue* value) {
  delete reinterpret_cast<giac::gen*>(static_cast<uintptr_t>(value->gen));
  value->gen = 0;
}

// The library keeps the decimal point; with the decimal comma the separators swap at the bridge
// (outside string literals): "," ↔ "." and ";" ↔ ",".
std::u16string TranslateSeparators(const std::u16string& text, bool toCas) {
  if (DecimalMarkChar() != u',') return text;
  std::u16string out = text;
  bool quoted = false;
  for (char16_t& c : out) {
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    if (toCas) {
      if (c == u',') c = u'.';
      else if (c == u';') c = u',';
    } else {
      if (c == u',') c = u';';
      else if (c == u'.') c = u',';
    }
  }
  return out;
}

bool WriteCasText(const CalcValue* value, CTextSink* sink) {
  if (!OnCasThread()) return false;
  std::string narrow = GenToUtf8(CasValueGen(reinterpret_cast<const CasValue*>(value)));
  std::u16string wide(narrow.size() + 1, u'\0');
  wide.resize(Utf8Decode(narrow.data(), narrow.data() + narrow.size(), wide.data(), wide.data() + wide.size(), 1));
  wide = TranslateSeparators(wide, false);
  return AppendUnits(sink, wide.data(), static_cast<uint32_t>(wide.size()));
}

// ---- Start-up, exam and settings hooks ----

void ResetContext(CalcState* core) {
  auto* old = static_cast<giac::context*>(core->casContext);
  core->casContext = nullptr;
  try {
    delete old;
  } catch (...) {
  }
  core->casContext = NewContext();
  try {
    CopySettingsToCas(core);
  } catch (...) {
  }
}

void LoadCasSettingsHook(CalcState* core) { LoadCasSettingsOnce(core); }
void SaveCasSettingsHook(CalcState* core) { SaveCasSettings(core); }

void ResetHistory(CalcState*) {
  CasHistory& h = History();
  for (giac::gen& e : h.entries) e = giac::gen(0);
  h.entries.clear();
  h.ids.clear();
  if (h.count > 0) h.count = 0;
}

void CopyCurrentSettings() { CopySettingsToCas(gCalcState); }

void Install() {
  CasArchiveServices archive{CasArchiveSize, CasSaveToBuffer, CasRestoreFromBuffer, CasDestroyGen};
  SetCasArchiveServices(&archive);
  PrintServices print = CurrentPrintServices();
  print.writeCasText = WriteCasText;
  SetPrintServices(&print);
  StartupServices* s = MutableStartupServices();
  s->claimCasThread = CasClaimCurrentThread;
  s->resetCasContext = ResetContext;
  s->loadCasSettingsOnce = LoadCasSettingsHook;
  s->saveCasSettings = SaveCasSettingsHook;
  ExamModeServices* e = MutableExamModeServices();
  e->casPurgeVariables = CasPurgeVariables;
  e->resetCasHistory = ResetHistory;
  e->emptyCasHistory = ResetHistory;
  CoreLinks links = Links();
  links.casHistorySize = CasHistorySize;
  links.casVariablesSize = CasVariablesStorageSize;
  InstallCoreLinks(links);
  SetCasSettingsCopier(CopyCurrentSettings);
  SetBreakListener(CasRequestInterrupt);
  InstallCalculatorNames();
  InstallContextSettings();
}

// Interrupt flags at the start of a call into the library, as the interpreter has them: a press of
// the ON key during the call stops it; a key already held as it starts (or a press after the
// previous call ended) does not.
void ArmInterrupt() {
  g_interruptAsked = false;
  giac::ctrl_c = false;
  giac::interrupted = false;
}

// True when an interrupt came during the call; the flags are clear afterwards.
bool TakeInterrupt() {
  bool asked = giac::ctrl_c || giac::interrupted || g_interruptAsked;
  giac::ctrl_c = false;
  giac::interrupted = false;
  g_interruptAsked = false;
  return asked;
}

// A "cas.settings" the CAS cannot take is renamed (an older one replaced), so that the next save
// does not overwrite what it held.
void SetCasSettingsAside() { FileSetAside(FILE_SYSTEM, u"cas.settings"); }

// The history bits are a non-negative integer of at most one bit per entry.
bool HistoryBitsValid(const giac::gen& bits, size_t entries) {
  if (bits.type == giac::_INT_) return bits.val >= 0 && (entries >= 31 || bits.val < (1 << entries));
  if (bits.type != giac::_ZINT) return false;
  return mpz_sgn(*bits._ZINTptr) >= 0 && mpz_sizeinbase(*bits._ZINTptr, 2) <= entries;
}

// The set-up list as the library writes it: at most as many items as its own, each a number or a
// short list of numbers, and a digit count the library's own setting takes.
bool SetupListValid(const giac::vecteur& list) {
  size_t own = 0;
  try {
    own = giac::cas_setup(Context()).size();
  } catch (...) {
    return false;
  }
  if (list.empty() || list.size() > own) return false;
  auto number = [](const giac::gen& g) {
    return g.type == giac::_INT_ || g.type == giac::_DOUBLE_ || g.type == giac::_FLOAT_;
  };
  for (const giac::gen& item : list) {
    if (number(item)) continue;
    if (item.type != giac::_VECT || item._VECTptr->size() > own) return false;
    for (const giac::gen& part : *item._VECTptr)
      if (!number(part)) return false;
  }
  if (list.size() > SETUP_DIGITS_ITEM) {
    const giac::gen& digits = list[SETUP_DIGITS_ITEM];
    if (digits.type != giac::_INT_ || digits.val < 1 || digits.val > CAS_DIGITS_MAX) return false;
  }
  return true;
}

// The items of an archived list, each restored on its own from its own bytes, so that one the
// library cannot rebuild, or whose bytes are damaged within its own length, costs only itself
// (a missing item); false when the list's own framing does not hold.
bool RestoreListItems(const uint8_t* bytes, uint32_t length, std::vector<std::optional<giac::gen>>* items) {
  constexpr uint32_t HEAD = 8, FRAMED = 12, LIST_HEAD = 16;  // head, total length, item count
  if (!bytes || length < LIST_HEAD || (bytes[0] & 31) != giac::_VECT) return false;
  uint32_t total, count;
  std::memcpy(&total, bytes + HEAD, 4);
  std::memcpy(&count, bytes + FRAMED, 4);
  if (total != length) return false;
  if (count > (length - LIST_HEAD) / HEAD) count &= 0xFFFF;  // as the framing reads it
  const uint8_t* at = bytes + LIST_HEAD;
  const uint8_t* end = bytes + length;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t left = static_cast<uint32_t>(end - at);
    uint32_t n = ArchivedValueSize(at, left, 1);
    giac::gen item;
    if (n != 0 && RestoreArchive(at, n, &item)) {
      items->push_back(item);
    } else {
      // Read over by its own length when that is whole.
      if (n == 0) {
        if (left < FRAMED) return false;
        std::memcpy(&n, at + HEAD, 4);
        if (n < FRAMED || n > left) return false;
      }
      items->push_back(std::nullopt);
    }
    at += n;
  }
  return at == end;
}

// The history (record 1) and the set-up list (record 2) into the CAS, each on its own; an entry
// the library cannot rebuild is left out alone. False when anything the file holds was not taken.
// An empty record is one the saver could not write: nothing to take.
bool TakeHistory(const Blob& history, const Blob& setup) {
  CasHistory& h = History();
  bool whole = true;
  std::vector<std::optional<giac::gen>> items;
  if (history.size == 0) {
  } else if (!RestoreListItems(history.bytes, history.size, &items) || items.empty() ||
             items.size() - 1 > CAS_HISTORY_MAX || !items.back() || !HistoryBitsValid(*items.back(), items.size() - 1)) {
    whole = false;
  } else {
    size_t n = items.size() - 1;
    const giac::gen& bits = *items.back();
    std::vector<bool> kinds;
    std::vector<giac::gen> entries;
    // Entry 0's bit is the highest: entries N − 1 down to 0 from the lowest bit upwards.
    for (size_t i = 0; i < n; ++i) {
      if (!items[i] || giac::is_undef(*items[i])) {
        whole = false;
        continue;
      }
      const int shift = static_cast<int>(n - 1 - i);
      giac::gen bit = giac::_irem(giac::makesequence(giac::_iquo(giac::makesequence(bits, giac::pow(giac::gen(2), shift)), Context()), 2), Context());
      kinds.push_back(bit == giac::gen(1));
      entries.push_back(*items[i]);
    }
    h.entries = entries;
    h.ids = CasHistoryIdsFromKinds(kinds);
    h.count = static_cast<int32_t>(entries.size());
  }
  if (setup.size == 0) return whole;
  giac::gen list;
  if (!RestoreArchive(setup.bytes, setup.size, &list) || list.type != giac::_VECT || !SetupListValid(*list._VECTptr))
    return false;
  giac::cas_setup(*list._VECTptr, Context());
  return whole;
}

}  // namespace

uint32_t GenArchiveSize(const giac::gen& g) { return ArchiveSize(g); }

bool OnCasThread() {
  std::thread::id owner = g_casThread.load();
  return owner == std::thread::id() || owner == std::this_thread::get_id();
}

giac::context* Context() {
  if (gCalcState) {
    if (!gCalcState->casContext) gCalcState->casContext = NewContext();
    if (gCalcState->casContext) return static_cast<giac::context*>(gCalcState->casContext);
  }
  if (!g_ownContext) g_ownContext = NewContext();
  return g_ownContext;
}

CalcValue* WrapCasValue(const giac::gen& g) {
  auto* held = new (std::nothrow) giac::gen(g);
  if (!held) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  auto* v = static_cast<CasValue*>(ValueAlloc(sizeof(CasValue)));
  if (!v) {
    delete held;
    return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  }
  std::memset(static_cast<void*>(v), 0, sizeof(CasValue));
  ValueInitHeader(&v->head, VALUE_CAS);
  v->gen = reinterpret_cast<uintptr_t>(held);
  return &v->head;
}

const giac::gen& CasValueGen(const CasValue* value) {
  static const giac::gen* zero = new giac::gen(0);
  auto* g = reinterpret_cast<const giac::gen*>(static_cast<uintptr_t>(value->gen));
  return g ? *g : *zero;
}

namespace {

// ---- Containing a fault inside the library ----

// The CAS variables as they stood before a call into the library, to be put back when it faults.
giac::sym_tab VariablesNow(giac::context* ctx) {
  try {
    if (ctx && ctx->tabptr) return *ctx->tabptr;
  } catch (...) {
  }
  return giac::sym_tab();
}

// After a fault the old context may be damaged: it is abandoned (never touched again), and a new
// one takes the calculator's CAS settings and the variables from before the call. The library's own
// locks that the abandoned frames held are let go first, or the next parse would wait on them.
void RebuildSession(const giac::sym_tab& variables) {
  mirel::ReleaseMutexesHeldInLibrary(reinterpret_cast<const void*>(&giac::protecteval));
  giac::context* fresh = NewContext();
  if (gCalcState) gCalcState->casContext = fresh;
  else g_ownContext = fresh;
  if (!fresh) return;
  try {
    if (fresh->tabptr) *fresh->tabptr = variables;
    CopySettingsToCas(gCalcState);
  } catch (...) {
  }
}

std::string& LibraryMessage() {
  static std::string* message = new std::string;
  return *message;
}

uint8_t EvaluateIn(const giac::gen& g, giac::gen* out, int level, bool approximate, giac::context* ctx) {
  ArmInterrupt();
  LibraryMessage().clear();
  uint8_t code = 0;
  giac::gen result;
  bool finished = RunContained(ctx, [&] {
    try {
      result = approximate ? giac::protectevalf(g, level, ctx) : giac::protecteval(g, level, ctx);
    } catch (...) {
      code = ERROR_INVALID_INPUT;
    }
  });
  if (!finished) code = ERROR_INVALID_INPUT;
  else *out = result;
  if (TakeInterrupt()) code = ERROR_INTERRUPTED;
  if (code == 0 && out->type == giac::_STRNG && out->subtype == -1) {  // the library's error
    code = ERROR_INVALID_INPUT;
    LibraryMessage() = *out->_STRNGptr;
  }
  if (code) *out = giac::gen(0);
  return code;
}

}  // namespace

const std::string& LastCasMessage() { return LibraryMessage(); }

uint8_t ProtectedEval(const giac::gen& g, giac::gen* out, bool approximate) {
  if (!OnCasThread()) return ERROR_INVALID_INPUT;
  giac::context* ctx = Context();
  if (!ctx) return ERROR_INSUFFICIENT_MEMORY;
  return EvaluateIn(g, out, EVAL_LEVEL, approximate, ctx);
}

uint8_t ProtectedEvalAtLevel(const giac::gen& g, int level, bool approximate, giac::gen* out) {
  if (!OnCasThread()) return ERROR_INVALID_INPUT;
  giac::context* ctx = Context();
  if (!ctx) return ERROR_INSUFFICIENT_MEMORY;
  return EvaluateIn(g, out, level, approximate, ctx);
}

std::ostream* CasTerminalStream() { return OnCasThread() ? TerminalStream() : nullptr; }

uint8_t CasEvalToTerminal(giac::gen* result, const giac::gen& expression, int level, giac::context* ctx) {
  if (!OnCasThread() || !ctx) return ERROR_INVALID_INPUT;
  std::ostream* terminal = TerminalStream();
  uint8_t code = 0;
  try {
    giac::logptr(terminal, ctx);
    giac::logptr(terminal, giac::context0);
  } catch (...) {
    code = ERROR_INVALID_INPUT;
  }
  if (code == 0) code = EvaluateIn(expression, result, level, false, ctx);
  terminal->flush();
  giac::logptr(QuietStream(), ctx);
  giac::logptr(QuietStream(), giac::context0);
  return code;
}

// Brackets that pair up in kind and order, and strings that end, outside the strings and the
// comments to the end of a line. The library's parser is not safe on text that fails this.
bool BracketsAndQuotesBalance(const std::u16string& text) {
  std::u16string open;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (quoted) {
      if (c == u'\\') ++i;
      else if (c == u'"') quoted = false;
      continue;
    }
    switch (c) {
      case u'"': quoted = true; break;
      case u'/':
        if (i + 1 < text.size() && text[i + 1] == u'/')
          while (i + 1 < text.size() && text[i + 1] != u'\n') ++i;
        break;
      case u'(': open.push_back(u')'); break;
      case u'[': open.push_back(u']'); break;
      case u'{': open.push_back(u'}'); break;
      case u')':
      case u']':
      case u'}':
        if (open.empty() || open.back() != c) return false;
        open.pop_back();
        break;
      default: break;
    }
  }
  return !quoted && open.empty();
}

uint8_t ParseCasText(const char16_t* text, giac::gen* out, CasSyntaxError* error) {
  std::u16string wide = TranslateSeparators(text ? std::u16string(text) : std::u16string(), true);
  if (error) *error = CasSyntaxError{};
  // An open bracket or string is found at the end of the text.
  if (!BracketsAndQuotesBalance(wide)) {
    if (error) error->atEnd = true;
    return ERROR_INVALID_INPUT;
  }
  std::string narrow(wide.size() * 3 + 1, '\0');
  narrow.resize(Utf8Encode(wide.data(), wide.data() + wide.size(), narrow.data(), narrow.size(), 1));
  giac::context* ctx = Context();
  if (!ctx) return ERROR_INVALID_INPUT;
  // The library's parser stops at an interrupt as at a syntax error: the ON key wins.
  ArmInterrupt();
  uint8_t code = 0;
  giac::gen parsed;
  bool finished = RunContained(ctx, [&] {
    try {
      int before = giac::first_error_line(ctx);
      giac::first_error_line(0, ctx);
      giac::gen g(narrow, ctx);
      bool failed = giac::first_error_line(ctx) != 0;
      if (failed && error) {
        std::string token = giac::error_token_name(ctx);
        error->atEnd = token == "end of input";
        error->column = giac::lexer_column_number(ctx);
      }
      giac::first_error_line(before, ctx);
      if (failed) code = ERROR_INVALID_INPUT;
      else parsed = g;
    } catch (...) {
      code = ERROR_INVALID_INPUT;
    }
  });
  if (!finished) code = ERROR_INVALID_INPUT;
  else if (code == 0) *out = parsed;
  if (TakeInterrupt()) code = ERROR_INTERRUPTED;
  return code;
}

}  // namespace casbridge

using namespace casbridge;

void CopySettingsToCas(CalcState* core) {
  if (!OnCasThread()) return;
  giac::context* ctx = Context();
  if (!ctx) return;
  // The current app's own modes where it has them, else Home's.
  PrintSettings s = CurrentPrintSettings();
  int32_t angleMode = s.angleMode, formatMode = static_cast<int32_t>(s.formatMode);
  int32_t digitCount = static_cast<int32_t>(s.digits);
  bool complex = core ? (core->persistent.homeComplex & 1) != 0 : false;
  if (const CAppInstance* app = core ? core->currentApp : nullptr) {
    angleMode = CAppInstance::AngleSetting(app);
    formatMode = CAppInstance::ModeSetting(app) & 3;
    digitCount = CAppInstance::ModeSetting2(app);
    complex = CAppInstance::ComplexSetting(app) != 0;
  }
  if (digitCount < 0 || digitCount > 11) digitCount = STANDARD_DIGITS;
  int angle = CAS_ANGLE_RADIANS;
  if (angleMode == ANGLE_DEGREES || angleMode == ANGLE_DMS) angle = CAS_ANGLE_DEGREES;
  else if (angleMode == ANGLE_GRADIANS) angle = CAS_ANGLE_GRADIANS;
  int format = CAS_FORMAT_STANDARD, digits = STANDARD_DIGITS;
  switch (formatMode) {
    case 1: digits = digitCount > 0 ? digitCount : 1; break;
    case 2: format = CAS_FORMAT_SCIENTIFIC; digits = digitCount + 1; break;
    case 3: format = CAS_FORMAT_ENGINEERING; digits = digitCount + 1; break;
    default: break;
  }
  try {
    giac::angle_mode(angle, ctx);
    giac::angle_mode(angle, giac::context0);
    giac::scientific_format(format, ctx);
    giac::decimal_digits(digits, ctx);
    giac::complex_mode(complex, ctx);
  } catch (...) {
  }
}

namespace {

PersistentBlock* HomeBlock() { return gCalcState ? &gCalcState->persistent : nullptr; }

int32_t SettingVariable(int32_t value, int32_t* word, int32_t offset) {
  if (!word) return -1;
  if (value != -1) {
    *word = value - offset;
    CopySettingsToCas(gCalcState);
  }
  return *word + offset;
}

}  // namespace

int32_t CasAngleVariable(int32_t value) { return SettingVariable(value, HomeBlock() ? &HomeBlock()->homeAngle : nullptr, 1); }
int32_t CasFormatVariable(int32_t value) { return SettingVariable(value, HomeBlock() ? &HomeBlock()->homeFormat : nullptr, 1); }
int32_t CasDigitsVariable(int32_t value) { return SettingVariable(value, HomeBlock() ? &HomeBlock()->homeDigits : nullptr, 0); }
int32_t CasComplexVariable(int32_t value) {
  PersistentBlock* b = HomeBlock();
  if (!b) return -1;
  if (value != -1) {
    b->homeComplex = value == 1 ? (b->homeComplex | 1) : (b->homeComplex & ~1);
    CopySettingsToCas(gCalcState);
  }
  return b->homeComplex & 1;
}

uint32_t CasVariableCount() {
  if (!OnCasThread()) return 0;
  giac::context* ctx = Context();
  if (!ctx || !ctx->tabptr) return 0;
  return static_cast<uint32_t>(ctx->tabptr->size());
}

int32_t CasValueKind(const CalcValue* value) {
  if (!value || ValueTypeOf(value) != VALUE_CAS) return -1;
  return int32_t(CasValueGen(reinterpret_cast<const CasValue*>(value)).type);
}

uint32_t CasVariablesStorageSize() {
  if (!OnCasThread()) return 0;
  giac::context* ctx = Context();
  if (!ctx || !ctx->tabptr) return 0;
  uint64_t sum = 0;
  try {
    for (const auto& entry : *ctx->tabptr) sum += GenArchiveSize(entry.second);
  } catch (...) {
    return 0;
  }
  return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}

void CasPurgeVariables() {
  if (!OnCasThread()) return;
  giac::context* ctx = Context();
  if (!ctx || !ctx->tabptr) return;
  // One erase per entry; a table that does not shrink ends the walk instead of looping.
  size_t bound = ctx->tabptr->size();
  for (size_t i = 0; i < bound && !ctx->tabptr->empty(); ++i) {
    size_t before = ctx->tabptr->size();
    try {
      ctx->tabptr->erase(ctx->tabptr->begin());
    } catch (...) {
      break;
    }
    if (ctx->tabptr->size() >= before) break;
  }
}

void InstallCasBridge() { Install(); }

void CasClaimCurrentThread() { g_casThread = std::this_thread::get_id(); }

void CasRequestInterrupt() {
  g_interruptAsked = true;
  giac::ctrl_c = true;
}

bool CasInterruptClear() { return !giac::ctrl_c && !giac::interrupted && !g_interruptAsked; }

void LoadCasSettingsOnce(CalcState*) {
  if (!OnCasThread()) return;
  CasHistory& h = History();
  if (h.count != -1) return;
  h.count = 0;
  Blob history{}, setup{};
  int32_t records = ReadCasSettingsRecords(&history, &setup);
  bool readable = true;
  if (records > 0) {
    // The library throws on values it cannot take: nothing may leave this call.
    try {
      readable = TakeHistory(history, setup);
    } catch (...) {
      readable = false;
    }
  }
  MemFree(history.bytes);
  MemFree(setup.bytes);
  // What could not be taken stays in the file kept aside; the next save writes what was taken.
  if (!readable) SetCasSettingsAside();
}

void ForgetCasSettings() {
  ResetHistory(nullptr);
  History().count = -1;
  History().counter = -1;
}

void SaveCasSettings(CalcState*) {
  if (!OnCasThread()) return;
  CasHistory& h = History();
  giac::vecteur v;
  giac::gen bits(0);
  size_t n = h.count > 0 ? h.entries.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    v.push_back(h.entries[i]);
    bits = bits * giac::gen(2) + giac::gen(static_cast<int>(HistoryKind(h.ids[i])));
  }
  v.push_back(bits);
  Blob history{}, setup{};
  giac::gen setupList;
  try {
    setupList = giac::gen(giac::cas_setup(Context()));
  } catch (...) {
    setupList = giac::gen(giac::vecteur());
  }
  SaveArchive(giac::gen(v), &history.size, &history.bytes);
  SaveArchive(setupList, &setup.size, &setup.bytes);
  WriteCasSettingsRecords(history, setup);
  MemFree(history.bytes);
  MemFree(setup.bytes);
}

namespace {
struct InstallOnLink {
  InstallOnLink() { Install(); }
};
const InstallOnLink g_install;
}  // namespace
