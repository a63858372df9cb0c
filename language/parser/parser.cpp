/*
 * Turns text into a tree of call, block and literal values by recursive descent, with operator
 * precedence settled on an explicit operator stack. ParseText makes a CParser, whose Run picks the
 * grammar: an RPN line, program text (algebraic mode with an app context) or a statement sequence.
 * Parsing methods leave results on a shared value stack, and Reduce and CollectTop replace the top
 * values by one node, so the order of pushes is the order of arguments. The first failure is
 * recorded with its position and false travels up to Run, which makes the error value. Polar
 * angles and matrix elements are evaluated while parsing, through the installed services or by
 * folding plain numbers.
 */
#include "language/parser/parser.h"

#include <cstring>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/parser/parserservices.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "language/printer/printvalues.h"
#include "language/units/unitconvert.h"
#include "language/units/unitexpr.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"

namespace {

constexpr char16_t MINUS_SIGN = 0x2212;
constexpr char16_t ANGLE_MARK = 0x2221;
constexpr char16_t EXPONENT_MARK = 0x1D07;
// This code and the next lie in Unicode's private use area, so they mean something only within
// this program's own character set.
constexpr char16_t IMAGINARY_UNIT = 0xE003;
constexpr char16_t INVERSE_MARK = 0xE004;
constexpr char16_t PI = 0x03C0;
constexpr char16_t THETA = 0x03B8;
constexpr char16_t STORE_ARROW = 0x25B6;
constexpr char16_t SQUARE = 0x00B2;
constexpr char16_t ROOT = 0x221A;
constexpr char16_t DEGREE = 0x00B0;
constexpr char16_t PRIME = 0x2032;
constexpr char16_t DOUBLE_PRIME = 0x2033;

// Indices into the built-in command table, as Entry takes them. Entries are compared by address
// and the infix operators are scanned as an index range, so these numbers and the order of the
// table have to change together.
constexpr uint32_t CMD_NOT = 1;
constexpr uint32_t CMD_FACTORIAL = 2;
constexpr uint32_t CMD_INVERSE = 3;
constexpr uint32_t CMD_NTHROOT = 6;
constexpr uint32_t CMD_STORE = 17;
constexpr uint32_t CMD_IF = 34;
constexpr uint32_t CMD_WHILE = 35;
constexpr uint32_t CMD_FOR = 36;
constexpr uint32_t CMD_UNTIL = 37;
constexpr uint32_t CMD_IFERR = 38;
constexpr uint32_t CMD_RETURN = 39;
constexpr uint32_t CMD_BREAK = 40;
constexpr uint32_t CMD_CONTINUE = 41;
constexpr uint32_t CMD_KILL = 42;
constexpr uint32_t CMD_LOCAL = 43;
constexpr uint32_t CMD_EXPORT = 44;
constexpr uint32_t CMD_CASE = 45;
constexpr uint32_t CMD_QUOTE = 48;
constexpr uint32_t CMD_BACKQUOTE = 49;
constexpr uint32_t CMD_EVALLIST = 56;
// The most names one LOCAL or variable list may declare; the ninth is a syntax error.
constexpr uint32_t DECLARATION_MAX_ITEMS = 8;
// The longest view title; ParseProgramItem copies it into a buffer one unit larger, for the
// terminator.
constexpr uint32_t VIEW_TEXT_MAX_UNITS = 31;
constexpr uint32_t FORWARD_LIMITS = 16u << 8;     // 0 to 16 arguments
constexpr uint32_t VARIABLE_LIMITS = 2u << 8;     // 0 to 2: one or two index arguments
constexpr uint32_t LATE_BOUND_LIMITS = 16u << 8;  // a variable created on the spot
constexpr int32_t UNIT_FACTOR_BYTES = UNIT_FACTOR_BYTES_MAX;  // 85 factors

const CommandEntry* Entry(uint32_t n) { return BuiltinEntry(n); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// The terminator 0 is no space, so loops that skip spaces stop at the end of the text.
bool IsSpace(char16_t c) { return c >= 1 && c <= 32; }

// Units that end an identifier although they lie in its range.
bool EndsIdentifier(char16_t c) {
  return c == u'{' || c == u'|' || c == u'}' || c == STORE_ARROW || c == INVERSE_MARK || c == MINUS_SIGN ||
         c == SQUARE || c == ROOT || c == 0x2260 || c == 0x2264 || c == 0x2265 || c == ANGLE_MARK;
}

// "%" and "`" may start a name but not continue one: ContinuesIdentifier takes neither, so %CHANGE
// scans as one name while a%b stops after the a. Digits and the decimal mark cannot start a name.
bool StartsIdentifier(char16_t c) {
  if (IsAsciiLetter(c) || c == u'_' || c == u'`' || c == u'%') return true;
  return c > 127 && !EndsIdentifier(c);
}

// The decimal mark is let through so that a qualified name scans in one piece; ScanIdentifier
// drops a mark that no name follows.
bool ContinuesIdentifier(char16_t c, char16_t mark) {
  if (IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == mark) return true;
  return c >= 97 && !EndsIdentifier(c);
}

// A letter, digit or underscore after a word: the word is then part of a longer name.
bool IsWordUnit(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c > 127; }

// A match without exact case, and of a whole word: END is not found in ENDING. MatchCommandName
// gives the matched length, 0 for none.
bool MatchWord(const char16_t* text, const char16_t* word) {
  uint32_t n = MatchCommandName(text, word, false);
  return n && !IsWordUnit(text[n]);
}

uint32_t WordLength(const char16_t* word) { return static_cast<uint32_t>(WideLength(word)); }

// Words that end an expression and a statement sequence.
const char16_t* const kEndWords[] = {u"DO", u"TO", u"END", u"THEN", u"STEP", u"ELSE", u"UNTIL", u"DOWNTO"};

// ParseExpression asks this before it looks for an operator. Without it the THEN in "x THEN" would
// be read as the next factor of an implicit multiplication.
bool AtEndWord(const char16_t* text) {
  for (const char16_t* w : kEndWords)
    if (MatchWord(text, w)) return true;
  return false;
}

// A growable array for items that may be moved as plain bytes. It has no destructor: the owner
// releases what the items refer to and then calls Free. The argument of Push must not lie in the
// same stack, as growing can move the array.
template <class T>
struct Stack {
  T* items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  uint32_t step = 0;  // 0: doubling from 16

  bool Push(const T& v) {
    if (count == capacity) {
      // With step 10 the capacities run 10, 20, 30; with step 0 they run 16, 32, 64.
      uint32_t grown = step ? capacity + step : (capacity ? capacity * 2 : 16);
      // The result goes to a separate pointer, so that after a failed growth items still holds the
      // old array for Free to release.
      auto* bigger = static_cast<T*>(MemRealloc(items, grown * sizeof(T)));
      if (!bigger) return false;
      items = bigger;
      capacity = grown;
    }
    items[count++] = v;
    return true;
  }
  T& Top() { return items[count - 1]; }
  void Free() {
    MemFree(items);
    items = nullptr;
    count = capacity = 0;
  }
};

// Past the bracket that closes the outermost bracket opened in [from, to) and still open at to (the
// end of the text when none closes it); to itself when every bracket there is closed. Brackets in
// string literals do not count.
const char16_t* PastOpenBrackets(const char16_t* from, const char16_t* to) {
  // Kinds of bracket are not told apart, and a closing bracket at depth 0 is ignored. In
  // "(a+[1,?])+2" with to at the "?", the depth there is 2, so the scan goes on and returns the
  // place just after ")".
  uint32_t depth = 0;
  bool quoted = false;
  const char16_t* p = from;
  auto step = [&](char16_t c) {
    if (c == u'"') quoted = !quoted;
    if (quoted) return;
    if (c == u'(' || c == u'[' || c == u'{') ++depth;
    if ((c == u')' || c == u']' || c == u'}') && depth) --depth;
  };
  for (; p < to && *p; ++p) step(*p);
  if (depth == 0) return to;
  while (*p && depth) step(*p++);
  return p;
}

// The depth of the tree travels beside the value, so a new node's depth is the deepest argument's
// plus 1 and the limit is checked without walking the tree.
struct StackedValue {
  CalcValue* value;
  uint32_t depth;
};

// Holds its own reference to the name, apart from the one on the value stack, because the
// declaration outlives the call node its name is reduced into.
struct Declaration {
  CalcValue* name;  // a held name value
  uint32_t limits;  // minimum in bits 0-7, maximum in bits 8-15
  int32_t slot;     // a forward declaration's place in the program block, or -1
};

// The state of one parse. Stacked values and declared names hold a reference here, so a method
// that fails may simply return false and leave them where they are: the destructor, or the
// rollback in ParsePrimary, releases them.
class CParser {
 public:
  CParser(const char16_t* text, const void* app, IdentifierCallback cb, void* data, int32_t m)
      : start_(text), cursor_(text), app_(app), callback_(cb), userData_(data), mode_(m) {
    // Both marks are read once, at the start. With a decimal comma the list separator becomes ";",
    // which also ends statements; ParseDeclarationList has to tell the two apart.
    mark_ = DecimalMarkChar();
    separator_ = ListSeparatorChar();
    declarations_.step = 10;
    scopes_.step = 10;
  }
  // After a successful Run the value stack is empty; after a failure it still holds the partial
  // results. The references go before the arrays that list them.
  ~CParser() {
    while (values_.count) ValueRelease(values_.items[--values_.count].value);
    for (uint32_t i = 0; i < declarations_.count; ++i) ValueRelease(declarations_.items[i].name);
    values_.Free();
    operators_.Free();
    declarations_.Free();
    scopes_.Free();
  }

  CalcValue* Run(const char16_t** errorPosition);
  void KeepRawText() { tolerant_ = true; }

 private:
  // ---- failure ----
  bool Fail(uint8_t code) { return FailAt(code, cursor_); }
  // Keeps the first error and ignores later ones, so a caller may answer a failed inner step with
  // its own Fail without hiding the cause. The result is false, which allows "return Fail(...)"
  // and "Take... || Fail(...)". A code of 0 would count as no error.
  bool FailAt(uint8_t code, const char16_t* at) {
    if (!error_) {
      error_ = code;
      errorAt_ = at;
    }
    return false;
  }

  // ---- value stack ----
  bool PushValue(CalcValue* v, uint32_t depth = 1) {
    // Accepts a constructor's result unchecked: null becomes the memory error and an error value
    // becomes its own code. A refused value is destroyed if nobody holds it; an accepted one gets
    // a reference for the stack.
    if (!v) return Fail(ERROR_INSUFFICIENT_MEMORY);
    if (ValueIsError(v)) {
      uint8_t code = ErrorCodeOf(v);
      ValueDestroyIfUnused(v);
      return Fail(code);
    }
    if (depth > PARSE_MAX_TREE_DEPTH) {
      ValueDestroyIfUnused(v);
      return Fail(ERROR_INSUFFICIENT_MEMORY);
    }
    ValueAddRef(v);
    if (!values_.Push({v, depth})) {
      ValueRelease(v);
      return Fail(ERROR_INSUFFICIENT_MEMORY);
    }
    return true;
  }
  // Makes entry's call (or the late-bound call of name) of the top n values and replaces them.
  bool Reduce(const CommandEntry* entry, CalcValue* name, uint32_t n, uint8_t extraFlags = 0) {
    // The arguments keep the order in which they were pushed: with 1 and then 2 on top, PLUS and n
    // = 2 give PLUS(1, 2). With n = 0 this makes a call without arguments. Exactly one of entry
    // and name is meant to be given; a null entry makes a call bound by name.
    if (values_.count < n) return Fail(ERROR_SYNTAX);
    uint32_t depth = 0;
    CalcValue** argv = TopItems(n, &depth);
    if (!argv) return false;
    CalcValue* node = entry ? MakeCallNode(entry, argv, static_cast<int32_t>(n))
                            : NewCallValue(name, argv, static_cast<int32_t>(n));
    if (node && !ValueIsError(node)) node->typeByte |= extraFlags;
    // The node has to exist before the stack's references are dropped, since those may be the last
    // ones to the arguments. They are dropped even when making the node failed.
    DropTop(n, argv);
    return PushValue(node, depth + 1);
  }
  // The top n values as an array (heap, free with DropTop) and their deepest depth.
  CalcValue** TopItems(uint32_t n, uint32_t* depth) {
    // At least one pointer is allocated, so that n = 0 is not mistaken for a lack of memory when
    // an allocation of zero bytes gives null.
    auto** items = static_cast<CalcValue**>(MemAlloc((n ? n : 1) * sizeof(CalcValue*)));
    if (!items) {
      Fail(ERROR_INSUFFICIENT_MEMORY);
      return nullptr;
    }
    const StackedValue* top = values_.items + values_.count - n;
    *depth = 0;
    for (uint32_t i = 0; i < n; ++i) {
      items[i] = top[i].value;
      if (top[i].depth > *depth) *depth = top[i].depth;
    }
    return items;
  }
  // Releases the top n values (now held by what was made of them) and the array.
  void DropTop(uint32_t n, CalcValue** items) {
    for (uint32_t i = 0; i < n; ++i) ValueRelease(items[i]);
    values_.count -= n;
    MemFree(items);
  }
  // Replaces the top n values by a block (or list) of them.
  bool CollectTop(uint32_t n, CalcValue* (*make)(CalcValue* const*, int32_t)) {
    // n may be 0, which makes an empty block or list. Callers find n as the stack count now less
    // the count they noted at their start.
    if (n > static_cast<uint32_t>(LIST_MAX_ITEMS)) return Fail(ERROR_INSUFFICIENT_MEMORY);
    uint32_t depth = 0;
    CalcValue** items = TopItems(n, &depth);
    if (!items) return false;
    CalcValue* made = make(items, static_cast<int32_t>(n));
    DropTop(n, items);
    return PushValue(made, depth + 1);
  }
  CalcValue* TakeTop() {  // the caller owns the reference the stack held
    return values_.items[--values_.count].value;
  }

  // ---- nesting ----
  struct Nest {
    CParser* p;
    bool ok;
    // The count goes up even when the limit is passed, because the destructor takes it down again
    // in both cases. Recursive methods open with a Nest and return if it is not ok, which keeps
    // text such as a long run of "(" from exhausting the machine stack.
    explicit Nest(CParser* parser) : p(parser), ok(++parser->nesting_ <= PARSE_MAX_NESTING) {
      if (!ok) p->Fail(ERROR_INSUFFICIENT_MEMORY);
    }
    ~Nest() { --p->nesting_; }
  };

  // ---- text ----
  char16_t Peek(uint32_t k = 0) const {
    for (uint32_t i = 0; i < k; ++i)
      if (!cursor_[i]) return 0;
    return cursor_[k];
  }
  void SkipSpaces() {
    while (IsSpace(*cursor_)) ++cursor_;
  }
  // Spaces and // comments.
  void SkipBlank() {
    for (;;) {
      SkipSpaces();
      if (cursor_[0] == u'/' && cursor_[1] == u'/') {
        while (*cursor_ && *cursor_ != u'\n') ++cursor_;
        continue;
      }
      return;
    }
  }
  // Blanks and comments stay skipped even when the word is not there, so the cursor may have moved
  // after a false result.
  bool TakeWord(const char16_t* word) {
    SkipBlank();
    if (!MatchWord(cursor_, word)) return false;
    cursor_ += WordLength(word);
    return true;
  }
  bool ExpectWord(const char16_t* word) { return TakeWord(word) || Fail(ERROR_SYNTAX); }
  bool TakeChar(char16_t c) {
    SkipSpaces();
    if (*cursor_ != c) return false;
    ++cursor_;
    return true;
  }
  bool TakeAssign() {
    SkipSpaces();
    if (cursor_[0] == u':' && cursor_[1] == u'=') {
      cursor_ += 2;
      return true;
    }
    return false;
  }
  // The app context decides between the two algebraic grammars. In program text an unknown name is
  // an error and there is no implicit multiplication.
  bool Program() const { return app_ != nullptr && mode_ == PARSE_ALGEBRAIC; }
  bool Rpn() const { return mode_ == PARSE_RPN; }

  // ---- grammar ----
  bool ParseSequence();
  bool ParseStatement();
  bool ParseIf(uint32_t entry);
  bool ParseCase();
  bool ParseFor();
  bool ParseWhile();
  bool ParseRepeat();
  bool ParseJump(uint32_t entry, bool argumentNeedsSemicolon);
  bool ParseDeclarationList(uint32_t entry, bool exported, CalcValue* firstName);
  bool ParseExpression();
  bool ReduceTo(int32_t strength);
  bool ParseOperand();
  bool ParsePrimary();
  bool ParsePrimaryText();
  bool ParseUnitsAfter();
  bool ParseNumber(bool signAllowed);
  bool ParsePolarAfter(const BcdReal* modulus, bool dms);
  bool ParseInteger();
  bool ParseString();
  bool ParseQuote(uint32_t entry, char16_t quote);
  bool ParseParenthesis();
  bool ParseMatrix();
  bool ParseList(bool evaluateNow);
  bool ParseNameOrCall(bool allowArguments);
  bool ParseArguments(const CommandEntry* entry, CalcValue* name, uint32_t limits);
  bool ParseProgram();
  bool ParseProgramItem();
  bool ParseRpnLine();
  bool ParseRpnItem();

  const CommandEntry* MatchInfix(uint32_t* length);
  bool LookUpDeclared(const char16_t* name, uint32_t* limits);
  bool Declare(CalcValue* name, uint32_t limits, int32_t slot = -1);
  Declaration* ForwardDeclaration(const CalcValue* name);
  void DropDeclarationsTo(uint32_t count);
  bool EvaluateNow(CalcValue* v, CalcValue** out);
  bool ReadIdentifier(CalcValue** name, const char16_t** text, uint32_t* length);
  bool LetterProduct(const char16_t* text, uint32_t length);

  const char16_t* start_;
  const char16_t* cursor_;
  const void* app_;
  IdentifierCallback callback_;
  void* userData_;
  int32_t mode_;
  char16_t mark_;
  char16_t separator_;
  uint32_t nesting_ = 0;
  // Set for PARSE_TOLERANT: ParsePrimary then keeps text it cannot read instead of failing.
  bool tolerant_ = false;
  uint8_t error_ = 0;
  const char16_t* errorAt_ = nullptr;
  const char16_t* operandEnd_ = nullptr;  // where the previous operand ended
  Stack<StackedValue> values_;
  Stack<const CommandEntry*> operators_;  // null: an expression's boundary marker
  Stack<Declaration> declarations_;
  Stack<uint32_t> scopes_;
};

// ---- evaluation at parse time ----

bool SameName(const CalcValue* a, const CalcValue* b) {
  // A nonzero count marks a qualified name. Such a name equals nothing here, so duplicate checks
  // and forward declarations concern plain names.
  const char16_t* x = NameValueName(a);
  const char16_t* y = NameValueName(b);
  size_t n = WideLength(x);
  return a->count == 0 && b->count == 0 && n == WideLength(y) && std::memcmp(x, y, n * sizeof(char16_t)) == 0;
}

// A real value of x, the undefined value included.
CalcValue* NewRealValue(const BcdReal* x, bool dms) {
  // A literal NaN has to stay a value, whereas BcdToObject answers an undefined number with an
  // error; it is therefore copied into a fresh real.
  if (x->kind != BCD_KIND_UNDEFINED) return BcdToObject(x, dms ? TO_OBJECT_DMS : 0, 0);
  CalcValue* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
  if (!v) return nullptr;
  RealValueFromBcd(v, x);
  return v;
}

bool IsNumberValue(const CalcValue* v) {
  return v && (ValueTypeOf(v) == VALUE_REAL || ValueTypeOf(v) == VALUE_COMPLEX);
}

// Numbers, and NEG and "(" of numbers: what the parser evaluates when no evaluator is installed.
CalcValue* FoldNumbers(CalcValue* v) {
  // Works down through the tree: NEG(PAREN(3)) folds 3, then negates it to −3. The result may be v
  // itself, a part of v or a new value, so a caller copies what it needs before it releases v.
  // Integers with a base, such as #5h, are not folded and give invalid input.
  if (IsNumberValue(v)) return v;
  // A number literal with units (a polar angle in degrees, say) stands for itself.
  if (v && ValueTypeOf(v) == VALUE_UNITS && IsNumberValue(AsUnits(v)->value)) return v;
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 1) return MakeError(ERROR_INVALID_INPUT);
  const CallNodeValue* call = AsCall(v);
  if (call->entry == BuiltinEntry(CMD_PAREN)) return FoldNumbers(call->args[0]);
  if (call->entry != BuiltinEntry(CMD_NEG)) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* inner = FoldNumbers(call->args[0]);
  if (ValueIsError(inner)) return inner;
  // A literal with units stands for itself, but this fold negates bare numbers only.
  if (!IsNumberValue(inner)) return MakeError(ERROR_INVALID_INPUT);
  if (ValueTypeOf(inner) == VALUE_REAL) {
    // A copy is negated, since inner may be the literal that still sits in the tree.
    BcdReal x = *AsReal(inner);
    BcdNegate(&x);
    ValueDestroyIfUnused(inner);
    return BcdToObject(&x, 0, 1);
  }
  BcdComplex z = *AsComplex(inner);
  ValueDestroyIfUnused(inner);
  BcdNegate(&z.re);
  BcdNegate(&z.im);
  return NewComplex(&z, 0);
}

bool CParser::EvaluateNow(CalcValue* v, CalcValue** out) {
  // v stays the caller's, on success and on failure. A result other than v is to be passed to
  // ValueDestroyIfUnused before v is released, which leaves it alone when v still holds it as a
  // part.
  const ParserServices& services = CurrentParserServices();
  CalcValue* result = services.evaluate ? services.evaluate(v) : FoldNumbers(v);
  if (!result) return Fail(ERROR_INSUFFICIENT_MEMORY);
  if (ValueIsError(result)) {
    uint8_t code = ErrorCodeOf(result);
    if (result != v) ValueDestroyIfUnused(result);
    return Fail(code);
  }
  *out = result;
  return true;
}

// ---- declarations ----

bool CParser::LookUpDeclared(const char16_t* name, uint32_t* limits) {
  // The newest declaration is found first, so a local or parameter hides an outer name, and a
  // function's definition hides the wider limits of its forward declaration.
  for (uint32_t i = declarations_.count; i-- > 0;) {
    const CalcValue* n = declarations_.items[i].name;
    if (n->count == 0 && WideLength(NameValueName(n)) == WideLength(name) &&
        std::memcmp(NameValueName(n), name, WideLength(name) * sizeof(char16_t)) == 0) {
      *limits = declarations_.items[i].limits;
      return true;
    }
  }
  return false;
}

// A slot of 0 or more marks a declaration still waiting for its definition; ParseProgramItem sets
// it to −1 once the definition is in place.
Declaration* CParser::ForwardDeclaration(const CalcValue* name) {
  for (uint32_t i = 0; i < declarations_.count; ++i)
    if (declarations_.items[i].slot >= 0 && SameName(declarations_.items[i].name, name)) return &declarations_.items[i];
  return nullptr;
}

bool CParser::Declare(CalcValue* name, uint32_t limits, int32_t slot) {
  ValueAddRef(name);
  if (!declarations_.Push({name, limits, slot})) {
    ValueRelease(name);
    return Fail(ERROR_INSUFFICIENT_MEMORY);
  }
  return true;
}

void CParser::DropDeclarationsTo(uint32_t count) {
  while (declarations_.count > count) ValueRelease(declarations_.items[--declarations_.count].name);
}

// ---- statements ----

bool CParser::ParseSequence() {
  // Leaves exactly one value, a block of the statements pushed since first; no statements give an
  // empty block. A semicolon is needed between statements but not after the last: "A;;B END" gives
  // a block of two and leaves END for the caller to check.
  Nest nest(this);
  if (!nest.ok) return false;
  uint32_t first = values_.count;
  uint32_t scope = declarations_.count;
  for (;;) {
    SkipBlank();
    if (!*cursor_ || AtEndWord(cursor_)) break;
    if (*cursor_ == u';') {  // an empty statement
      ++cursor_;
      continue;
    }
    if (!ParseStatement()) return false;
    SkipBlank();
    if (*cursor_ != u';') break;
    ++cursor_;
  }
  // Names declared inside the sequence end with it. The block keeps its own references, so
  // dropping the declarations does not touch the tree.
  DropDeclarationsTo(scope);
  return CollectTop(values_.count - first, NewBlockFromItems);
}

bool CParser::ParseStatement() {
  Nest nest(this);
  if (!nest.ok) return false;
  SkipBlank();
  // Words are matched whole, so IF does not take the start of IFERR. Whichever branch runs, a
  // successful statement adds one value to the stack, on which the counting in ParseSequence and
  // the fixed argument counts of the control structures depend.
  if (TakeWord(u"IF")) return ParseIf(CMD_IF);
  if (TakeWord(u"CASE")) return ParseCase();
  if (TakeWord(u"IFERR")) return ParseIf(CMD_IFERR);
  if (TakeWord(u"FOR")) return ParseFor();
  if (TakeWord(u"WHILE")) return ParseWhile();
  if (TakeWord(u"REPEAT")) return ParseRepeat();
  if (TakeWord(u"RETURN")) return ParseJump(CMD_RETURN, true);
  if (TakeWord(u"BREAK")) return ParseJump(CMD_BREAK, false);
  if (TakeWord(u"CONTINUE")) return ParseJump(CMD_CONTINUE, false);
  if (TakeWord(u"KILL")) {
    SkipBlank();
    // The semicolon is checked but left in place, as ParseSequence consumes it.
    if (*cursor_ != u';') return Fail(ERROR_SYNTAX);
    return Reduce(Entry(CMD_KILL), nullptr, 0);
  }
  if (TakeWord(u"LOCAL")) return ParseDeclarationList(CMD_LOCAL, false, nullptr);
  return ParseExpression();
}

bool CParser::ParseIf(uint32_t entry) {
  // The arguments are the condition, the THEN block and, with ELSE, a third block. IFERR has a
  // statement sequence where IF has a condition.
  uint32_t n = 2;
  if (entry == CMD_IF) {
    if (!ParseExpression()) return false;
  } else if (!ParseSequence()) {
    return false;
  }
  if (!ExpectWord(u"THEN") || !ParseSequence()) return false;
  if (TakeWord(u"ELSE")) {
    if (!ParseSequence()) return false;
    n = 3;
  }
  return ExpectWord(u"END") && Reduce(Entry(entry), nullptr, n);
}

bool CParser::ParseCase() {
  // Condition and block of the clauses lie in turn on the stack, then the default block if there
  // is one. Two clauses give 4 items, or 5 with a default, so an odd count tells that a default is
  // present. They become one block, the single argument of CASE.
  uint32_t first = values_.count;
  uint32_t clauses = 0;
  for (;;) {
    SkipBlank();
    if (!TakeWord(u"IF")) break;
    if (!ParseExpression() || !ExpectWord(u"THEN") || !ParseSequence() || !ExpectWord(u"END")) return false;
    ++clauses;
    TakeChar(u';');
  }
  if (clauses == 0) return Fail(ERROR_SYNTAX);
  // The word itself is optional: statements between the last clause and END are the default with
  // or without it. When END comes at once, no default block is pushed.
  TakeWord(u"DEFAULT");
  SkipBlank();
  if (!MatchWord(cursor_, u"END")) {
    if (!ParseSequence()) return false;
  }
  if (!ExpectWord(u"END")) return false;
  return CollectTop(values_.count - first, NewBlockFromItems) && Reduce(Entry(CMD_CASE), nullptr, 1);
}

bool CParser::ParseFor() {
  // Builds five arguments in this order: variable, start, end, step, body. A missing STEP is
  // filled with 1 in both directions; the direction itself is held in the node's DOWNTO flag.
  SkipSpaces();
  // The loop variable is read without arguments, so an opening parenthesis after it is not taken
  // as an index.
  if (!ParseNameOrCall(false)) return false;
  if (!TakeWord(u"FROM") && !TakeAssign()) return Fail(ERROR_SYNTAX);
  if (!ParseExpression()) return false;
  uint8_t flags = 0;
  if (TakeWord(u"DOWNTO")) {
    flags = CALL_FLAG_DOWNTO;
  } else if (!TakeWord(u"TO")) {
    return Fail(ERROR_SYNTAX);
  }
  if (!ParseExpression()) return false;
  if (TakeWord(u"STEP")) {
    if (!ParseExpression()) return false;
  } else if (!PushValue(SharedSmallInteger(1))) {
    return false;
  }
  if (!ExpectWord(u"DO") || !ParseSequence() || !ExpectWord(u"END")) return false;
  return Reduce(Entry(CMD_FOR), nullptr, 5, flags);
}

bool CParser::ParseWhile() {
  return ParseExpression() && ExpectWord(u"DO") && ParseSequence() && ExpectWord(u"END") &&
         Reduce(Entry(CMD_WHILE), nullptr, 2);
}

bool CParser::ParseRepeat() {
  // The body is pushed before the condition, the reverse of WHILE. After the condition either END
  // is consumed, or a ";" is left for ParseSequence.
  if (!ParseSequence() || !ExpectWord(u"UNTIL") || !ParseExpression()) return false;
  SkipBlank();
  if (*cursor_ != u';' && !ExpectWord(u"END")) return false;
  return Reduce(Entry(CMD_UNTIL), nullptr, 2);
}

// With endWordEndsIt a bare jump may be followed directly by an end word, as in "THEN RETURN END";
// otherwise it needs its ";". A jump with an expression needs the ";" in both cases. The node has
// 0 or 1 argument.
bool CParser::ParseJump(uint32_t entry, bool endWordEndsIt) {
  SkipBlank();
  if (*cursor_ == u';' || (endWordEndsIt && (!*cursor_ || AtEndWord(cursor_))))
    return Reduce(Entry(entry), nullptr, 0);
  if (!ParseExpression()) return false;
  SkipBlank();
  if (*cursor_ != u';') return Fail(ERROR_SYNTAX);
  return Reduce(Entry(entry), nullptr, 1);
}

bool CParser::ParseDeclarationList(uint32_t entry, bool exported, CalcValue* firstName) {
  // Pairs of name and initial value collect from here: "LOCAL a:=1, b;" becomes LOCAL(a, 1, b, 0).
  // A given firstName, already read by ParseProgramItem, serves the first pair and passes into the
  // care of the stack.
  uint32_t first = values_.count;
  uint32_t items = 0;
  for (;;) {
    CalcValue* name = firstName;
    firstName = nullptr;
    if (!name) {
      SkipSpaces();
      const char16_t* text;
      uint32_t length;
      if (!ReadIdentifier(&name, &text, &length)) return false;
    }
    if (!PushValue(name)) return false;
    if (++items > DECLARATION_MAX_ITEMS) return Fail(ERROR_SYNTAX);
    const CalcValue* added = values_.Top().value;
    // Names lie at every second place from first. The new name is on top and its value not yet
    // pushed, so the bound leaves it out: with a, 1, b stacked, just a is compared with b.
    for (uint32_t i = first; i + 1 < values_.count; i += 2) {
      if (SameName(values_.items[i].value, added)) return Fail(ERROR_SYNTAX);
    }
    // Variables of a program come here with this entry whether or not EXPORT was written. The name
    // must be new and neither reserved nor an app's variable; the check runs before Declare, which
    // would otherwise make the name find itself.
    if (Program() && entry == CMD_EXPORT) {
      const ParserServices& services = CurrentParserServices();
      const char16_t* plain = NameValueName(added);
      uint32_t limits;
      bool reserved = services.isReservedName ? services.isReservedName(plain)
                                              : FindCommandEntry(plain, IdentifierTable()) != nullptr;
      if (services.isAppVariableName && services.isAppVariableName(plain)) reserved = true;
      if (reserved || LookUpDeclared(plain, &limits)) return Fail(ERROR_SYNTAX);
    }
    // Declared before its initial value is parsed, so that expression may already mention the
    // name. The limits allow up to two index arguments.
    if (!Declare(values_.Top().value, VARIABLE_LIMITS)) return false;
    SkipSpaces();
    bool initial = TakeAssign();
    if (!initial && *cursor_ == u'=' ) {
      ++cursor_;
      initial = true;
    }
    if (initial) {
      if (!ParseExpression()) return false;
    } else if (!PushValue(SharedSmallInteger(0))) {
      return false;
    }
    SkipSpaces();
    if (*cursor_ != separator_) break;
    // With the decimal comma the separator is ";", which also ends the list: a list goes on
    // only on the same line, so that the declarations of a listing, one a line, stay apart.
    if (separator_ == u';') {
      const char16_t* p = cursor_ + 1;
      while (IsSpace(*p) && *p != u'\n') ++p;
      if (*p == u'\n' || !*p || (p[0] == u'/' && p[1] == u'/')) break;
    }
    ++cursor_;
  }
  SkipBlank();
  if (*cursor_ != u';') return Fail(ERROR_SYNTAX);
  // On this node the RPN flag bit records that the variables are exported; program variables
  // without EXPORT have it clear.
  return Reduce(Entry(entry), nullptr, 2 * items, exported ? CALL_FLAG_RPN : 0);
}

// ---- expressions ----

const CommandEntry* CParser::MatchInfix(uint32_t* length) {
  // The first match wins, so where one operator's name begins another's, their order in the table
  // decides. Without a match length is left as it was.
  for (uint32_t i = CMD_NTHROOT; i < PRECEDENCE_OPERATOR_COUNT; ++i) {
    const CommandEntry* e = Entry(i);
    uint32_t n = MatchCommandName(cursor_, e->name, (e->kindFlags & CMD_EXACT_CASE) != 0);
    if (!n) continue;
    // A word operator is a whole word only.
    if (IsAsciiLetter(e->name[0]) && IsWordUnit(cursor_[n])) continue;
    *length = n;
    return e;
  }
  return nullptr;
}

bool CParser::ReduceTo(int32_t strength) {
  // A smaller magnitude binds tighter, and equal negative strengths group from the right. If TIMES
  // had 5 and PLUS 6, then in 2*3+4 the waiting 5 is no more than the incoming 6 and the product
  // is made first; in 2+3*4 the waiting 6 exceeds 5 and PLUS stays. The null marker stops the
  // loop, so an inner expression leaves the operators around it alone.
  while (operators_.count && operators_.Top()) {
    const CommandEntry* top = operators_.Top();
    int32_t c = top->parameter;
    // INT32_MIN asks for everything down to the marker. It is kept out of the arithmetic below, as
    // its magnitude does not fit an int32_t.
    if (strength != INT32_MIN) {
      int32_t ac = c < 0 ? -c : c;
      int32_t ad = strength < 0 ? -strength : strength;
      if (!(ac <= ad) || (c == strength && c < 0)) break;
    }
    --operators_.count;
    if (!Reduce(top, nullptr, top->minArgs)) return false;
  }
  return true;
}

bool CParser::ParseExpression() {
  // For 1+2*3 the values 1, 2, 3 and the operators PLUS, TIMES pile up; the final ReduceTo makes
  // TIMES(2, 3) and then PLUS(1, that). One value is left, and the operator stack is back at its
  // earlier height.
  Nest nest(this);
  if (!nest.ok) return false;
  // The marker separates this expression from one that encloses it. A failed parse leaves it on
  // the stack; in tolerant mode ParsePrimary cuts the stack back.
  if (!operators_.Push(nullptr)) return Fail(ERROR_INSUFFICIENT_MEMORY);
  if (!ParseOperand()) return false;
  for (;;) {
    SkipSpaces();
    char16_t c = *cursor_;
    if (!c || c == u')' || c == separator_ || c == u';' || c == u']' || c == u'}' || c == u'\'' || c == u'`' ||
        AtEndWord(cursor_))
      break;
    // Stays 0 for an implicit multiplication, so the cursor does not move and the next operand
    // starts right here.
    uint32_t length = 0;
    const CommandEntry* op = MatchInfix(&length);
    if (!op) {
      // Implicit multiplication: 2x, 2 SIN(x), (a)(b); never across a line feed or in programs.
      if (Program()) return Fail(ERROR_SYNTAX);
      // operandEnd_ is the end of the operand just parsed, so this looks for a line feed in the
      // blanks between the two factors.
      for (const char16_t* p = operandEnd_; p && p < cursor_; ++p)
        if (*p == u'\n') return Fail(ERROR_SYNTAX);
      op = Entry(CMD_TIMES);
    }
    if (!ReduceTo(op->parameter)) return false;
    if (!operators_.Push(op)) return Fail(ERROR_INSUFFICIENT_MEMORY);
    cursor_ += length;
    if (!ParseOperand()) return false;
  }
  if (!ReduceTo(INT32_MIN)) return false;
  if (!operators_.count || operators_.Top() != nullptr) return Fail(ERROR_SYNTAX);
  --operators_.count;
  return true;
}

bool CParser::ParseOperand() {
  Nest nest(this);
  if (!nest.ok) return false;
  for (;;) {
    SkipSpaces();
    // A minus sign becomes a NEG on the operator stack, not a part of the number, so its strength
    // in ReduceTo decides whether an operator after the operand is applied first. Several signs
    // stack several NEGs.
    if (*cursor_ != u'-' && *cursor_ != MINUS_SIGN) break;
    if (!operators_.Push(Entry(CMD_NEG))) return Fail(ERROR_INSUFFICIENT_MEMORY);
    ++cursor_;
  }
  // Roots and NOTs are held back here until the operand and its postfixes are complete; a
  // seventeenth prefix fails.
  constexpr uint32_t PREFIX_MAX = 16;
  const CommandEntry* prefixes[PREFIX_MAX];
  uint32_t prefixCount = 0;
  for (;;) {
    SkipSpaces();
    const CommandEntry* prefix = nullptr;
    if (*cursor_ == ROOT) {
      prefix = Entry(CMD_SQRT);
      ++cursor_;
    } else if (MatchCommandName(cursor_, u"NOT", false) && !IsAsciiLetter(cursor_[3]) && cursor_[3] <= 127) {
      // Unlike MatchWord this lets a digit follow at once: NOT1 is NOT of 1, while NOTE stays a
      // name.
      prefix = Entry(CMD_NOT);
      cursor_ += 3;
    }
    if (!prefix) break;
    if (prefixCount == PREFIX_MAX) return Fail(ERROR_INSUFFICIENT_MEMORY);
    prefixes[prefixCount++] = prefix;
  }
  SkipSpaces();
  if (!ParsePrimary()) return false;
  for (;;) {
    const char16_t* before = cursor_;
    SkipSpaces();
    const CommandEntry* postfix = nullptr;
    if (*cursor_ == u'!') postfix = Entry(CMD_FACTORIAL);
    if (*cursor_ == SQUARE) postfix = Entry(CMD_SQUARE);
    if (*cursor_ == INVERSE_MARK) postfix = Entry(CMD_INVERSE);
    if (!postfix) {
      cursor_ = before;  // the spaces stay for the line-feed rule
      break;
    }
    ++cursor_;
    // Postfixes apply from left to right as they are read: 3!² is the square of the factorial.
    if (!Reduce(postfix, nullptr, 1)) return false;
  }
  // The prefix nearest the operand is applied first, and after the postfixes: NOT √4! becomes
  // NOT(√(4!)).
  while (prefixCount)
    if (!Reduce(prefixes[--prefixCount], nullptr, 1)) return false;
  operandEnd_ = cursor_;
  // ▶_ converts the operand to the units that follow.
  const char16_t* end = cursor_;
  SkipSpaces();
  if (!(cursor_[0] == STORE_ARROW && cursor_[1] == u'_')) {
    cursor_ = end;
  } else {
    cursor_ += 2;
    // The target units need a value to hang on, so a 0 carries them: 1_m▶_cm becomes CONVERT(1_m,
    // 0_cm). A "▶" without "_" was left unread above, for the caller to take as an operator.
    if (!PushValue(SharedSmallInteger(0)) || !ParseUnitsAfter()) return false;
    const CommandEntry* convert = FindCommandEntry(u"CONVERT", IdentifierTable());
    if (!Reduce(convert, nullptr, 2)) return false;
    operandEnd_ = cursor_;
  }
  return true;
}

// The unit expression at the cursor, attached to the value on top of the stack.
bool CParser::ParseUnitsAfter() {
  const ParserServices& services = CurrentParserServices();
  auto scan = services.scanUnits ? services.scanUnits : ScanUnitExpression;
  int8_t factors[UNIT_FACTOR_BYTES];
  int32_t bytes = 0;
  const char16_t* text = cursor_;
  uint32_t n = scan(text, factors, &bytes, UNIT_FACTOR_BYTES);
  if (n == 0 || bytes < 0 || bytes > UNIT_FACTOR_BYTES) return Fail(ERROR_SYNTAX);
  cursor_ += n;
  // The entry leaves the stack but its reference is kept in top until the united value has been
  // made and pushed; it is released whether or not that worked. An error from NewUnitValue turns
  // into a parse error in PushValue.
  StackedValue top = values_.items[--values_.count];
  CalcValue* united = NewUnitValue(text, static_cast<int32_t>(n), factors, bytes, top.value);
  bool ok = PushValue(united, top.depth + 1);
  ValueRelease(top.value);
  return ok;
}

// In tolerant mode a primary that fails is kept as raw text: the stacks go back to where it began,
// its text (on to the bracket that closes an error inside brackets) becomes a raw-text string, and
// the parse goes on after that text.
bool CParser::ParsePrimary() {
  const char16_t* from = cursor_;
  const char16_t* operandEnd = operandEnd_;
  // The heights to return to. A failed primary may leave partial values and the markers of
  // unfinished inner expressions above them.
  uint32_t valueCount = values_.count, operatorCount = operators_.count;
  bool ok = ParsePrimaryText();
  if (ok || !tolerant_) return ok;
  // Memory and depth limits are no fault of the text.
  if (error_ == ERROR_INSUFFICIENT_MEMORY) return false;
  const char16_t* to = PastOpenBrackets(from, errorAt_ && errorAt_ > from ? errorAt_ : from);
  // In "2+?" the error lies at the very start of the primary, so to equals from. One unit is taken
  // by force and "?" becomes the raw text; otherwise the same place would fail again and again.
  if (to == from && *to) ++to;  // the parse must move on
  while (values_.count > valueCount) ValueRelease(values_.items[--values_.count].value);
  operators_.count = operatorCount;
  operandEnd_ = operandEnd;
  error_ = 0;
  errorAt_ = nullptr;
  cursor_ = to;
  CalcValue* raw = NewStringFromTextN(from, static_cast<int32_t>(to - from), false);
  if (raw && !ValueIsError(raw)) raw->typeByte |= STRING_FLAG_RAW_TEXT;
  return PushValue(raw);
}

namespace {

// Whether the text holds n more units before its end: an app's token is taken only then.
bool TextHasUnits(const char16_t* text, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (!text[i]) return false;
  return true;
}

}  // namespace

bool CParser::ParsePrimaryText() {
  Nest nest(this);
  if (!nest.ok) return false;
  const ParserServices& services = CurrentParserServices();
  const char16_t c = *cursor_;
  bool ok;
  if (services.appName) {
    // The current app's own token; its entry only lends the argument limits (the call is bound
    // by name when it runs).
    const CommandEntry* entry = nullptr;
    // The app's own token is asked for before numbers, brackets and names are tried, so it takes
    // precedence over them.
    uint32_t n = services.appName(app_, cursor_, &entry);
    bool claimed = n && entry && TextHasUnits(cursor_, n);
    uint32_t limits = entry ? entry->minArgs | (entry->maxArgs << 8) : 0;
    // An entry made at run time is freed here and must not be read afterwards, which is why the
    // limits and the claim are worked out first.
    if (entry && (entry->kindFlags & CMD_RUNTIME)) Free64(const_cast<CommandEntry*>(entry));
    if (claimed) {
      CalcValue* name = NewNameValue(cursor_, static_cast<int32_t>(n));
      cursor_ += n;
      if (!name || ValueIsError(name)) return PushValue(name);
      reinterpret_cast<NameValue*>(name)->reserved |= NAME_FLAG_APP_TOKEN;
      // A reference of our own keeps the name alive through ParseArguments, whether or not the
      // call node takes it up.
      ValueAddRef(name);
      ok = ParseArguments(nullptr, name, limits);
      ValueRelease(name);
      return ok && (*cursor_ != u'_' || (++cursor_, ParseUnitsAfter()));
    }
  }
  // Exact case and a whole word, so that Info remains a name.
  bool numberWord = (MatchCommandName(cursor_, u"NaN", true) && !IsWordUnit(cursor_[3])) ||
                    (MatchCommandName(cursor_, u"Inf", true) && !IsWordUnit(cursor_[3]));
  // ParseOperand has already taken the leading minus signs of an algebraic operand. A signed
  // literal arrives here from an RPN line, where −5 is one item, or after a prefix such as √.
  if (IsDigit(c) || c == mark_ || numberWord ||
      ((c == u'-' || c == MINUS_SIGN) && (IsDigit(cursor_[1]) || cursor_[1] == mark_))) {
    ok = ParseNumber(true);
  } else if (c == u'"') {
    ok = ParseString();
  } else if (c == u'#') {
    ok = ParseInteger();
  } else if (c == u'\'') {
    ok = ParseQuote(CMD_QUOTE, u'\'');
  } else if (c == u'`' && Rpn()) {
    // Outside an RPN line a "`" falls through to the last branch, where it may start a name.
    ok = ParseQuote(CMD_BACKQUOTE, u'`');
  } else if (c == u'(') {
    ok = ParseParenthesis();
  } else if (c == u'[') {
    ok = ParseMatrix();
  } else if (c == u'{') {
    ok = ParseList(Rpn());
  } else {
    ok = ParseNameOrCall(true);
  }
  // Units on a value that has units already give error 24.
  while (ok && *cursor_ == u'_') {
    ++cursor_;
    ok = ParseUnitsAfter();
  }
  return ok;
}

bool CParser::ParseNumber(bool signAllowed) {
  const char16_t* begin = cursor_;
  // The literal's units as the 8-bit text the number reader takes: measured, then written.
  char local[64];
  char* text = nullptr;
  uint32_t n = 0;
  uint32_t capacity = 0;
  // The first pass has no buffer and just counts; the second writes. Signs, exponent mark and
  // degree marks are rewritten for the reader: 1, exponent mark, minus sign, 3 becomes "1E-3", so
  // n is 4 and the buffer needs 5 bytes. Both passes must put the same units, or the measured size
  // is wrong.
  auto put = [&](char ch) {
    if (text && n < capacity) text[n] = ch;
    ++n;
  };
  bool dms = false;
  const char16_t* p = nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      capacity = n + 1;
      text = capacity <= sizeof local ? local : static_cast<char*>(MemAlloc(capacity));
      if (!text) return Fail(ERROR_INSUFFICIENT_MEMORY);
    }
    n = 0;
    dms = false;
    p = cursor_;
    if (signAllowed && (*p == u'-' || *p == MINUS_SIGN)) {
      put('-');
      ++p;
    } else if (signAllowed && *p == u'+' && MatchCommandName(p + 1, u"Inf", true)) {
      put('+');
      ++p;
    }
    bool word = false;
    static const char16_t* const kWords[] = {u"NaN", u"Inf"};
    for (const char16_t* w : kWords) {
      if (!word && MatchCommandName(p, w, true) && !IsWordUnit(p[3])) {
        for (int i = 0; i < 3; ++i) put(static_cast<char>(p[i]));
        p += 3;
        word = true;
      }
    }
    if (word) continue;
    while (IsDigit(*p) || *p == mark_) {
      // ".*", "./" and ".^" are operators, not a decimal mark.
      if (*p == mark_ && mark_ == u'.' && (p[1] == u'*' || p[1] == u'/' || p[1] == u'^')) break;
      put(static_cast<char>(*p));
      ++p;
    }
    if (*p == u'E' || *p == EXPONENT_MARK) {
      put('E');
      ++p;
      if (*p == u'-' || *p == MINUS_SIGN || *p == u'+') {
        put(*p == u'+' ? '+' : '-');
        ++p;
      }
      while (IsDigit(*p)) put(static_cast<char>(*p++));
    }
    if (*p == DEGREE) {
      dms = true;
      put('\xC2');
      put('\xB0');
      ++p;
      while (IsDigit(*p)) put(static_cast<char>(*p++));
      if (*p == PRIME) {
        put('\xE2');
        put('\x80');
        put('\xB2');
        ++p;
        while (IsDigit(*p) || *p == mark_) put(static_cast<char>(*p++));
        if (*p == DOUBLE_PRIME) {
          put('\xE2');
          put('\x80');
          put('\xB3');
          ++p;
        }
      }
    }
  }
  text[n] = 0;
  BcdReal x;
  const char* end = nullptr;
  int status = ParseBcdText(text, &x, &end, 0, static_cast<char>(mark_), 0);
  // The loop above also collects repeated decimal marks, as in 1.2.3, so the literal stands only
  // if the reader used up the whole text. This is worked out before the buffer that end points
  // into is freed.
  bool whole = end == text + n;
  if (text != local) MemFree(text);
  if (status != 0) {
    cursor_ = begin;
    return Fail(static_cast<uint8_t>(status));
  }
  if (!whole) return FailAt(ERROR_SYNTAX, begin);
  cursor_ = p;
  if (x.exponent >= 50000 || x.exponent <= -50000) return FailAt(TEXT_BAD_EXPONENT, begin);
  BcdRound12(0, &x, 1);
  // A real number, optionally followed by ∡ and an angle.
  const char16_t* after = cursor_;
  SkipSpaces();
  if (*cursor_ == ANGLE_MARK) {
    ++cursor_;
    return ParsePolarAfter(&x, dms);
  }
  // Without an angle mark the spaces are given back: units have to follow a number directly, an
  // RPN line needs the blank that ends an item, and the line-feed rule of ParseExpression needs
  // the gap.
  cursor_ = after;
  // In an RPN line 3i4 is the complex number 3+4i.
  if (Rpn() && (*cursor_ == u'i' || *cursor_ == IMAGINARY_UNIT) &&
      (IsDigit(cursor_[1]) || cursor_[1] == u'-' || cursor_[1] == MINUS_SIGN || cursor_[1] == mark_)) {
    ++cursor_;
    if (!ParseNumber(true)) return false;
    CalcValue* im = TakeTop();
    BcdComplex z{x, *AsReal(im)};
    ValueRelease(im);
    return PushValue(NewComplex(&z, 0));
  }
  if (Rpn() && (*cursor_ == u'i' || *cursor_ == IMAGINARY_UNIT) && IsSpace(cursor_[1])) return Fail(ERROR_SYNTAX);
  return PushValue(NewRealValue(&x, dms));
}

