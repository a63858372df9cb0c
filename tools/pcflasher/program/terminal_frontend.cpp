/*
 * Shows the tool's dialogs as curses panels and turns keys into calls on the dialog on top of a
 * stack. RunInTerminal prepares the screen, registers the one front end and runs the app, whose
 * modal dialogs then block in RunModal. Messages, the file dialog and lists run key loops of their
 * own, painted over the dialogs. These loops run the UI queue first, then draw, then wait briefly
 * for a key, so queued work goes on while the user is idle. A shared dirty flag decides whether
 * the dialogs are painted again.
 */
#include "tools/pcflasher/program/terminal_frontend.h"

#include <curses.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pcflasher/platform/window.h"

namespace terminal {
namespace {

using winhost::CDialog;
using winhost::Control;
using winhost::ControlCell;
using winhost::ControlKind;

constexpr int KEY_ESCAPE = 27;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER_CR = 10;
constexpr int KEY_ENTER_LF = 13;
// Terminals send Backspace as KEY_BACKSPACE, 127 or 8, so the typing code tests all three.
constexpr int KEY_DELETE_ASCII = 127;
// The whole field, brackets and end mark included, when the cell asks for no more than 3 columns:
// 18 leaves 15 for text.
constexpr int FIELD_WIDTH = 18;
constexpr int BAR_WIDTH = 30;

// Never returns an empty vector, which callers rely on when they take front() or back(). "" gives
// one empty line, and "a\n" gives just "a".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  if (out.empty()) out.push_back("");
  return out;
}

bool Focusable(const Control& c) {
  return c.enabled && c.kind != ControlKind::Static && c.kind != ControlKind::ProgressBar;
}

// What a control looks like on its row.
std::string Face(const Control& c) {
  switch (c.kind) {
    case ControlKind::Static: return c.text;
    case ControlKind::Button: return "< " + (c.text.empty() ? std::string("...") : c.text) + " >";
    case ControlKind::CheckBox: return std::string(c.checked ? "[x] " : "[ ] ") + c.text;
    case ControlKind::RadioButton: return std::string(c.checked ? "(*) " : "( ) ") + c.text;
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::DropList: {
      // The 3 columns taken off are the two brackets and the end mark, so the face is exactly as
      // wide as asked.
      size_t room = size_t((c.cell.width > 3 ? c.cell.width : FIELD_WIDTH) - 3);
      // A long text shows its end, where typing happens. With width 10 the room is 7, so
      // "firmware.bin" in an edit shows as "[are.bin_]".
      std::string shown = c.text.size() > room ? c.text.substr(c.text.size() - room) : c.text;
      shown.resize(room, '_');
      return "[" + shown + (c.kind == ControlKind::Edit ? "_" : "v") + "]";
    }
    case ControlKind::ProgressBar: {
      // At least 1, so an empty range doesn't divide by zero. For range 0 to 200 at position 50,
      // percent is 25 and 25 * 30 / 100 gives 7 filled columns.
      int span = std::max(1, c.rangeHigh - c.rangeLow);
      int percent = (c.position - c.rangeLow) * 100 / span;
      int filled = percent * BAR_WIDTH / 100;
      char pct[8];
      std::snprintf(pct, sizeof pct, " %3d%%", percent);
      return "[" + std::string(size_t(filled), '#') + std::string(size_t(BAR_WIDTH - filled), ' ') + "]" + pct;
    }
    case ControlKind::TabControl: {
      std::string s;
      // The selected tab carries a star: tabs A and B with A selected give "|*A | B |".
      for (size_t i = 0; i < c.items.size(); ++i) s += (int(i) == c.selected ? "|*" : "| ") + c.items[i] + " ";
      return s + "|";
    }
  }
  return c.text;
}

const char* IconTitle(winhost::MessageIcon icon) {
  switch (icon) {
    case winhost::MessageIcon::Error: return "Error";
    case winhost::MessageIcon::Warning: return "Warning";
    case winhost::MessageIcon::Information: return "Information";
    case winhost::MessageIcon::Question: return "Question";
    case winhost::MessageIcon::None: break;
  }
  return "Message";
}

// The patterns of a filter "Name (*.x)|*.x|Name|*.y;*.z||".
std::vector<std::string> FilterPatterns(const std::string& filter) {
  // Names and pattern lists alternate between the bars, so the odd fields hold the patterns. The
  // example above yields *.x, *.y and *.z.
  std::vector<std::string> fields, out;
  std::string field;
  for (char ch : filter) {
    if (ch == '|') {
      fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  fields.push_back(field);
  for (size_t i = 1; i < fields.size(); i += 2) {
    std::string p;
    // The added ';' closes the last pattern, so it needs no extra step after the loop.
    for (char ch : fields[i] + ";") {
      if (ch == ';') {
        // Drops the empty field that the closing "||" leaves.
        if (!p.empty()) out.push_back(p);
        p.clear();
      } else {
        p += ch;
      }
    }
  }
  return out;
}

// The windows below a popup are drawn again once it is gone.
struct RedrawAfter {
  // Points at the front end's dirty flag. Setting it in the destructor covers each return path of
  // a popup.
  bool* dirty;
  ~RedrawAfter() { *dirty = true; }
};

// Runs dialogs as nested blocking loops: a modal dialog opened from a click gets its own RunModal
// inside the outer one, and keys go to the last dialog on the stack.
class TerminalFrontEnd : public winhost::FrontEnd {
 public:
  void Opened(CDialog& dialog) override {
    stack_.push_back({&dialog, 0});
    FixFocus(stack_.back());
    dirty_ = true;
  }
  void Closed(CDialog& dialog, int) override {
    // Removes the dialog by address wherever it stands, not just from the top.
    stack_.erase(std::remove_if(stack_.begin(), stack_.end(), [&](const Open& o) { return o.dialog == &dialog; }),
                 stack_.end());
    dirty_ = true;
  }
  // Only sets the flag, so many changes between two passes cost a single repaint.
  void Changed(CDialog&, const Control&, winhost::ControlChange) override { dirty_ = true; }

  void RunModal(CDialog& dialog) override {
    while (!dialog.Ended()) {
      Pump();
      // Queued work may have ended the dialog, so this is tested again before waiting for a key.
      if (dialog.Ended()) break;
      // Taken after Pump, since work that opens a dialog grows the vector and would leave an
      // earlier reference dangling.
      Open& top = stack_.back();
      Draw();
      int key = getch();
      if (key == ERR) {
        // getch gives up after 50 ms, and 20 such waits make the second. Only waits without a key
        // count, so steady typing puts the poll off; the popup loops don't poll at all.
        if (++idle_ % 20 == 0)  // about once a second
          if (int change = winhost::PollDeviceChange()) top.dialog->DeviceChange(change > 0);
        continue;
      }
      Handle(top, key);
    }
  }

  int AskMessage(int, const std::string& text, winhost::MessageIcon icon, winhost::MessageButtons buttons) override {
    std::vector<std::pair<int, const char*>> choices;
    if (buttons == winhost::MessageButtons::Ok) choices = {{winhost::IDOK, "OK"}};
    if (buttons == winhost::MessageButtons::OkCancel) choices = {{winhost::IDOK, "OK"}, {winhost::IDCANCEL, "Cancel"}};
    if (buttons == winhost::MessageButtons::YesNo) choices = {{winhost::IDYES, "Yes"}, {winhost::IDNO, "No"}};
    RedrawAfter redraw{&dirty_};
    // Esc gives the last choice: Cancel, No, or OK when that is the only button. A new button set
    // needs its own line above, as back() requires a choice.
    int escape = choices.back().first;
    size_t chosen = 0;
    std::vector<std::string> lines = Wrap(text, std::max(20, COLS - 8));
    for (;;) {
      Pump();
      Draw();
      int width = 0;
      for (const auto& l : lines) width = std::max(width, int(l.size()));
      width = std::max(width + 4, 24);
      // Two frame rows, a blank row and the button row are added to the text.
      int height = int(lines.size()) + 4;
      WINDOW* w = Panel(height, width, IconTitle(icon));
      for (size_t i = 0; i < lines.size(); ++i) mvwaddstr(w, int(i) + 1, 2, lines[i].c_str());
      int x = 2;
      for (size_t i = 0; i < choices.size(); ++i) {
        std::string face = std::string("< ") + choices[i].second + " >";
        if (i == chosen) wattron(w, A_REVERSE);
        mvwaddstr(w, height - 2, x, face.c_str());
        if (i == chosen) wattroff(w, A_REVERSE);
        x += int(face.size()) + 2;
      }
      wrefresh(w);
      // Deleting the window leaves its picture on the screen, so the box stays visible while getch
      // waits, and the dialogs must be repainted when it goes.
      delwin(w);
      int key = getch();
      if (key == KEY_ENTER_CR || key == KEY_ENTER_LF || key == KEY_ENTER) return choices[chosen].first;
      if (key == KEY_ESCAPE) return escape;
      if (key == KEY_TAB || key == KEY_RIGHT || key == KEY_DOWN) chosen = (chosen + 1) % choices.size();
      // Adds the size less one instead of subtracting 1, as size_t can't go below zero: from 0 of
      // 2 it gives 1.
      if (key == KEY_BTAB || key == KEY_LEFT || key == KEY_UP) chosen = (chosen + choices.size() - 1) % choices.size();
    }
  }

  bool AskFile(const winhost::FileDialogRequest& request, std::string* path) override {
    RedrawAfter redraw{&dirty_};
    std::vector<std::string> patterns = FilterPatterns(request.filter);
    std::string typed;
    int selected = 0;
    for (;;) {
      // Read again on each pass, so files that appear or vanish show up while the dialog is open.
      std::vector<std::string> names = Listing(patterns);
      // The Down key below adds without a check, and the list may have shrunk; this brings the
      // index back into range.
      selected = std::clamp(selected, 0, std::max(0, int(names.size()) - 1));
      Pump();
      Draw();
      int height = std::min(LINES - 2, int(names.size()) + 6), width = std::min(COLS - 2, 72);
      WINDOW* w = Panel(height, width, "Open");
      std::error_code e;
      mvwaddnstr(w, 1, 2, ("Folder: " + std::filesystem::current_path(e).string()).c_str(), width - 4);
      // Scrolls just enough to keep the selection on the last row: with 17 rows and entry 20
      // selected, first is 4 and rows 4 to 20 show. The 5 rows kept back are the frame, the
      // folder, a blank and the file name.
      int rows = height - 5, first = std::max(0, selected - rows + 1);
      for (int i = 0; i < rows && first + i < int(names.size()); ++i) {
        if (first + i == selected) wattron(w, A_REVERSE);
        mvwaddnstr(w, 2 + i, 2, names[size_t(first + i)].c_str(), width - 4);
        if (first + i == selected) wattroff(w, A_REVERSE);
      }
      mvwaddnstr(w, height - 2, 2, ("File name: " + typed + "_").c_str(), width - 4);
      wrefresh(w);
      delwin(w);
      int key = getch();
      if (key == ERR) continue;
      if (key == KEY_ESCAPE) return false;
      if (key == KEY_UP && selected > 0) --selected;
      if (key == KEY_DOWN) ++selected;
      if (key == KEY_BACKSPACE || key == KEY_DELETE_ASCII || key == 8) {
        if (!typed.empty()) typed.pop_back();
      } else if (key >= 32 && key < 127) {
        typed += char(key);
      }
      if (key == KEY_ENTER_CR || key == KEY_ENTER_LF || key == KEY_ENTER) {
        // A typed name wins over the highlighted entry.
        std::string name = !typed.empty() ? typed : names.empty() ? "" : names[size_t(selected)];
        if (name.empty()) continue;
        if (name.back() == '/') name.pop_back();
        if (std::filesystem::is_directory(name, e)) {
          // Changes the current directory of the whole process, so the relative name returned
          // later resolves from the folder shown. Esc doesn't change it back.
          std::filesystem::current_path(name, e);
          typed.clear();
          selected = 0;
          continue;
        }
        *path = name;
        return true;
      }
    }
  }

 private:
  // The dialog is not owned; Opened adds the entry and Closed must remove it before the dialog
  // goes away.
  struct Open {
    CDialog* dialog;
    int focus;  // index into the dialog's controls
  };

  void Pump() {
    if (winhost::RunUiQueue()) dirty_ = true;
  }

  // Controls can be disabled or hold no focus at any time, so this runs before keys are handled
  // and when the top dialog is drawn. A usable focus stays where it is.
  static void FixFocus(Open& o) {
    const auto& controls = o.dialog->Controls();
    if (o.focus < int(controls.size()) && Focusable(controls[size_t(o.focus)])) return;
    Move(o, 1);
  }

  static void Move(Open& o, int step) {
    const auto& controls = o.dialog->Controls();
    int n = int(controls.size());
    // The last try is the starting control itself, so a lone focusable control keeps the focus; if
    // none qualifies, the focus is left unchanged.
    for (int i = 1; i <= n; ++i) {
      // The second % handles negative remainders: focus 0, step -1 and n 5 give -1, then 4.
      int at = ((o.focus + step * i) % n + n) % n;
      if (Focusable(controls[size_t(at)])) {
        o.focus = at;
        return;
      }
    }
  }

  void Handle(Open& top, int key) {
    CDialog& d = *top.dialog;
    FixFocus(top);
    const auto& controls = d.Controls();
    if (controls.empty()) return;
    const Control& c = controls[size_t(top.focus)];
    if (key == KEY_RESIZE) {
      // The repaint lays the dialogs out again from the new LINES and COLS.
      dirty_ = true;
    } else if (key == KEY_ESCAPE) {
      d.CloseBox();
    } else if (key == KEY_F(10)) {
      SystemMenu(d);
    } else if (key == KEY_TAB || key == KEY_DOWN || key == KEY_RIGHT) {
      Move(top, 1);
    } else if (key == KEY_BTAB || key == KEY_UP || key == KEY_LEFT) {
      Move(top, -1);
    } else if (key == KEY_ENTER_CR || key == KEY_ENTER_LF || key == KEY_ENTER) {
      // Enter presses what can be clicked and opens the list of a control that has entries; on an
      // edit field it does nothing.
      if (c.kind == ControlKind::Button || c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton)
        d.Click(c.id);
      else if ((c.kind == ControlKind::ComboBox || c.kind == ControlKind::DropList || c.kind == ControlKind::TabControl) &&
               !c.items.empty())
        DropList(d, c.id);
    } else if (key == ' ' && (c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton)) {
      d.Click(c.id);
    } else if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox) {
      // Edits a copy and hands the whole new text to the dialog, so the dialog makes the change
      // itself.
      std::string text = c.text;
      if (key == KEY_BACKSPACE || key == KEY_DELETE_ASCII || key == 8) {
        if (!text.empty()) text.pop_back();
      } else if (key >= 32 && key < 127) {
        text += char(key);
      } else {
        // Keys with no meaning here return before the flag is set and cost no repaint.
        return;
      }
      d.TypeText(c.id, text);
    }
    dirty_ = true;
  }

  // A control's list as a popup; Enter chooses, Esc keeps the choice.
  void DropList(CDialog& d, int id) {
    std::vector<std::string> items;
    int selected = 0;
    for (const auto& c : d.Controls())
      if (c.id == id) {
        // Copied, because Choose runs the UI queue, which may change the dialog's controls while
        // the popup is open.
        items = c.items;
        // A control with nothing selected has a negative index; the popup then starts on the first
        // entry.
        selected = std::max(0, c.selected);
      }
    int chosen = Choose(items, selected, "");
    if (chosen >= 0) d.SelectEntry(id, items[size_t(chosen)]);
  }

  void SystemMenu(CDialog& d) {
    std::vector<std::string> texts;
    // Parallel to texts, so the index Choose returns picks the command. Entries with command 0 go
    // into neither.
    std::vector<int> commands;
    for (const auto& e : d.SystemMenu())
      if (e.command != 0) {
        std::string t;
        for (char ch : e.text)
          if (ch != '&') t += ch;  // the accelerator mark
        texts.push_back(t);
        commands.push_back(e.command);
      }
    if (texts.empty()) return;
    int chosen = Choose(texts, 0, "Menu");
    if (chosen >= 0) d.Command(commands[size_t(chosen)]);
  }

  // Returns the chosen index, or -1 for Esc or an empty list, so callers act only on 0 and above.
  int Choose(const std::vector<std::string>& items, int selected, const char* title) {
    if (items.empty()) return -1;
    RedrawAfter redraw{&dirty_};
    for (;;) {
      Pump();
      Draw();
      int width = 12;
      for (const auto& i : items) width = std::max(width, int(i.size()) + 4);
      int height = std::min(LINES - 2, int(items.size()) + 2);
      WINDOW* w = Panel(height, std::min(width, COLS - 2), title);
      int rows = height - 2, first = std::max(0, selected - rows + 1);
      for (int i = 0; i < rows && first + i < int(items.size()); ++i) {
        if (first + i == selected) wattron(w, A_REVERSE);
        mvwaddstr(w, 1 + i, 2, items[size_t(first + i)].c_str());
        if (first + i == selected) wattroff(w, A_REVERSE);
      }
      wrefresh(w);
      delwin(w);
      int key = getch();
      if (key == KEY_ESCAPE) return -1;
      if (key == KEY_UP && selected > 0) --selected;
      if (key == KEY_DOWN && selected + 1 < int(items.size())) ++selected;
      if (key == KEY_ENTER_CR || key == KEY_ENTER_LF || key == KEY_ENTER) return selected;
    }
  }

  // A framed window in the middle of the screen; the caller draws into it and deletes it.
  static WINDOW* Panel(int height, int width, const std::string& title) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, even on a tiny screen.
    height = std::clamp(height, 3, std::max(3, LINES));
    width = std::clamp(width, 8, std::max(8, COLS));
    WINDOW* w = newwin(height, width, std::max(0, (LINES - height) / 2), std::max(0, (COLS - width) / 2));
    werase(w);
    box(w, 0, 0);
    if (!title.empty()) mvwaddnstr(w, 0, 2, (" " + title + " ").c_str(), width - 4);
    return w;
  }

  static std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> out;
    for (const auto& line : Lines(text)) {
      std::string rest = line;
      while (int(rest.size()) > width) {
        // The search includes position width, so a piece can fill the width exactly. "Did not
        // find" at width 10 breaks at the space at 7, into "Did not" and "find".
        size_t cut = rest.rfind(' ', size_t(width));
        // A word longer than the width is cut in the middle.
        if (cut == std::string::npos || cut == 0) cut = size_t(width);
        out.push_back(rest.substr(0, cut));
        // Drops the space at the break but keeps the character when a word was cut.
        rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
      }
      out.push_back(rest);
    }
    return out;
  }

