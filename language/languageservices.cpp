/*
 * Connects the parser and the printer to the functions that evaluate, resolve names, scan units
 * and convert polar numbers. Both service tables are taken as they stand, changed in the entries
 * handled here and set again; the value stream and the CAS bridge follow.
 */
#include "language/languageservices.h"

#include "language/cas/casbridge.h"
#include "language/interpreter/interpreter.h"
#include "language/languageservices_polar.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "language/program/program.h"
#include "language/stream/valuestream.h"
#include "language/units/unitexpr.h"
#include "numbers/vars.h"

namespace {

bool IsReserved(const char16_t* name) { return IsReservedName(name) != nullptr; }

}  // namespace

void InstallLanguageServices() {
  // A fresh table here would wipe the entries not assigned below once it is set.
  ParserServices parser = CurrentParserServices();
  parser.evaluate = EvaluateObject;
  parser.resolveName = ResolveNameLimits;
  parser.scanUnits = ScanUnitExpression;
  parser.polarToRectangular = PolarToRectangular;
  parser.isReservedName = IsReserved;
  parser.findUnstorableAssignment = FindUnstorableAssignment;
  SetParserServices(&parser);

  PrintServices print = CurrentPrintServices();
  print.rectangularToPolar = RectangularToPolar;
  SetPrintServices(&print);

  InstallValueStreamServices();
  // The CAS bridge adds its writer of CAS expressions to the printer's services.
  InstallCasBridge();
}