bool CParser::ParsePolarAfter(const BcdReal* modulus, bool dms) {
  // In an RPN line a blank ends the item, so the angle has to follow its mark at once.
  if (Rpn() && IsSpace(*cursor_)) return Fail(ERROR_SYNTAX);
  SkipSpaces();
  BcdReal angle;
  char16_t c = *cursor_;
  // A plain literal is read directly with its sign and its units; anything else goes through
  // ParseOperand and is then evaluated.
  if (IsDigit(c) || c == mark_ || ((c == u'-' || c == MINUS_SIGN) && (IsDigit(cursor_[1]) || cursor_[1] == mark_))) {
    if (!ParseNumber(true)) return false;
    if (*cursor_ == u'_' && (++cursor_, !ParseUnitsAfter())) return false;
  } else if (!ParseOperand()) {
    return false;
  }
  CalcValue* parsed = TakeTop();
  CalcValue* value = nullptr;
  bool ok = EvaluateNow(parsed, &value);
  if (!ok) {
    ValueRelease(parsed);
    return false;
  }
  bool real = ValueTypeOf(value) == VALUE_REAL;
  bool units = ValueTypeOf(value) == VALUE_UNITS;
  // An angle with units is taken in radians.
  bool radians = units && UnitAngleToRadians(value, &angle);
  // The angle is copied before the two releases below, since value may be parsed itself or a part
  // of it.
  if (real) angle = *AsReal(value);
  if (value != parsed) ValueDestroyIfUnused(value);
  ValueRelease(parsed);
  if (units && !radians) return Fail(ERROR_INVALID_INPUT);
  if (!real && !radians) return Fail(ERROR_SYNTAX);
  const ParserServices& services = CurrentParserServices();
  if (!services.polarToRectangular) return Fail(ERROR_INVALID_INPUT);
  // An angle with units has just been turned into radians. Otherwise a modulus written in degrees,
  // minutes and seconds makes the angle degrees, and in the remaining case the current angle
  // setting applies.
  int32_t mode = radians ? ANGLE_RADIANS : dms ? ANGLE_DEGREES : CurrentPrintSettings().angleMode;
  BcdComplex z;
  if (!services.polarToRectangular(modulus, &angle, mode, &z)) return Fail(ERROR_INVALID_INPUT);
  return PushValue(NewComplex(&z, dms ? 6 : 2));
}

