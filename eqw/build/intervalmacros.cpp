#include "eqw/build/intervalmacros.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// The templates in the notation code(operands): "a" and "b" are the first and second operand,
// numbers (hexadecimal where exactness matters) are constants.
constexpr const char* kTemplateTexts[INTERVAL_MACRO_COUNT] = {
    // 2000 e, 2001 π: the hulls of the two doubles next to each.
    "15(0x1.5bf0a8b145769p+1,0x1.5bf0a8b14576ap+1)",
    "15(0x1.921fb54442d18p+1,0x1.921fb54442d19p+1)",
    "a",                  // 2002 parenthesis
    "5(2(a,b))",          // 2003 not equal
    "3(b,a)",             // 2004 greater
    "4(b,a)",             // 2005 greater or equal
    "17(3(a,b),3(b,a))",  // 2006 less or greater
    "10(1,a)",            // 2007 reciprocal
    "26(10(a,47(7(1,48(a)))))",  // 2008 ASIN
    "10(1,20(a))",               // 2009 CSC
    "18(4(1,16(a)),2008(10(1,a)))",  // 2010 ACSC
    "9(2,26(47(10(7(1,a),6(1,a)))))",  // 2011 ACOS
    "10(1,21(a))",                     // 2012 SEC
    "18(4(1,16(a)),2011(10(1,a)))",    // 2013 ASEC
    "10(20(a),21(a))",                 // 2014 TAN
    "10(21(a),20(a))",                 // 2015 COT
    "26(10(1,a))",                     // 2016 ACOT
    "9(0.5,7(45(a),45(11(a))))",       // 2017 SINH
    "17(18(4(0,a),35(6(47(6(1,48(a))),a))),18(4(a,0),11(35(7(47(6(1,48(a))),a)))))",  // 2018 ASINH
    "9(0.5,6(45(a),45(11(a))))",                 // 2019 COSH
    "18(4(0,a),35(6(47(7(48(a),1)),a)))",        // 2020 ACOSH
    "34(2031(45(9(2,a)),1),2031(1,45(9(-2,a))))",  // 2021 TANH
    "9(0.5,35(10(6(1,a),7(1,a))))",              // 2022 ATANH
    "13(10,a)",                                  // 2023 ALOG
    "9(a,2023(b))",                              // 2024 a times ten to b
    "7(45(a),1)",                                // 2025 EXPM1
    "35(6(1,a))",                                // 2026 LNP1
    "22(b,a)",                                   // 2027 logarithm of a to the base b
    "10(9(a,b),100)",                            // 2028 %
    "10(9(100,7(b,a)),a)",                       // 2029 %CHANGE
    "10(9(100,b),a)",                            // 2030 %TOTAL
    "10(7(a,b),6(a,b))",                         // 2031 part of TANH
};

// Room for every node and operand slot of the texts above.
constexpr int kNodeRoom = 320;
constexpr int kSlotRoom = 320;

struct TemplateStore {
  IntervalNode nodes[kNodeRoom] = {};
  IntervalNode* slots[kSlotRoom] = {};
  const IntervalNode* roots[INTERVAL_MACRO_COUNT] = {};
  int nodeCount = 0;
  int slotCount = 0;

  IntervalNode* NewNode(uint8_t kind) {
    if (nodeCount == kNodeRoom) std::abort();  // the texts are fixed: this cannot happen twice
    IntervalNode* n = &nodes[nodeCount++];
    n->kind = kind;
    n->pooled = 0;
    return n;
  }

  static int OperandCount(const char* p) {
    int depth = 0, count = 1;
    for (; *p; ++p) {
      if (*p == '(') ++depth;
      if (*p == ')' && depth-- == 0) return count;
      if (*p == ',' && depth == 0) ++count;
    }
    return count;
  }

  IntervalNode* Parse(const char** text) {
    const char* p = *text;
    if (*p == 'a' || *p == 'b') {
      IntervalNode* v = NewNode(INTERVAL_NODE_VARIABLE);
      v->code = *p == 'a' ? 0 : 1;
      *text = p + 1;
      return v;
    }
    // A number followed by "(" is an operation code, any other number a constant.
    // from_chars, unlike strtod, does not depend on the locale's decimal mark.
    double number = 0;
    bool hex = p[0] == '0' && p[1] == 'x';
    const char* end = std::from_chars(p + (hex ? 2 : 0), p + std::strlen(p), number,
                                      hex ? std::chars_format::hex : std::chars_format::general)
                          .ptr;
    if (*end != '(') {
      IntervalNode* c = NewNode(INTERVAL_NODE_CONSTANT);
      c->value = number;
      *text = end;
      return c;
    }
    IntervalNode* op = NewNode(INTERVAL_NODE_OPERATION);
    op->code = static_cast<uint16_t>(number);
    p = end + 1;  // past "("
    int n = OperandCount(p);
    if (slotCount + n > kSlotRoom) std::abort();
    op->count = static_cast<uint16_t>(n);
    op->operands = &slots[slotCount];
    slotCount += n;
    for (int i = 0; i < n; ++i) {
      op->operands[i] = Parse(&p);
      ++p;  // past "," or ")"
    }
    *text = p;
    return op;
  }

  TemplateStore() {
    for (int i = 0; i < INTERVAL_MACRO_COUNT; ++i) {
      const char* p = kTemplateTexts[i];
      roots[i] = Parse(&p);
    }
  }
};

const TemplateStore& Templates() {
  static const TemplateStore store;
  return store;
}

}  // namespace

const IntervalNode* IntervalMacroTemplate(uint16_t code) {
  if (code < INTERVAL_MACRO_FIRST || code > INTERVAL_MACRO_LAST) return nullptr;
  return Templates().roots[code - INTERVAL_MACRO_FIRST];
}

IntervalNode* TakeMacroArgument(MacroArgumentRecord* record, uint32_t i) {
  if (i >= 2 || i >= record->count || !record->operands[i]) return nullptr;
  if (!record->used[i]) {
    record->used[i] = 1;
    return record->operands[i];
  }
  return CloneIntervalNode(record->operands[i]);
}
