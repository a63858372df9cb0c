// Reference rules: holders, constants, destruction order, deep copies and the saturated count.
#include <cstring>
#include <vector>

#include "numbers/valueconversions.h"
#include "values_support.h"

namespace {

using valuetest::Bits;
using valuetest::Int;
using valuetest::IsErrorCode;
using valuetest::ValuesTest;

// CAS values report their destruction here, so the order of releases can be seen.
std::vector<uint64_t> g_destroyed;
// Installed as the casDestroy hook by ValueRefTest, so it runs while the value is being freed; it
// keeps only the number in gen, since v must not be used afterwards.
void RecordCasDestroy(CasValue* v) { g_destroyed.push_back(v->gen); }

// Builds a CAS value whose gen is just a label for g_destroyed. It comes back unheld, so the
// caller has to put it in a container or destroy it.
CalcValue* NewCasMarker(uint64_t id) {
  auto* v = static_cast<CasValue*>(ValueAlloc(sizeof(CasValue)));
  ValueInitHeader(&v->head, VALUE_CAS);
  v->head.count = 0;
  v->reserved = 0;
  v->gen = id;
  return &v->head;
}

// Fixture for the reference tests: it empties g_destroyed and installs a service table whose only
// entry is the destroy hook. Clearing the log in SetUp matters because it is a global and would
// carry ids from one test to the next.
class ValueRefTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    g_destroyed.clear();
    ValueLanguageServices services = {};
    services.casDestroy = RecordCasDestroy;
    SetValueLanguageServices(&services);
  }
  // Undoes SetUp in reverse, removing the hook before the base class tears down.
  void TearDown() override {
    SetValueLanguageServices(nullptr);
    ValuesTest::TearDown();
  }
};

TEST_F(ValueRefTest, NewValuesStartUnheldAndCountTheirHolders) {
  CalcValue* v = Int(7);
  EXPECT_EQ(v->refCount, 0);
  EXPECT_EQ(v->typeByte & VALUE_HEAP_FLAG, VALUE_HEAP_FLAG);
  // ValueAddRef and ValueDecRef return the new count, here 0 to 1 to 2 and back to 1.
  EXPECT_EQ(ValueAddRef(v), 1);
  EXPECT_EQ(ValueAddRef(v), 2);
  EXPECT_EQ(ValueDecRef(v), 1);
  ValueRelease(v);  // the last holder frees it
}

TEST_F(ValueRefTest, DestroyingAListReleasesItsItemsFromTheLast) {
  CalcValue* list = NewList(3);
  // The markers get ids 1, 2, 3 in slots 0, 1, 2. The list is their only holder, so destroying it
  // takes each count from 1 to 0, and the log shows the order in which that happens.
  for (uint32_t i = 0; i < 3; ++i) ListSetItem(list, i, NewCasMarker(i + 1));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(AsList(list)->items[i]->refCount, 1);
  ValueDestroyIfUnused(list);
  EXPECT_EQ(g_destroyed, (std::vector<uint64_t>{3, 2, 1}));
}

TEST_F(ValueRefTest, AnItemHeldElsewhereOutlivesTheList) {
  CalcValue* list = NewList(2);
  CalcValue* kept = Int(5);
  // The test's own hold makes kept 1 and the list makes it 2, so destroying the list leaves 1. The
  // 6 has no holder but the list and goes with it.
  ValueAddRef(kept);
  ListSetItem(list, 0, kept);
  ListSetItem(list, 1, Int(6));
  ValueDestroyIfUnused(list);
  EXPECT_EQ(kept->refCount, 1);
  EXPECT_EQ(Bits(kept), 5u);
  ValueRelease(kept);
}