bool CParser::ParseInteger() {
  // The form is "#", an optional minus sign, digits, an optional ":" with a width, and an optional
  // base letter. #11b is 3 and #11h is 17. Width and base that are not written come from the
  // current settings.
  const char16_t* begin = cursor_;
  ++cursor_;
  SkipSpaces();
  bool negative = false;
  if (*cursor_ == u'-' || *cursor_ == MINUS_SIGN) {
    negative = true;
    ++cursor_;
  }
  // Hex digits must be capitals, which leaves the small b and d free as base letters.
  const char16_t* digits = cursor_;
  while (IsDigit(*cursor_) || (*cursor_ >= u'A' && *cursor_ <= u'F')) ++cursor_;
  const char16_t* digitsEnd = cursor_;
  if (digits == digitsEnd) return FailAt(ERROR_SYNTAX, begin);
  PrintSettings settings = CurrentPrintSettings();
  int32_t width = settings.bits;
  if (*cursor_ == u':') {
    ++cursor_;
    bool signedWidth = false;
    if (*cursor_ == u'-' || *cursor_ == MINUS_SIGN) {
      signedWidth = true;
      ++cursor_;
    }
    if (!IsDigit(*cursor_)) return Fail(ERROR_SYNTAX);
    int32_t w = 0;
    while (IsDigit(*cursor_)) {
      // Stops growing at four digits at most, so a long run of digits cannot overflow; such a
      // width is far above 64 and is refused below.
      if (w < 1000) w = w * 10 + (*cursor_ - u'0');
      ++cursor_;
    }
    width = signedWidth ? -w : w;
    // Widths of 1 to 64 are unsigned and −1 to −63 signed.
    if (width == 0 || width > 64 || width < -63) return Fail(ERROR_SYNTAX);
  }
  uint8_t baseCode = 0;
  uint32_t radix;
  switch (*cursor_) {
    case u'b': baseCode = BASE_CODE_BINARY; break;
    case u'o': baseCode = BASE_CODE_OCTAL; break;
    case u'd': baseCode = BASE_CODE_DECIMAL; break;
    case u'h': baseCode = BASE_CODE_HEX; break;
    default: break;
  }
  if (baseCode) ++cursor_;
  // Indexed by base code, so its order has to follow the BASE_CODE constants. Without a letter the
  // setting picks the radix, while the new integer still gets base code 0.
  static constexpr uint32_t kRadix[] = {16, 2, 8, 10, 16};
  radix = kRadix[baseCode ? baseCode : settings.baseCode];
  // Digits that need more than 64 bits are a bad literal rather than a silently wrapped value.
  uint64_t value = 0;
  for (const char16_t* p = digits; p < digitsEnd; ++p) {
    uint32_t d = IsDigit(*p) ? static_cast<uint32_t>(*p - u'0') : static_cast<uint32_t>(*p - u'A' + 10);
    // A digit too large for the base, such as A in #1Ad, is reported at that digit and not at the
    // start of the literal.
    if (d >= radix) return FailAt(ERROR_SYNTAX, p);
    if (__builtin_mul_overflow(value, uint64_t{radix}, &value) || __builtin_add_overflow(value, uint64_t{d}, &value))
      return FailAt(ERROR_SYNTAX, begin);
  }
  // Unsigned subtraction wraps to two's complement: −1 becomes 64 set bits. NewInteger takes the
  // two halves together with the width.
  if (negative) value = 0 - value;
  return PushValue(NewInteger(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32), width, baseCode));
}

