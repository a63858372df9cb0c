// The evaluator: frames, list mapping, the symbolic fallback, continuations, control entries,
// store calls, the depth it reaches without machine stack, and the evaluation for plots.
#include <pthread.h>

#include <cstring>
#include <vector>

#include "interpreter_support.h"
#include "language/errors.h"
#include "language/operators/operators.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"

namespace langtest {
namespace {

// ---- Test-only entries ----

// A variable bound to no value: it evaluates to its own call node.
CalcValue* RunSelf(const CommandEntry*, CalcValue** args, int32_t count) {
  // The frame's own object is the call node being evaluated, so an operator around it receives a
  // call instead of a number. That makes it the symbolic argument of the fallback tests.
  return FrameObject(HandlerContext(args, count)->topFrame);
}
// Gives the number of its arguments and, for one list argument, 100 + its length.
CalcValue* RunShape(const CommandEntry*, CalcValue** args, int32_t count) {
  // The offset of 100 keeps the two answers apart: 103 means one list of three arrived whole,
  // while 2 means two arguments arrived.
  if (count == 1 && ValueTypeOf(args[0]) == VALUE_LIST) return IntToObject(100 + AsList(args[0])->itemCount, 1);
  return IntToObject(count, 1);
}
// Asks for its argument's value through a continuation and gives it plus 1000.
CalcValue* RunAskPart(const CommandEntry*, CalcValue** args, int32_t count) {
  // The handler runs twice in the same frame, and the phase tells the runs apart. It is set to 1
  // before the request; left at 0, the second run would ask for the part again instead of using
  // it.
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) == 0) {
    SetFramePhase(frame, 1);
    return RequestPart(args, count, args[0]);
  }
  BcdReal x = IntToBcdValue(1000), y{}, sum{};
  // The value of the requested part arrives one place past args[count]. For ASK(2+3) it is 5, and
  // the result is 1005.
  ObjectToBcd(args[count + 1], &y);
  BcdAddRound(&x, &y, &sum);
  return BcdToObject(&sum, 0, 1);
}
// A control statement: evaluates its argument again and again; limit 0 means forever, else it
// stops after limit rounds with the count. An error from its part comes back as its code + 1000.
int32_t g_rounds = 0;
CalcValue* RunLoop(const CommandEntry* entry, CalcValue** args, int32_t count) {
  // A negative count says that a part failed, and the error's code waits in the context. This has
  // to come before the round is counted or args is used. The answer is a plain integer, so a
  // caught error can't be mistaken for one that merely passed through.
  if (count < 0) {
    CEvalContext* context = HandlerContext(args, count);
    return IntToObject(1000 + context->caughtError.head.count, 1);
  }
  // With limit 3, calls one to three ask for the part and the fourth returns 4 - 1 = 3, which
  // leaves g_rounds at 4.
  ++g_rounds;
  if (entry->parameter != 0 && g_rounds > entry->parameter) return IntToObject(g_rounds - 1, 1);
  return RequestPart(args, count, args[0]);
}
// Records the value it is asked to store and gives it back.
CalcValue* g_stored = nullptr;
CalcValue* StoreRecord(const CommandEntry*, CalcValue* value, CalcValue**, int32_t) {
  // g_stored keeps a hold of its own, so the value can still be read after the tree and the result
  // are gone. The fixture's TearDown gives that hold back.
  AssignValueRef(&g_stored, value);
  return value;
}
// Run-time entries given to element calls: the entries each call ran with.
std::vector<const CommandEntry*> g_seenEntries;
CalcValue* RunRecordEntry(const CommandEntry* entry, CalcValue** args, int32_t) {
  // These pointers are good for comparing addresses but not for reading through, because a
  // run-time entry may be freed when its frame pops.
  g_seenEntries.push_back(entry);
  return args[0];
}

constexpr CommandEntry Entry(const char16_t* name, RunHandler run, uint8_t minArgs, uint8_t maxArgs, uint16_t mask,
                             uint32_t flags, int32_t parameter = 0, StoreHandler store = nullptr,
                             uint16_t command = 0) {
  return CommandEntry{name, run, store, minArgs, maxArgs, mask, parameter, flags, nullptr, 0, 0, 0, 0,
                      command, 0, nullptr, nullptr, 0, 0, 0};
}

