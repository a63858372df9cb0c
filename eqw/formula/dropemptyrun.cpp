/*
 * Deletes a run without characters or following space from a paragraph line, telling the edit
 * context first.
 */
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"

bool CFormula::DropEmptyRun(CEqw5Node* node, EqwEditContext* edit) {
  CEqw5NodeFormattedText* run = AsRun(node);
  if (!run || run->Count() != 0 || run->spaceAfter > 0) return false;
  CEqw5Node* line = run->parent;
  if (!line || line->KindCode() != EQW_KIND_PARAGRAPH_LINE) return false;
  // Neighbours within the paragraph only: an empty paragraph (a blank line) keeps its run.
  EqwCursor to;
  if (CEqw5NodeFormattedText* before = PreviousRunInParagraph(run))
    to.Init(before, -1);
  else if (CEqw5NodeFormattedText* after = NextRunInParagraph(run))
    to.Init(after, 0);
  else
    return false;
  if (edit) {
    // The notice must precede the delete, since the subtree test climbs parent pointers from each
    // position.
    edit->Hold();
    edit->SubtreeRemoved(run, to);
  }
  // A line whose only child is this run goes as a whole.
  if (line->firstChild == run && !run->next)
    delete line;
  else
    delete run;
  if (edit) edit->Release();
  return true;
}