TEST_F(ValueRefTest, ConstantsAreNeverCountedOrFreed) {
  CalcValue* constants[] = {EmptyValue(), ErrorConstant(24), ErrorConstant(65), SharedSmallInteger(3),
                            SharedSmallInteger(-10)};
  for (CalcValue* c : constants) {
    // A copy of the header fields, compared after the calls below to show that none of them wrote
    // to the constant.
    CalcValue before = *c;
    // Both directions report 1, because a constant has no real count to move. The two releases
    // that follow would take a counted value from 1 past 0.
    EXPECT_EQ(ValueAddRef(c), 1);
    EXPECT_EQ(ValueDecRef(c), 1);
    ValueRelease(c);
    ValueRelease(c);
    ValueDestroyIfUnused(c);
    EXPECT_EQ(c->refCount, before.refCount);
    EXPECT_EQ(c->typeByte, before.typeByte);
    EXPECT_EQ(c->count, before.count);
  }
  // Error constants stay at count 1, no heap flag.
  EXPECT_EQ(ErrorConstant(24)->refCount, 1);
  EXPECT_EQ(ErrorConstant(24)->typeByte, VALUE_ERROR);
  // The empty value reads as the number 0.
  EXPECT_EQ(ValueTypeOf(EmptyValue()), VALUE_REAL);
  EXPECT_TRUE(BcdIsZero(AsReal(EmptyValue())));
  // Releasing the empty value of an unused list slot changes nothing.
  CalcValue* list = NewList(2);
  // Replacing slot 0 releases the shared empty value that NewList put there; slot 1 still holds it
  // when the list is destroyed.
  ListReplaceItem(list, 0, Int(1));
  ValueDestroyIfUnused(list);
}

TEST_F(ValueRefTest, DestroyIfUnusedFreesOnlyUnheldHeapValues) {
  CalcValue* held = Int(1);
  ValueAddRef(held);
  ValueDestroyIfUnused(held);
  // An integer takes one 16-byte pool block, so the pool count against start_ tells whether it was
  // freed: one more while held, back to the start after the last release.
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse + 1) << "a held value was freed";
  EXPECT_EQ(Bits(held), 1u);
  ValueRelease(held);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse);
  CalcValue* temp = Int(2);
  ValueDestroyIfUnused(temp);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse);
  ValueDestroyIfUnused(nullptr);
}

TEST_F(ValueRefTest, CountSaturatesInsteadOfWrapping) {
  CalcValue* v = Int(42);
  // 65536 is a full turn of a 16-bit counter: a wrapping count would read 0 here and make a value
  // with 65536 holders look unheld.
  for (uint32_t i = 0; i < 65536; ++i) ValueAddRef(v);
  EXPECT_EQ(v->refCount, VALUE_REF_SATURATED);
  for (uint32_t i = 0; i < 65536; ++i) ValueRelease(v);
  // Every holder has gone, but the count could not tell them apart: the value lives on.
  EXPECT_EQ(v->refCount, VALUE_REF_SATURATED);
  EXPECT_EQ(Bits(v), 42u);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse + 1);
  // At the saturated count ValueDestroyIfUnused would leave the block taken, so the count is set
  // to 0 by hand to make the value unheld again.
  v->refCount = 0;  // the test takes it back
  ValueDestroyIfUnused(v);
}

TEST_F(ValueRefTest, CountBelowTheLimitStillFreesOnTheLastRelease) {
  CalcValue* v = Int(1);
  // The counterpart of the saturation test: 65534 holders are still counted exactly, so the same
  // number of releases reaches 0 and frees the block.
  for (uint32_t i = 0; i < 65534; ++i) ValueAddRef(v);
  EXPECT_EQ(v->refCount, 65534);
  for (uint32_t i = 0; i < 65534; ++i) ValueRelease(v);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse);
}