const CommandEntry kUnbound = Entry(u"Q", RunSelf, 0, 0, 0, 0);
// Element-wise, but its argument is passed as parsed (as | and QUOTE are).
CalcValue* RunArgumentType(const CommandEntry*, CalcValue** args, int32_t) {
  return IntToObject(ValueTypeOf(args[0]), 1);
}
// The zero mask is what leaves the argument as parsed. The listwise flag is set as well, so a list
// literal that did get evaluated would be mapped and would show up in the result.
const CommandEntry kArgumentType = Entry(u"ARGTYPE", RunArgumentType, 1, 1, 0, CMD_LISTWISE);
// The handler takes up to 16 arguments and the mask has a bit for each of them, so they arrive
// evaluated.
const CommandEntry kShape = Entry(u"SHAPE", RunShape, 1, 16, 0xFFFF, CMD_LISTWISE | CMD_SINGLE_NOT_MAPPED);
const CommandEntry kAskPart = Entry(u"ASK", RunAskPart, 1, 1, 0, 0);
// The parameter stays 0, which RunLoop reads as no limit. Something other than the handler, such
// as a RETURN in the part, has to end this loop.
const CommandEntry kLoopForever = Entry(u"LOOP", RunLoop, 1, 1, 0, CMD_CONTROL);
const CommandEntry kLoop3 = Entry(u"LOOP3", RunLoop, 1, 1, 0, CMD_CONTROL, 3);
// Unlike kUnbound this entry has a store handler, and that is what makes a call of it acceptable
// as the target of a store.
const CommandEntry kStoreTarget = Entry(u"T", RunSelf, 0, 0, 0, 0, 0, StoreRecord);

CalcValue* Unbound() { return MakeCallNode(&kUnbound, nullptr, 0); }

class Interpreter : public InterpreterTest {
 protected:
  // The globals outlive a test, so they are reset here. The stored value is released before the
  // base class takes down the language and core state.
  void TearDown() override {
    if (g_stored) ValueRelease(g_stored);
    g_stored = nullptr;
    g_rounds = 0;
    g_seenEntries.clear();
    InterpreterTest::TearDown();
  }
};

TEST_F(Interpreter, PlainValueIsItsOwnResult) {
  CalcValue* five = Real(5);
  // The result is the very same object as the input, so it needs two holds: this one and the one
  // EvalTree adds. The two Drops below match them.
  ValueAddRef(five);
  CalcValue* r = EvalTree(five);
  EXPECT_EQ(r, five);
  Drop(r);
  Drop(five);
}

