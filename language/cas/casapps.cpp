// The apps as the CAS sees them: an app instance by name and app index, and the app variables
// looked up by name in the order the CAS uses.
#include "language/cas/casappnames.h"
#include "language/cas/casbridge.h"

#include <string>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"

// The text identifier is built for LANG_ENGLISH whatever the caller's language, and the record is
// tested first because its nameTextId is read.
const char16_t* AppEnglishName(uint32_t appIndex) {
  const AppRecord* record = BuiltInAppRecord(appIndex);
  return record ? GetLangString(LangTextId(LANG_ENGLISH, record->nameTextId)) : nullptr;
}

CAppInstance* CasFindApp(const char* appName, uint32_t appIndex) {
  CalcState* core = gCalcState;
  if (!core) return nullptr;
  CAppInstance* app = core->currentApp;
  if (appName) {
    size_t bytes = std::char_traits<char>::length(appName);
    // UTF-8 never needs more UTF-16 units than it has bytes (é: 2 bytes, 1 unit; a 4-byte
    // character: 2 units), so this buffer suffices; the resize then cuts it to the decoded length.
    std::u16string name(bytes + 1, u'\0');
    name.resize(Utf8Decode(appName, appName + bytes, name.data(), name.data() + name.size(), 1));
    app = FindAppInstance(core, name.c_str());
  }
  return app && app->header.appIndex == appIndex ? app : nullptr;
}

namespace {

// The value of an app variable: its entry run by the interpreter (whose frame frees the copy).
CalcValue* ReadAppEntry(const CommandEntry* constant, CAppInstance* app) {
  CommandEntry* entry = NewAppEntryCopy(constant, app);
  if (!entry) return nullptr;
  CalcValue* call = MakeCallNode(entry, nullptr, 0);
  // Without a call node no interpreter frame will run to free the entry, so it is freed here.
  if (ValueIsError(call)) {
    FreeRuntimeEntry(entry);
    return nullptr;
  }
  // This reference keeps the call alive through the evaluation, until its release below.
  ValueAddRef(call);
  CalcValue* value = EvaluateObject(call);
  if (ValueIsError(value)) value = nullptr;
  // The result may belong to the call, so it is held while the call is released; ValueDecRef then
  // takes that count back.
  if (value) ValueAddRef(value);
  ValueRelease(call);
  if (value) ValueDecRef(value);
  return value;
}

}  // namespace

int32_t ResolveAppVariable(const char16_t* appName, const char16_t* variableName, CalcValue** value,
                           CAppInstance** instance) {
  // Both outputs are cleared first, so every return of 0 leaves them null.
  if (value) *value = nullptr;
  if (instance) *instance = nullptr;
  CalcState* core = gCalcState;
  if (!core || !variableName) return 0;
  const CommandEntry* constant = nullptr;
  CAppInstance* owner = nullptr;
  if (appName) {
    owner = FindAppInstance(core, appName);
    constant = owner ? FindAppVariableForward(owner, variableName) : nullptr;
  } else {
    // An app's name wins over a variable spelled the same; *value stays null.
    if (CAppInstance* named = FindAppInstance(core, variableName)) {
      if (instance) *instance = named;
      return 2;
    }
    owner = core->currentApp;
    constant = owner ? FindAppVariableForward(owner, variableName) : nullptr;
    // The test of constant comes before owner changes, so owner stays the app where the variable
    // was found.
    for (int32_t i = 0; !constant && core->appInstances && i < core->persistent.appEntryCount; ++i) {
      owner = core->appInstances[i];
      if (owner && CAppInstance::HasBuiltInName(owner)) constant = FindAppVariableForward(owner, variableName);
    }
  }
  if (!constant) return 0;
  if (value) {
    *value = ReadAppEntry(constant, owner);
    // A failed evaluation counts as not found, which is why *instance is set only afterwards.
    if (!*value) return 0;
  }
  if (instance) *instance = owner;
  return 1;
}