bool CParser::ParseString() {
  const char16_t* begin = ++cursor_;
  for (;;) {
    char16_t c = *cursor_;
    // Ends at the terminator or at a control code from 1 to 8; tabs and line feeds may stand in a
    // string.
    if (c < 9) return Fail(ERROR_SYNTAX);
    if (c == u'"') {
      // Two quotes in a row stand for one and do not end the string. Both are counted, so "a""b"
      // passes 4 units on.
      if (cursor_[1] != u'"') break;
      ++cursor_;
    }
    ++cursor_;
  }
  int32_t count = static_cast<int32_t>(cursor_ - begin);
  ++cursor_;
  if (count > static_cast<int32_t>(STRING_MAX_UNITS)) return Fail(ERROR_INSUFFICIENT_MEMORY);
  return PushValue(NewStringFromTextN(begin, count, true));
}

bool CParser::ParseQuote(uint32_t entry, char16_t quote) {
  ++cursor_;
  if (!ParseExpression()) return false;
  SkipSpaces();
  if (*cursor_ != quote) return Fail(ERROR_SYNTAX);
  ++cursor_;
  return Reduce(Entry(entry), nullptr, 1);
}

bool CParser::ParseParenthesis() {
  ++cursor_;
  SkipSpaces();
  // In an RPN line parentheses do not group: after the first value a separator has to follow, so
  // (3) is an error.
  if (Rpn()) {
    // (re,im) or (modulus,∡angle): both parts are evaluated and must be real.
    BcdReal parts[2];
    for (int i = 0; i < 2; ++i) {
      SkipSpaces();
      if (i == 1 && *cursor_ == ANGLE_MARK) {
        ++cursor_;
        if (!ParsePolarAfter(&parts[0], false)) return false;
        return TakeChar(u')') || Fail(ERROR_SYNTAX);
      }
      if (!ParseExpression()) return false;
      CalcValue* parsed = TakeTop();
      CalcValue* value = nullptr;
      bool ok = EvaluateNow(parsed, &value);
      bool real = ok && ValueTypeOf(value) == VALUE_REAL;
      if (real) parts[i] = *AsReal(value);
      if (ok && value != parsed) ValueDestroyIfUnused(value);
      ValueRelease(parsed);
      if (!ok) return false;
      if (!real) return Fail(ERROR_SYNTAX);
      if (i == 0 && !TakeChar(separator_)) return Fail(ERROR_SYNTAX);
    }
    if (!TakeChar(u')')) return Fail(ERROR_SYNTAX);
    BcdComplex z{parts[0], parts[1]};
    return PushValue(NewComplex(&z, 0));
  }
  if (!ParseExpression()) return false;
  SkipSpaces();
  // The end of the text also closes the parenthesis, so "(1+2" parses like "(1+2)". Matrices,
  // lists and argument lists accept a missing last bracket in the same way.
  if (*cursor_ == u')' || !*cursor_) {
    if (*cursor_) ++cursor_;
    return Reduce(Entry(CMD_PAREN), nullptr, 1);
  }
  if (*cursor_ != separator_) return Fail(ERROR_SYNTAX);
  ++cursor_;
  SkipSpaces();
  if (*cursor_ == ANGLE_MARK) {
    ++cursor_;
    // The modulus must be a real number already now, so it leaves the stack and is evaluated. Its
    // value and its degree tag are copied before the releases.
    CalcValue* parsed = TakeTop();
    CalcValue* value = nullptr;
    bool ok = EvaluateNow(parsed, &value);
    bool real = ok && ValueTypeOf(value) == VALUE_REAL;
    BcdReal modulus{};
    if (real) modulus = *AsReal(value);
    bool dms = real && (AsReal(value)->typeByte & REAL_FLAG_DMS);
    if (ok && value != parsed) ValueDestroyIfUnused(value);
    ValueRelease(parsed);
    if (!ok) return false;
    if (!real) return Fail(ERROR_INVALID_INPUT);
    if (!ParsePolarAfter(&modulus, dms)) return false;
    return TakeChar(u')') || Fail(ERROR_SYNTAX);
  }
  // (a,b) is the tree a + b·i, left unevaluated.
  if (!ParseExpression()) return false;
  SkipSpaces();
  if (*cursor_ == u')') {
    ++cursor_;
  } else if (*cursor_) {
    return Fail(ERROR_SYNTAX);
  }
  // With a and b on the stack, i is pushed as a call without arguments; TIMES takes b and i, then
  // PLUS takes a and that product. (2,3) becomes PLUS(2, TIMES(3, i)).
  const CommandEntry* i = FindCommandEntry(u"i", IdentifierTable());
  return Reduce(i, nullptr, 0) && Reduce(Entry(CMD_TIMES), nullptr, 2) && Reduce(Entry(CMD_PLUS), nullptr, 2);
}

