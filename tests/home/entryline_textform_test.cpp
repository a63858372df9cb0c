// The entry line's content in its stored forms: the saved-formula string read back unit for unit,
// and the record in a view's state stream against an independent builder, restored only where
// the owning view takes the text.
#include "tests/home/entryline_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "eqw/formula/formula.h"
#include "tests/support/oracle.h"
#include "ui/fonts/drawtext.h"
#include "ui/windows/recordstream.h"

namespace hometest {
namespace {

TEST_F(EntryLineTest, SavedContentTextReadsBackUnitForUnit) {
  // Each content is typed piece by piece: control units, backslashes, nested templates.
  const std::vector<std::vector<const char16_t*>> contents = {
      {u"a\u0001b\u001Fc"},
      {u"x\\y\\\\"},
      {u"2", u"/", u"3", u"^", u"4"},
      {u"(", u"1", u"/", u"\u0001", u")", u"\u00B2"},
      {u"12", u"\\", u"+", u"\u001F"},
  };
  for (const auto& pieces : contents) {
    line_->SetText(nullptr);
    for (const char16_t* piece : pieces) ASSERT_EQ(Type(piece, INSERT_NO_ANS), 1);
    const std::u16string typed = Text();
    if (pieces.size() == 1) {
      EXPECT_EQ(typed, pieces[0]);  // kept as typed, controls included
    }
    SCOPED_TRACE(std::string(typed.begin(), typed.end()));
    const std::u16string saved = Owned(line_->SavedContentText());
    // Printable: every unit below U+0020 escaped, every backslash doubled.
    for (char16_t u : saved) EXPECT_GE(u, 0x20);
    if (typed.find(u'\u0001') != std::u16string::npos) {
      EXPECT_NE(saved.find(u"\\1"), std::u16string::npos);
    }
    if (typed.find(u'\u001F') != std::u16string::npos) {
      EXPECT_NE(saved.find(u"\\v"), std::u16string::npos);
    }
    if (typed.find(u'\\') != std::u16string::npos) {
      EXPECT_NE(saved.find(u"\\\\"), std::u16string::npos);
    }
    CCommandLine other(gDesktop);
    other.SetContentFromSavedText(saved.c_str());
    EXPECT_EQ(Owned(other.SavedContentText()), saved);
    EXPECT_EQ(Owned(other.CopyText()), typed);
    EXPECT_EQ(other.CursorPosition(), line_->CursorPosition());
  }
  // A string that is no saved formula gives an empty formula.
  line_->SetContentFromSavedText(u"not a formula");
  ASSERT_NE(line_->Formula(), nullptr);
  EXPECT_EQ(Text(), u"");
  // A plain line's saved text is its text.
  line_->UsePlainText(u"a\\b");
  EXPECT_EQ(Owned(line_->SavedContentText()), u"a\\b");
}

// A view that takes the entry text by lending itself the line, or refuses it.
class EditingView : public Cwindow {
 public:
  EditingView(Cbitmap* parent, bool accepts) : Cwindow(parent, 0, 20, 320, 170), accepts_(accepts) {}
  int32_t BeginEdit(void* record) override {
    if (!accepts_) return 0;
    EntryLine()->BeginFieldEdit(this, nullptr, nullptr, static_cast<WindowEvent*>(record), 0, 0, nullptr, 1, 0);
    return 1;
  }

 private:
  bool accepts_;
};

std::vector<uint8_t> Written(CCommandLine* line) {
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  line->TransferViewState(&measure, nullptr);
  std::vector<uint8_t> bytes(measure.size);
  RecordStream write = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
  line->TransferViewState(&write, nullptr);
  EXPECT_FALSE(RecordStreamFailed(write));
  return bytes;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    s += two;
  }
  return s;
}

TEST_F(EntryLineTest, ViewStateRecordsMatchAnIndependentBuilder) {
  struct Case {
    bool shown, formula;
    const char16_t* text;
    int32_t cursor;
    uint32_t fonts;
  } cases[] = {
      {true, false, u"12", 1, 2}, {true, true, u"2+3", 3, 1}, {false, false, u"hidden", 0, 3},
      {true, false, u"", 0, 0},   {true, true, u"\u03C0\u00B2", 1, 0},
  };
  std::ostringstream file, ours;
  for (const Case& c : cases) {
    if (c.formula) {
      line_->SetText(nullptr);
      Type(c.text, INSERT_NO_ANS);
      line_->SetEditLineCursor(c.cursor);
    } else {
      line_->UsePlainText(c.text);
      line_->SetPlainCursor(c.cursor);
    }
    line_->SetFlags(ENTRY_FONT_SMALL, c.fonts & 1);
    line_->SetFlags(ENTRY_FONT_LARGE, c.fonts & 2);
    if (c.shown)
      line_->Show();
    else
      line_->Hide();
    file << c.shown << " " << c.cursor << " " << c.fonts << " ";
    for (const char16_t* p = c.text; *p; ++p) file << (p == c.text ? "" : ",") << std::hex << int(*p) << std::dec;
    file << "\n";
    ours << Hex(Written(line_)) << "\n";
  }
  const std::string path = testsupport::TempCaseFile("view-state");
  std::ofstream(path) << file.str();
  auto built = testsupport::RunOracle("tests/home/oracles/view_state.py", path);
  std::remove(path.c_str());
  ASSERT_EQ(built.exitCode, 0) << built.output;
  EXPECT_EQ(ours.str(), built.output);
}

TEST_F(EntryLineTest, AViewStateIsRestoredOnlyWhereTheViewTakesTheText) {
  line_->Show();
  line_->UsePlainText(u"+5x");
  line_->SetPlainCursor(2);
  const std::vector<uint8_t> bytes = Written(line_);
  for (bool accepts : {false, true}) {
    SCOPED_TRACE(accepts);
    SetRpnSetting(false);
    line_->SetText(nullptr);
    Type(u"7", INSERT_NO_ANS);
    EditingView view(gDesktop, accepts);
    RecordStream read = MakeRecordStream(STREAM_READ, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    line_->TransferViewState(&read, &view);
    EXPECT_FALSE(RecordStreamFailed(read));
    if (accepts) {
      EXPECT_EQ(line_->Owner(), &view);
      EXPECT_EQ(Text(), u"7+5x");  // typed at the caret, never after "Ans"
      EXPECT_EQ(line_->CursorPosition(), 2);
      line_->EndFieldEdit(&view);
    } else {
      EXPECT_EQ(Text(), u"7");
    }
  }
}

}  // namespace
}  // namespace hometest
