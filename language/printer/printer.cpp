/*
 * Turns a value into text by recursion: PrintObject picks a writer by value type, and the list,
 * call, block and function writers call back into it for their parts. One sink carries the output
 * together with the number format, form flags, indentation and one-shot flags, so a change to them
 * affects whatever prints next. A refused append ends the walk and leaves the text written so far.
 * A call goes to its entry's print hook when there is one, otherwise to the plain name and
 * argument form.
 */
#include "language/printer/printer.h"

#include <cstring>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/printer/printservices.h"
#include "language/printer/printvalues.h"
#include "language/units/unitexpr.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/numbertext.h"

namespace {

constexpr char16_t kUnknownType[] = u"UnknownType";

bool PrintList(const CalcValue* list, CTextSink* sink) {
  const ListValue* l = AsList(list);
  // With a decimal comma the items 1,5 and 2 print as {1,5;2}; a comma between them would show
  // three items.
  char16_t separator = SinkArgumentSeparator(sink);
  if (!AppendChar(sink, u'{')) return false;
  for (uint32_t i = 0; i < l->itemCount; ++i) {
    if (i && !AppendChar(sink, separator)) return false;
    if (!PrintObject(l->items[i], sink)) return false;
  }
  return AppendChar(sink, u'}');
}

bool PrintMatrixElement(const CalcValue* m, uint32_t i, CTextSink* sink) {
  BcdComplex z;
  Matrix::GetComplex(m, i, &z);
  if (!MatrixIsComplex(m)) return WriteRealText(&z.re, sink);
  return WriteComplexText(&z, 0, sink);
}

bool PrintMatrix(const CalcValue* m, CTextSink* sink) {
  const MatrixValue* mv = AsMatrix(m);
  char16_t separator = SinkArgumentSeparator(sink);
  if (!AppendChar(sink, u'[')) return false;
  bool vector = mv->shape == MATRIX_SHAPE_VECTOR;
  uint32_t rows = vector ? 1 : mv->rows;
  for (uint32_t r = 0; r < rows; ++r) {
    if (r && !AppendChar(sink, separator)) return false;
    if (!vector && !AppendChar(sink, u'[')) return false;
    for (uint32_t c = 0; c < mv->columns; ++c) {
      if (c && !AppendChar(sink, separator)) return false;
      // Elements lie row after row: with 3 columns, row 1 and column 2 (both from 0) is element
      // 1*3+2 = 5.
      if (!PrintMatrixElement(m, r * mv->columns + c, sink)) return false;
    }
    if (!vector && !AppendChar(sink, u']')) return false;
  }
  return AppendChar(sink, u']');
}

bool PrintName(const CalcValue* name, CTextSink* sink) {
  // A nonzero count marks a qualified name. The joint is the sink's decimal mark, so it becomes a
  // comma under the decimal comma.
  if (name->count) {
    if (!AppendText(sink, NameValueQualifier(name))) return false;
    if (!AppendChar(sink, SinkDecimalMark(sink))) return false;
  }
  return AppendText(sink, NameValueName(name));
}

// The default form of a call: the entry's name (or the late-bound name) and the arguments.
bool PrintCallDefault(const CallNodeValue* call, CTextSink* sink) {
  if (call->entry) {
    if (!AppendText(sink, call->entry->name)) return false;
  } else if (call->name) {
    if (!PrintObject(call->name, sink)) return false;
  }
  uint32_t n = call->head.count;
  // A call without arguments prints as the bare name, with no empty parentheses.
  if (n == 0) return true;
  char16_t separator = SinkArgumentSeparator(sink);
  if (!AppendChar(sink, u'(')) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (i && !AppendChar(sink, separator)) return false;
    if (!PrintObject(call->args[i], sink)) return false;
  }
  return AppendChar(sink, u')');
}

bool PrintCall(const CalcValue* value, CTextSink* sink) {
  const CallNodeValue* call = AsCall(value);
  // A hook replaces the default form entirely; its int result becomes success or failure here.
  if (call->entry && call->entry->printHook) return call->entry->printHook(call, sink) != 0;
  return PrintCallDefault(call, sink);
}

