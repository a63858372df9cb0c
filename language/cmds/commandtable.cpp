/*
 * Looks up built-in commands by number, by name and by category. The lookups share one array,
 * kBuiltinEntries, and an entry's index there is its number, so pointers and numbers convert by
 * plain arithmetic. Name searches walk from a given start to the next empty name and return the
 * first match, which makes the order of the array part of the result. BuildCatalogueList returns
 * sorted numbers instead of pointers, with the CAS rows set apart by a base offset; BuiltinEntry
 * gives null for those.
 */
#include "language/cmds/commandtable.h"
#include "language/cas/cascommandtable.h"

#include <algorithm>

#include "core/stringutil.h"
#include "language/cmds/commandtable_data.h"
#include "language/cmds/handlers_scientific.h"
#include "numbers/bcdcomplex.h"

namespace {

constexpr char16_t FoldAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameUnit(char16_t a, char16_t b, bool exact) { return exact ? a == b : FoldAsciiLetter(a) == FoldAsciiLetter(b); }

bool NameEquals(const char16_t* typed, const char16_t* name, bool exact) {
  for (;; ++typed, ++name) {
    if (!SameUnit(*typed, *name, exact)) return false;
    // Both units are equal here, so a zero in name means that both texts ended together; "SIN"
    // against "SINH" has already failed at the H.
    if (*name == 0) return true;
  }
}

// The constants the constant entries stand for, by parameter. A real constant is the 16-byte
// number itself; none carries the heap flag, so they are never counted or freed.
constexpr BcdReal kPi = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0314159265359000ull);
constexpr BcdReal kE = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0271828182846000ull);
constexpr BcdReal kMaxReal = MakeBcdReal(BCD_KIND_POSITIVE, 499, BCD_NINES_12);
constexpr BcdReal kMinReal = MakeBcdReal(BCD_KIND_POSITIVE, -499, BCD_ONE_MANTISSA);
constexpr BcdComplex kImaginaryUnit = {MakeBcdReal(BCD_KIND_POSITIVE, 0, 0, VALUE_COMPLEX),
                                       MakeBcdReal(BCD_KIND_POSITIVE, 0, BCD_ONE_MANTISSA)};
// The order must follow the parameters of the RunConstant rows: MAXREAL 0, MINREAL 1, e 2, i and
// U+E003 3, π and PI 4.
const CalcValue* const kConstants[] = {
    reinterpret_cast<const CalcValue*>(&kMaxReal),       reinterpret_cast<const CalcValue*>(&kMinReal),
    reinterpret_cast<const CalcValue*>(&kE),             reinterpret_cast<const CalcValue*>(&kImaginaryUnit),
    reinterpret_cast<const CalcValue*>(&kPi),
};

// Catalogue order: a-z folded first, then by unit, then by entry number.
bool CatalogueBefore(uint32_t a, uint32_t b) {
  const char16_t* na = kBuiltinEntries[a].name;
  const char16_t* nb = kBuiltinEntries[b].name;
  int folded = CompareTextNoCase(na, nb);
  if (folded != 0) return folded > 0;  // the result is b's unit minus a's unit
  for (; *na && *na == *nb; ++na, ++nb) {
  }
  // Names that differ only in case are ordered by unit: "E" (0x45) comes before "e" (0x65).
  if (*na != *nb) return *na < *nb;
  return a < b;
}

// Not meant for category 0, which would match each entry whose second category is unused;
// BuildCatalogueList handles 0 before it calls this.
bool InCategory(const CommandEntry& e, uint8_t category) {
  return e.category == category || e.secondCategory == category;
}

}  // namespace

std::span<const CommandEntry> BuiltinEntries() { return {kBuiltinEntries, BUILTIN_ENTRY_COUNT}; }

const CommandEntry* BuiltinEntry(uint32_t number) {
  return number < BUILTIN_ENTRY_COUNT ? &kBuiltinEntries[number] : nullptr;
}

int32_t CommandEntryNumber(const CommandEntry* entry) {
  if (entry < kBuiltinEntries || entry >= kBuiltinEntries + BUILTIN_ENTRY_COUNT) return -1;
  return static_cast<int32_t>(entry - kBuiltinEntries);
}

const CommandEntry* FindCommandEntry(const char16_t* name, const CommandEntry* start) {
  if (!name || !start) return nullptr;
  for (const CommandEntry* e = start; !EntryIsEnd(e); ++e)
    if (NameEquals(name, e->name, (e->kindFlags & CMD_EXACT_CASE) != 0)) return e;
  return nullptr;
}

const CommandEntry* FindCommandByChar(char16_t c) {
  const char16_t name[2] = {c, 0};
  return FindCommandEntry(name, IdentifierTable());
}

// No word boundary is checked: text "SINH" with name "SIN" gives 3, so the caller has to prefer
// the longer name.
uint32_t MatchCommandName(const char16_t* text, const char16_t* name, bool exact) {
  if (!text || !name || !name[0]) return 0;
  uint32_t n = 0;
  for (; name[n]; ++n)
    if (!SameUnit(text[n], name[n], exact)) return 0;  // a terminator in text never matches a unit
  return n;
}

std::vector<uint32_t> BuildCatalogueList(uint8_t category, bool includeCasCommands) {
  std::vector<uint32_t> list;
  for (uint32_t start : {0u, KEYWORD_TABLE_START}) {
    for (uint32_t i = start; !EntryIsEnd(&kBuiltinEntries[i]); ++i) {
      const CommandEntry& e = kBuiltinEntries[i];
      // CMD_NOT_LISTED counts for category 0 alone, so HAngle stays out of the full catalogue but
      // appears under category 68.
      bool take = category == 0 ? (e.kindFlags & CMD_NOT_LISTED) == 0 : InCategory(e, category);
      if (take) list.push_back(i);
    }
  }
  std::sort(list.begin(), list.end(), CatalogueBefore);
  if (!includeCasCommands) return list;
  // The CAS commands follow, numbered from CAS_COMMAND_NUMBER_BASE, in their own name order.
  const auto cas = CasCommandRows();
  // Only the part from here on is sorted again, so the built-in commands stay ahead of the CAS
  // ones.
  const size_t first = list.size();
  for (uint32_t i = 0; i < cas.size(); ++i)
    if (category == 0 || CasEntryInCategory(cas[i], category)) list.push_back(CAS_COMMAND_NUMBER_BASE + i);
  std::sort(list.begin() + std::ptrdiff_t(first), list.end(), [&](uint32_t a, uint32_t b) {
    const int folded = CompareTextNoCase(cas[a - CAS_COMMAND_NUMBER_BASE].name, cas[b - CAS_COMMAND_NUMBER_BASE].name);
    return folded != 0 ? folded > 0 : a < b;
  });
  return list;
}

const CalcValue* CommandConstantValue(const CommandEntry* entry) {
  // The handler is what marks a constant entry; the two infinity rows use another handler and give
  // null.
  if (!entry || entry->run != RunConstant) return nullptr;
  if (entry->parameter < 0 || entry->parameter >= static_cast<int32_t>(std::size(kConstants))) return nullptr;
  return kConstants[entry->parameter];
}