TEST_F(Interpreter, ListArgumentsAreMappedElementByElement) {
  // The plain 3 is used again for each element: {1,2}+3 gives {4,5}. Two lists of equal length are
  // paired instead, so {1,2}*{3,4} gives {3,8}.
  CalcValue* tree = Call(Op(u"+"), {List({Real(1), Real(2)}), Real(3)});
  CalcValue* r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_LIST);
  ASSERT_EQ(AsList(r)->itemCount, 2);
  EXPECT_EQ(AsInt(AsList(r)->items[0]), 4);
  EXPECT_EQ(AsInt(AsList(r)->items[1]), 5);
  Drop(r);
  ValueDestroyIfUnused(tree);

  tree = Call(Op(u"*"), {List({Real(1), Real(2)}), List({Real(3), Real(4)})});
  r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_LIST);
  EXPECT_EQ(AsInt(AsList(r)->items[0]), 3);
  EXPECT_EQ(AsInt(AsList(r)->items[1]), 8);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, ListsOfDifferentLengthsGiveBadArgumentCount) {
  CalcValue* tree = Call(Op(u"+"), {List({Real(1), Real(2)}), List({Real(1), Real(2), Real(3)})});
  CalcValue* r = EvalTree(tree);
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), ERROR_BAD_ARGUMENT_COUNT);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, NestedListsAreMappedAtEveryLevel) {
  // An element that is itself a list is mapped in turn: {{1,2},3}+10 gives {{11,12},13}.
  CalcValue* tree = Call(Op(u"+"), {List({List({Real(1), Real(2)}), Real(3)}), Real(10)});
  CalcValue* r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_LIST);
  const CalcValue* inner = AsList(r)->items[0];
  ASSERT_EQ(ValueTypeOf(inner), VALUE_LIST);
  EXPECT_EQ(AsInt(AsList(inner)->items[1]), 12);
  EXPECT_EQ(AsInt(AsList(r)->items[1]), 13);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, OneListArgumentOfASingleNotMappedEntryIsPassedWhole) {
  CalcValue* tree = Call(&kShape, {List({Real(1), Real(5), Real(3)})});
  CalcValue* r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), 103);  // the handler saw the list
  Drop(r);
  ValueDestroyIfUnused(tree);

  tree = Call(&kShape, {List({Real(1), Real(5)}), List({Real(4), Real(2)})});
  r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_LIST);  // two arguments: mapped, each call with two numbers
  EXPECT_EQ(AsInt(AsList(r)->items[0]), 2);
  EXPECT_EQ(AsInt(AsList(r)->items[1]), 2);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, ListLiteralOfAnArgumentPassedAsParsedStaysUnevaluated) {
  // EVALLIST is looked up in the identifier table, so Op, which searches the command table, is not
  // used here.
  const CommandEntry* evalList = FindCommandEntry(u"EVALLIST", IdentifierTable());
  CalcValue* tree = Call(&kArgumentType, {Call(evalList, {List({Real(1), Real(2)})})});
  CalcValue* r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), VALUE_CALL);  // neither evaluated nor mapped
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, ReturningIsSeenUpToTheProgramScope) {
  CEvalContext context;
  CEvalContext::Init(&context);
  CalcValue* block = NewBlockFromItems(nullptr, 0);
  CalcValue* call = Call(Op(u"+"), {Real(1), Real(2)});
  // The same block goes into three frames and the context is destroyed before the end of the test,
  // so the test keeps its own hold on both objects until the Drops.
  ValueAddRef(block);
  ValueAddRef(call);
  static const int kProgram = 0;
  ASSERT_EQ(CEvalContext::PushFrame(&context, block, 0, nullptr), 1);  // the caller's block, returning
  EvalWord* caller = context.topFrame;
  // From the bottom up the stack will be: the caller's block, already returning; a program's body;
  // a block inside that body; and a call on top.
  SetBlockProgress(caller, 0, BLOCK_FLAG_RETURNING);
  ASSERT_EQ(CEvalContext::PushFrame(&context, block, 0, nullptr), 1);  // a program's body
  // The address of kProgram serves purely as a non-null binding, which makes this frame a program
  // scope. Its value is not what matters.
  context.topFrame[FRAME_BINDING] = reinterpret_cast<EvalWord>(const_cast<int*>(&kProgram));
  ASSERT_EQ(CEvalContext::PushFrame(&context, block, 0, nullptr), 1);  // a block inside it
  EvalWord* inner = context.topFrame;
  ASSERT_EQ(CEvalContext::PushFrame(&context, call, 2, AsCall(call)->args), 1);
  SetFrameEntry(context.topFrame, Op(u"+"));
  // The program scope ends the walk: the caller's return is not this program's.
  EXPECT_FALSE(CEvalContext::IsReturning(&context));
  // The saved frame pointer is still good because these four small frames fit in the 512 words a
  // context starts with, so the stack has not grown since. Now the returning block lies above the
  // program scope, and the walk meets it first.
  SetBlockProgress(inner, 0, BLOCK_FLAG_RETURNING);
  EXPECT_TRUE(CEvalContext::IsReturning(&context));
  CEvalContext::Destroy(&context);
  Drop(block);
  Drop(call);
}