TEST_F(ValueRefTest, AssignValueRefHoldsTheNewAndReleasesTheOld) {
  CalcValue* slot = nullptr;
  CalcValue* a = Int(1);
  CalcValue* b = Int(2);
  // The slot starts as null, so there is nothing to release and a goes from 0 to 1 with the slot
  // as its only holder.
  AssignValueRef(&slot, a);
  EXPECT_EQ(slot, a);
  EXPECT_EQ(a->refCount, 1);
  // With this hold b stands at 1 and the slot makes it 2. The same assignment drops a from 1 to 0,
  // so of the two blocks only b's is still in use.
  ValueAddRef(b);  // b kept by the test too
  AssignValueRef(&slot, b);
  EXPECT_EQ(slot, b);
  EXPECT_EQ(b->refCount, 2);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse + 1) << "a should have been freed";
  // Assigning the value already held keeps it alive.
  AssignValueRef(&slot, b);
  EXPECT_EQ(b->refCount, 2);
  // Gives up the test's hold, 2 to 1, so that assigning null to the slot releases the last one and
  // frees b.
  ValueRelease(b);
  AssignValueRef(&slot, nullptr);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse);
}

TEST_F(ValueRefTest, SlotSetCopyAndRelease) {
  CalcValue* v = Int(9);
  CalcValue* first = nullptr;
  CalcValue* second = nullptr;
  // The set makes the count 1 and the slot copy 2, sharing one object instead of duplicating it.
  // The two slot releases then bring it to 0, and the second frees it.
  ValueSlotSet(&first, v);
  ValueSlotCopy(&second, &first);
  EXPECT_EQ(second, v);
  EXPECT_EQ(v->refCount, 2);
  ValueSlotRelease(&first);
  EXPECT_EQ(v->refCount, 1);
  ValueSlotRelease(&second);
  CalcValue* none = nullptr;
  ValueSlotRelease(&none);
}

TEST_F(ValueRefTest, CopyOfAListSharesNothing) {
  CalcValue* inner = NewList(1);
  ListSetItem(inner, 0, Int(3));
  CalcValue* source = NewList(3);
  ListSetItem(source, 0, Int(1));
  ListSetItem(source, 1, NewStringFromTextN(u"ab", -1, false));
  ListSetItem(source, 2, inner);
  // ValueCopy works through nested lists, unlike ValueSlotCopy. The copy itself comes back unheld,
  // while its items have a count of 1, held by the new list alone.
  CalcValue* copy = ValueCopy(source);
  ASSERT_EQ(ValueTypeOf(copy), VALUE_LIST);
  EXPECT_EQ(copy->refCount, 0);
  ASSERT_EQ(AsList(copy)->itemCount, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_NE(AsList(copy)->items[i], AsList(source)->items[i]);
    EXPECT_EQ(AsList(copy)->items[i]->refCount, 1);
  }
  CalcValue* innerCopy = AsList(copy)->items[2];
  EXPECT_NE(AsList(innerCopy)->items[0], AsList(inner)->items[0]);
  // Changing the copy leaves the source alone.
  IntegerSetValue(AsList(copy)->items[0], 100, 0);
  AsString(AsList(copy)->items[1])->text[0] = u'z';
  IntegerSetValue(AsList(innerCopy)->items[0], 200, 0);
  EXPECT_EQ(Bits(AsList(source)->items[0]), 1u);
  EXPECT_EQ(AsString(AsList(source)->items[1])->text[0], u'a');
  EXPECT_EQ(Bits(AsList(inner)->items[0]), 3u);
  ValueDestroyIfUnused(copy);
  ValueDestroyIfUnused(source);
}

TEST_F(ValueRefTest, CopyKeepsTypeFlagsAndSetsTheHeapFlag) {
  CalcValue* copy = ValueCopy(SharedSmallInteger(2));  // the constant 2
  // The small integer constants are of type real, not integer, and lack the heap flag. The copy
  // has to gain it, or it could not be freed.
  EXPECT_EQ(copy->typeByte, VALUE_REAL | VALUE_HEAP_FLAG);
  EXPECT_TRUE(BcdSameValue(AsReal(copy), AsReal(SharedSmallInteger(2))));
  ValueDestroyIfUnused(copy);
  CalcValue* n = NewInteger(5, 0, -16, 3);
  CalcValue* nc = ValueCopy(n);
  EXPECT_EQ(nc->typeByte, n->typeByte);
  EXPECT_EQ(nc->count, n->count);
  EXPECT_EQ(Bits(nc), Bits(n));
  ValueDestroyIfUnused(nc);
  ValueDestroyIfUnused(n);
  // Copying an error constant succeeds and gives a heap value to free. A refused copy returns the
  // constant itself, which is why the refusal test compares pointers.
  CalcValue* e = ValueCopy(ErrorConstant(47));
  EXPECT_TRUE(ValueIsHeap(e));
  EXPECT_EQ(ErrorCodeOf(e), 47);
  ValueDestroyIfUnused(e);
}