bool CParser::ParseMatrix() {
  ++cursor_;
  SkipSpaces();
  bool rows = *cursor_ == u'[';
  // The elements, evaluated at once, as complex numbers; the count of the leading row.
  Stack<BcdComplex> elements;
  uint32_t columns = 0;
  bool complex = false;
  // Errors from here on set ok and do not return, because elements has no destructor and must
  // reach its Free at the end.
  bool ok = true;
  auto element = [&]() -> bool {
    if (!ParseExpression()) return false;
    CalcValue* parsed = TakeTop();
    CalcValue* value = nullptr;
    if (!EvaluateNow(parsed, &value)) {
      ValueRelease(parsed);
      return false;
    }
    BcdComplex z{kBcdZero, kBcdZero};
    bool number = IsNumberValue(value);
    if (number && ValueTypeOf(value) == VALUE_REAL) {
      z.re = *AsReal(value);
    } else if (number) {
      z = *AsComplex(value);
      // One complex element makes the whole matrix complex; the real ones get a zero imaginary
      // part.
      complex = true;
    }
    if (value != parsed) ValueDestroyIfUnused(value);
    ValueRelease(parsed);
    if (!number) return Fail(ERROR_INVALID_INPUT);
    if (!elements.Push(z)) return Fail(ERROR_INSUFFICIENT_MEMORY);
    return true;
  };
  auto row = [&]() -> bool {
    ++cursor_;
    uint32_t before = elements.count;
    SkipSpaces();
    if (*cursor_ != u']') {
      for (;;) {
        if (!element()) return false;
        SkipSpaces();
        if (*cursor_ != separator_) break;
        ++cursor_;
      }
    }
    if (*cursor_ == u']') {
      ++cursor_;
    } else if (*cursor_) {
      return Fail(ERROR_SYNTAX);
    }
    // The leading row fixes the number of columns and later bracketed rows must match it. Since an
    // empty row is refused, columns is at least 1 once a row has succeeded, which the remainder
    // taken below relies on.
    uint32_t n = elements.count - before;
    if (n == 0) return Fail(ERROR_SYNTAX);
    if (columns == 0) columns = n;
    return n == columns || Fail(ERROR_SYNTAX);
  };
  if (rows) {
    ok = row();
    while (ok) {
      SkipSpaces();
      if (*cursor_ != separator_) break;
      ++cursor_;
      SkipSpaces();
      // After the leading row, rows and bare elements that fill rows of its length.
      if (*cursor_ == u'[' && elements.count % columns == 0) {
        // This holds just at a row boundary. A "[" in the middle of a row is parsed as an element,
        // and that has to evaluate to a number.
        ok = row();
      } else {
        ok = element();
      }
    }
  } else {
    SkipSpaces();
    if (*cursor_ != u']') {
      for (;;) {
        if (!(ok = element())) break;
        SkipSpaces();
        if (*cursor_ != separator_) break;
        ++cursor_;
      }
    }
  }
  if (ok) {
    SkipSpaces();
    if (*cursor_ == u']') {
      ++cursor_;
    } else if (*cursor_) {
      ok = Fail(ERROR_SYNTAX);
    }
  }
  if (ok && elements.count == 0) ok = Fail(ERROR_SYNTAX);
  CalcValue* m = nullptr;
  if (ok) {
    // Rounds up when bare elements leave the last row short: 5 elements in 2 columns give (5 + 1)
    // / 2 = 3 rows. The copy below then sets 5 of the 6 places.
    uint32_t r = rows ? (elements.count + columns - 1) / columns : 1;
    uint32_t c = rows ? columns : elements.count;
    if (MatrixElementCount(r, c) > 10000) {
      ok = Fail(ERROR_INSUFFICIENT_MEMORY);
    } else {
      m = NewMatrixValue(rows ? MATRIX_SHAPE_MATRIX : MATRIX_SHAPE_VECTOR, r, c, 1, complex);
      if (!m) {
        ok = Fail(ERROR_INSUFFICIENT_MEMORY);
      } else {
        for (uint32_t i = 0; i < elements.count; ++i) {
          if (complex) {
            Matrix::SetComplex(m, i, &elements.items[i]);
          } else {
            MatrixSetElementFromBcd(m, i, &elements.items[i].re);
          }
        }
        m = FinishMatrixResult(m);
      }
    }
  }
  elements.Free();
  return ok && PushValue(m);
}