TEST_F(Interpreter, EmptyListMapsToEmptyList) {
  // There is no element to make a call for, so + never sees the number 1 and the result is an
  // empty list, not an error.
  CalcValue* tree = Call(Op(u"+"), {List({}), Real(1)});
  CalcValue* r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_LIST);
  EXPECT_EQ(AsList(r)->itemCount, 0);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, ErrorOfOneElementEndsTheMapping) {
  // 1/{1,0,2} succeeds for the first element and gives error 4 for the second. The whole result is
  // then that error, not a list with an error inside.
  CalcValue* tree = Call(Op(u"/"), {Real(1), List({Real(1), Real(0), Real(2)})});
  CalcValue* r = EvalTree(tree);
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), 4);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, RunTimeEntryGivesEveryElementCallItsOwnCopy) {
  // The changes below are made to a private copy, so the NEG entry in the command table stays as
  // it was for other tests. The copy must not be freed here, since the frame that evaluates the
  // tree does that.
  CommandEntry* runtime = CopyRuntimeEntry(Op(u"NEG"));
  runtime->run = RunRecordEntry;
  // This flag has the list mapped. Without it the handler would run once with the whole list, not
  // three times.
  runtime->kindFlags |= CMD_LISTWISE;
  CalcValue* tree = Call(runtime, {List({Real(1), Real(2), Real(3)})});
  CalcValue* r = EvalTree(tree);  // the tree's frame frees the entry itself when it pops
  ASSERT_EQ(ValueTypeOf(r), VALUE_LIST);
  ASSERT_EQ(g_seenEntries.size(), 3u);
  // Each element call ran with a copy that its own frame freed (a freed copy's address may come
  // back for the next one).
  for (const CommandEntry* seen : g_seenEntries) EXPECT_NE(seen, runtime);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, BadArgumentTypeOnASymbolicArgumentKeepsTheCallSymbolic) {
  // + can't add a call to a number, but because that argument is symbolic the type error is turned
  // back into a call of + on the evaluated arguments.
  CalcValue* tree = Call(Op(u"+"), {Real(2), Unbound()});
  CalcValue* r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_CALL);
  EXPECT_EQ(AsCall(r)->entry, Op(u"+"));
  EXPECT_EQ(ValueCompare(r, tree), 0);
  EXPECT_NE(r, tree);  // a new node on the evaluated arguments
  Drop(r);
  ValueDestroyIfUnused(tree);

  // One level up the symbolic sum stays symbolic too.
  tree = Call(Op(u"*"), {Call(Op(u"+"), {Real(2), Unbound()}), Real(3)});
  r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_CALL);
  EXPECT_EQ(AsCall(r)->entry, Op(u"*"));
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, BadArgumentTypeOnValuesStaysAnError) {
  CalcValue* s = NewStringFromTextN(u"AB", -1, false);
  // A string is a finished value and not a symbolic one, so there is nothing to keep symbolic and
  // the type error stands.
  CalcValue* tree = Call(Op(u"-"), {s, Real(1)});
  CalcValue* r = EvalTree(tree);
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), ERROR_BAD_ARGUMENT_TYPE);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, LateBoundNameThatNothingBindsIsUnmatchControlWord) {
  // The call carries a name instead of a command entry, so what it refers to is settled during
  // evaluation. Nothing binds this name, and the resulting error passes out through the
  // surrounding +.
  CalcValue* name = NewNameValue(u"NOSUCHNAME", -1);
  CalcValue* call = NewCallValue(name, nullptr, 0);
  ValueDestroyIfUnused(name);
  CalcValue* tree = Call(Op(u"+"), {call, Real(1)});
  CalcValue* r = EvalTree(tree);
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), 51);
  EXPECT_EQ(U16(ErrorMessage(51)), u"Error: Unmatch control word");
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, UserVariableIsBoundByItsName) {
  ASSERT_EQ(StoreUserVariable(core_.get(), u"ABC", Real(5)), 1);
  CalcValue* name = NewNameValue(u"ABC", -1);
  CalcValue* call = NewCallValue(name, nullptr, 0);
  ValueDestroyIfUnused(name);
  CalcValue* tree = Call(Op(u"+"), {call, Real(1)});
  CalcValue* r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), 6);
  Drop(r);
  ValueDestroyIfUnused(tree);

  // := assigns the record through the entry's store handler.
  name = NewNameValue(u"ABC", -1);
  call = NewCallValue(name, nullptr, 0);
  ValueDestroyIfUnused(name);
  tree = Call(Op(u":="), {call, Real(9)});
  r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), 9);
  Drop(r);
  ValueDestroyIfUnused(tree);
  int32_t k = FindUserVariable(core_.get(), u"ABC");
  ASSERT_GE(k, 0);
  EXPECT_EQ(AsInt(core_->userVariables[k].value), 9);
  // InterpreterTest::TearDown has no step for user variables, so the test removes the record
  // itself. The index comes from the lookup just above.
  DeleteUserVariable(core_.get(), k);
}