  static std::vector<std::string> Listing(const std::vector<std::string>& patterns) {
    std::vector<std::string> dirs{"../"}, files;
    // With an error code, a folder that can't be opened gives just "../" instead of throwing.
    std::error_code e;
    for (const auto& entry : std::filesystem::directory_iterator(".", e)) {
      std::string name = entry.path().filename().string();
      if (entry.is_directory(e)) {
        dirs.push_back(name + "/");
        continue;
      }
      for (const auto& p : patterns)
        if (::fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
          files.push_back(name);
          // A file that matches several patterns is listed once.
          break;
        }
    }
    // Starts after "../" so the way up stays first.
    std::sort(dirs.begin() + 1, dirs.end());
    std::sort(files.begin(), files.end());
    dirs.insert(dirs.end(), files.begin(), files.end());
    return dirs;
  }

  // One line of a control at its place inside the frame. A text of several lines makes several
  // entries with the same index.
  struct Placed {
    int row, col;
    size_t index;
    std::string face;
  };

  // A negative row or column means the control has no cell and flows after the one before it.
  static bool InCell(const Control& c) { return c.cell.row >= 0 && c.cell.column >= 0; }

  // Places controls [first, end) in their cells from panel row `top`, each column as wide as its
  // widest face (and the width its cells ask); the number of rows the grid takes. The last control
  // of a row pushes nothing to its right, so it doesn't widen its column (a progress bar beside its
  // label leaves the browse buttons of the rows above where they are).
  static int PlaceGrid(const std::vector<Control>& controls, size_t first, size_t end, int top,
                       std::vector<Placed>* placed) {
    constexpr int GAP = 2;
    std::vector<int> widths;
    int rows = 0;
    std::vector<std::string> faces;
    for (size_t i = first; i < end; ++i) {
      const ControlCell& cell = controls[i].cell;
      // A grid row is one line high, so just the first line of a face is used.
      faces.push_back(Lines(Face(controls[i])).front());
      // Done before the last-of-row test, so a column holding only such controls still has a
      // position, with width 0.
      if (int(widths.size()) <= cell.column) widths.resize(size_t(cell.column) + 1, 0);
      rows = std::max(rows, cell.row + 1);
      bool lastOfRow = true;
      for (size_t k = first; k < end; ++k)
        if (controls[k].cell.row == cell.row && controls[k].cell.column > cell.column) lastOfRow = false;
      if (lastOfRow) continue;
      int& w = widths[size_t(cell.column)];
      w = std::max({w, int(faces.back().size()), cell.width});
    }
    std::vector<int> x(widths.size(), 0);
    // An empty column takes no gap either: widths 10, 0 and 6 start at 0, 12 and 12.
    for (size_t k = 1; k < widths.size(); ++k) x[k] = x[k - 1] + widths[k - 1] + (widths[k - 1] ? GAP : 0);
    for (size_t i = first; i < end; ++i) {
      const ControlCell& cell = controls[i].cell;
      placed->push_back({top + cell.row, x[size_t(cell.column)], i, faces[i - first]});
    }
    return rows;
  }