bool CParser::ParseList(bool evaluateNow) {
  ++cursor_;
  uint32_t first = values_.count;
  SkipSpaces();
  if (*cursor_ != u'}' && *cursor_) {
    for (;;) {
      if (!ParseExpression()) return false;
      SkipSpaces();
      if (*cursor_ != separator_) break;
      ++cursor_;
    }
  }
  SkipSpaces();
  if (*cursor_ == u'}') {
    ++cursor_;
  } else if (*cursor_) {
    return Fail(ERROR_SYNTAX);
  }
  if (!CollectTop(values_.count - first, NewListFromItems) || !Reduce(Entry(CMD_EVALLIST), nullptr, 1)) return false;
  if (!evaluateNow) return true;
  // An RPN line evaluates its list literals at once.
  StackedValue top = values_.items[--values_.count];
  CalcValue* value = nullptr;
  const ParserServices& services = CurrentParserServices();
  bool ok;
  if (services.evaluate) {
    ok = EvaluateNow(top.value, &value);
  } else {
    // Without an evaluator the items must be numbers or fold to them.
    const ListValue* source = AsList(AsCall(top.value)->args[0]);
    // The top value is the EVALLIST call made above and its argument is the list. The items are
    // evaluated one at a time into a new list of the same length.
    CalcValue* result = NewList(source->itemCount);
    ok = result && !ValueIsError(result);
    for (uint32_t i = 0; ok && i < source->itemCount; ++i) {
      CalcValue* item = nullptr;
      ok = EvaluateNow(source->items[i], &item);
      if (ok) ListReplaceItem(result, i, item);
    }
    if (!ok && result && !ValueIsError(result)) ValueDestroyIfUnused(result);
    if (!ok && !error_) Fail(ERROR_INSUFFICIENT_MEMORY);
    value = result;
  }
  if (!ok) {
    ValueRelease(top.value);
    return false;
  }
  // value may belong to the tree that is released next, so it is held by a reference of its own
  // until PushValue has taken one.
  ValueAddRef(value);
  ValueRelease(top.value);
  bool pushed = PushValue(value, top.depth);
  ValueRelease(value);
  return pushed;
}

// ---- names ----

bool CParser::ReadIdentifier(CalcValue** name, const char16_t** text, uint32_t* length) {
  // On success the name is handed over without a reference: the caller adds one, pushes it or
  // destroys it. The cursor moves on success only.
  uint32_t n = ScanIdentifier(cursor_);
  if (n == 0) return Fail(ERROR_SYNTAX);
  // A qualified name: the named app's own name hook may claim a longer token after the mark.
  const ParserServices& services = CurrentParserServices();
  for (uint32_t i = 0; services.qualifiedAppName && i < n; ++i) {
    if (cursor_[i] != mark_) continue;
    uint32_t claimed = services.qualifiedAppName(cursor_, i, cursor_ + i + 1);
    // claimed counts from after the mark, and n − i − 1 is what the scan found there. In "App.ab"
    // n is 6 and i is 3, leaving 2; a claim of 4 makes n 3 + 1 + 4 = 8. A shorter claim changes
    // nothing, and just the first mark is tried.
    if (claimed > n - i - 1 && claimed <= IDENTIFIER_MAX_UNITS && TextHasUnits(cursor_ + i + 1, claimed))
      n = i + 1 + claimed;
    break;
  }
  if (n > IDENTIFIER_MAX_UNITS) return Fail(ERROR_SYNTAX);
  *text = cursor_;
  *length = n;
  *name = NewNameValue(cursor_, static_cast<int32_t>(n));
  if (!*name || ValueIsError(*name)) {
    ValueDestroyIfUnused(*name);
    return Fail(ERROR_INSUFFICIENT_MEMORY);
  }
  cursor_ += n;
  return true;
}