TEST_F(ValueRefTest, CopyRefusesInterpreterOnlyTypes) {
  auto* c = static_cast<ContinuationValue*>(ValueAlloc(sizeof(ContinuationValue)));
  ValueInitHeader(&c->head, VALUE_CONTINUATION);
  c->next = nullptr;
  EXPECT_EQ(ValueCopy(&c->head), ErrorConstant(ERROR_INVALID_INPUT));
  // Inside a list the refusal is the whole copy's, and the partial copy is gone.
  CalcValue* list = NewList(2);
  ListSetItem(list, 0, Int(1));
  // The refused copy left c untouched, so it can go into the list, which now owns it and frees it
  // at the end.
  ListSetItem(list, 1, &c->head);
  EXPECT_EQ(ValueCopy(list), ErrorConstant(ERROR_INVALID_INPUT));
  ValueDestroyIfUnused(list);
}

TEST_F(ValueRefTest, CopyThatRunsOutOfMemoryLeavesNothingBehind) {
  CalcValue* source = NewList(3);
  // A string of 30 characters takes 8 + 2·30 = 68 bytes, too large for the 16-byte pools, so its
  // copy needs the heap.
  for (uint32_t i = 0; i < 3; ++i) ListSetItem(source, i, NewString(30));  // heap strings
  // The copy needs four heap blocks, one for the list and three for the strings. Allowing 0 to 3
  // requests makes a different one of the four fail each time.
  for (int allowed = 0; allowed < 4; ++allowed) {
    mirel::host::FailHeapAfter(allowed);
    CalcValue* copy = ValueCopy(source);
    mirel::host::FailHeapAfter(-1);
    EXPECT_TRUE(IsErrorCode(copy, ERROR_INSUFFICIENT_MEMORY)) << allowed;
  }
  ValueDestroyIfUnused(source);
}

// A late-bound call F(x, {x}) built by hand, in store form (one spare slot after the arguments).
CalcValue* NewStoreCall(CalcValue* name, CalcValue* a, CalcValue* b) {
  auto* call = static_cast<CallNodeValue*>(ValueAlloc(offsetof(CallNodeValue, args) + 3 * sizeof(CalcValue*)));
  ValueInitHeader(&call->head, VALUE_CALL);
  // Or-ed in, so that the bits ValueInitHeader put in the type byte stay.
  call->head.typeByte |= CALL_FLAG_STORE;
  // Counts the arguments only; the third slot allocated above is outside the count.
  call->head.count = 2;
  call->entry = nullptr;
  ValueSlotSet(&call->name, name);
  ValueSlotSet(&call->args[0], a);
  ValueSlotSet(&call->args[1], b);
  // A non-null marker, so the copy test can tell a cleared spare slot from one copied over.
  call->args[2] = reinterpret_cast<CalcValue*>(0x1);  // filled by the interpreter, never followed here
  return &call->head;
}

