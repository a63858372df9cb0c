// The editor over a CAS variable holding a vector: a vector of vectors is a matrix, anything else
// one column. Every change makes a new copy, which replaces the list's and is assigned back to
// the CAS variable.
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/homeerrorbox.h"
#include "home/matedit/matrixedit.h"
#include "language/cas/casbridge.h"

namespace matedit {
namespace {

// A row of count zeros.
void* ZeroRow(int32_t count) { return CasVectorBuild(count, nullptr, false); }

}  // namespace

// The object still belongs to the list entry, so callers don't release it, unlike what
// CasVectorElement hands them.
void* CMatrixEdit::CasObject() const {
  if (!list || record < 0 || uint32_t(record) >= list->count) return nullptr;
  const VariableListEntry& e = list->entries[record];
  return e.kind == VARIABLE_KIND_CAS ? e.value : nullptr;
}

int32_t CMatrixEdit::ReplaceCas(void* fresh) { return ReplaceCasRecord(list, record, fresh); }

void CMatrixEdit::LoadCasDimensions() {
  isCas = 1;
  void* cas = CasObject();
  const int32_t count = CasVectorCount(cas);
  bool vector = false;
  for (int32_t i = 0; i < count && !vector; ++i) {
    void* element = CasVectorElement(cas, i);
    // A negative count means the element is no vector. One such element makes the whole object a
    // column: [[1,2],3] is shown as 2 rows of 1.
    vector = CasVectorCount(element) < 0;
    CasValueRelease(element);
  }
  int32_t width = 1;
  if (!vector && count > 0) {
    void* first = CasVectorElement(cas, 0);
    // The first row alone sets the width.
    width = CasVectorCount(first);
    CasValueRelease(first);
  }
  // An empty vector, or a first row without elements, is nothing to edit: it becomes [[0]].
  if (count <= 0 || width <= 0) {
    // Set before ClearCas, which picks its shape by it and so builds [[0]] rather than [0]. The
    // second load then finds one row of one element and goes no deeper.
    isVector = 0;
    if (ClearCas()) LoadCasDimensions();
    rows = columns = 1;
    return;
  }
  isVector = vector ? 1 : 0;
  rows = count;
  columns = vector ? 1 : width;
}

int32_t CMatrixEdit::ClearCas() {
  if (isVector) return ReplaceCas(CasVectorBuild(1, nullptr, false));
  void* row = ZeroRow(1);
  const void* rowsOfOne[1] = {row};
  void* fresh = row ? CasVectorBuild(1, rowsOfOne, true) : nullptr;
  // The build doesn't take the row over, so it is released here.
  CasValueRelease(row);
  return ReplaceCas(fresh);
}

int32_t CMatrixEdit::InsertCas(int32_t index, int32_t column) {
  void* cas = CasObject();
  if (isVector) return column ? 0 : ReplaceCas(CasVectorWithZero(cas, index));
  if (!column) {
    // A plain zero goes in first and is then overwritten by a row of zeros: at index 1,
    // [[1,2],[3,4]] becomes [[1,2],0,[3,4]], then [[1,2],[0,0],[3,4]].
    void* fresh = CasVectorWithZero(cas, index);
    void* row = ZeroRow(columns);
    const bool ok = fresh && row && CasVectorSet(fresh, index, row);
    CasValueRelease(row);
    if (!ok) {
      CasValueRelease(fresh);
      return 0;
    }
    return ReplaceCas(fresh);
  }
  // The matrix is rebuilt row by row from an empty vector: each round appends a zero at r and
  // overwrites it with the widened row. At index 1, [[1,2],[3,4]] gives [[1,0,2]], then
  // [[1,0,2],[3,0,4]].
  void* fresh = CasVectorBuild(0, nullptr, true);
  for (int32_t r = 0; fresh && r < rows; ++r) {
    void* row = CasVectorElement(cas, r);
    void* wider = CasVectorWithZero(row, index);
    void* grown = wider ? CasVectorWithZero(fresh, r) : nullptr;
    CasValueRelease(fresh);
    // A failed step leaves fresh null, which ends the loop.
    fresh = grown && CasVectorSet(grown, r, wider) ? grown : nullptr;
    if (!fresh) CasValueRelease(grown);
    CasValueRelease(row);
    CasValueRelease(wider);
  }
  return ReplaceCas(fresh);
}

int32_t CMatrixEdit::DeleteCas(int32_t index, int32_t column) {
  void* cas = CasObject();
  // The only row or column: the object is cleared, never left empty.
  if (column ? columns == 1 : rows == 1) return ClearCas();
  if (!column) return ReplaceCas(CasVectorWithout(cas, index));
  // Rebuilt as in InsertCas, with shorter rows: without column 0, [[1,2],[3,4]] becomes [[2],[4]].
  void* fresh = CasVectorBuild(0, nullptr, true);
  for (int32_t r = 0; fresh && r < rows; ++r) {
    void* row = CasVectorElement(cas, r);
    void* narrower = CasVectorWithout(row, index);
    void* grown = narrower ? CasVectorWithZero(fresh, r) : nullptr;
    CasValueRelease(fresh);
    fresh = grown && CasVectorSet(grown, r, narrower) ? grown : nullptr;
    if (!fresh) CasValueRelease(grown);
    CasValueRelease(row);
    CasValueRelease(narrower);
  }
  return ReplaceCas(fresh);
}

int32_t CMatrixEdit::StoreCasText(const char16_t* text) {
  // Evaluated before any growth, so that a faulty text leaves the object's size alone.
  void* value = EvaluateCasCellText(text);
  if (!value) return 0;
  const int32_t r = AbsoluteRow(), c = AbsoluteColumn();
  bool ok = true;
  if (r >= rows) ok = InsertRowColumn(rows, 0) != 0;
  if (ok && !isVector && c >= columns) ok = InsertRowColumn(columns, 1) != 0;
  // Fetched only now, because growing replaces the record's object.
  void* cas = CasObject();
  if (ok && isVector) {
    ok = CasVectorSet(cas, r, value);
  } else if (ok) {
    void* row = CasVectorElement(cas, r);
    ok = row && CasVectorSet(row, c, value) && CasVectorSet(cas, r, row);
    CasValueRelease(row);
  }
  CasValueRelease(value);
  if (ok) ReplaceCas(cas);
  return ok ? 1 : 0;
}

}  // namespace matedit