// AB read as A·B: every unit a home variable A to Z or θ.
bool CParser::LetterProduct(const char16_t* text, uint32_t length) {
  // The whole word is tested before anything is pushed. ABC then becomes TIMES(TIMES(A, B), C). A
  // word that does not qualify gives false without an error, so the caller supplies one.
  for (uint32_t i = 0; i < length; ++i)
    if (!((text[i] >= u'A' && text[i] <= u'Z') || text[i] == THETA)) return false;
  for (uint32_t i = 0; i < length; ++i) {
    const CommandEntry* letter = FindCommandByChar(text[i]);
    if (!letter || !Reduce(letter, nullptr, 0)) return false;
    if (i && !Reduce(Entry(CMD_TIMES), nullptr, 2)) return false;
  }
  return true;
}

bool CParser::ParseNameOrCall(bool allowArguments) {
  // The sources are asked in turn until one knows the name: the caller's callback, the
  // declarations, the command table, then the resolveName service. A declared name therefore hides
  // a command. A hit in the table binds the call to its entry; the others give argument limits and
  // leave a call bound by name.
  const char16_t* begin = cursor_;
  CalcValue* name = nullptr;
  const char16_t* text;
  uint32_t length;
  if (!ReadIdentifier(&name, &text, &length)) return false;
  // Held for the whole method, so each way out from here on has to release it.
  ValueAddRef(name);
  char16_t plain[IDENTIFIER_MAX_UNITS + 1];
  std::memcpy(plain, text, length * sizeof(char16_t));
  plain[length] = 0;
  bool ok = false;
  // An operator word is not a name.
  for (uint32_t i = CMD_NTHROOT; i < PRECEDENCE_OPERATOR_COUNT; ++i) {
    if (WideLength(Entry(i)->name) == length && std::memcmp(Entry(i)->name, plain, length * 2) == 0) {
      ValueRelease(name);
      return FailAt(ERROR_SYNTAX, begin);
    }
  }
  uint32_t limits = 0;
  bool known = false;
  const CommandEntry* entry = nullptr;
  if (callback_) {
    // A negative answer means unknown; otherwise it holds packed limits, the minimum in the low
    // byte and the maximum in the next.
    int32_t r = callback_(plain, length, userData_);
    if (r >= 0) {
      limits = static_cast<uint32_t>(r);
      known = true;
    }
  }
  if (!known && LookUpDeclared(plain, &limits)) known = true;
  if (!known) {
    entry = FindCommandEntry(plain, IdentifierTable());
    if (entry) {
      limits = entry->minArgs | (entry->maxArgs << 8);
      known = true;
    }
  }
  if (!known) {
    const ParserServices& services = CurrentParserServices();
    int32_t r = services.resolveName ? services.resolveName(name) : -1;
    if (r >= 0) {
      limits = static_cast<uint32_t>(r);
      known = true;
    }
  }
  if (!known) {
    if (Program()) {
      ValueRelease(name);
      return FailAt(ERROR_SYNTAX, begin);
    }
    // The name is a store target when "▶" is the operator waiting on top, as in 5▶N, or when ":="
    // follows directly. Just then the service may be asked to create the variable; otherwise the
    // name is tried as a product of letters.
    bool assigned = (operators_.count && operators_.Top() == Entry(CMD_STORE)) ||
                    (cursor_[0] == u':' && cursor_[1] == u'=');
    const ParserServices& services = CurrentParserServices();
    if (assigned && !userData_ && services.confirmCreateVariable && !(length == 1 && plain[0] == ANGLE_MARK) &&
        services.confirmCreateVariable(plain)) {
      limits = LATE_BOUND_LIMITS;
      known = true;
    } else {
      // An error that LetterProduct has already recorded, such as a lack of memory, keeps its own
      // code.
      ok = LetterProduct(plain, length) || (error_ ? false : FailAt(ERROR_SYNTAX, begin));
      ValueRelease(name);
      return ok;
    }
  }
  if (allowArguments) {
    ok = ParseArguments(entry, entry ? nullptr : name, limits);
  } else {
    ok = entry ? Reduce(entry, nullptr, 0) : Reduce(nullptr, name, 0);
  }
  ValueRelease(name);
  return ok;
}

bool CParser::ParseArguments(const CommandEntry* entry, CalcValue* name, uint32_t limits) {
  // Limits of 0x0200 unpack to a minimum of 0 and a maximum of 2.
  uint32_t minimum = limits & 0xFF;
  uint32_t maximum = (limits >> 8) & 0xFF;
  // When no bracket follows, the spaces are given back so that ParseExpression can still see a
  // line feed among them.
  const char16_t* save = cursor_;
  SkipSpaces();
  uint32_t n = 0;
  if (*cursor_ == u'(' || *cursor_ == u'[') {
    char16_t close = *cursor_ == u'(' ? u')' : u']';
    ++cursor_;
    SkipSpaces();
    if (*cursor_ == close) {
      ++cursor_;
    } else {
      for (;;) {
        if (!ParseExpression()) return false;
        ++n;
        SkipSpaces();
        if (*cursor_ != separator_) break;
        ++cursor_;
      }
      if (*cursor_ == close) {
        ++cursor_;
      } else if (*cursor_) {
        return Fail(ERROR_SYNTAX);
      }
    }
    // A bracket right after a name is read as its arguments and not as a factor, so a name that
    // takes none fails here on x(3), while x() passes.
    if (n > maximum || (n && maximum == 0)) return Fail(ERROR_SYNTAX);
  } else {
    cursor_ = save;
  }
  if (n < minimum) return Fail(ERROR_SYNTAX);
  return Reduce(entry, entry ? nullptr : name, n);
}

// ---- program text ----

bool CParser::ParseProgram() {
  // Each item of a program needs its ";", the last one too. Top-level declarations are not dropped
  // between items, so later functions can use the names of earlier ones.
  uint32_t first = values_.count;
  for (;;) {
    SkipBlank();
    if (!*cursor_) break;
    if (!ParseProgramItem()) return false;
    SkipBlank();
    if (*cursor_ != u';') return Fail(ERROR_SYNTAX);
    ++cursor_;
  }
  return CollectTop(values_.count - first, NewBlockFromItems);
}

bool CParser::ParseProgramItem() {
  // The prefixes are accepted in the order EXPORT, KEY, VIEW. KEY and VIEW belong to functions; a
  // variable with either is a syntax error.
  bool exported = TakeWord(u"EXPORT");
  bool key = TakeWord(u"KEY");
  char16_t view[VIEW_TEXT_MAX_UNITS + 1];
  bool hasView = false;
  if (TakeWord(u"VIEWS") || TakeWord(u"VIEW")) {
    SkipSpaces();
    if (*cursor_ != u'"') return Fail(ERROR_SYNTAX);
    const char16_t* begin = ++cursor_;
    while (*cursor_ && *cursor_ != u'"') ++cursor_;
    uint32_t n = static_cast<uint32_t>(cursor_ - begin);
    if (!*cursor_ || n > VIEW_TEXT_MAX_UNITS) return Fail(ERROR_SYNTAX);
    std::memcpy(view, begin, n * sizeof(char16_t));
    view[n] = 0;
    ++cursor_;
    hasView = true;
    TakeChar(separator_);
  }
  SkipSpaces();
  CalcValue* name = nullptr;
  const char16_t* text;
  uint32_t length;
  const char16_t* nameAt = cursor_;
  if (!ReadIdentifier(&name, &text, &length)) return false;
  if (name->count) {  // a qualified name
    ValueDestroyIfUnused(name);
    return FailAt(ERROR_SYNTAX, nameAt);
  }
  SkipSpaces();
  // "name;" declares a variable; a forward declaration of a function is written "name();".
  bool function = *cursor_ == u'(' || MatchWord(cursor_, u"BEGIN");
  bool variable = (cursor_[0] == u':' && cursor_[1] == u'=') || *cursor_ == u'=' || *cursor_ == separator_ ||
                  *cursor_ == u';';
  if (!function) {
    if (!variable || key || hasView) {
      ValueDestroyIfUnused(name);
      return Fail(ERROR_SYNTAX);
    }
    // The name is given away here: ParseDeclarationList pushes it as its first name.
    return ParseDeclarationList(CMD_EXPORT, exported, name);
  }
  // A function: parameters, then ";" (forward declaration) or BEGIN … END.
  ValueAddRef(name);
  // From here the stack holds the name, the parameters and the body. For f(a,b) they lie at first,
  // first + 1, first + 2 and first + 3; the declarations and NewFunctionDefinition rely on that
  // layout.
  uint32_t first = values_.count;
  bool ok = PushValue(name);
  uint32_t parameters = 0;
  if (ok && TakeChar(u'(')) {
    SkipSpaces();
    if (*cursor_ != u')') {
      for (;;) {
        SkipSpaces();
        CalcValue* parameter = nullptr;
        const char16_t* ptext;
        uint32_t plength;
        const char16_t* at = cursor_;
        if (!(ok = ReadIdentifier(&parameter, &ptext, &plength))) break;
        if (!(ok = PushValue(parameter))) break;
        ++parameters;
        const CalcValue* added = values_.Top().value;
        if (added->count) ok = FailAt(ERROR_SYNTAX, at);
        const ParserServices& services = CurrentParserServices();
        if (ok && services.isAppVariableName && services.isAppVariableName(NameValueName(added)))
          ok = FailAt(ERROR_SYNTAX, at);
        // The comparison starts at the function's own name, so f(f) is refused as well as f(a,a).
        for (uint32_t i = first; ok && i + 1 < values_.count; ++i)
          if (SameName(values_.items[i].value, added)) ok = FailAt(ERROR_SYNTAX, at);
        if (!ok) break;
        SkipSpaces();
        if (*cursor_ != separator_) break;
        ++cursor_;
      }
    }
    if (ok && !TakeChar(u')')) ok = Fail(ERROR_SYNTAX);
  }
  if (ok && hasView && parameters) ok = Fail(ERROR_SYNTAX);
  if (ok) {
    SkipBlank();
    if (*cursor_ == u';') {
      // A forward declaration: calls parse with 0 to 16 arguments until the definition comes.
      if (exported || key || hasView) {
        ok = Fail(ERROR_SYNTAX);
      } else {
        // The name holds the definition's place in the block; calls parse with 0 to 16
        // arguments until the definition comes.
        while (values_.count > first + 1) ValueRelease(values_.items[--values_.count].value);
        // Just the name is left on the stack, as a placeholder at index first, and the declaration
        // remembers that index for the definition to be put there.
        ok = Declare(name, FORWARD_LIMITS, static_cast<int32_t>(first));
        ValueRelease(name);
        return ok;
      }
    }
  }
  if (ok) ok = ExpectWord(u"BEGIN");
  uint32_t scope = declarations_.count;
  if (ok) {
    uint32_t known;
    // The function is declared before its body is parsed, so it can call itself. The limits are
    // exact: two parameters give 0x0202. A declaration with the same limits is not repeated, and a
    // forward declaration's wider one is hidden by the new one.
    if (!LookUpDeclared(NameValueName(name), &known) || known != (parameters | (parameters << 8)))
      ok = Declare(name, parameters | (parameters << 8));
    // Taken after the function's own declaration, so that cutting back to it removes the
    // parameters and keeps the function known to the rest of the program.
    scope = declarations_.count;
    for (uint32_t i = 1; ok && i <= parameters; ++i) ok = Declare(values_.items[first + i].value, VARIABLE_LIMITS);
  }
  if (ok) ok = ParseSequence() && ExpectWord(u"END");
  DropDeclarationsTo(scope);
  if (ok) {
    uint32_t n = values_.count - first;
    uint32_t depth = 0;
    CalcValue** items = parameters > 16 ? (Fail(ERROR_SYNTAX), nullptr) : TopItems(n, &depth);
    if (!items) {
      ok = false;
    } else {
      CalcValue* definition = NewFunctionDefinition(items, static_cast<int32_t>(parameters), hasView ? view : nullptr);
      if (definition && !ValueIsError(definition)) {
        if (exported) definition->typeByte |= FUNCTION_FLAG_EXPORTED;
        if (key) definition->typeByte |= FUNCTION_FLAG_KEY;
      }
      // The definition now takes the single place at index first that its name, parameters and
      // body filled.
      DropTop(n, items);
      ok = PushValue(definition, depth + 1);
      // The definition replaces its forward declaration, in the declaration's place.
      Declaration* forward = ok ? ForwardDeclaration(name) : nullptr;
      if (forward) {
        // The stack's reference moves with the value from the top to the earlier slot, and the
        // placeholder there is released. Setting the slot to −1 keeps a second definition of the
        // name from replacing this one.
        StackedValue made = values_.items[--values_.count];
        ValueRelease(values_.items[forward->slot].value);
        values_.items[forward->slot] = made;
        forward->slot = -1;
      }
    }
  }
  ValueRelease(name);
  return ok;
}

