// INPUT's form: a standard message window whose fields the command laid out, built over the fixed
// window record; its edits go back to the command, its end to whoever waits for it.
#include "ui/services/commandform.h"

#include <memory>
#include <string>
#include <vector>

#include "language/cmds/commandwindows.h"
#include "ui/fonts/measuretext.h"
#include "ui/forms/dialog.h"
#include "ui/forms/messagewindow.h"
#include "ui/windows/window.h"

namespace {

constexpr int32_t FORM_TOP = TITLE_STRIP_HEIGHT + 6;  // the first row, below the title strip
constexpr int32_t FORM_ROW_PITCH = 20;

// Everything the open window points to: the description refers to the fields, and these refer to
// the strings. It lives on the heap at a fixed address that the window keeps in ownerData, and
// FormDestroyed deletes it.
struct FormRecord {
  std::u16string title;
  std::vector<std::u16string> labels, helps, texts, resets;
  std::vector<CommandFormField> given;
  std::vector<MessageField> fields;
  MessageWindowDescription description;
  CommandFieldCommit commit = nullptr;
  CommandWaiter waiter;
};

FormRecord* RecordOf(CMessageWindow* window) { return reinterpret_cast<FormRecord*>(window->ownerData); }

int32_t FormEvent(CMessageWindow* window, int32_t event, intptr_t value) {
  FormRecord* record = RecordOf(window);
  if (!record) return 0;
  switch (event) {
    case MESSAGE_EVENT_LOAD:
      // Initial values come from the record's own strings. The text pointers inside "given" are
      // the caller's and may no longer be valid once the form is open.
      for (size_t i = 0; i < record->given.size(); ++i) {
        if (record->given[i].kind == COMMAND_FIELD_REAL)
          window->Field(uint32_t(i))->value = record->given[i].real;
        else
          window->SetFieldText(uint32_t(i), record->texts[i].c_str());
      }
      return 0;
    case MESSAGE_EVENT_VALIDATE: {
      auto* edit = reinterpret_cast<MessageFieldEdit*>(value);
      // The command judges the edit and its answer becomes the refusal. Without a commit function
      // the refusal is left as it was.
      if (record->commit) edit->refusal = record->commit(record->waiter.data, int32_t(edit->index), edit->text, edit->real);
      return 0;
    }
    default:
      return 0;
  }
}

// A window closed without an answer (every pop-up closed at once) is a cancel.
void FormDestroyed(CMessageWindow* window) {
  FormRecord* record = RecordOf(window);
  if (!record) return;
  // Has no effect when FormClose has already reported, because the waiter passes on only the first
  // result.
  record->waiter.Tell(0);
  // Cleared before the delete, so that an event arriving later finds no record and returns early.
  window->ownerData = 0;
  delete record;
}

// Reports the outcome but keeps the record, since the window still uses its strings until
// FormDestroyed runs.
int32_t FormClose(CMessageWindow* window, int32_t accepted) {
  if (FormRecord* record = RecordOf(window)) record->waiter.Tell(accepted ? 1 : 0);
  return 1;
}

}  // namespace

// Copies all the caller's texts into a record, then describes the window in terms of that record.
// Returns 0 without telling the waiter when there are no fields or no window can be made, so the
// caller must handle that case itself.
int32_t ShowCommandForm(const char16_t* title, const CommandFormField* fields, int32_t count, int32_t singleField,
                        CommandFieldCommit commit, CommandWindowClosed closed, void* data) {
  if (count <= 0) return 0;
  auto record = std::make_unique<FormRecord>();
  record->title = title ? title : u"";
  record->given.assign(fields, fields + count);
  record->fields.resize(size_t(count));
  auto text = [](const char16_t* t) { return std::u16string(t ? t : u""); };
  for (int32_t i = 0; i < count; ++i) {
    record->labels.push_back(text(fields[i].label));
    record->helps.push_back(text(fields[i].help));
    record->texts.push_back(text(fields[i].text));
    record->resets.push_back(text(fields[i].resetText));
  }
  // Pointers are taken in a second pass, after all strings are stored. Growing a vector moves its
  // strings, and a short string keeps its characters inside itself, so a pointer taken earlier
  // could dangle.
  for (int32_t i = 0; i < count; ++i) {
    const CommandFormField& c = fields[i];
    MessageField& f = record->fields[size_t(i)];
    f.kind = c.kind == COMMAND_FIELD_REAL ? MESSAGE_FIELD_NUMBER : MESSAGE_FIELD_TEXT;
    f.x = c.x;
    // Rows count from 0 at a pitch of 20, so row 2 starts 40 below FORM_TOP.
    f.y = FORM_TOP + c.row * FORM_ROW_PITCH;
    f.width = c.width;
    f.label = record->labels[size_t(i)].c_str();
    f.labelWidth = c.labelWidth;
    f.helpText = record->helps[size_t(i)].c_str();
    f.hasReset = c.hasReset;
    f.defaultValue = c.reset;
    f.resetText = record->resets[size_t(i)].c_str();
  }
  MessageWindowDescription& d = record->description;
  d.flags = MESSAGE_WINDOW_MODAL | (singleField ? MESSAGE_WINDOW_SINGLE_FIELD : 0);
  d.fieldCount = uint32_t(count);
  d.fields = record->fields.data();
  d.callback = FormEvent;
  d.close = FormClose;
  d.destroyed = FormDestroyed;
  d.title = title ? record->title.c_str() : nullptr;
  record->commit = commit;
  record->waiter.closed = closed;
  record->waiter.data = data;
  // From here the window's callbacks own the record through the raw pointer. Only a failed
  // creation deletes it here.
  FormRecord* owned = record.release();
  if (!CreateMessageWindow(&owned->description, reinterpret_cast<uintptr_t>(owned))) {
    delete owned;
    return 0;
  }
  return 1;
}

// A null text measures 0.
int32_t MeasureDialogText(const char16_t* text) {
  int32_t width = 0;
  if (text) MeasureText(nullptr, text, &width, nullptr, FORM_SMALL_FONT, 1 << 20, 1 << 20, 0, 0, 0);
  return width;
}
