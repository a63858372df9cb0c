/*
 * Solves the checked equations and stores each result by evaluating a "name:=number" text.
 * SolveAppSolve sends one equation to a numeric root finder and several to the CAS as an fsolve
 * text. SolveOne leaves its outcome in gCalcState's solveRecord and the variable's name in
 * gSolvedName, and SolveInfoText joins the two later, so they must come from the same run. Numbers
 * cross between the language, the CAS and this code as text, which is why Plain and PlainRealText
 * settle on one notation.
 */
#include "apps/graphing/solveapp/solvesolving.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/solveapp/solveequations.h"
#include "apps/graphing/solveapp/solvenumview.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/cas/casbridge.h"
#include "language/cmds/handlers_calculus.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "language/printer/textsink.h"
#include "numbers/errorobject.h"
#include "numbers/finder.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/valuetree.h"
#include "ui/messagebox/messagebox.h"

namespace solveapp {

namespace {

constexpr uint32_t NUMBER_STANDARD_FORMAT = 0, STANDARD_DIGITS = 12;
constexpr char16_t DISPLAY_MINUS = u'\u2212', DISPLAY_EXPONENT = u'\u1D07';

// The last one-equation solve's variable, for "Info".
std::u16string gSolvedName;

SolveRootFinder gFinder = nullptr;
SolveCasEvaluator gCas = nullptr;

int SystemRootFinder(CalcValue* equation, CalcValue* variable, const BcdReal* guess, BcdReal* x, BcdReal* second) {
  // The one guess serves as both of the finder's starting points.
  return SolveForRoot(equation, variable, guess, guess, x, second);
}

// The printed form of a CAS answer, in the characters the answer reader takes.
std::u16string Plain(const char16_t* text) {
  // A null text becomes an empty string. Otherwise the display minus and the small-capital
  // exponent sign are swapped for "-" and "E", the only forms ReadFsolveAnswer accepts.
  std::u16string s = text ? text : u"";
  for (char16_t& c : s) {
    if (c == DISPLAY_MINUS) c = u'-';
    if (c == DISPLAY_EXPONENT) c = u'E';
  }
  return s;
}

// Returns 1 only when the text does not parse. A null or error result gives 0 with an empty
// answer, which ReadFsolveAnswer refuses, so the user then sees "no solution" rather than the
// solver error.
int32_t SystemCas(const char16_t* text, std::u16string* answer) {
  CalcValue* parsed = nullptr;
  CasSyntaxError where;
  if (CasParseToValue(text, &parsed, &where) != 0) return 1;
  // Holds the parsed tree for the length of the evaluation.
  ValueAddRef(parsed);
  CalcValue* result = CasEvaluateValue(parsed);
  ValueRelease(parsed);
  answer->clear();
  if (!result) return 0;
  if (!ValueIsError(result)) {
    // A result the CAS has a kind for is printed by the CAS; if that yields no text, the general
    // printer takes over.
    char16_t* printed = CasValueKind(result) >= 0 ? CasExpressionText(result, nullptr) : nullptr;
    if (!printed) printed = ObjectToText(result, -1, -1, -1);
    *answer = Plain(printed);
    MemFree(printed);
  }
  ValueDestroyIfUnused(result);
  return 0;
}

// ---- Variables ----

CalcValue* ParseName(const std::u16string& name) {
  const char16_t* error = nullptr;
  CalcValue* v = ParseText(name.c_str(), &error, nullptr, nullptr, nullptr, 0);
  if (!v || ValueIsError(v)) return nullptr;
  // The caller gets a counted reference and must release it, as SolveOne does on both of its
  // paths.
  ValueAddRef(v);
  return v;
}


void ShowText(const std::u16string& text) { ShowTextMessageBox(text.c_str()); }

std::u16string LangText(uint32_t id) {
  const char16_t* t = GetLangString(id);
  return t ? t : u"";
}

// ---- Solving ----

void SolveOne(CAppInstance* app) {
  const int32_t entry = SingleCheckedEntry(app);
  const int32_t selected = SelectedSolveVariable();
  if (entry < 0 || selected < 0) return;
  const std::u16string name = SolveNumNames()[size_t(selected)];
  CalcValue* equation = EntryValue(app, entry, 0);
  CalcValue* variable = ParseName(name);
  if (!equation || !variable) {
    if (variable) ValueRelease(variable);
    return;
  }
  BcdReal guess;
  // The search starts from the variable's present value, or from 0 when it holds no real number.
  if (!SolveVariableValue(name, &guess)) guess = kBcdZero;
  // Preset to undefined, so a finder that leaves them untouched does not put stray digits into the
  // record.
  BcdReal x = kBcdUndefined, second = kBcdUndefined;
  // The equation still belongs to the app's entry; this reference keeps it alive while the finder
  // runs.
  ValueAddRef(equation);
  const int code = (gFinder ? gFinder : SystemRootFinder)(equation, variable, &guess, &x, &second);
  ValueRelease(equation);
  ValueRelease(variable);
  // Recorded for failed solves as well, since "Info" also explains those.
  gSolvedName = name;
  if (gCalcState) {
    gCalcState->solveRecord.x = x;
    gCalcState->solveRecord.residual = second;
    gCalcState->solveRecord.code = code;
    gCalcState->solveRecord.row = selected;
  }
  // An extremum, a pole and a gap still give a point worth storing. They are assigned like a root
  // and then go on to the message at the end, while a true root returns silently.
  if (code == SOLVE_ROOT_FOUND || code == SOLVE_ROOT_EXTREMUM || code == SOLVE_ROOT_POLE || code == SOLVE_ROOT_GAP) {
    AssignSolveVariable(name, x);
    RefreshSolveNumView();
  }
  if (code == SOLVE_ROOT_FOUND) return;
  if (code == SOLVE_ROOT_BAD_GUESSES) {
    ShowMessageBox(TEXT_BAD_GUESSES, nullptr, nullptr, 0);
    return;
  }
  if (code == SOLVE_ROOT_CONSTANT) {
    ShowMessageBox(TEXT_CONSTANT, nullptr, nullptr, 0);
    return;
  }
  if (code == SOLVE_ROOT_USER_ABORT && gCalcState) gCalcState->userAbort = 1;
  // The message number follows from the finder's code: code 3 would show text 647 + 3 = 650.
  ShowMessageBox(TEXT_ERROR_BASE + uint32_t(code), nullptr, nullptr, 0);
}

void SolveSeveral(CAppInstance* app) {
  const int32_t equations = CheckedEquationCount(app);
  std::vector<std::u16string> names, guesses;
  const std::vector<std::u16string>& shown = SolveNumNames();
  for (size_t k = 0; k < shown.size(); ++k) {
    // Names and guesses grow together, so guess k stays with name k in the fsolve text.
    if (!IsSolveVariableChosen(k)) continue;
    names.push_back(shown[k]);
    BcdReal x;
    std::u16string guess = SolveVariableValue(shown[k], &x) ? PlainRealText(x) : u"0";
    for (char16_t& c : guess)
      if (c == u',') c = u'.';  // a decimal comma setting
    guesses.push_back(guess);
  }
  if (int32_t(names.size()) != equations) {
    std::u16string text = LangText(TEXT_SELECT_AS_MANY);
    // Appends the needed count in brackets: 7 gives "(7)" and 12 gives "(12)". The two-digit
    // arithmetic is why 100 and above are left out.
    if (equations < 100) {
      text += u"(";
      if (equations >= 10) text += char16_t(u'0' + equations / 10);
      text += char16_t(u'0' + equations % 10);
      text += u")";
    }
    ShowText(text);
    return;
  }
  CalcValue* list = CheckedEquationList(app);
  if (!list || ValueIsError(list)) return;
  ValueAddRef(list);
  // The list is held by the reference above until its text has been built.
  const std::u16string text = FsolveText(list, names, guesses);
  ValueRelease(list);
  std::u16string answer;
  if ((gCas ? gCas : SystemCas)(text.c_str(), &answer) != 0) {
    ShowMessageBox(TEXT_SOLVER_ERROR, nullptr, nullptr, 0);
    return;
  }
  std::vector<std::u16string> numbers;
  // All numbers are read before the first assignment, so an unreadable answer changes no variable.
  if (!ReadFsolveAnswer(answer, names.size(), &numbers)) {
    ShowMessageBox(TEXT_NO_SOLUTION, nullptr, nullptr, 0);
    return;
  }
  bool ok = true;
  // Stops at the first refused assignment; variables set before it keep their new values, which is
  // why the view is refreshed in either case.
  for (size_t k = 0; k < names.size() && ok; ++k) ok = EvaluateSolveText(names[k] + u":=" + numbers[k]);
  RefreshSolveNumView();
  if (!ok) ShowMessageBox(TEXT_NO_SOLUTION, nullptr, nullptr, 0);
}

}  // namespace

// ---- Seams ----

void SetSolveRootFinder(SolveRootFinder finder) { gFinder = finder; }
void SetSolveCasEvaluator(SolveCasEvaluator evaluator) { gCas = evaluator; }

// ---- Variables ----

std::u16string PlainRealText(const BcdReal& x) {
  char16_t text[64];
  FormatRealInFormat(&x, text, 64, NUMBER_STANDARD_FORMAT, STANDARD_DIGITS);
  return Plain(text);
}

bool AssignSolveVariable(const std::u16string& name, const BcdReal& x) {
  // The value passes through its printed form, so the variable receives the number as written with
  // 12 digits.
  return EvaluateSolveText(name + u":=" + PlainRealText(x));
}

bool SolveVariableValue(const std::u16string& name, BcdReal* out) {
  CalcValue* v = ParseAndEvaluate(name.c_str());
  if (!v) return false;
  // ObjectToBcd is reached only for a value of real type; errors and other types give false, and
  // SolveOne and SolveSeveral then fall back to 0.
  const bool real = !ValueIsError(v) && ValueTypeOf(v) == VALUE_REAL && ObjectToBcd(v, out);
  ValueDestroyIfUnused(v);
  return real;
}

bool EvaluateSolveText(const std::u16string& text) {
  CalcValue* result = ParseAndEvaluate(text.c_str());
  if (!result) return false;
  const bool ok = !ValueIsError(result);
  ValueDestroyIfUnused(result);
  return ok;
}

// ---- Solve, Info, Defn ----

void SolveAppSolve() {
  CAppInstance* app = CurrentSolveApp();
  // Does nothing unless the Numeric view's form is open.
  if (!app || !SolveNumForm()) return;
  if (CheckedEquationCount(app) == 1)
    SolveOne(app);
  else if (CheckedEquationCount(app) > 1)
    SolveSeveral(app);
}

std::u16string SolveInfoText() {
  const CalcState::SolveRecord r = gCalcState ? gCalcState->solveRecord : CalcState::SolveRecord{};
  char16_t x[64], y[64];
  FormatAppReal(x, &r.x, 64, 0);
  std::u16string text = gSolvedName + u" : ";
  // A gap lies between two points, so both are shown, as "[x,y]"; the other codes show x alone.
  if (r.code == SOLVE_ROOT_GAP) {
    FormatAppReal(y, &r.residual, 64, 0);
    text += u"[" + std::u16string(x) + u"," + y + u"]";
  } else {
    text += x;
  }
  text += u"\n";
  if (r.code == SOLVE_ROOT_FOUND) return text + LangText(TEXT_ZERO);
  std::u16string reason = LangText(TEXT_ERROR_BASE + uint32_t(r.code));
  const std::u16string lead = u"Error: ";
  // Drops the prefix, so that "Error: Text" reads "Text" after the value. A shorter reason simply
  // fails the comparison.
  if (reason.compare(0, lead.size(), lead) == 0) reason.erase(0, lead.size());
  return text + reason;
}

void SolveInfo() {
  // Empty until a first one-equation solve has run the finder, so there is nothing to report yet.
  if (gSolvedName.empty()) return;
  ShowText(SolveInfoText());
}

void ShowSolveDefinitions() {
  CAppInstance* app = CurrentSolveApp();
  if (!app) return;
  CalcValue* shown = nullptr;
  if (CheckedEquationCount(app) == 1) {
    shown = EntryValue(app, SingleCheckedEntry(app), 0);
    // Both branches leave a counted reference in shown, which the single release after printing
    // balances.
    if (shown) ValueAddRef(shown);
  } else {
    shown = CheckedEquationList(app);
    if (shown && ValueIsError(shown)) shown = nullptr;
    if (shown) ValueAddRef(shown);
  }
  if (!shown) return;
  char16_t* text = ObjectToText(shown, -1, -1, -1);
  ValueRelease(shown);
  if (text) ShowTextMessageBox(text);
  MemFree(text);
}

// ---- The fsolve texts ----

std::u16string FsolveText(CalcValue* equations, const std::vector<std::u16string>& names,
                          const std::vector<std::u16string>& guesses) {
  // Standard with 12 digits and "." whatever the settings: the CAS reads the numbers as written.
  const int32_t marks = int32_t(uint32_t(u'.') | uint32_t(DISPLAY_EXPONENT) << 16);
  char16_t* printed = ObjectToText(equations, marks, int32_t(PRINT_DEFAULT_DIGITS), int32_t(PRINT_DEFAULT_FLAGS));
  std::u16string list = Plain(printed);
  MemFree(printed);
  // Swaps the printed list's outer delimiters for the square brackets used in the fsolve text; the
  // length test makes sure there are two to swap.
  if (list.size() >= 2) {
    list.front() = u'[';
    list.back() = u']';
  }
  std::u16string text = u"fsolve(" + list + u",[";
  // Names X and Y with guesses 1 and 0 end the text as ",[X,Y],[1,0])".
  for (size_t k = 0; k < names.size(); ++k) text += (k ? u"," : u"") + names[k];
  text += u"],[";
  for (size_t k = 0; k < guesses.size(); ++k) text += (k ? u"," : u"") + guesses[k];
  return text + u"])";
}

bool ReadFsolveAnswer(const std::u16string& answer, size_t n, std::vector<std::u16string>* numbers) {
  numbers->clear();
  // Three characters is the shortest usable answer, one digit in brackets.
  if (answer.size() < 3 || answer.front() != u'[' || answer.back() != u']') return false;
  if (answer.compare(0, 3, u"[[\"") == 0) return false;
  std::vector<std::u16string> read;
  size_t at = 1;
  for (size_t k = 0; k < n; ++k) {
    std::u16string number;
    // For "[1.5,-2]" and n = 2, the first pass collects "1.5" and steps over the comma, the second
    // collects "-2" and steps over the bracket. A space, or a letter other than e or E, refuses
    // the whole answer.
    while (at < answer.size() && answer[at] != u',' && answer[at] != u']') {
      char16_t c = answer[at++];
      if (c == u'e') c = u'E';
      const bool allowed = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'E';
      if (!allowed) return false;
      number.push_back(c);
    }
    if (number.empty() || at >= answer.size()) return false;
    ++at;  // the separator
    // Collected apart from the output, so numbers stays empty whenever the result is false.
    read.push_back(number);
  }
  *numbers = std::move(read);
  return true;
}

}  // namespace solveapp