TEST_F(Interpreter, ContinuationDeliversThePartInTheResultSlot) {
  CalcValue* tree = Call(&kAskPart, {Call(Op(u"+"), {Real(2), Real(3)})});
  CalcValue* r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), 1005);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, ControlEntryIsCalledAgainAndReceivesErrorsOfItsParts) {
  CalcValue* tree = Call(&kLoop3, {Call(Op(u"+"), {Real(2), Real(3)})});
  CalcValue* r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), 3);
  EXPECT_EQ(g_rounds, 4);
  Drop(r);
  ValueDestroyIfUnused(tree);

  // The counter still stands at 4. Without the reset the first call would already exceed the limit
  // of 3 and return 4 before the failing part was evaluated.
  g_rounds = 0;
  tree = Call(&kLoop3, {Call(Op(u"/"), {Real(2), Real(0)})});
  r = EvalTree(tree);
  EXPECT_EQ(AsInt(r), 1004);  // the caught error was 4
  Drop(r);
  ValueDestroyIfUnused(tree);
}

// A control statement that asks for its part once more on its last call (as LOOP does) must not
// change the value that RETURN hands down: the block gives 5, not the context slot.
TEST_F(Interpreter, ReturnThroughAControlStatementThatAsksAgainHandsTheReturnedValue) {
  // The returned value crosses three levels: the inner block, an endless loop and the outer block.
  // A RETURN that ended merely the inner block would keep the loop turning, and one that stopped
  // at the loop would let the outer block go on to 9.
  CalcValue* ret = Call(Op(u"RETURN"), {Call(Op(u"+"), {Real(2), Real(3)})});
  CalcValue* inner = NewBlockFromItems(&ret, 1);
  ValueDestroyIfUnused(ret);
  CalcValue* items[2] = {Call(&kLoopForever, {inner}), Real(9)};
  CalcValue* outer = NewBlockFromItems(items, 2);
  ValueDestroyIfUnused(items[0]);
  ValueDestroyIfUnused(items[1]);
  CalcValue* r = EvalTree(outer);
  ASSERT_EQ(ValueTypeOf(r), VALUE_REAL);
  EXPECT_EQ(AsInt(r), 5);
  Drop(r);
  ValueDestroyIfUnused(outer);
}

TEST_F(Interpreter, BlockGivesTheValueOfItsLastStatement) {
  // The statements give 2 and 7, so the value shows which of them the block hands back.
  CalcValue* items[2] = {Call(Op(u"+"), {Real(1), Real(1)}), Call(Op(u"+"), {Real(2), Real(5)})};
  CalcValue* block = NewBlockFromItems(items, 2);
  ValueDestroyIfUnused(items[0]);
  ValueDestroyIfUnused(items[1]);
  CalcValue* r = EvalTree(block);
  EXPECT_EQ(AsInt(r), 7);
  Drop(r);
  ValueDestroyIfUnused(block);
}

TEST_F(Interpreter, ErrorInABlockEndsIt) {
  // Had the block gone on after the failed division, the second statement would have given 7 in
  // place of error 4.
  CalcValue* items[2] = {Call(Op(u"/"), {Real(1), Real(0)}), Call(Op(u"+"), {Real(2), Real(5)})};
  CalcValue* block = NewBlockFromItems(items, 2);
  ValueDestroyIfUnused(items[0]);
  ValueDestroyIfUnused(items[1]);
  CalcValue* r = EvalTree(block);
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), 4);
  Drop(r);
  ValueDestroyIfUnused(block);
}

TEST_F(Interpreter, StoreOperatorsBuildAStoreCallOfTheTarget) {
  // The two operators take their operands in opposite order: := has the target first and ▶ has it
  // last. Both must reach the target's store handler with the evaluated value, here 5 and then 8.
  CalcValue* tree = Call(Op(u":="), {MakeCallNode(&kStoreTarget, nullptr, 0), Call(Op(u"+"), {Real(2), Real(3)})});
  CalcValue* r = EvalTree(tree);
  ASSERT_NE(g_stored, nullptr);
  EXPECT_EQ(AsInt(g_stored), 5);
  EXPECT_EQ(AsInt(r), 5);
  Drop(r);
  ValueDestroyIfUnused(tree);

  tree = Call(Op(u"▶"), {Real(8), MakeCallNode(&kStoreTarget, nullptr, 0)});
  r = EvalTree(tree);
  EXPECT_EQ(AsInt(g_stored), 8);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, StoreIntoSomethingThatIsNotAStorableNameIsBadArgumentType) {
  // A number as target, and a command without a store handler.
  for (CalcValue* target : {Real(3), Call(Op(u"+"), {Real(1), Real(2)})}) {
    // The tree takes over the target, which nobody else holds, so freeing the tree at the end of
    // each round frees the target too.
    CalcValue* tree = Call(Op(u":="), {target, Real(1)});
    CalcValue* r = EvalTree(tree);
    ASSERT_TRUE(ValueIsError(r));
    EXPECT_EQ(ErrorCodeOf(r), ERROR_BAD_ARGUMENT_TYPE);
    Drop(r);
    ValueDestroyIfUnused(tree);
  }
}

