// The built-in entries as data. The order is part of the system's interface (entry numbers, the
// readers' leading match); append nowhere but where the table says.
#include "language/cmds/commandtable_data.h"

#include <iterator>

#include "language/cmds/derivative_rules.h"
#include "language/cmds/handlers_apptime.h"
#include "language/cmds/handlers_bit.h"
#include "language/cmds/handlers_calculus.h"
#include "language/cmds/handlers_cas.h"
#include "language/cmds/handlers_graphics.h"
#include "language/cmds/handlers_io.h"
#include "language/cmds/handlers_list.h"
#include "language/cmds/handlers_matrix.h"
#include "language/cmds/handlers_operators.h"
#include "language/cmds/handlers_probability.h"
#include "language/cmds/handlers_scientific.h"
#include "language/cmds/handlers_settings.h"
#include "language/cmds/handlers_statements.h"
#include "language/cmds/handlers_string.h"
#include "language/cmds/handlers_units.h"
#include "language/cmds/handlers_variables.h"
#include "language/cmds/print_hooks.h"

namespace {

// For commands that work on one value at a time, so that SIN of {1,2} is mapped over the list.
// Rows whose handler needs the list as a whole, such as SIZE, SORT and CONCAT, leave it out. MAX
// and MIN add CMD_SINGLE_NOT_MAPPED: MAX({1,5}) passes its one list whole, while MAX({1,5},{2,3})
// is mapped.
constexpr uint32_t LW = CMD_LISTWISE;
// Carried by WHILE, FOR, UNTIL and IFERR. Their handlers are also called when a part returns or
// fails, so they have to look at the sign of count before using it: with two arguments an error
// arrives as ~2 = -3, and ~(-3) gives 2 back. The complement is negative even for a count of 0,
// where a plain minus sign would be lost. IF and CASE do not carry the flag.
constexpr uint32_t CT = CMD_CONTROL;
// Hides a row from the full catalogue only. BuildCatalogueList tests the flag for category 0 and
// ignores it for a given category: EVALLIST is still found under category 64, while TICKS, whose
// category bytes are both 0, appears in no list. The second END keyword carries it so that the
// catalogue shows the word once.
constexpr uint32_t NL = CMD_NOT_LISTED;
// Used alone by e and Ans, which stay in the full catalogue. Without it the search, which folds
// a-z, would stop at the row for e when asked for "E" and never reach the letter variable E
// further down the table.
constexpr uint32_t XC = CMD_EXACT_CASE;
// The value is 0x10 | 0x40 = 0x50. The TIME function and the constant i carry it too, because each
// shares its folded name with a later row: "Time" must pass over TIME to reach the setting
// variable, and "I" must pass over i to reach the letter variable. It also means that "a" does not
// find A.
constexpr uint32_t VAR = CMD_NOT_LISTED | CMD_EXACT_CASE;  // setting and home variables
// The mask has one bit for each argument, counted from bit 0, and 16 bits match the largest
// argument count in the table. Other masks read the same way: 0x1 evaluates the first argument
// only, 0x2 in := evaluates the value but not the target, 0xFFFE in INPUT leaves just the first
// argument unevaluated, and 0xAAAA in LOCAL and EXPORT takes the second, fourth and each further
// even one. With mask 0, as in WHILE, the handler gets its arguments unevaluated.
constexpr uint16_t ALL = 0xFFFF;

// Help topics, menu labels and menu positions are not assigned yet: 0 throughout.
constexpr CommandEntry Row(const char16_t* name, RunHandler run, StoreHandler store, uint8_t minArgs,
                           uint8_t maxArgs, uint16_t mask, int32_t parameter, uint32_t flags, PrintHook print,
                           uint16_t syntax, uint16_t command, uint8_t category, uint8_t second,
                           DerivativeRule derivative) {
  // The values are matched to the fields of CommandEntry by position, so a change to the order of
  // that struct has to be repeated here. The order differs from this function's parameters:
  // category and second come before syntax and command in the record. The fixed values are the
  // help topic, the second command number, the owner, the menu label, the menu position and the
  // extra word. The owner has to stay null, since that is how a built-in entry differs from a
  // run-time app entry.
  return CommandEntry{name, run, store, minArgs, maxArgs, mask, parameter, flags, print, 0, category, second,
                      syntax, command, 0, nullptr, derivative, 0, 0, 0};
}

// A function-style command: syntax class 6, no store handler, no print hook, parameter 0.
constexpr CommandEntry Fn(const char16_t* name, RunHandler run, uint8_t minArgs, uint8_t maxArgs, uint16_t mask,
                          uint32_t flags, uint16_t command, uint8_t category, DerivativeRule derivative = nullptr) {
  // Rows that need more than this use Row directly: MAX and MIN share RunMaxMin and differ by
  // parameter 0 or 1, ABS has its own syntax class, and EDITMAT sits in the two categories 63 and
  // 60. Flags, command number and category are neighbouring integers in the call, so a swapped
  // pair would still compile. A command number of 0 means no exam-mode bit. Leaving out the last
  // argument gives a null derivative rule, as for LNP1 and EXPM1.
  return Row(name, run, nullptr, minArgs, maxArgs, mask, 0, flags, nullptr, SYNTAX_FUNCTION, command, category, 0,
             derivative);
}

// A graphics command: every argument evaluated; parameter 0 for a plain form, 1 for its _P form
// (pixel coordinates) and for the commands that share a handler with a selector.
constexpr CommandEntry Gr(const char16_t* name, RunHandler run, int32_t selector, uint8_t category,
                          uint8_t minArgs = 0, uint8_t maxArgs = 16) {
  // With the default of 0 to 16 arguments the row itself rejects hardly any count, so judging it
  // is left to the handler; FREEZE (none), C→PX (up to 2) and RGB (3 or 4) narrow the range. LINE
  // and LINE_P show the pairing: both run RunLine, with selector 0 and category 59 against
  // selector 1 and category 58. The category does not follow from the selector, though: DRAWMENU
  // has selector 1 and category 59. Flags are 0, so list arguments are not mapped.
  return Row(name, run, nullptr, minArgs, maxArgs, ALL, selector, 0, nullptr, SYNTAX_FUNCTION, 0, category, 0,
             nullptr);
}

// A setting variable.
constexpr CommandEntry Setting(const char16_t* name, RunHandler run, StoreHandler store, uint16_t command,
                               uint8_t category) {
  // A setting takes no arguments and its parameter is 0, so the pair of handlers alone tells which
  // setting is meant; two settings cannot share a pair without a further mark. Unlike most home
  // variables it has no derivative rule. The command number ties settings to exam mode: Time and
  // Date use 0x1A7, the same number as the TIME function, so one feature bit covers the three,
  // while Entry, Base, Bits and Signed pass 0 and have none.
  return Row(name, run, store, 0, 0, 0, 0, VAR, nullptr, SYNTAX_FUNCTION, command, category, 0, nullptr);
}

// A home variable of one family; the parameter is its index.
constexpr CommandEntry HomeVar(const char16_t* name, RunHandler run, StoreHandler store, uint8_t maxArgs,
                               uint16_t mask, int32_t index, uint8_t category, DerivativeRule derivative) {
  // The minimum is 0 arguments even for families that accept some, because the bare name stands
  // for the whole variable: both M1 and M1(2,3) are valid counts. One pair of handlers serves a
  // whole family and finds the variable through the index, so an index must be unique within its
  // family. The command number is 0, which leaves home variables without an exam-mode bit.
  return Row(name, run, store, 0, maxArgs, mask, index, VAR, nullptr, SYNTAX_FUNCTION, 0, category, 0, derivative);
}
// The index runs from 0 for A to 25 for Z, and θ follows with 26, so the family has 27 variables.
// For A to Z the index equals the distance of the letter from A, for example X = 23; θ has to be
// given its number by hand. The names match in exact case only.
constexpr CommandEntry Letter(const char16_t* name, int32_t index) {
  // No arguments are accepted, so the zero mask has nothing to leave out. DeriveVariable is shared
  // with the complex, matrix and list families and with Ans, so a change to that rule reaches them
  // all. Category 69 belongs to the letters alone and is what a menu request has to pass to list
  // them, since they are missing from the full catalogue.
  return HomeVar(name, RecallLetterVariable, StoreLetterVariable, 0, 0, index, 69, DeriveVariable);
}
// The digit in the name and the digit passed must agree, as nothing checks them against each
// other: a row such as Z7 with 4 would compile and quietly recall another variable. The rows stand
// in the order 7 8 9 4 5 6 1 2 3 0, so code must not work out the digit from the distance between
// two entry numbers.
constexpr CommandEntry ComplexVar(const char16_t* name, int32_t digit) {
  // Like a letter variable, it takes no arguments. Z and Z1 do not collide in a whole-name search:
  // Z is letter 25 with the letter handlers, and NameEquals fails between the two at the second
  // unit, where one name has ended and the other has its digit.
  return HomeVar(name, RecallComplexVariable, StoreComplexVariable, 0, 0, digit, 65, DeriveVariable);
}
// The same digit rule holds as for the complex variables, from M0 with 0 to M9 with 9. The name M
// without a digit is a letter variable, index 12, with other handlers and another category.
constexpr CommandEntry MatrixVar(const char16_t* name, int32_t digit) {
  return HomeVar(name, RecallMatrixVariable, StoreMatrixVariable, 2, 0x3, digit, 67, DeriveVariable);
}
// The same digit rule holds again, from L0 with 0 to L9 with 9. The name L alone is the letter
// variable with index 11.
constexpr CommandEntry ListVar(const char16_t* name, int32_t digit) {
  // The limit is 15 arguments, one below the table's usual maximum of 16. The mask is still ALL:
  // bit 15 then has no argument to act on, and bits 0 to 14 have each given argument evaluated. As
  // with matrices, a count of 0 means the list itself.
  return HomeVar(name, RecallListVariable, StoreListVariable, 15, ALL, digit, 66, DeriveVariable);
}
// The digit tells the ten variables G0 to G9 apart, while G alone is the letter variable with
// index 6. A search by category finds them under 70; the full catalogue leaves them out, as it
// does the other home variables.
constexpr CommandEntry GraphicVar(const char16_t* name, int32_t digit) {
  // There is no store handler and no derivative rule, so code that stores through an entry has to
  // test store for null before it calls. The recall handler is also used by COLOR, with parameter
  // 100, and by the two infinity rows, so a change to it reaches those as well. The maximum of 0
  // arguments means that the mask bit has no argument to act on.
  return HomeVar(name, RecallGraphicVariable, nullptr, 0, 0x1, digit, 70, nullptr);
}

// A keyword word: no handlers; it gives the word its catalogue place.
constexpr CommandEntry Keyword(const char16_t* name, uint32_t flags = 0) {
  // The run pointer is null, so a keyword entry must not be called; code that takes an entry by
  // number has to test run first. Both category bytes are 0, which means that a keyword turns up
  // in the category 0 list and in no other. The flags argument exists for the second END, which
  // has to keep its place in the numbering but must not be listed twice.
  return Row(name, nullptr, nullptr, 0, 0, 0, 0, flags, nullptr, SYNTAX_NONE, 0, 0, 0, nullptr);
}

// The empty name is what counts: EntryIsEnd tests it, and the loops in FindCommandEntry and
// BuildCatalogueList have no other bound. If an end row were lost, a search of the command table
// would run on into the keywords, and a search of the keywords into the rows reached by reference.
// The flag matters only to code that walks the whole span and does not stop at empty names.
constexpr CommandEntry End() { return Keyword(u"", NL); }

}  // namespace