bool PrintUnits(const CalcValue* value, CTextSink* sink) {
  const UnitValue* u = AsUnits(value);
  sink->oneShotFlags |= PRINT_OPERAND;
  if (!PrintOperandFor(u->value, sink, OperandContext::Units)) return false;
  if (!AppendChar(sink, u'_')) return false;
  // A nonzero count is the length of unit text kept with the value, which is printed as it stands.
  // Otherwise the text is rebuilt from the factors, by the installed service when there is one.
  if (value->count) return AppendUnits(sink, u->text, value->count);
  const PrintServices& services = CurrentPrintServices();
  if (services.writeUnitFactors) return services.writeUnitFactors(UnitFactors(value), u->factorBytes, sink);
  uint32_t n = UnitTextLength(UnitFactors(value), u->factorBytes);
  if (!SinkReserve(sink, n + 1)) return false;
  char16_t text[UNIT_TEXT_MAX_UNITS + 1];
  // The length test must come first: the local array has UNIT_TEXT_MAX_UNITS + 1 places, so
  // UnitText may run only when n units and the terminator fit.
  return n <= uint32_t(UNIT_TEXT_MAX_UNITS) && UnitText(UnitFactors(value), u->factorBytes, text, n + 1) &&
         AppendUnits(sink, text, n);
}

// A name standing alone in a block is a program's forward declaration: "name()".
bool PrintBlockItem(const CalcValue* item, CTextSink* sink) {
  if (!PrintObject(item, sink)) return false;
  return !item || ValueTypeOf(item) != VALUE_NAME || AppendText(sink, u"()");
}

bool PrintBlock(const CalcValue* value, CTextSink* sink) {
  const ListValue* block = AsList(value);
  // SINK_ONE_LINE wins when both flags are set, so such a sink does not get one statement per
  // line.
  bool multiLine = (sink->formFlags & SINK_MULTI_LINE) && !(sink->formFlags & SINK_ONE_LINE);
  for (uint32_t i = 0; i < block->itemCount; ++i) {
    const CalcValue* item = block->items[i];
    if (multiLine) {
      if (!NewLine(sink) || !PrintBlockItem(item, sink)) return false;
      // A function definition ends with its own ";".
      if (ValueTypeOf(item) != VALUE_FUNCTION && !AppendChar(sink, u';')) return false;
    } else {
      // After a function definition, which ends with its own ";", a space alone.
      bool afterFunction = i && ValueTypeOf(block->items[i - 1]) == VALUE_FUNCTION;
      // Here the semicolon separates rather than ends: items A and B give "A; B" with nothing
      // after B.
      if (i && !AppendText(sink, afterFunction ? u" " : u"; ")) return false;
      if (!PrintBlockItem(item, sink)) return false;
    }
  }
  return true;
}

bool PrintFunction(const CalcValue* value, CTextSink* sink) {
  uint8_t flags = value->typeByte;
  // The flag is not taken back afterwards, so the body and whatever prints later use the
  // multi-line form. An enclosing PrintBlock has already read the flag, so its own layout does not
  // change midway.
  if (!(sink->formFlags & SINK_ONE_LINE)) sink->formFlags |= SINK_MULTI_LINE;
  if (!NewLine(sink)) return false;
  if ((flags & FUNCTION_FLAG_EXPORTED) && !AppendText(sink, u"EXPORT ")) return false;
  if ((flags & FUNCTION_FLAG_KEY) && !AppendText(sink, u"KEY ")) return false;
  uint32_t parameters = value->count;
  if (flags & FUNCTION_FLAG_VIEW) {
    if (!AppendText(sink, u"VIEWS ") || !AppendChar(sink, u'"')) return false;
    // Name 0 is the function, names 1 to parameters are its parameters, and the quoted VIEWS text
    // follows them: with 2 parameters it is name 3.
    if (!AppendText(sink, FunctionDefinitionName(value, parameters + 1))) return false;
    if (!AppendChar(sink, u'"') || !AppendChar(sink, u' ')) return false;
  }
  if (!AppendText(sink, FunctionDefinitionName(value, 0))) return false;
  if (parameters) {
    char16_t separator = SinkArgumentSeparator(sink);
    if (!AppendChar(sink, u'(')) return false;
    for (uint32_t i = 1; i <= parameters; ++i) {
      if (i > 1 && !AppendChar(sink, separator)) return false;
      if (!AppendText(sink, FunctionDefinitionName(value, i))) return false;
    }
    if (!AppendChar(sink, u')')) return false;
  }
  if (!NewLine(sink) || !AppendText(sink, u"BEGIN ")) return false;
  sink->indentation = static_cast<uint16_t>(sink->indentation + 2);
  bool ok = PrintObject(AsFunction(value)->body, sink);
  // Restored before the result is looked at, so a failed body does not leave the sink indented.
  sink->indentation = static_cast<uint16_t>(sink->indentation - 2);
  return ok && AppendText(sink, u" END;");
}