TEST_F(Interpreter, NegationOfAValueWithUnitsNegatesTheNumberInside) {
  const int8_t metre[3] = {0, 1, 1};
  CalcValue* units = NewUnitValue(u"m", 1, metre, 3, Real(2));
  ASSERT_EQ(ValueTypeOf(units), VALUE_UNITS);
  CalcValue* tree = Call(Op(u"NEG"), {units});
  CalcValue* r = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(r), VALUE_UNITS);
  // The number changes from 2 to -2, while the unit's text and its three factor bytes must come
  // through unchanged.
  EXPECT_EQ(AsInt(AsUnits(r)->value), -2);
  EXPECT_EQ(U16(AsUnits(r)->text), u"m");
  ASSERT_EQ(AsUnits(r)->factorBytes, 3);
  EXPECT_EQ(std::memcmp(UnitFactors(r), metre, 3), 0);
  Drop(r);
  ValueDestroyIfUnused(tree);
}

TEST_F(Interpreter, UndefinedRealsCompareEqualAndUnequal) {
  // Two separate objects are used so that equality can't come from comparing a value with itself.
  // They are held because both rounds of the loop put them into a tree that is then freed.
  CalcValue* u1 = static_cast<CalcValue*>(ValueAlloc(16));
  CalcValue* u2 = static_cast<CalcValue*>(ValueAlloc(16));
  RealValueFromBcd(u1, &kBcdUndefined);
  RealValueFromBcd(u2, &kBcdUndefined);
  ValueAddRef(u1);
  ValueAddRef(u2);
  // With undefined operands both comparisons give 1, so <> can't be worked out as the opposite of
  // ==.
  for (const char16_t* op : {u"==", u"<>"}) {
    CalcValue* tree = Call(Op(op), {u1, u2});
    CalcValue* r = EvalTree(tree);
    EXPECT_EQ(AsInt(r), 1) << ToUtf8(op);
    Drop(r);
    ValueDestroyIfUnused(tree);
  }
  Drop(u1);
  Drop(u2);
}

TEST_F(Interpreter, ErrorsThirtyAndSixtyFiveSetTheUserAbortFlag) {
  // Division by zero is an ordinary error and leaves the flag at 0, which shows that errors in
  // general do not set it.
  CalcValue* tree = Call(Op(u"/"), {Real(1), Real(0)});
  Drop(EvalTree(tree));
  ValueDestroyIfUnused(tree);
  EXPECT_EQ(core_->userAbort, 0);

  for (uint8_t code : {uint8_t{30}, uint8_t{65}}) {
    // The flag stays set after the first code, so it is cleared here. Otherwise the second code
    // would pass without setting anything.
    core_->userAbort = 0;
    CalcValue* error = MakeError(code);
    ValueAddRef(error);
    CalcValue* r = EvalTree(error);
    EXPECT_EQ(core_->userAbort, 1) << int(code);
    Drop(r);
    Drop(error);
  }
}

// ---- Depth: no machine stack per level ----

struct DeepRun {
  // Carries the tree and the result from one thread to the next. Both are held once by the thread
  // that made them, and ReleaseDeep gives those holds back.
  CalcValue* tree;
  CalcValue* result;
};

void* EvaluateDeep(void* arg) {
  auto* run = static_cast<DeepRun*>(arg);
  CEvalContext context;
  CEvalContext::Init(&context);
  run->result = Evaluate(run->tree, &context);
  ValueAddRef(run->result);
  CEvalContext::Destroy(&context);
  return nullptr;
}

void* BuildDeep(void* arg) {
  auto* run = static_cast<DeepRun*>(arg);
  const CommandEntry* plus = FindCommandEntry(u"+", CommandTable());
  CalcValue* tree = IntToObject(1, 1);
  // Each sum takes the previous one as its first argument, so the tree is 100000 levels deep on
  // the left. Its value is the starting 1 plus 100000 ones, which is 100001.
  for (int i = 0; i < 100000; ++i) tree = Call(plus, {tree, IntToObject(1, 1)});
  ValueAddRef(tree);
  run->tree = tree;
  return nullptr;
}

