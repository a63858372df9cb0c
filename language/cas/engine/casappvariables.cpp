// The CAS's access to the calculator's names: the library asks the bridge for every identifier it
// evaluates or stores, and the app variables, the user variables and the names of programs answer
// before the CAS's own variables. Also the apps the CAS works in.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "language/cas/casappnames.h"
#include "language/cas/casgeometry.h"
#include "language/cas/casentries.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"

namespace casbridge {

namespace {

constexpr int32_t NO_APP = -1;
// App name, qualifying character and variable name together.
constexpr size_t FULL_NAME_MAX_UNITS = 63;
// Reads that run calculator code may reach the CAS again; deeper than this the CAS keeps the name.
constexpr int MAX_NESTING = 16;
constexpr uint32_t GEOMETRY_APP_INDEX = 15;

int g_nesting = 0;

class NestingScope {
 public:
  NestingScope() { ++g_nesting; }
  ~NestingScope() { --g_nesting; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
};

// The app whose definitions a variable name is: F0-F9 the Function app, X0-X9 and Y0-Y9 the
// Parametric app, R0-R9 the Polar app; NO_APP for any other name.
int32_t DefinitionApp(const std::u16string& name) {
  if (name.size() != 2 || name[1] < u'0' || name[1] > u'9') return NO_APP;
  switch (name[0]) {
    case u'F': return FUNCTION_APP_INDEX;
    case u'X': case u'Y': return PARAMETRIC_APP_INDEX;
    case u'R': return POLAR_APP_INDEX;
    default: return NO_APP;
  }
}

// The English name of a built-in app, as a user would qualify with it; empty when there is none.
std::string EnglishAppName(uint32_t appIndex) {
  const char16_t* text = AppEnglishName(appIndex);
  return text ? Utf8Text(text) : std::string();
}

std::u16string WithoutQuotes(std::u16string name) {
  if (name.size() >= 2 && (name.front() == u'\'' || name.front() == u'"') && name.back() == name.front())
    return name.substr(1, name.size() - 2);
  return name;
}

// A reference to a value for as long as the holder lives.
struct Held {
  CalcValue* value;
  explicit Held(CalcValue* v) : value(v) {
    if (value) ValueAddRef(value);
  }
  ~Held() {
    if (value) ValueRelease(value);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// A calculator name the CAS asked for, resolved as the calculator resolves it without the CAS.
class ResolvedName {
 public:
  ResolvedName(const char* appName, const char* variableName) {
    if (!gCalcState || !variableName) return;
    std::string app = appName ? appName : "";
    if (app == "n" || app == "num") app.clear();
    std::u16string variable = WithoutQuotes(WideText(variableName));
    if (variable.empty()) return;
    int32_t definitions = DefinitionApp(variable);
    if (app.empty() && definitions != NO_APP) {
      std::string owner = EnglishAppName(static_cast<uint32_t>(definitions));
      if (!owner.empty() && CasFindApp(owner.c_str(), static_cast<uint32_t>(definitions))) app = owner;
    }
    if (definitions != NO_APP &&
        CasFindApp(app.empty() ? nullptr : app.c_str(), static_cast<uint32_t>(definitions)))
      definitionApp_ = definitions;
    std::u16string full = app.empty() ? variable : WideText(app.c_str()) + DecimalMarkChar() + variable;
    if (full.size() > FULL_NAME_MAX_UNITS) return;
    name_.value = NewNameValue(full.c_str(), static_cast<int32_t>(full.size()));
    if (name_.value && ValueIsError(name_.value)) {
      name_.value = nullptr;
      return;
    }
    ValueAddRef(name_.value);
    const CommandEntry* entry = nullptr;
    if (!ResolveName(nullptr, name_.value, &entry, 0, 1) || !entry) return;
    minimum_ = entry->minArgs;
    maximum_ = entry->maxArgs;
    storable_ = entry->store != nullptr;
    resolved_ = true;
    if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
  }

  bool Resolved() const { return resolved_; }
  bool Storable() const { return storable_; }
  bool Accepts(size_t count) const { return count >= minimum_ && count <= maximum_; }
  // The app the name is a definition of, or NO_APP.
  int32_t DefinitionOf() const { return definitionApp_; }

  // A call of the name on the arguments (each gains a reference), bound when it is evaluated.
  CalcValue* Call(CalcValue* const* args, int32_t count) const {
    return NewCallValue(name_.value, args, count);
  }

 private:
  Held name_{nullptr};
  bool resolved_ = false;
  bool storable_ = false;
  uint32_t minimum_ = 0;
  uint32_t maximum_ = 0;
  int32_t definitionApp_ = NO_APP;
};

// value evaluated by the interpreter, held: null for an error.
CalcValue* Evaluated(CalcValue* value) {
  if (!value || ValueIsError(value)) return nullptr;
  Held held(value);
  CalcValue* result = EvaluateObject(value);
  if (!result || ValueIsError(result)) return nullptr;
  ValueAddRef(result);
  return result;
}

// The converted value of a held calculator value, which is released.
int ConvertHeld(CalcValue* value, giac::gen* out) {
  bool converted = ObjectToGen(out, value);
  ValueRelease(value);
  return converted ? 1 : -1;
}

giac::vecteur ArgumentsOf(const giac::gen* arguments) {
  if (!arguments || giac::is_undef(*arguments)) return {};
  if (arguments->type == giac::_VECT && arguments->subtype == giac::_SEQ__VECT) return *arguments->_VECTptr;
  return giac::makevecteur(*arguments);
}

// A definition: the CAS function of its app's variable whose body is the definition, applied to
// the arguments when there are any.
int ReadDefinition(const ResolvedName& name, const giac::vecteur& args, giac::gen* out) {
  CalcValue* definition = Evaluated(name.Call(nullptr, 0));
  if (!definition) return -1;
  giac::gen body;
  if (ConvertHeld(definition, &body) != 1) return -1;
  giac::context* ctx = Context();
  giac::gen variable(giac::identificateur(AppVariableOf(static_cast<uint32_t>(name.DefinitionOf()))));
  giac::gen function = giac::symbolic(giac::at_program, giac::makesequence(variable, 0, body));
  if (args.empty()) {
    *out = function;
    return 1;
  }
  giac::gen argument = args.size() == 1 ? args.front() : giac::gen(args, giac::_SEQ__VECT);
  *out = giac::eval(function(argument, ctx), giac::eval_level(ctx), ctx);
  return 1;
}

// Any other name: its value, or its call on the converted arguments.
int ReadValue(const ResolvedName& name, const giac::vecteur& args, giac::gen* out) {
  std::vector<CalcValue*> values;
  struct Release {
    std::vector<CalcValue*>& values;
    ~Release() {
      for (CalcValue* v : values) ValueRelease(v);
    }
  } release{values};
  for (const giac::gen& a : args) {
    CalcValue* v = GenToObject(a, false);
    if (!v || ValueIsError(v)) return -1;
    ValueAddRef(v);
    values.push_back(v);
  }
  CalcValue* value = Evaluated(name.Call(values.data(), static_cast<int32_t>(values.size())));
  if (!value) return -1;
  return ConvertHeld(value, out);
}

// A CAS function of one parameter stored into a definition becomes its body in the app's
// variable, as the definition reads back.
giac::gen DefinitionBody(const giac::gen& value, uint32_t appIndex) {
  if (!value.is_symb_of_sommet(giac::at_program)) return value;
  const giac::gen& parts = value._SYMBptr->feuille;
  if (parts.type != giac::_VECT || parts._VECTptr->size() != 3) return value;
  giac::gen parameter = (*parts._VECTptr)[0];
  if (parameter.type == giac::_VECT && parameter._VECTptr->size() == 1) parameter = parameter._VECTptr->front();
  if (parameter.type != giac::_IDNT) return value;
  giac::gen variable(giac::identificateur(AppVariableOf(appIndex)));
  return giac::subst((*parts._VECTptr)[2], parameter, variable, true, Context());
}

}  // namespace

int CasReadAppVariable(const char* appName, const char* variableName, const giac::gen* arguments, giac::gen* out) {
  if (!OnCasThread() || g_nesting >= MAX_NESTING) return 0;
  NestingScope nesting;
  try {
    // The Geometry app's objects answer first, unqualified or qualified with its own name.
    if (CasGeoNameReader reader = CasGeoCurrentNameReader();
        reader && !arguments && (!appName || !*appName || EnglishAppName(GEOMETRY_APP_INDEX) == appName)) {
      if (void* value = reader(variableName)) {
        *out = *static_cast<const giac::gen*>(value);
        CasValueRelease(value);
        return 1;
      }
    }
    ResolvedName name(appName, variableName);
    if (!name.Resolved()) return 0;
    giac::vecteur args = ArgumentsOf(arguments);
    if (name.DefinitionOf() != NO_APP) return args.size() <= 1 ? ReadDefinition(name, args, out) : 0;
    if (!name.Accepts(args.size())) return 0;
    return ReadValue(name, args, out);
  } catch (...) {
    return -1;
  }
}

int CasStoreAppVariable(const char* appName, const char* variableName, const giac::gen& value) {
  if (!OnCasThread() || g_nesting >= MAX_NESTING) return 0;
  NestingScope nesting;
  try {
    ResolvedName name(appName, variableName);
    if (!name.Resolved() || !name.Storable()) return 0;
    giac::context* ctx = Context();
    giac::gen once = giac::eval(value, 1, ctx);
    if (name.DefinitionOf() != NO_APP) once = DefinitionBody(once, static_cast<uint32_t>(name.DefinitionOf()));
    CalcValue* converted = GenToObject(once, false);
    if (!converted || ValueIsError(converted)) return -1;
    // The value is the CAS's result: quoted, so that the assignment stores it as it is.
    Held held(converted);
    CalcValue* quoted = MakeCallNode(CasBuiltinEntry(CasEntry::Quote), &converted, 1);
    if (ValueIsError(quoted)) return -1;
    Held heldQuote(quoted);
    CalcValue* target = name.Call(nullptr, 0);
    if (ValueIsError(target)) return -1;
    CalcValue* parts[2] = {target, quoted};
    CalcValue* assign = MakeCallNode(CasBuiltinEntry(CasEntry::Assign), parts, 2);
    if (ValueIsError(assign)) {
      ValueDestroyIfUnused(target);
      return -1;
    }
    CalcValue* stored = Evaluated(assign);
    if (!stored) return -1;
    ValueRelease(stored);
    return 1;
  } catch (...) {
    return -1;
  }
}

namespace {

// The library's question for each identifier it evaluates or stores (qualified names come with
// their qualifier as name space). Asked first with onlyLocal before the CAS's own local names,
// then again without: the calculator answers the second, so a CAS function's parameters keep
// their meaning. An indexed read or store is left to the CAS, which then reads or stores the
// whole value.
// A name bound as a local of a running CAS program: the program's own, whatever the calculator
// calls that name. Each running program's locals sit in a context of their own in front of the
// global one.
bool IsRunningCasLocal(const char* nameSpace, const char* name, const giac::context* context) {
  if (nameSpace && *nameSpace) return false;
  for (const giac::context* c = context; c && c->previous; c = c->previous)
    if (c->tabptr && c->tabptr->find(name) != c->tabptr->end()) return true;
  return false;
}

bool CalculatorName(giac::gen& value, const char* nameSpace, const char* name, giac::gen index, bool call,
                    const giac::context* context, const giac::gen* stored, bool onlyLocal) {
  if (onlyLocal || !gCalcState || IsRunningCasLocal(nameSpace, name, context)) return false;
  try {
    if (stored) {
      // The library records assumptions as stores of its own.
      if (!giac::is_undef(index) || stored->is_symb_of_sommet(giac::at_assume)) return false;
      if (CasStoreAppVariable(nameSpace, name, *stored) != 1) return false;
      value = *stored;
      return true;
    }
    if (!giac::is_undef(index) && !call) return false;
    giac::gen out;
    if (CasReadAppVariable(nameSpace, name, call ? &index : nullptr, &out) != 1) return false;
    value = out;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

const char* AppVariableOf(uint32_t appIndex) {
  switch (appIndex) {
    case FUNCTION_APP_INDEX: return "X";
    case PARAMETRIC_APP_INDEX: return "T";
    case POLAR_APP_INDEX: return "θ";
    default: return nullptr;
  }
}

void InstallCalculatorNames() { giac::storcl_38 = CalculatorName; }

}  // namespace casbridge