// Entries 0 to 33 are operators, 34 to 45 statements and 46 to 320 the names that identifier
// lookup searches. After the end at 321 come the keywords, 322 to 333, the end at 334 and the four
// referenced rows, 335 to 338. For operators the parameter is the binding strength, and a smaller
// number binds tighter: * has 3 and + has 4, so 2+3*4 groups as 2+(3*4). Longer names precede
// their prefixes, as <= and <> do <. A row put in before + would make CMD_PLUS, 7, name the new
// row.
constexpr CommandEntry kBuiltinEntries[] = {
    // name       run                store  args   mask  param flags print                 syntax                  cmd    cat  2nd  derivative
    Row(u"√",      RunSqrt,           nullptr, 1, 1, 0x1, 0,  LW, PrintPrefixFunction,  SYNTAX_ROOT,            0x172, 74, 0,  DeriveSqrt),
    Row(u"NOT",    RunNot,            nullptr, 1, 1, 0x1, 7,  LW, PrintPrefixFunction,  SYNTAX_WORD_OPERATOR,   0x173, 21, 0,  nullptr),
    Row(u"!",      RunFactorial,      nullptr, 1, 1, 0x1, 0,  LW, PrintPostfixOperator, SYNTAX_POSTFIX,         0x174, 18, 0,  nullptr),
    Row(u"\uE004", RunInverse,        nullptr, 1, 1, 0x1, 0,  LW, PrintPostfixOperator, SYNTAX_POWER_POSTFIX,   0x175, 74, 0,  DeriveInverse),
    Row(u"²",      RunSquare,         nullptr, 1, 1, 0x1, 0,  LW, PrintPostfixOperator, SYNTAX_POWER_POSTFIX,   0x176, 74, 0,  DeriveSquare),
    Row(u"NEG",    RunNegate,         nullptr, 1, 1, 0x1, 3,  LW, PrintNegation,        SYNTAX_PREFIX_MINUS,    0x177, 74, 0,  DeriveNegate),
    Row(u"NTHROOT", RunNthRoot,       nullptr, 2, 2, 0x3, 1,  LW, PrintWordOperator,    SYNTAX_ROOT,            0x178, 74, 0,  DeriveNthroot),
    Row(u"+",      RunPlus,           nullptr, 2, 2, 0x3, 4,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x179, 74, 0,  DerivePlus),
    Row(u"-",      RunMinus,          nullptr, 2, 2, 0x3, 4,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x17A, 74, 0,  DeriveMinus),
    Row(u"−",      RunMinus,          nullptr, 2, 2, 0x3, 4,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x17A, 74, 0,  DeriveMinus),
    Row(u"*",      RunTimes,          nullptr, 2, 2, 0x3, 3,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x17C, 74, 0,  DeriveTimes),
    Row(u".*",     RunElementTimes,   nullptr, 2, 2, 0x3, 3,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x17C, 74, 0,  DeriveTimes),
    Row(u"/",      RunDivide,         nullptr, 2, 2, 0x3, 3,  LW, PrintInfixOperator,   SYNTAX_DIVISION,        0x17D, 74, 0,  DeriveDivide),
    Row(u"./",     RunElementDivide,  nullptr, 2, 2, 0x3, 3,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x17D, 74, 0,  DeriveDivide),
    Row(u"^",      RunPower,          nullptr, 2, 2, 0x3, -2, LW, PrintInfixOperator,   SYNTAX_POWER_POSTFIX,   0x17E, 74, 0,  DerivePower),
    Row(u".^",     RunElementPower,   nullptr, 2, 2, 0x3, -2, LW, PrintInfixOperator,   SYNTAX_INFIX,           0x17E, 74, 0,  DerivePower),
    Row(u":=",     RunAssign,         nullptr, 2, 2, 0x2, 11, 0,  PrintInfixOperator,   SYNTAX_INFIX,           0x17F, 74, 0,  nullptr),
    Row(u"▶",      RunStoreArrow,     nullptr, 2, 2, 0x1, 11, 0,  PrintInfixOperator,   SYNTAX_INFIX,           0x180, 74, 0,  nullptr),
    Row(u"<>",     RunNotEqual,       nullptr, 2, 2, 0x3, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x181, 74, 21, nullptr),
    Row(u"<=",     RunLessEqual,      nullptr, 2, 2, 0x2, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x182, 74, 21, nullptr),
    Row(u"<",      RunLess,           nullptr, 2, 2, 0x2, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x183, 21, 0,  nullptr),
    Row(u"≤",      RunLessEqual,      nullptr, 2, 2, 0x2, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x182, 74, 21, nullptr),
    Row(u"==",     RunEqual,          nullptr, 2, 2, 0x3, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x185, 21, 0,  nullptr),
    Row(u"=",      RunEqual,          nullptr, 2, 2, 0x3, 7,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x185, 21, 0,  nullptr),
    Row(u"≠",      RunNotEqual,       nullptr, 2, 2, 0x3, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x181, 74, 21, nullptr),
    Row(u">=",     RunGreaterEqual,   nullptr, 2, 2, 0x2, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x188, 74, 21, nullptr),
    Row(u">",      RunGreater,        nullptr, 2, 2, 0x2, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x189, 21, 0,  nullptr),
    Row(u"≥",      RunGreaterEqual,   nullptr, 2, 2, 0x2, 6,  LW, PrintInfixOperator,   SYNTAX_INFIX,           0x188, 74, 21, nullptr),
    Row(u"AND",    RunAnd,            nullptr, 2, 2, 0x3, 8,  LW, PrintWordOperator,    SYNTAX_WORD_OPERATOR,   0x18B, 21, 0,  nullptr),
    Row(u"OR",     RunOr,             nullptr, 2, 2, 0x3, 9,  LW, PrintWordOperator,    SYNTAX_WORD_OPERATOR,   0x18C, 21, 0,  nullptr),
    Row(u"XOR",    RunXor,            nullptr, 2, 2, 0x3, 9,  LW, PrintWordOperator,    SYNTAX_WORD_OPERATOR,   0x18D, 21, 0,  nullptr),
    Row(u"MOD",    RunMod,            nullptr, 2, 2, 0x3, 3,  LW, PrintWordOperator,    SYNTAX_WORD_OPERATOR,   0x18E, 1,  0,  nullptr),
    Row(u"|",      RunWhere,          nullptr, 2, 2, 0,   10, LW, PrintInfixOperator,   SYNTAX_WHERE,           0x18F, 74, 0,  DeriveWhere),
    Row(u"(",      RunParen,          nullptr, 1, 1, 0x1, 1,  0,  PrintParenthesis,     SYNTAX_PARENTHESIS,     0x190, 74, 0,  DeriveParen),

    // Program statements.
    Row(u"IF",       RunIf,       nullptr, 2, 3,  0x1,    0, 0,  PrintIfStatement,   SYNTAX_PROGRAM_KEYWORD, 0x191, 74, 0, nullptr),
    Row(u"WHILE",    RunWhile,    nullptr, 2, 2,  0,      0, CT, PrintWhileLoop,     SYNTAX_PROGRAM_KEYWORD, 0x192, 74, 0, nullptr),
    Row(u"FOR",      RunFor,      nullptr, 5, 5,  0xE,    0, CT, PrintForLoop,       SYNTAX_PROGRAM_KEYWORD, 0x193, 74, 0, nullptr),
    Row(u"UNTIL",    RunUntil,    nullptr, 2, 2,  0,      0, CT, PrintRepeatLoop,    SYNTAX_PROGRAM_KEYWORD, 0x194, 74, 0, nullptr),
    Row(u"IFERR",    RunIfErr,    nullptr, 2, 3,  0x1,    0, CT, PrintIfStatement,   SYNTAX_PROGRAM_KEYWORD, 0x195, 74, 0, nullptr),
    Row(u"RETURN",   RunReturn,   nullptr, 0, 1,  0x1,    0, 0,  PrintReturn,        SYNTAX_PROGRAM_KEYWORD, 0x196, 74, 0, nullptr),
    Row(u"BREAK",    RunBreak,    nullptr, 0, 1,  0x1,    0, 0,  PrintBreak,         SYNTAX_PROGRAM_KEYWORD, 0x197, 74, 0, nullptr),
    Row(u"CONTINUE", RunContinue, nullptr, 0, 1,  0x1,    0, 0,  PrintContinue,      SYNTAX_PROGRAM_KEYWORD, 0x198, 74, 0, nullptr),
    Row(u"KILL",     RunKill,     nullptr, 0, 0,  0,      0, 0,  nullptr,            SYNTAX_PROGRAM_KEYWORD, 0x199, 74, 0, nullptr),
    Row(u"LOCAL",    RunLocal,    nullptr, 2, 16, 0xAAAA, 0, 0,  PrintDeclaration,   SYNTAX_PROGRAM_KEYWORD, 0x19A, 74, 0, nullptr),
    Row(u"EXPORT",   RunExport,   nullptr, 2, 16, 0xAAAA, 0, 0,  PrintDeclaration,   SYNTAX_PROGRAM_KEYWORD, 0x19B, 74, 0, nullptr),
    Row(u"CASE",     RunCase,     nullptr, 1, 1,  0,      0, 0,  PrintCaseStatement, SYNTAX_PROGRAM_KEYWORD, 0x19C, 74, 0, nullptr),

    // Identifier lookup starts here.
    Row(u"∂",        RunPartial,  nullptr, 2, 2, 0,   0,  0,  nullptr,           SYNTAX_PARTIAL,   0x19D, 74, 0, DerivePartial),
    Row(u"∫",        RunIntegral, nullptr, 4, 4, 0xC, 0,  0,  nullptr,           SYNTAX_INTEGRAL,  0x19E, 74, 0, nullptr),
    Row(u"QUOTE",    RunQuote,    nullptr, 1, 1, 0,   39, LW, PrintQuote,        SYNTAX_QUOTE,     0x19F, 74, 0, nullptr),
    Row(u"`",        RunQuote,    nullptr, 1, 1, 0x1, 96, LW, PrintQuote,        SYNTAX_BACKQUOTE, 0x19F, 74, 0, nullptr),
    Fn(u"EVAL",      RunEval,     1, 1, 0x1, LW, 0x1A0, 74),
    Fn(u"CAS",       RunCas,      1, 1, 0,   0,  0x7,   64),
    Fn(u"ARG",       RunArg,      1, 1, 0x1, LW, 0, 2),
    Fn(u"CONJ",      RunConj,     1, 1, 0x1, LW, 0, 2),
    Fn(u"IM",        RunIm,       1, 1, 0x1, LW, 0, 2),
    Fn(u"RE",        RunRe,       1, 1, 0x1, LW, 0, 2),
    Row(u"EVALLIST", RunEvalList, nullptr, 1, 1, 0x1, 0, NL, PrintArgumentOnly, SYNTAX_FUNCTION, 0x1A5, 64, 0, nullptr),
    Fn(u"TICKS",     RunTicks,    0, 0, 0,   NL,  0,     0),
    Fn(u"TIME",      RunTime,     0, 1, 0,   VAR, 0x1A7, 64),

    // Distributions: density (5), lower tail (6), inverse (7).
    Fn(u"NORMALD",        RunNormalD,       1, 3, 0x7, LW, 0, 5),
    Fn(u"NORMALD_CDF",    RunNormalDCdf,    1, 3, 0x7, LW, 0, 6),
    Fn(u"NORMALD_ICDF",   RunNormalDIcdf,   1, 3, 0x7, LW, 0, 7),
    Fn(u"BINOMIAL",       RunBinomial,      3, 3, 0x7, LW, 0, 5),
    Fn(u"BINOMIAL_CDF",   RunBinomialCdf,   3, 3, 0x7, LW, 0, 6),
    Fn(u"BINOMIAL_ICDF",  RunBinomialIcdf,  3, 3, 0x7, LW, 0, 7),
    Fn(u"CHISQUARE",      RunChiSquare,     2, 2, 0x3, LW, 0, 5),
    Fn(u"CHISQUARE_CDF",  RunChiSquareCdf,  2, 2, 0x3, LW, 0, 6),
    Fn(u"CHISQUARE_ICDF", RunChiSquareIcdf, 2, 2, 0x3, LW, 0, 7),
    Fn(u"FISHER",         RunFisher,        3, 3, 0x7, LW, 0, 5),
    Fn(u"FISHER_CDF",     RunFisherCdf,     3, 3, 0x7, LW, 0, 6),
    Fn(u"FISHER_ICDF",    RunFisherIcdf,    3, 3, 0x7, LW, 0, 7),
    Fn(u"POISSON",        RunPoisson,       2, 2, 0x3, LW, 0, 5),
    Fn(u"POISSON_CDF",    RunPoissonCdf,    2, 2, 0x3, LW, 0, 6),
    Fn(u"POISSON_ICDF",   RunPoissonIcdf,   2, 2, 0x3, LW, 0, 7),
    Fn(u"STUDENT",        RunStudent,       2, 2, 0x3, LW, 0, 5),
    Fn(u"STUDENT_CDF",    RunStudentCdf,    2, 2, 0x3, LW, 0, 6),
    Fn(u"STUDENT_ICDF",   RunStudentIcdf,   2, 2, 0x3, LW, 0, 7),

    // Circular, hyperbolic, logarithmic and exponential functions.
    Fn(u"SIN",   RunSin,   1, 1, 0x1, LW, 0, 74, DeriveSin),
    Fn(u"ASIN",  RunAsin,  1, 1, 0x1, LW, 0, 74, DeriveAsin),
    Fn(u"CSC",   RunCsc,   1, 1, 0x1, LW, 0, 19, DeriveCsc),
    Fn(u"ACSC",  RunAcsc,  1, 1, 0x1, LW, 0, 19, DeriveAcsc),
    Fn(u"COS",   RunCos,   1, 1, 0x1, LW, 0, 74, DeriveCos),
    Fn(u"ACOS",  RunAcos,  1, 1, 0x1, LW, 0, 74, DeriveAcos),
    Fn(u"SEC",   RunSec,   1, 1, 0x1, LW, 0, 19, DeriveSec),
    Fn(u"ASEC",  RunAsec,  1, 1, 0x1, LW, 0, 19, DeriveAsec),
    Fn(u"TAN",   RunTan,   1, 1, 0x1, LW, 0, 74, DeriveTan),
    Fn(u"ATAN",  RunAtan,  1, 1, 0x1, LW, 0, 74, DeriveAtan),
    Fn(u"COT",   RunCot,   1, 1, 0x1, LW, 0, 19, DeriveCot),
    Fn(u"ACOT",  RunAcot,  1, 1, 0x1, LW, 0, 19, DeriveAcot),
    Fn(u"SINH",  RunSinh,  1, 1, 0x1, LW, 0, 9,  DeriveSinh),
    Fn(u"ASINH", RunAsinh, 1, 1, 0x1, LW, 0, 9,  DeriveAsinh),
    Fn(u"COSH",  RunCosh,  1, 1, 0x1, LW, 0, 9,  DeriveCosh),
    Fn(u"ACOSH", RunAcosh, 1, 1, 0x1, LW, 0, 9,  DeriveAcosh),
    Fn(u"TANH",  RunTanh,  1, 1, 0x1, LW, 0, 9,  DeriveTanh),
    Fn(u"ATANH", RunAtanh, 1, 1, 0x1, LW, 0, 9,  DeriveAtanh),
    Fn(u"ALOG",  RunAlog,  1, 1, 0x1, LW, 0, 3,  DeriveAlog),
    Fn(u"LOG",   RunLog,   1, 2, 0x3, LW, 0, 74, DeriveLog),  // the base is evaluated too
    Fn(u"LN",    RunLn,    1, 1, 0x1, LW, 0, 74, DeriveLn),
    Fn(u"EXP",   RunExp,   1, 1, 0x1, LW, 0, 74, DeriveExp),
    Fn(u"EXPM1", RunExpm1, 1, 1, 0x1, LW, 0, 3),
    Fn(u"LNP1",  RunLnp1,  1, 1, 0x1, LW, 0, 3),

    // Integer base and bits.
    Fn(u"SETBITS", RunSetBits, 1, 2, 0x3, 0, 0, 62),
    Fn(u"GETBITS", RunGetBits, 1, 1, 0x1, 0, 0, 62),
    Fn(u"SETBASE", RunSetBase, 1, 2, 0x3, 0, 0, 62),
    Fn(u"GETBASE", RunGetBase, 1, 1, 0x1, 0, 0, 62),
    Fn(u"B→R",     RunBToR,    1, 1, 0x1, 0, 0, 62),
    Fn(u"R→B",     RunRToB,    1, 3, 0x7, 0, 0, 62),

    // Lists.
    Fn(u"CONCAT",   RunConcat,      1, 16, ALL,  0,  0x1DF, 10),
    Fn(u"∆LIST",    RunDeltaList,   1, 1,  0x1,  0,  0,     10),
    Fn(u"MAKELIST", RunMakeList,    4, 5,  0x1C, 0,  0x1E1, 10),
    Fn(u"∏LIST",    RunProductList, 1, 1,  0x1,  0,  0,     10),
    Fn(u"POS",      RunPos,         2, 2,  0x3,  0,  0,     10),
    Fn(u"REVERSE",  RunReverse,     1, 1,  0x1,  0,  0,     10),
    Fn(u"SIZE",     RunSize,        1, 1,  0x1,  0,  0,     10),
    Fn(u"∑LIST",    RunSumList,     1, 1,  0x1,  0,  0,     10),
    Fn(u"SORT",     RunSort,        1, 1,  0x1,  0,  0,     10),
    Fn(u"EDITLIST", RunEditList,    1, 1,  0,    LW, 0x1E8, 63),
    Fn(u"ITERATE",  RunIterate,     4, 4,  0xC,  LW, 0x1E9, 64),
    Row(u"∑",       RunSum, nullptr, 4, 4, 0x1C, 0, LW, nullptr, SYNTAX_SUM, 0x1EA, 74, 0, DeriveSum),
    Fn(u"EXECON",   RunExecOn,      2, 16, ALL,  0,  0,     10),

    // Matrix functions, in the Matrix menu's groups: 12 vectors, 13 basic, 14 creating, 15
    // advanced; like the matrix editing commands except REDIM, they map over list arguments.
    Fn(u"CROSS",   RunCross,   2, 2, 0x3, LW, 0, 12),
    Fn(u"DET",     RunDet,     1, 1, 0x1, LW, 0, 13),
    Fn(u"DOT",     RunDot,     2, 2, 0x3, LW, 0, 12),
    Fn(u"IDENMAT", RunIdenMat, 1, 1, 0x1, LW, 0, 14),
    Fn(u"MAKEMAT", RunMakeMat, 2, 3, 0x6, LW, 0, 14),
    Fn(u"RANK",    RunRank,    1, 1, 0x1, LW, 0, 15),
    Fn(u"RREF",    RunRref,    1, 1, 0x1, LW, 0, 15),
    Fn(u"TRACE",   RunTrace,   1, 1, 0x1, LW, 0, 13),
    Fn(u"TRN",     RunTrn,     1, 1, 0x1, LW, 0, 13),

    // Numeric functions and random numbers.
    Fn(u"COMB",     RunComb,     2, 2,  0x3, LW, 0, 18),
    Fn(u"PERM",     RunPerm,     2, 2,  0x3, LW, 0, 18),
    Fn(u"RANDOM",   RunRandom,   0, 3,  0x7, 0,  0x208, 4),
    Fn(u"RANDNORM", RunRandNorm, 0, 3,  0x7, 0,  0, 4),
    Fn(u"RANDINT",  RunRandInt,  0, 3,  0x7, 0,  0x208, 4),
    Fn(u"RANDSEED", RunRandSeed, 0, 1,  0x1, 0,  0, 4),
    Fn(u"CEILING",  RunCeiling,  1, 1,  0x1, LW, 0, 17),
    Fn(u"FLOOR",    RunFloor,    1, 1,  0x1, LW, 0, 17),
    Fn(u"FNROOT",   RunFnRoot,   2, 4,  0xC, LW, 0x211, 1),
    Fn(u"FP",       RunFp,       1, 1,  0x1, LW, 0, 17),
    Fn(u"HMS→",     RunHmsFrom,  1, 1,  0x1, LW, 0, 1),
    Fn(u"→HMS",     RunToHms,    1, 1,  0x1, LW, 0, 1),
    Fn(u"IP",       RunIp,       1, 1,  0x1, LW, 0, 17),
    Fn(u"MANT",     RunMant,     1, 1,  0x1, LW, 0, 17),
    Row(u"MAX",     RunMaxMin, nullptr, 1, 16, ALL, 0, CMD_LISTWISE | CMD_SINGLE_NOT_MAPPED, nullptr, SYNTAX_FUNCTION, 0x217, 1, 0, nullptr),
    Row(u"MIN",     RunMaxMin, nullptr, 1, 16, ALL, 1, CMD_LISTWISE | CMD_SINGLE_NOT_MAPPED, nullptr, SYNTAX_FUNCTION, 0x218, 1, 0, nullptr),
    Fn(u"%",        RunPercent,       2, 2, 0x3, 0, 0, 1),
    Fn(u"%CHANGE",  RunPercentChange, 2, 2, 0x3, 0, 0, 1),
    Fn(u"%TOTAL",   RunPercentTotal,  2, 2, 0x3, 0, 0, 1),
    Fn(u"ROUND",    RunRound,    1, 2,  0x3, LW, 0, 17),
    Fn(u"SIGN",     RunSign,     1, 1,  0x1, LW, 0, 1, DeriveAbsSign),
    Fn(u"TRUNCATE", RunTruncate, 1, 2,  0x3, LW, 0, 17),
    Fn(u"XPON",     RunXpon,     1, 1,  0x1, LW, 0, 17),
    Row(u"ABS",     RunAbs, nullptr, 1, 1, 0x1, 0, LW, nullptr, SYNTAX_ABSOLUTE, 0x220, 13, 0, DeriveAbsSign),
    Fn(u"IFTE",     RunIfte,     2, 3,  0x1, LW, 0x221, 74),
    Row(u"PIECEWISE", RunPiecewise, nullptr, 1, 16, 0, 0, 0, nullptr, SYNTAX_PIECEWISE, 0x222, 74, 0, nullptr),

    // Strings (DIM is the length of a string, and of each string of a list).
    Fn(u"ASC",          RunAsc,          1, 1, 0x1, 0,  0, 56),
    Fn(u"CHAR",         RunChar,         1, 1, 0x1, 0,  0, 56),
    Fn(u"DIM",          RunDim,          1, 1, 0x1, LW, 0, 56),
    Fn(u"EXPR",         RunExpr,         1, 1, 0x1, 0,  0, 56),
    Fn(u"STRING",       RunString,       1, 1, 0x1, 0,  0, 56),
    Fn(u"INSTRING",     RunInString,     2, 2, 0x3, 0,  0, 56),
    Fn(u"LEFT",         RunLeft,         2, 2, 0x3, 0,  0, 56),
    Fn(u"RIGHT",        RunRight,        2, 2, 0x3, 0,  0, 56),
    Fn(u"MID",          RunMid,          2, 3, 0x7, 0,  0, 56),
    Fn(u"ROTATE",       RunRotate,       2, 2, 0x3, 0,  0, 56),
    Fn(u"STRINGFROMID", RunStringFromId, 1, 1, 0x1, 0,  0, 56),

    // Graphics: one handler per pair, the parameter tells the _P form.
    Gr(u"ARC", RunArc, 0, 59),         Gr(u"ARC_P", RunArc, 1, 58),
    Gr(u"BLIT", RunBlit, 0, 59),       Gr(u"BLIT_P", RunBlit, 1, 58),
    Gr(u"DIMGROB", RunDimGrob, 0, 59), Gr(u"DIMGROB_P", RunDimGrob, 1, 58),
    Gr(u"GETPIX", RunGetPix, 0, 59),   Gr(u"GETPIX_P", RunGetPix, 1, 58),
    Gr(u"GROBH", RunGrobH, 0, 59),     Gr(u"GROBH_P", RunGrobH, 1, 58),
    Gr(u"GROBW", RunGrobW, 0, 59),     Gr(u"GROBW_P", RunGrobW, 1, 58),
    Gr(u"INVERT", RunInvert, 0, 59),   Gr(u"INVERT_P", RunInvert, 1, 58),
    Gr(u"LINE", RunLine, 0, 59),       Gr(u"LINE_P", RunLine, 1, 58),
    Gr(u"PIXOFF", RunPixOff, 0, 59),   Gr(u"PIXOFF_P", RunPixOff, 1, 58),
    Gr(u"PIXON", RunPixOn, 0, 59),     Gr(u"PIXON_P", RunPixOn, 1, 58),
    Gr(u"RECT", RunRect, 0, 59),       Gr(u"RECT_P", RunRect, 1, 58),
    Gr(u"SUBGROB", RunSubGrob, 0, 59), Gr(u"SUBGROB_P", RunSubGrob, 1, 58),
    Gr(u"TEXTOUT", RunTextOut, 0, 59), Gr(u"TEXTOUT_P", RunTextOut, 1, 58),
    Gr(u"DRAWMENU", RunDrawMenu, 1, 59),
    Gr(u"FREEZE", RunFreeze, 0, 59, 0, 0),
    Gr(u"C→PX", RunCToPx, 1, 59, 0, 2),
    Gr(u"PX→C", RunPxToC, 1, 59, 0, 2),

    // Matrix editing; the first argument names the matrix and is not evaluated.
    Fn(u"ADDCOL",   RunAddCol,   3, 3, 0x6, LW, 0, 60),
    Fn(u"ADDROW",   RunAddRow,   3, 3, 0x6, LW, 0, 60),
    Fn(u"DELCOL",   RunDelCol,   2, 2, 0x2, LW, 0, 60),
    Fn(u"DELROW",   RunDelRow,   2, 2, 0x2, LW, 0, 60),
    Row(u"EDITMAT", RunEditMat, nullptr, 1, 1, 0, 0, LW, nullptr, SYNTAX_FUNCTION, 0x254, 63, 60, nullptr),
    Fn(u"RANDMAT",  RunRandMat,  2, 3, 0x6, 0, 0, 60),
    Fn(u"REDIM",    RunRedim,    2, 2, 0x2, 0, 0, 60),
    Row(u"REPLACE", RunReplace, nullptr, 3, 3, 0x7, 0, 0, nullptr, SYNTAX_FUNCTION, 0, 60, 56, nullptr),
    Fn(u"SCALE",    RunScale,    3, 3, 0x6, LW, 0, 60),
    Fn(u"SCALEADD", RunScaleAdd, 4, 4, 0xE, LW, 0, 60),
    Fn(u"SUB",      RunSub,      3, 3, 0x7, 0, 0, 60),
    Fn(u"SWAPCOL",  RunSwapCol,  3, 3, 0x6, LW, 0, 60),
    Fn(u"SWAPROW",  RunSwapRow,  3, 3, 0x6, LW, 0, 60),

    // Input and output.
    Fn(u"WAIT",      RunWait,      0, 1,  0x1,    0, 0,     63),
    Fn(u"MOUSE",     RunMouse,     0, 1,  0x1,    0, 0x25F, 63),
    Fn(u"GETKEY",    RunGetKey,    0, 0,  0,      0, 0,     63),
    Fn(u"ISKEYDOWN", RunIsKeyDown, 1, 1,  0x1,    0, 0x25F, 63),
    Fn(u"PRINT",     RunPrint,     0, 1,  0x1,    0, 0,     63),
    Fn(u"MSGBOX",    RunMsgBox,    1, 2,  0x3,    0, 0,     63),
    Fn(u"CHOOSE",    RunChoose,    3, 16, ALL,    0, 0x262, 63),
    Fn(u"INPUT",     RunInput,     1, 5,  0xFFFE, 0, 0x263, 63),
    Fn(u"DEBUG",     RunDebug,     0, 1,  0,      0, 0x264, 74),
    Fn(u"STARTAPP",  RunStartApp,  1, 1,  0x1,    0, 0,     0),
    Fn(u"STARTVIEW", RunStartView, 1, 2,  0x3,    0, 0,     0),

    // Units.
    Fn(u"MKSA",      RunMksa,      1, 1, 0x1, LW, 0, 55),
    Fn(u"CONVERT",   RunConvert,   2, 2, 0x3, LW, 0, 55),
    Fn(u"UFACTOR",   RunUFactor,   2, 2, 0x3, LW, 0, 55),
    Fn(u"USIMPLIFY", RunUSimplify, 1, 1, 0x1, LW, 0, 55),

    // Bitwise.
    Fn(u"BITAND", RunBitAnd, 1, 16, ALL, 0, 0, 62),
    Fn(u"BITOR",  RunBitOr,  1, 16, ALL, 0, 0, 62),
    Fn(u"BITXOR", RunBitXor, 1, 16, ALL, 0, 0, 62),
    Fn(u"BITNOT", RunBitNot, 1, 1,  0x1, 0, 0, 62),
    Fn(u"BITSR",  RunBitSr,  1, 2,  0x3, 0, 0, 62),
    Fn(u"BITSL",  RunBitSl,  1, 2,  0x3, 0, 0, 62),

    // Constants: the parameter selects the value (CommandConstantValue).
    Row(u"MAXREAL", RunConstant, nullptr, 0, 0, 0, 0, 0,   nullptr, SYNTAX_FUNCTION, 0x271, 20, 0, DeriveConstant),
    Row(u"MINREAL", RunConstant, nullptr, 0, 0, 0, 1, 0,   nullptr, SYNTAX_FUNCTION, 0x272, 20, 0, DeriveConstant),
    Row(u"e",       RunConstant, nullptr, 0, 0, 0, 2, XC,  nullptr, SYNTAX_FUNCTION, 0x273, 20, 0, DeriveConstant),
    Row(u"i",       RunConstant, nullptr, 0, 0, 0, 3, VAR, nullptr, SYNTAX_FUNCTION, 0x274, 74, 0, DeriveConstant),
    Row(u"\uE003",  RunConstant, nullptr, 0, 0, 0, 3, 0,   nullptr, SYNTAX_FUNCTION, 0x274, 20, 0, DeriveConstant),
    Row(u"π",       RunConstant, nullptr, 0, 0, 0, 4, 0,   nullptr, SYNTAX_FUNCTION, 0x276, 20, 0, DeriveConstant),
    Row(u"PI",      RunConstant, nullptr, 0, 0, 0, 4, 0,   nullptr, SYNTAX_FUNCTION, 0x276, 74, 0, DeriveConstant),
    // The infinities evaluate to themselves; command number 0, so exam mode never disables them.
    Fn(u"∞",        RecallGraphicVariable, 0, 0, 0, 0, 0, 74),
    Fn(u"±∞",       RecallGraphicVariable, 0, 0, 0, 0, 0, 74),

    // Setting variables.
    Setting(u"HAngle",   RunHAngle,       StoreHAngle,       0x277, 68),
    Setting(u"HDigits",  RunHDigits,      StoreHDigits,      0x278, 68),
    Setting(u"HFormat",  RunHFormat,      StoreHFormat,      0x279, 68),
    Setting(u"HComplex", RunHComplex,     StoreHComplex,     0x27A, 68),
    Setting(u"Entry",    RunEntry,        StoreEntry,        0,     68),
    Setting(u"Base",     RunBase,         StoreBase,         0,     71),
    Setting(u"Bits",     RunBits,         StoreBits,         0,     71),
    Setting(u"Signed",   RunSigned,       StoreSigned,       0,     71),
    Setting(u"Language", RunLanguage,     StoreLanguage,     0x27B, 68),
    Setting(u"Time",     RunTimeVariable, StoreTimeVariable, 0x1A7, 68),
    Setting(u"Date",     RunDateVariable, StoreDateVariable, 0x1A7, 68),

    // Home variables; the parameter, not the position, gives the variable.
    Letter(u"A", 0),  Letter(u"B", 1),  Letter(u"C", 2),  Letter(u"D", 3),  Letter(u"E", 4),  Letter(u"F", 5),
    Letter(u"G", 6),  Letter(u"H", 7),  Letter(u"I", 8),  Letter(u"J", 9),  Letter(u"K", 10), Letter(u"L", 11),
    Letter(u"M", 12), Letter(u"N", 13), Letter(u"O", 14), Letter(u"P", 15), Letter(u"Q", 16), Letter(u"R", 17),
    Letter(u"S", 18), Letter(u"T", 19), Letter(u"U", 20), Letter(u"V", 21), Letter(u"W", 22), Letter(u"X", 23),
    Letter(u"Y", 24), Letter(u"Z", 25), Letter(u"θ", 26),
    Row(u"Ans", RunAns, StoreAns, 0, 0, 0, 0, XC, nullptr, SYNTAX_FUNCTION, 0, 74, 0, DeriveVariable),
    ComplexVar(u"Z7", 7), ComplexVar(u"Z8", 8), ComplexVar(u"Z9", 9), ComplexVar(u"Z4", 4), ComplexVar(u"Z5", 5),
    ComplexVar(u"Z6", 6), ComplexVar(u"Z1", 1), ComplexVar(u"Z2", 2), ComplexVar(u"Z3", 3), ComplexVar(u"Z0", 0),
    MatrixVar(u"M7", 7), MatrixVar(u"M8", 8), MatrixVar(u"M9", 9), MatrixVar(u"M4", 4), MatrixVar(u"M5", 5),
    MatrixVar(u"M6", 6), MatrixVar(u"M1", 1), MatrixVar(u"M2", 2), MatrixVar(u"M3", 3), MatrixVar(u"M0", 0),
    ListVar(u"L7", 7), ListVar(u"L8", 8), ListVar(u"L9", 9), ListVar(u"L4", 4), ListVar(u"L5", 5),
    ListVar(u"L6", 6), ListVar(u"L1", 1), ListVar(u"L2", 2), ListVar(u"L3", 3), ListVar(u"L0", 0),
    GraphicVar(u"G7", 7), GraphicVar(u"G8", 8), GraphicVar(u"G9", 9), GraphicVar(u"G4", 4), GraphicVar(u"G5", 5),
    GraphicVar(u"G6", 6), GraphicVar(u"G1", 1), GraphicVar(u"G2", 2), GraphicVar(u"G3", 3), GraphicVar(u"G0", 0),
    HomeVar(u"COLOR", RecallGraphicVariable, nullptr, 0, 0x1, 100, 74, nullptr),
    Gr(u"RGB", RunRgb, 0, 59, 3, 4),
    Fn(u"TYPE", RunType, 1, 1, 0x1, 0, 0, 56),
    End(),

    // The keyword table.
    Keyword(u"THEN"), Keyword(u"ELSE"), Keyword(u"END"), Keyword(u"BEGIN"), Keyword(u"END", NL), Keyword(u"TO"),
    Keyword(u"STEP"), Keyword(u"DO"), Keyword(u"REPEAT"), Keyword(u"CHECK"), Keyword(u"UNCHECK"), Keyword(u"VIEW"),
    End(),
    // Reached only by reference: the parser's := of binding strength 10, the arrow and range forms,
    // and the RPN reader's root.
    Row(u":=",      RunAssign,     nullptr, 2, 2, 0,   10, 0, PrintInfixOperator, SYNTAX_NONE, 0, 0, 0, nullptr),
    Row(u"→",       nullptr,       nullptr, 2, 2, 0,   0,  0, PrintArrowFunction, SYNTAX_NONE, 0, 0, 0, nullptr),
    Row(u" .. ",    nullptr,       nullptr, 2, 2, 0,   0,  0, PrintRange,         SYNTAX_NONE, 0, 0, 0, nullptr),
    Row(u"NTHROOT", RunRpnNthRoot, nullptr, 2, 2, 0x3, 1,  0, nullptr,            SYNTAX_NONE, 0, 0, 0, nullptr),
};

// The sum is 321 commands, 1 end, 12 keywords, 1 end and 4 referenced rows, 339 in all. A row
// added to either table therefore needs COMMAND_COUNT or KEYWORD_COUNT raised with it, or the
// build stops here. BuiltinEntry uses the same number as its bound, so a wrong count would
// otherwise hide the last rows or let a read pass the end.
static_assert(std::size(kBuiltinEntries) == BUILTIN_ENTRY_COUNT);
// This catches what the total cannot: one row more in the commands and one fewer in the keywords
// still gives 339, but moves the first end away from 321. Neither check sees two rows exchanged
// within a table. The single numbers in commandtable.h, such as CMD_WHERE = 32 and CMD_PARTIAL =
// 46, have to be compared by hand after a change of order.
static_assert(EntryIsEnd(&kBuiltinEntries[COMMAND_TABLE_END]) && EntryIsEnd(&kBuiltinEntries[KEYWORD_TABLE_END]));