void* ReleaseDeep(void* arg) {
  auto* run = static_cast<DeepRun*>(arg);
  ValueRelease(run->tree);
  ValueRelease(run->result);
  return nullptr;
}

// Runs body on a thread with a stack of the given size and waits for it, so the steps of a test
// follow one another and need no locking. A failed ASSERT here leaves this helper but not the
// test, which is why the callers check for a null result afterwards.
void RunOnThread(void* (*body)(void*), void* arg, size_t stackBytes) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, arg), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(Interpreter, HundredThousandDeepTreeEvaluatesOnASmallStack) {
  DeepRun run{nullptr, nullptr};
  // Building and releasing follow the children with the machine stack; evaluating does not.
  RunOnThread(BuildDeep, &run, size_t{512} << 20);
  ASSERT_NE(run.tree, nullptr);
  // 256 KiB over 100000 levels is under 3 bytes a level, so an evaluator that recursed on the
  // machine stack even once per level would overflow.
  RunOnThread(EvaluateDeep, &run, size_t{256} << 10);
  ASSERT_NE(run.result, nullptr);
  EXPECT_EQ(AsInt(run.result), 100001);
  RunOnThread(ReleaseDeep, &run, size_t{512} << 20);
}

// An entry that evaluates another call of itself in a context of its own, as an EVALLIST argument
// or a call run in frames of its own does: no frame count bounds that recursion.
CalcValue* RunNested(const CommandEntry* entry, CalcValue**, int32_t) {
  CalcValue* inner = MakeCallNode(entry, nullptr, 0);
  ValueAddRef(inner);
  CalcValue* result = EvaluateObject(inner);
  // The result may belong to the inner call, so it is held before that call is released. The hold
  // is then given back without destroying the value, which still has to be returned.
  ValueAddRef(result);
  ValueRelease(inner);
  ValueDecRef(result);
  return result;
}
const CommandEntry kNested = Entry(u"NESTED", RunNested, 0, 0, 0, 0);

void* EvaluateNested(void* arg) {
  CalcValue* tree = MakeCallNode(&kNested, nullptr, 0);
  ValueAddRef(tree);
  *static_cast<CalcValue**>(arg) = EvalTree(tree);
  ValueRelease(tree);
  return nullptr;
}

TEST_F(Interpreter, EvaluationsNestedInContextsOfTheirOwnEndBeforeTheMachineStackDoes) {
  CalcValue* result = nullptr;
  // RunNested has no end condition, so the evaluator itself must stop the recursion within these 2
  // MiB. The innermost level gives the memory error and the levels above hand it on as their own
  // result.
  RunOnThread(EvaluateNested, &result, size_t{2} << 20);
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(ValueIsError(result));
  EXPECT_EQ(ErrorCodeOf(result), ERROR_INSUFFICIENT_MEMORY);
  Drop(result);
}

// ---- The evaluation of plots, tables and numeric views ----

TEST_F(Interpreter, EvaluateInNewContextGivesRealsAndUndefined) {
  // The zeroed holder tells the first evaluation to set its context up. Later calls find
  // initialised at 1 and reuse it, so the context has to be destroyed by hand once at the end.
  EvalHolder holder{};
  CalcValue* sum = Call(Op(u"+"), {Real(2), Real(3)});
  ValueAddRef(sum);
  BcdReal out{};
  EvaluateInNewContext(&out, &sum, &holder);
  EXPECT_EQ(BcdToInt(&out), 5);
  EXPECT_EQ(holder.initialised, 1);
  EvaluateInNewContext(&out, &sum, &holder);  // the context is cleared and used again
  EXPECT_EQ(BcdToInt(&out), 5);

  CalcValue* failing = Call(Op(u"/"), {Real(1), Real(0)});
  ValueAddRef(failing);
  EvaluateInNewContext(&out, &failing, &holder);
  // An ordinary error gives an undefined real but does not mark the holder as interrupted, so the
  // evaluation of 7 that follows still works.
  EXPECT_TRUE(BcdIsUndefined(&out));
  EXPECT_EQ(holder.interrupted, 0);

  CalcValue* seven = Real(7);
  ValueAddRef(seven);
  EvaluateInNewContext(&out, &seven, &holder);
  EXPECT_EQ(BcdToInt(&out), 7);
  CEvalContext::Destroy(&holder.context);
  Drop(sum);
  Drop(failing);
  Drop(seven);
}

