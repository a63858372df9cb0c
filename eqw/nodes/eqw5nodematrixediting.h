// The handle cells of an editable matrix: text nodes that show "±" and hold no characters. Typing
// on a handle adds or removes rows and columns, or grows the matrix by a cell for the typed text.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5nodetext.h"

class CEqw5NodeMatrix;
struct EqwNodeStream;

enum EqwHandleKind : int32_t {
  EQW_HANDLE_ROW = 0,
  EQW_HANDLE_COLUMN = 1,
  EQW_HANDLE_CORNER = 2,
};

class CEqw5NodeMatrixEditing : public CEqw5NodeText {
 public:
  explicit CEqw5NodeMatrixEditing(int32_t handleKind) : handleKind(handleKind) {}
  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  // 0 consumed, 1 refused, 2 the matrix grew and the caret is in the new cell for the text.
  int InsertText(const char16_t* text, EqwEditContext* edit) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  // The row of a row handle, the column of a column handle, 0 for the corner.
  int32_t HandleIndex() const;
  CEqw5NodeMatrix* Matrix() const;

  int32_t handleKind;

 private:
  int Delete(EqwEditContext* edit, bool backward);
};
