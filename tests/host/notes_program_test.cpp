// The note catalogue as a user drives it in the headless firmware: Shift+0 opens it, "New" asks
// for a name, OK opens the note editor on the new note and escape comes back to the catalogue,
// which now lists the note; with the picture build/pictures/u12-notes-headless.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint16_t> ReadDump(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint16_t> pixels;
  unsigned char b[2];
  while (in.read(reinterpret_cast<char*>(b), 2)) pixels.push_back(uint16_t(b[0] | b[1] << 8));
  return pixels;
}

TEST(NotesProgram, NewNoteOpensTheEditorAndTheCatalogueListsIt) {
  const fs::path dir = fs::temp_directory_path() / ("devicefw-notes-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path pictures = fs::path(DEVICEFW_BINARY_DIR) / "pictures";
  fs::create_directories(pictures);
  const std::string picture = (pictures / "u12-notes-headless.png").string();
  std::ofstream(dir / "s.txt") << "advance 1000\nkey ENTER\nidle\n"
                                  "dump empty.rgb555\n"
                                  "key 41\nkey 47\nidle\nadvance 500\n"
                                  "dump catalogue.rgb555\n"
                                  "tap 79 229\nidle\nadvance 500\n"
                                  "key ENTER\nidle\ntext Physics\nidle\nkey ENTER\nidle\nadvance 500\n"
                                  "tap 291 229\nidle\nadvance 500\nidle\n"
                                  "dump editor.rgb555\n"
                                  "key ESC\nidle\nadvance 500\n"
                                  "dump back.rgb555\nsnap "
                               << picture << "\nquit\n";
  const std::string cmd = "cd '" + dir.string() + "' && '" + DEVICEFW_BINARY_DIR +
                          "/host/devicefw' --headless --script s.txt --flash flash >out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<uint16_t> catalogue = ReadDump(dir / "catalogue.rgb555");
  const std::vector<uint16_t> editor = ReadDump(dir / "editor.rgb555");
  const std::vector<uint16_t> back = ReadDump(dir / "back.rgb555");
  ASSERT_EQ(catalogue.size(), 320u * 240u);
  ASSERT_EQ(back.size(), catalogue.size());
  auto at = [](const std::vector<uint16_t>& p, int x, int y) { return p[size_t(y) * 320 + size_t(x)]; };
  // The empty catalogue's first row is background; after the new note it is the selection's
  // colour across the row, and the screen between is the editor (another screen than both).
  const uint16_t background = at(catalogue, 160, 120);
  EXPECT_EQ(at(catalogue, 250, 28), background);
  EXPECT_NE(at(back, 250, 28), background);
  EXPECT_EQ(at(back, 250, 28), at(back, 200, 28));
  EXPECT_EQ(at(back, 160, 120), background);
  EXPECT_NE(editor, back);
  EXPECT_NE(editor, catalogue);
  fs::remove_all(dir);
}

}  // namespace
