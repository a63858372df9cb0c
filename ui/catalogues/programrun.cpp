/*
 * Runs or debugs one function of a program, asking for its arguments first when it has some.
 * RunProgramFunction looks up the definition and either calls at once or fills g_run and opens the
 * parameter form over it. When that form is accepted, ParametersClose turns the fields into values
 * and makes the call. The open form points into g_run, so its page and name block must stay in
 * place until the form is gone.
 */
#include "ui/catalogues/programrun.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/gfx/icons.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t TEXT_PROGRAM_PARAMETERS = 1383;
constexpr uint32_t PARAMETERS_HELP = 1257;
constexpr uint32_t ARGUMENT_HEADER_BYTES = 8;

// The function the open form runs, its argument names and whether it debugs.
struct PendingRun {
  ProgramRecord* program = nullptr;
  std::u16string function;
  int32_t debug = 0;
  int32_t count = 0;
  std::vector<uint8_t> names;  // the argument name block
  ArgumentNameBlock block{};
  FormPage page;  // the form with only the function's fields
};
PendingRun g_run;

FormEditField ParameterField(int32_t i) {
  FormEditField f;
  // Even indexes go in the left column and odd ones in the right, two to a row: field 3 sits at x
  // 219, y 24 + 22 = 46.
  f.x = (i % 2) ? 219 : 62;
  f.y = 24 + 22 * (i / 2);
  f.width = 94;
  f.defaultText = u"";
  f.flags = FORM_EDIT_NUMERIC;
  f.label.callback = ArgumentFieldLabel;
  return f;
}

const std::array<FormEditField, PROGRAM_PARAMETER_FIELDS> PARAMETER_FIELDS = [] {
  std::array<FormEditField, PROGRAM_PARAMETER_FIELDS> a{};
  for (int32_t i = 0; i < PROGRAM_PARAMETER_FIELDS; ++i) a[size_t(i)] = ParameterField(i);
  return a;
}();

void ShowResult(CalcValue* result) {
  const UiLinks& ui = GetUiLinks();
  Cwindow* terminal = ui.terminalWindow ? ui.terminalWindow() : nullptr;
  // With the terminal visible no box is shown, but the result is still released below.
  if (result && (!terminal || !terminal->IsVisible())) {
    char16_t* text = ObjectToText(result, -1, -1, -1);
    if (text) CMessageBox::ShowText(text, nullptr, nullptr, 0);
    MemFree(text);
  }
  if (result) ValueDestroyIfUnused(result);
}

void Call(ProgramRecord* program, const char16_t* function, CalcValue* const* args, int32_t n, int32_t debug) {
  ShowResult(CallProgramFunctionByName(function, program, args, n, debug != 0));
  // The arguments belong to this call and are released only once the result has been shown; args
  // may be null when n is 0.
  for (int32_t i = 0; i < n; ++i)
    if (args[i]) ValueDestroyIfUnused(args[i]);
}

int32_t ParametersClose(Cdialog* form, int32_t accepted) {
  if (!accepted || !form || !g_run.program) return 1;
  std::vector<CalcValue*> args;
  for (int32_t i = 0; i < g_run.count; ++i) {
    // The values are read while the form still exists, because its state goes with it.
    BcdReal value = form->state->editReals[i];
    args.push_back(BcdToObject(&value, 0, 1));
  }
  // Local copies keep the call independent of g_run, which another run would overwrite.
  const std::u16string function = g_run.function;
  ProgramRecord* program = g_run.program;
  const int32_t debug = g_run.debug;
  // The form goes before the function runs: what the program shows comes over the catalogue.
  delete form;
  Call(program, function.c_str(), args.data(), int32_t(args.size()), debug);
  // The form is already deleted, so 0 tells the caller not to close it; the early return of 1
  // leaves the closing to the caller.
  return 0;
}

}  // namespace

const FormPage PROGRAM_PARAMETERS_FORM = [] {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.editFieldCount = PROGRAM_PARAMETER_FIELDS;
  p.editFields = PARAMETER_FIELDS.data();
  p.initialItemKind = FORM_ITEM_EDIT;
  p.titleTextId = TEXT_PROGRAM_PARAMETERS;
  p.helpTopic = PARAMETERS_HELP;
  p.close = ParametersClose;
  return p;
}();

uint32_t ProgramParameterFieldCount(int32_t count) {
  return uint32_t(std::clamp(count, 0, PROGRAM_PARAMETER_FIELDS));
}

void RunProgramFunction(ProgramRecord* program, const char16_t* function, int32_t debug) {
  const CalcValue* definition = program && function ? ProgramFindExport(program, function) : nullptr;
  if (!definition) {
    FlashErrorIcon();
    return;
  }
  const int32_t count = definition->count;
  if (count == 0) {
    Call(program, function, nullptr, 0, debug);
    return;
  }
  if (count > PROGRAM_PARAMETER_FIELDS) {
    FlashErrorIcon();
    return;
  }
  // The block: an 8-byte header, the function's name, then one name per argument.
  g_run.names.assign(ARGUMENT_HEADER_BYTES, 0);
  // Index 0 gives the function's own name and 1 to count the arguments. Each name is stored low
  // byte first with its terminating zero, so F with one argument A takes 8 + 4 + 4 = 16 bytes.
  for (int32_t k = 0; k <= count; ++k) {
    const char16_t* name = FunctionDefinitionName(definition, uint32_t(k));
    for (const char16_t* c = name ? name : u""; ; ++c) {
      g_run.names.push_back(uint8_t(*c));
      g_run.names.push_back(uint8_t(*c >> 8));
      if (!*c) break;
    }
  }
  g_run.program = program;
  g_run.function = function;
  g_run.debug = debug;
  g_run.count = count;
  // Taken only after the last push_back, since growing the vector may move its buffer.
  g_run.block = ArgumentNameBlock{g_run.names.data(), g_run.names.size()};
  g_run.page = PROGRAM_PARAMETERS_FORM;
  // The copied page shares the static field array but exposes only its start: a function of 3
  // arguments shows fields 0 to 2.
  g_run.page.editFieldCount = ProgramParameterFieldCount(count);
  if (!CreateForm(&g_run.page, reinterpret_cast<uintptr_t>(&g_run.block))) FlashErrorIcon();
}