  // Every open dialog, the lower ones first, each a little further in.
  void Draw() {
    if (!dirty_) return;
    dirty_ = false;
    erase();
    // Sends the cleared screen now; otherwise getch would refresh it later and wipe the panels
    // drawn over it.
    refresh();
    for (size_t k = 0; k < stack_.size(); ++k) DrawDialog(stack_[k], int(k), k + 1 == stack_.size());
  }

  void DrawDialog(Open& o, int depth, bool top) {
    CDialog& d = *o.dialog;
    if (top) FixFocus(o);
    // Each level is narrower, to fit its indent: 100 columns give 84 at depth 0 and 80 at depth 1.
    int width = std::min(COLS - 2 * depth - 1, 84 - 4 * depth);
    std::vector<Placed> placed;
    // The place for the next flowing control; col above 0 means the row has been started.
    int row = 0, col = 0;
    const auto& controls = d.Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
      const Control& c = controls[i];
      if (InCell(c)) {
        if (col > 0) ++row;
        col = 0;
        size_t end = i + 1;
        // A run of cells is one grid as long as its row numbers don't go down; a lower one starts
        // a new grid underneath.
        while (end < controls.size() && InCell(controls[end]) && controls[end].cell.row >= controls[end - 1].cell.row)
          ++end;
        row += PlaceGrid(controls, i, end, row, &placed);
        // The loop's own ++i then moves to the first control after the grid.
        i = end - 1;
        continue;
      }
      if (c.kind == ControlKind::Static || c.kind == ControlKind::ProgressBar) {
        if (col > 0) ++row;
        col = 0;
        auto lines = Lines(Face(c));
        for (size_t l = 0; l < lines.size(); ++l) placed.push_back({row + int(l), 0, i, lines[l]});
        row += int(lines.size()) - 1;
        // Leaves the place just after the text, so a following field or button stands beside its
        // label.
        col = int(lines.back().size()) + 1;
        if (c.kind == ControlKind::ProgressBar || lines.size() > 1) {
          ++row;
          col = 0;
        }
        continue;
      }
      std::string face = Face(c);
      // Wraps a face that would cross the frame, but only on a started row, so one too wide for
      // any row doesn't leave a blank row first.
      if (col > 0 && col + int(face.size()) > width - 4) {
        ++row;
        col = 0;
      }
      placed.push_back({row, col, i, face});
      col += int(face.size()) + 1;
    }
    // Counts a started last row and the two frame rows, and stops at the screen's bottom.
    int height = std::min(LINES - depth, row + (col > 0 ? 1 : 0) + 2);
    WINDOW* w = newwin(std::max(3, height), width, depth, 2 * depth);
    werase(w);
    box(w, 0, 0);
    mvwaddnstr(w, 0, 2, (" " + d.Title() + " ").c_str(), width - 4);
    for (const auto& p : placed) {
      const Control& c = controls[p.index];
      bool focused = top && int(p.index) == o.focus && Focusable(c);
      attr_t attr = focused ? A_REVERSE : (!c.enabled && c.kind != ControlKind::Static ? A_DIM : A_NORMAL);
      wattron(w, attr);
      // Rows that would fall on or below the bottom frame are left out, and long faces are
      // clipped.
      if (p.row + 1 < height - 1) mvwaddnstr(w, p.row + 1, p.col + 2, p.face.c_str(), width - 3 - p.col);
      wattroff(w, attr);
    }
    wrefresh(w);
    delwin(w);
  }

  // Lowest dialog first; the last one takes the keys and shows the focus.
  std::vector<Open> stack_;
  bool dirty_ = true;
  unsigned idle_ = 0;
};

}  // namespace

int RunInTerminal(const std::function<void()>& app) {
  // How long curses waits after Esc for the rest of a key sequence. It must be set before initscr,
  // and a value from the environment wins.
  if (!std::getenv("ESCDELAY")) ::setenv("ESCDELAY", "25", 1);
  if (!initscr()) return 1;
  cbreak();
  noecho();
  // Makes arrows and F10 arrive as single KEY_ codes instead of sequences that start with Esc.
  keypad(stdscr, TRUE);
  timeout(50);  // the UI queue runs between keys
  curs_set(0);
  static TerminalFrontEnd frontEnd;
  winhost::SetFrontEnd(&frontEnd);
  // Restores the terminal from the exit hook, so an exit the app starts itself is covered as well
  // as the one below.
  winhost::SetExitHook([](int) { endwin(); });
  app();
  winhost::EndProcess(0);
}

}  // namespace terminal
