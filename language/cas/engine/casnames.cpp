// CAS names in the language: the name lookup of the interpreter's last step, and the run and store
// handlers of the entries bound to CAS functions and CAS variables.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "numbers/containers.h"
#include "numbers/vars.h"

namespace casbridge {

namespace {

// Run-time entries are plain blocks that are copied and freed without regard to their contents,
// so they cannot hold a CAS value themselves: an entry carries the index of its name's CAS value
// in this table, which keeps one value per name for the session.
struct NameTable {
  std::vector<giac::gen> values;
  std::map<std::string, int32_t> byName;
};
NameTable& Names() {
  static NameTable* table = new NameTable;
  return *table;
}

// The CAS variable of a call of the name in the current app: X in the Function app, T in the
// Parametric app, θ in the Polar app (copies under other names included); null elsewhere.
const char* AppIndependentVariable() {
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app ? AppVariableOf(app->header.appIndex) : nullptr;
}

bool IsEvalList(const CalcValue* v) {
  if (!v || ValueTypeOf(v) != VALUE_CALL) return false;
  const CommandEntry* entry = AsCall(v)->entry;
  return entry && entry->name && std::u16string_view(entry->name) == u"EVALLIST";
}

// The CAS value of one argument: a string is CAS text, anything else is converted. 0, or the error
// code.
uint8_t ArgumentGen(const CalcValue* v, giac::gen* out) {
  if (v && ValueTypeOf(v) == VALUE_STRING) {
    const StringValue* s = AsString(v);
    std::u16string text(s->text, s->length);
    return ParseCasText(text.c_str(), out);
  }
  return ObjectToGen(out, v) ? 0 : ERROR_INVALID_INPUT;
}

giac::gen SequenceOf(const giac::vecteur& items) {
  return items.size() == 1 ? items.front() : giac::gen(items, giac::_SEQ__VECT);
}

CalcValue* EvaluateBack(const giac::gen& g) {
  giac::gen r;
  if (uint8_t code = ProtectedEval(g, &r)) return MakeError(code);
  return GenToObject(r, false);
}

}  // namespace

IndependentVariableScope::IndependentVariableScope() {
  const char* name = AppIndependentVariable();
  if (!name) return;
  try {
    saved_ = new giac::gen(giac::vx_var);
    giac::vx_var = giac::gen(giac::identificateur(name));
  } catch (...) {
    delete saved_;
    saved_ = nullptr;
  }
}

IndependentVariableScope::~IndependentVariableScope() {
  if (!saved_) return;
  try {
    giac::vx_var = *saved_;
  } catch (...) {
  }
  delete saved_;
}

bool CasLookupName(const char16_t* name, giac::gen* out, bool onlyAssigned) {
  std::string narrow = Utf8Text(name);
  if (narrow.empty()) return false;
  giac::context* ctx = Context();
  if (!ctx) return false;
  try {
    giac::gen g(narrow, ctx);
    if (g.type == giac::_FUNC) {
      *out = g;
      return true;
    }
    // Only the name itself: a text that reads as something else names nothing in the CAS.
    if (g.type != giac::_IDNT || narrow != g._IDNTptr->id_name) return false;
    if (onlyAssigned && (!ctx->tabptr || ctx->tabptr->find(g._IDNTptr->id_name) == ctx->tabptr->end())) return false;
    *out = g;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace casbridge

using namespace casbridge;

int CasBindName(const CalcValue* name, int32_t anyIdentifier, const CommandEntry** out) {
  *out = nullptr;
  if (!OnCasThread() || ValueTypeOf(name) != VALUE_NAME) return 0;
  if (IsDisabledByExamMode(EXAM_FEATURE_CAS_GROUP)) return 0;
  const char16_t* bare = NameValueName(name);
  giac::gen g;
  if (!CasLookupName(bare, &g, anyIdentifier == 0)) return 0;
  NameTable& table = Names();
  int32_t index;
  try {
    std::string key = Utf8Text(bare);
    auto found = table.byName.find(key);
    if (found != table.byName.end()) {
      index = found->second;
      table.values[static_cast<size_t>(index)] = g;
    } else {
      index = static_cast<int32_t>(table.values.size());
      table.values.push_back(g);
      table.byName.emplace(key, index);
    }
  } catch (...) {
    return 0;
  }
  bool variable = g.type == giac::_IDNT;
  CommandEntry* entry = NewDynamicEntry(u"", CasNameRun, variable ? CasNameStore : nullptr, 0, 16, index, 0);
  if (!entry) return 0;
  entry->evaluateMask = 0;
  *out = entry;
  return 1;
}

CalcValue* CasNameRun(const CommandEntry* entry, CalcValue** args, int32_t count) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  NameTable& table = Names();
  if (entry->parameter < 0 || static_cast<size_t>(entry->parameter) >= table.values.size())
    return MakeError(ERROR_INVALID_INPUT);
  // A list in braces is evaluated by the interpreter first: the phase is one more than the argument
  // whose value has just arrived, and that value takes the argument's place.
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  uint32_t phase = FramePhase(frame);
  if (phase > 0 && phase <= static_cast<uint32_t>(count)) {
    CalcValue* value = args[count + 1];
    if (!value) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    if (ValueIsError(value)) return value;
    ValueSlotRelease(&args[phase - 1]);
    ValueSlotSet(&args[phase - 1], value);
  }
  for (int32_t i = static_cast<int32_t>(phase); i < count; ++i) {
    if (!IsEvalList(args[i])) continue;
    SetFramePhase(frame, static_cast<uint32_t>(i) + 1);
    return RequestPart(args, count, args[i]);
  }
  IndependentVariableScope variable;
  const giac::gen f = table.values[static_cast<size_t>(entry->parameter)];
  giac::gen call;
  try {
    giac::vecteur items;
    for (int32_t i = 0; i < count; ++i) {
      giac::gen a;
      if (uint8_t code = ArgumentGen(args[i], &a)) return MakeError(code);
      items.push_back(a);
    }
    if (f.type == giac::_FUNC) call = giac::symbolic(*f._FUNCptr, items.empty() ? giac::gen(items, giac::_SEQ__VECT) : SequenceOf(items));
    else if (items.empty()) call = f;
    else call = giac::symbolic(giac::at_of, giac::gen(giac::makevecteur(f, SequenceOf(items)), giac::_SEQ__VECT));
  } catch (...) {
    return MakeError(ERROR_INVALID_INPUT);
  }
  return EvaluateBack(call);
}

CalcValue* CasNameStore(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  NameTable& table = Names();
  if (entry->parameter < 0 || static_cast<size_t>(entry->parameter) >= table.values.size())
    return MakeError(ERROR_INVALID_INPUT);
  const giac::gen target = table.values[static_cast<size_t>(entry->parameter)];
  giac::gen store;
  try {
    giac::gen v;
    if (!ObjectToGen(&v, value)) return MakeError(ERROR_INVALID_INPUT);
    giac::vecteur indices;
    for (int32_t i = 0; i < count; ++i) {
      giac::gen a;
      if (!ObjectToGen(&a, args[i])) return MakeError(ERROR_INVALID_INPUT);
      indices.push_back(a);
    }
    giac::gen place = indices.empty()
                          ? target
                          : giac::symbolic(giac::at_of, giac::gen(giac::makevecteur(target, SequenceOf(indices)), giac::_SEQ__VECT));
    store = giac::symbolic(giac::at_sto, giac::gen(giac::makevecteur(v, place), giac::_SEQ__VECT));
  } catch (...) {
    return MakeError(ERROR_INVALID_INPUT);
  }
  return EvaluateBack(store);
}