bool PrintCas(const CalcValue* value, CTextSink* sink) {
  const PrintServices& services = CurrentPrintServices();
  if (!services.writeCasText) return false;
  // With the bare flag the CAS text goes out without the CAS("...") wrapper that the lines below
  // add.
  if (sink->numberFlags & PRINT_CAS_BARE) return services.writeCasText(value, sink);
  if (!AppendText(sink, u"CAS(") || !AppendChar(sink, u'"')) return false;
  if (!services.writeCasText(value, sink)) return false;
  return AppendChar(sink, u'"') && AppendChar(sink, u')');
}

}  // namespace

// The mark sits in the low 16 bits of numberFormat1; the mask drops the rest.
char16_t SinkDecimalMark(const CTextSink* sink) { return static_cast<char16_t>(sink->numberFormat1 & 0xFFFF); }

char16_t SinkArgumentSeparator(const CTextSink* sink) { return SinkDecimalMark(sink) == u',' ? u';' : u','; }

bool PrintObject(const CalcValue* value, CTextSink* sink) {
  if (!value) return AppendText(sink, kUnknownType);
  bool ok;
  switch (ValueTypeOf(value)) {
    case VALUE_REAL:
      ok = WriteRealText(AsReal(value), sink);
      break;
    case VALUE_INTEGER:
      ok = WriteIntegerText(value, sink);
      break;
    case VALUE_STRING:
      ok = WriteStringText(value, sink);
      break;
    case VALUE_COMPLEX:
      ok = WriteComplexText(AsComplex(value), value->typeByte, sink);
      break;
    case VALUE_MATRIX:
      ok = PrintMatrix(value, sink);
      break;
    case VALUE_ERROR: {
      const char16_t* message = ErrorMessage(ErrorCodeOf(value));
      ok = AppendText(sink, message ? message : u"");
      break;
    }
    case VALUE_LIST:
      ok = PrintList(value, sink);
      break;
    case VALUE_NAME:
      ok = PrintName(value, sink);
      break;
    case VALUE_CALL:
      ok = PrintCall(value, sink);
      break;
    case VALUE_UNITS:
      ok = PrintUnits(value, sink);
      break;
    case VALUE_BLOCK:
      ok = PrintBlock(value, sink);
      break;
    case VALUE_FUNCTION:
      ok = PrintFunction(value, sink);
      break;
    case VALUE_CAS:
      ok = PrintCas(value, sink);
      break;
    default:
      ok = AppendText(sink, kUnknownType);
      break;
  }
  // Cleared whether or not the value printed, and by inner values as well, so a flag set for one
  // operand does not carry over to the next.
  sink->oneShotFlags = 0;
  return ok;
}

char16_t* ObjectToText(const CalcValue* value, int32_t numberFormat1, int32_t numberFormat2, int32_t numberFlags) {
  CTextSink sink;
  InitGrowableSink(&sink);
  sink.formFlags = SINK_ONE_LINE;
  if (numberFormat1 != -1) sink.numberFormat1 = numberFormat1;
  if (numberFormat2 != -1) sink.numberFormat2 = static_cast<uint32_t>(numberFormat2);
  if (numberFlags != -1) sink.numberFlags = static_cast<uint32_t>(numberFlags);
  // The result is not used: when the sink refuses text, the caller gets the part written so far.
  PrintObject(value, &sink);
  uint32_t length = SinkLength(&sink);
  // Sized to fit.
  auto* text = static_cast<char16_t*>(MemAlloc((length + 1) * sizeof(char16_t)));
  if (text) {
    if (length) std::memcpy(text, sink.start, length * sizeof(char16_t));
    text[length] = 0;
  }
  // Released whether or not the copy could be allocated; the caller owns the copy alone.
  FreeSinkBuffer(&sink);
  return text;
}