// ---- RPN lines ----

bool CParser::ParseRpnItem() {
  // Commands of the command table, then of the keyword table, matched whole.
  for (uint32_t table : {0u, KEYWORD_TABLE_START}) {
    // "(" and "`" are passed over as commands, so that they go on to ParsePrimary as the start of
    // a literal.
    for (uint32_t i = table; !EntryIsEnd(Entry(i)); ++i) {
      const CommandEntry* e = Entry(i);
      if (i == CMD_PAREN || i == CMD_BACKQUOTE) continue;
      uint32_t n = MatchCommandName(cursor_, e->name, (e->kindFlags & CMD_EXACT_CASE) != 0);
      if (!n) continue;
      char16_t next = cursor_[n];
      // A command must be followed by the end, a blank or "(", so −5 is not the minus command and
      // a longer word is not cut short.
      if (next && !IsSpace(next) && next != u'(') continue;
      if (i == CMD_NTHROOT) e = Entry(KEYWORD_RPN_NTHROOT);
      cursor_ += n;
      uint32_t count = e->minArgs;
      if (cursor_[0] == u'(') {
        const char16_t* p = cursor_ + 1;
        uint32_t digits = 0, value = 0;
        while (IsDigit(*p) && digits < 3) {
          value = value * 10 + (*p - u'0');
          ++p;
          ++digits;
        }
        // A number in parentheses after an RPN command is how many arguments to take, not an
        // argument. It has at most two digits and must lie within the entry's limits; empty
        // parentheses mean the minimum.
        if (*p != u')' || digits > 2) return Fail(ERROR_SYNTAX);
        if (digits) {
          if (value < e->minArgs || value > e->maxArgs) return Fail(ERROR_SYNTAX);
          count = value;
        }
        cursor_ = p + 1;
      }
      // The arguments are not known at parse time, so zeros fill their places and the RPN flag
      // marks the call.
      for (uint32_t k = 0; k < count; ++k)
        if (!PushValue(SharedSmallInteger(0))) return false;
      return Reduce(e, nullptr, count, CALL_FLAG_RPN);
    }
  }
  return ParsePrimary();
}

bool CParser::ParseRpnLine() {
  uint32_t first = values_.count;
  for (;;) {
    SkipBlank();
    if (!*cursor_) break;
    if (!ParseRpnItem()) return false;
    // Items have to be set apart by a blank or a comment: 3"a" is an error. One item is returned
    // as it is, several as a block, none as invalid input.
    if (*cursor_ && !IsSpace(*cursor_) && !(cursor_[0] == u'/' && cursor_[1] == u'/')) return Fail(ERROR_SYNTAX);
  }
  uint32_t n = values_.count - first;
  if (n == 0) return Fail(ERROR_INVALID_INPUT);
  if (n == 1) return true;
  return CollectTop(n, NewBlockFromItems);
}

CalcValue* CParser::Run(const char16_t** errorPosition) {
  // The three grammars share one contract: on success exactly one value is left on the stack. Text
  // left over after a statement sequence, such as a stray END, is an invalid object.
  bool ok;
  if (Rpn()) {
    ok = ParseRpnLine();
  } else if (Program()) {
    ok = ParseProgram();
  } else {
    ok = ParseSequence();
    if (ok) {
      SkipBlank();
      if (*cursor_) ok = Fail(ERROR_INVALID_OBJECT);
    }
    if (ok) {
      // A block of one statement is the statement itself; an empty one is no entry at all.
      CalcValue* block = values_.Top().value;
      uint32_t items = AsList(block)->itemCount;
      if (items == 0) {
        ok = FailAt(ERROR_INVALID_INPUT, start_);
      } else if (items == 1) {
        CalcValue* only = AsList(block)->items[0];
        // Held before the block is released, since the block may have the last reference to it.
        ValueAddRef(only);
        ValueRelease(TakeTop());
        // Cannot run out of memory: the block has just left its place, so the array need not grow.
        values_.Push({only, 1});
      }
    }
  }
  if (ok && values_.count != 1) ok = Fail(ERROR_INVALID_OBJECT);
  if (!ok) {
    if (!error_) FailAt(ERROR_SYNTAX, cursor_);
    if (errorPosition) *errorPosition = errorAt_;
    return MakeError(error_);
  }
  CalcValue* result = TakeTop();
  if (errorPosition) *errorPosition = nullptr;
  ValueDecRef(result);  // handed over with count 0, as a new value
  return result;
}

}  // namespace

uint32_t ScanIdentifier(const char16_t* text) {
  if (!text || !StartsIdentifier(text[0])) return 0;
  // These two are names of a single unit whatever follows, so π followed by r scans as π alone and
  // r becomes the next operand.
  if (text[0] == PI || text[0] == IMAGINARY_UNIT) return 1;
  char16_t mark = DecimalMarkChar();
  uint32_t n = 1;
  // The mark belongs to the name in "a.b"; in "a.5" or at the end of "a." the scan stops after the
  // a.
  while (ContinuesIdentifier(text[n], mark)) {
    // A decimal mark splits a qualified name only when a name follows it.
    if (text[n] == mark && !StartsIdentifier(text[n + 1])) break;
    ++n;
  }
  return n;
}

// The buffer needs room for 32 units, as up to 31 are copied and terminated. The result is still
// the full scanned length: "App.var" copies App and returns 7.
uint32_t ScanIdentifier(const char16_t* text, char16_t* buffer) {
  uint32_t n = ScanIdentifier(text);
  if (!buffer) return n;
  // The one-unit constants copy nothing, and the decimal mark ends the copied part.
  uint32_t copied = 0;
  if (n > 1 || (n == 1 && text[0] != PI && text[0] != IMAGINARY_UNIT)) {
    const char16_t mark = DecimalMarkChar();
    while (copied < n && copied < 31 && text[copied] != mark) ++copied;
  }
  std::memcpy(buffer, text, copied * sizeof(char16_t));
  buffer[copied] = 0;
  return n;
}

namespace {

// Exists for its address, which serves as the mark for tolerant parsing. ParseText compares with
// it and then sets its pointer to null, so nothing is written here.
const char16_t* gNoPosition = nullptr;

}  // namespace

const char16_t** const PARSE_TOLERANT = &gNoPosition;

// On success the position is null and the value comes with no reference yet; on failure the result
// is an error value and the position points into text, so it lasts as long as the text does.
CalcValue* ParseText(const char16_t* text, const char16_t** errorPosition, const void* appContext,
                     IdentifierCallback callback, void* userData, int32_t mode) {
  bool tolerant = errorPosition == PARSE_TOLERANT;
  if (tolerant) errorPosition = nullptr;
  if (!text) {
    if (errorPosition) *errorPosition = text;
    return MakeError(ERROR_INVALID_INPUT);
  }
  CParser parser(text, appContext, callback, userData, mode);
  if (tolerant) parser.KeepRawText();
  return parser.Run(errorPosition);
}

// The first usable parse is kept in the record with a reference of its own; the caller gets it on
// loan. Text that fails, or gives a type other than the three below, is not remembered: it returns
// null and is parsed again next time.
CalcValue* ParsedTextCache(ParsedTextCacheRecord* cache) {
  if (!cache) return nullptr;
  if (cache->compiled) return cache->compiled;
  CalcValue* v = ParseText(cache->text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_REAL || type == VALUE_INTEGER || type == VALUE_CALL) {
    ValueAddRef(v);
    cache->compiled = v;
    return v;
  }
  ValueDestroyIfUnused(v);
  return nullptr;
}

ProgramCheckResult CheckProgramText(const char16_t* text, bool casProgram) {
  ProgramCheckResult result{ProgramCheck::NoErrors, 0, nullptr};
  uint32_t length = static_cast<uint32_t>(WideLengthSafe(text));
  const ParserServices& services = CurrentParserServices();
  if (casProgram) {
    if (!services.casParse) return result;
    // UTF-8 needs at most 3 bytes for one UTF-16 unit, since a surrogate pair takes 4 bytes for
    // its 2 units; the extra byte is the terminator.
    char* utf8 = static_cast<char*>(MemAlloc(3 * static_cast<size_t>(length) + 1));
    if (!utf8) return result;
    WideToUtf8(text ? text : u"", utf8, WIDE_NO_LIMIT);
    int32_t position = 0, lastToken = 0;
    const char* message = nullptr;
    if (services.casParse(utf8, &position, &lastToken, &message) != 0) {
      int32_t at = position;
      // Steps back from the reported position by the length of the last token: position 10 and
      // length 3 give 8. At the end of the input the position is used as it is.
      if (!message || std::strcmp(message, "end of input") != 0) at = position - lastToken + 1;
      // The library's position may lie before the text or past it.
      if (at < 0) at = 0;
      int32_t total = static_cast<int32_t>(std::strlen(utf8));
      if (at > total) at = total;
      // Byte offset to units.
      uint32_t units = 0;
      // Continuation bytes add nothing, and a lead byte from 0xF0 up stands for a surrogate pair,
      // hence 2 units. For "é=" the 3 bytes count as 2 units.
      for (int32_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) units += (static_cast<unsigned char>(utf8[i]) >= 0xF0) ? 2 : 1;
      result.outcome = ProgramCheck::SyntaxError;
      result.errorOffset = units > length ? length : units;
    }
    MemFree(utf8);
    return result;
  }
  static const char appContext = 0;  // any context makes the text program text
  const char16_t* at = nullptr;
  CalcValue* program = ParseText(text ? text : u"", &at, &appContext, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (ValueIsError(program)) {
    result.outcome = ProgramCheck::SyntaxError;
    // The position counts only if it lies in the caller's text; with a null text the parse ran on
    // a substitute and the offset is 0.
    uint32_t offset = at && text && at >= text ? static_cast<uint32_t>(at - text) : 0;
    result.errorOffset = offset > length ? length : offset;
    ValueDestroyIfUnused(program);
    return result;
  }
  if (services.findUnstorableAssignment) {
    const CalcValue* bad = services.findUnstorableAssignment(program);
    if (bad) {
      result.outcome = ProgramCheck::InvalidInput;
      // Made into text before the program is destroyed below, since bad may be a part of it.
      result.statement = ObjectToText(bad, -1, -1, -1);
    }
  }
  ValueDestroyIfUnused(program);
  return result;
}