TEST_F(Interpreter, InterruptedEvaluationInNewContextStaysUndefined) {
  EvalHolder holder{};
  // The error object stands in as an argument, so + passes it out just as if the evaluation had
  // been interrupted, with no key press needed.
  CalcValue* interrupted = MakeError(ERROR_INTERRUPTED);
  CalcValue* plus = Call(Op(u"+"), {interrupted, Real(1)});
  ValueAddRef(plus);
  BcdReal out{};
  EvaluateInNewContext(&out, &plus, &holder);
  EXPECT_TRUE(BcdIsUndefined(&out));
  EXPECT_EQ(holder.interrupted, 1);

  CalcValue* sum = Call(Op(u"+"), {Real(2), Real(3)});
  ValueAddRef(sum);
  // The mark in the holder outlasts the call: even 2+3 now gives undefined. A caller that goes
  // through many points with one holder gets nothing more after an interruption.
  EvaluateInNewContext(&out, &sum, &holder);
  EXPECT_TRUE(BcdIsUndefined(&out));  // nothing is evaluated any more
  CEvalContext::Destroy(&holder.context);
  Drop(plus);
  Drop(sum);
}

TEST_F(Interpreter, EvaluateObjectGivesConstantErrors) {
  CalcValue* tree = Call(Op(u"/"), {Real(1), Real(0)});
  CalcValue* r = EvaluateObject(tree);
  // The comparison is by address: MakeError gives the same object for the same code. The result is
  // therefore neither held nor released here.
  EXPECT_EQ(r, MakeError(4));
  ValueDestroyIfUnused(tree);
  CalcValue* three = Real(3);
  EXPECT_EQ(EvaluateObject(three), three);
  ValueDestroyIfUnused(three);
}

TEST_F(Interpreter, ContextStartsAndEndsEmpty) {
  CEvalContext context;
  CEvalContext::Init(&context);
  EXPECT_EQ(context.capacity, 512);
  EXPECT_EQ(context.used, 0);
  EXPECT_EQ(context.topFrame, nullptr);
  EXPECT_EQ(context.flags & EVAL_FLAG_ON_HELD, 0u);
  CalcValue* tree = Call(Op(u"+"), {Real(2), Real(3)});
  CalcValue* r = Evaluate(tree, &context);
  // A finished evaluation has popped its frames and put the empty value back in lastValue, so the
  // same context can take another tree.
  EXPECT_EQ(context.used, 0);
  EXPECT_EQ(context.topFrame, nullptr);
  EXPECT_EQ(context.lastValue, EmptyValue());
  // Evaluate is called directly here, without the hold that EvalTree adds, so the result is freed
  // as an unheld value and not with Drop.
  ValueDestroyIfUnused(r);
  ValueDestroyIfUnused(tree);
  CEvalContext::Destroy(&context);
}

TEST_F(Interpreter, FrameStackGrowsInStepsAndKeepsFramesValid) {
  CEvalContext context;
  CEvalContext::Init(&context);
  CalcValue* block = NewBlockFromItems(nullptr, 0);
  ValueAddRef(block);
  // A frame without arguments takes 4 words, so 200 of them use 800. That is more than the first
  // 512, so the stack must grow on the way.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(CEvalContext::PushFrame(&context, block, 0, nullptr), 1);
  EXPECT_EQ(context.used, 800);
  EXPECT_EQ(context.capacity % 512, 0);
  // Growth keeps room in reserve: at least 20 words must be free above the used part, which a
  // capacity of 1024 would meet with 224.
  EXPECT_GE(context.capacity - context.used, 20);
  int depth = 0;
  // Following the links from the top down must still find 200 frames, including those pushed
  // before the stack grew.
  for (EvalWord* f = context.topFrame; f; f = CEvalContext::FrameAt(&context, f)) ++depth;
  EXPECT_EQ(depth, 200);
  // The frames are still on the stack at this point. The block outlives them through the test's
  // own hold, which the Drop gives back.
  CEvalContext::Destroy(&context);
  Drop(block);
}

}  // namespace
}  // namespace langtest