TEST_F(ValueRefTest, CopyOfACallNodeCopiesNameAndArguments) {
  // x ends up with two holders, the list inner and the call's first argument, so both a direct and
  // a nested occurrence are tested.
  CalcValue* x = Int(3);
  CalcValue* inner = NewList(1);
  ListSetItem(inner, 0, x);
  CalcValue* name = NewStringFromTextN(u"F", -1, false);  // stands in for a name value
  CalcValue* call = NewStoreCall(name, x, inner);
  CalcValue* copy = ValueCopy(call);
  ASSERT_EQ(ValueTypeOf(copy), VALUE_CALL);
  auto* c = reinterpret_cast<CallNodeValue*>(copy);
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(copy->typeByte, call->typeByte);
  EXPECT_NE(c->name, name);
  EXPECT_EQ(c->name->refCount, 1);
  EXPECT_NE(c->args[0], x);
  EXPECT_NE(c->args[1], inner);
  EXPECT_EQ(c->args[2], nullptr) << "the spare store slot is not carried over";
  EXPECT_FALSE(ValueContains(copy, x));
  EXPECT_TRUE(ValueContains(call, x));
  ValueDestroyIfUnused(copy);
  // Unsharing x from the call copies each occurrence, also inside the list argument.
  ValueAddRef(x);
  // x has three holders by now: the argument, the inner list and the test. Replacing both
  // occurrences leaves the test's one. Without that hold x would be freed with its last
  // occurrence, and the checks below would read a freed block.
  EXPECT_EQ(ValueUnshareSelf(call, x), call);
  EXPECT_FALSE(ValueContains(call, x));
  EXPECT_EQ(x->refCount, 1);
  ValueDestroyIfUnused(call);
  ValueRelease(x);
}

TEST_F(ValueRefTest, UnshareSelfRefusesFunctionsAndInterpreterTypes) {
  auto* c = static_cast<ContinuationValue*>(ValueAlloc(sizeof(ContinuationValue)));
  ValueInitHeader(&c->head, VALUE_CONTINUATION);
  c->next = nullptr;
  CalcValue* x = Int(1);
  // A refusal takes over neither argument, so the test still has to destroy both.
  EXPECT_EQ(ValueUnshareSelf(&c->head, x), ErrorConstant(ERROR_INVALID_INPUT));
  ValueDestroyIfUnused(&c->head);
  ValueDestroyIfUnused(x);
}

TEST_F(ValueRefTest, ContainsFindsTheSameObjectOnly) {
  CalcValue* x = Int(4);
  CalcValue* inner = NewList(1);
  ListSetItem(inner, 0, x);
  CalcValue* tree = NewList(2);
  ListSetItem(tree, 0, SharedSmallInteger(1));
  ListSetItem(tree, 1, inner);
  EXPECT_TRUE(ValueContains(tree, x));
  // The search starts with the value itself, so a tree contains itself. It compares addresses, so
  // another integer 4 is not found.
  EXPECT_TRUE(ValueContains(tree, tree));
  CalcValue* equal = Int(4);
  EXPECT_FALSE(ValueContains(tree, equal));
  EXPECT_FALSE(ValueContains(x, tree));
  ValueDestroyIfUnused(equal);
  ValueDestroyIfUnused(tree);
}

TEST_F(ValueRefTest, UnshareSelfReplacesOccurrencesByCopies) {
  CalcValue* x = NewList(1);
  ListSetItem(x, 0, Int(8));
  // The test's hold and the container's make 2. Unsharing puts a copy in slot 0 and drops x to 1,
  // so x can still be inspected.
  ValueAddRef(x);  // held by the test
  CalcValue* container = NewList(2);
  ListSetItem(container, 0, x);
  ListSetItem(container, 1, Int(9));
  EXPECT_EQ(ValueUnshareSelf(container, x), container);
  EXPECT_FALSE(ValueContains(container, x));
  EXPECT_EQ(x->refCount, 1);
  EXPECT_EQ(Bits(AsList(AsList(container)->items[0])->items[0]), 8u);
  // Unsharing a value from itself gives a copy and disposes of the unheld original.
  CalcValue* temp = NewList(1);
  ListSetItem(temp, 0, Int(1));
  // When container and value are the same object, the result is a new value instead of the
  // container changed in place. temp had no holders and is gone after this call, so only copy may
  // be used.
  CalcValue* copy = ValueUnshareSelf(temp, temp);
  EXPECT_EQ(ValueTypeOf(copy), VALUE_LIST);
  ValueDestroyIfUnused(copy);
  ValueDestroyIfUnused(container);
  ValueRelease(x);
}

}  // namespace
