/*
 * Takes one line of text through parsing, evaluation and printing, and gives back text in each
 * case, errors included. The services in force at the call are copied first and restored when the
 * scope object, the first local of the run, is destroyed, so the early returns for a refused line
 * restore them too.
 */
#include "runner/langrunner.h"

#include "core/memory.h"
#include "language/interpreter/interpreter.h"
#include "language/languageservices.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "numbers/errorobject.h"

namespace {

std::u16string ErrorText(const char16_t* prefix, const CalcValue* v) {
  std::u16string s = prefix;
  for (char c : std::to_string(ErrorCodeOf(v))) s.push_back(static_cast<char16_t>(c));
  return s;
}

// The firmware's language services for one line; the caller's own come back afterwards, so a
// test that installs stand-ins keeps them for its direct calls.
class FirmwareServicesScope {
 public:
  // The members are initialised before the body runs, so both copies are taken ahead of the
  // install.
  FirmwareServicesScope() : parser_(CurrentParserServices()), print_(CurrentPrintServices()) {
    InstallLanguageServices();
  }
  ~FirmwareServicesScope() {
    SetParserServices(&parser_);
    SetPrintServices(&print_);
  }

 private:
  ParserServices parser_;
  PrintServices print_;
};

}  // namespace

std::u16string RunLanguageLine(const std::u16string& line, uint32_t contextFlags) {
  FirmwareServicesScope services;
  CalcValue* tree = ParseText(line.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!tree) return u"parse error";
  if (ValueIsError(tree)) {
    std::u16string s = ErrorText(u"parse error ", tree);
    ValueDestroyIfUnused(tree);
    return s;
  }
  CEvalContext context;
  CEvalContext::Init(&context);
  // Added to the flags Init left, so the default of 0 changes nothing.
  context.flags |= contextFlags;
  CalcValue* result = Evaluate(tree, &context);
  CEvalContext::Destroy(&context);
  std::u16string text;
  if (ValueIsError(result)) {
    text = ErrorText(u"error ", result);
  } else {
    char16_t* printed = ObjectToText(result, -1, -1, -1);
    text = printed ? printed : u"<no text>";
    MemFree(printed);
  }
  // Evaluation may hand the tree itself back; letting it go here as well would release the same
  // value twice.
  if (result != tree) ValueDestroyIfUnused(result);
  ValueDestroyIfUnused(tree);
  return text;
}
