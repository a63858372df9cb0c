// The program editor in the built simulator: Shift+Apps opens the program catalogue, "New" names a
// program, the editor takes its text, Check finds no error, Home stores it and the home screen
// runs its function; the catalogue's Run asks for the argument and shows the result.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/filestore.h"
#include "core/programs/programstore.h"
#include "language/program/program.h"
#include "platform/mirel/mirel_host.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Soft keys are 53 pixels wide along the bar at y 219-239; taps one turn apart.
std::string SoftKeyTap(int key) { return "advance 600\ntap " + std::to_string(26 + 53 * key) + " 230\nidle\n"; }

class ProgramEditorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-h9-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Run(const std::string& script, const std::string& options = "") {
    std::ofstream((dir_ / "s.txt").string()) << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash " + options +
                            " --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    out_ = Bytes("out.txt");
    err_ = Bytes("err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in((dir_ / name).string(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string out_, err_;
};

TEST_F(ProgramEditorProgram, NewProgramTypedCheckedStoredAndRunFromHomeAndCatalogue) {
  const std::string catalogue = PicturePath("h9-catalogue.png"), editor = PicturePath("h9-editor.png"),
                    home = PicturePath("h9-home.png");
  const std::string script =
      "advance 1000\ntap 300 230\nidle\n"      // the language list's OK
      "key SHIFT\nkey 0\nidle\n" +             // Shift+Apps: the program catalogue
      SoftKeyTap(1) +                          // New
      "insert MYPROG\nidle\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nidle\n"
      "insert EXPORT SQ(X) BEGIN RETURN X^2; END;\nidle\n"
      "snap " + editor + "\nhash\n" + SoftKeyTap(5) +  // Check
      "key ENTER\nidle\nkey HOME\nidle\n"
      "insert SQ(3)\nkey ENTER\nidle\nsnap " + home + "\nhash\n"
      "key SHIFT\nkey 0\nidle\nadvance 600\nidle\nsnap " + catalogue + "\nhash\n" +
      SoftKeyTap(5) +                          // Run: the argument form
      "insert 4\nidle\nkey ENTER\nidle\n" + SoftKeyTap(5) + "quit\n";
  ASSERT_EQ(Run(script), 0) << err_;
  EXPECT_NE(err_.find("[MSGBOX] No errors in the program"), std::string::npos) << err_;
  EXPECT_NE(err_.find("[MSGBOX] 16"), std::string::npos) << err_;
  EXPECT_EQ(out_, "hash 9f92b6b7\nhash c5cfb9d5\nhash 006b1df4\n")
      << "pictures: " << editor << " " << home << " " << catalogue;

  // The program's file read back by the program store holds the typed text.
  ASSERT_TRUE(mirel::host::SetFlashFolder((dir_ / "flash").string()));
  FileStoreReset();
  ProgramRecord read{};
  ProgramInitFromFile(&read, u"MYPROG", 1);
  const char16_t* source = ProgramGetSource(&read);
  EXPECT_EQ(std::u16string(source ? source : u""), u"EXPORT SQ(X) BEGIN RETURN X^2; END;");
  ProgramDestroy(&read);
}

// The Vars key on a program's exported variables: its submenu shows the three fixed rows, then the
// two variables; the last one picked is typed and evaluates to its value. The remembered Vars
// variant is set between two starts, as no menu switches the Vars key to it.
TEST_F(ProgramEditorProgram, VarsKeyListsAProgramsExportedVariablesAfterItsFixedRows) {
  const std::string script =
      "advance 1000\ntap 300 230\nidle\n"
      "key SHIFT\nkey 0\nidle\n" +
      SoftKeyTap(1) +
      "insert PV\nidle\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nidle\n"
      "insert EXPORT a:=1; EXPORT b:=7;\nidle\n" + SoftKeyTap(5) +
      "key ENTER\nidle\nkey HOME\nidle\nchord SHIFT+ON\n";
  ASSERT_EQ(Run(script, "--on-powerdown exit"), 0) << err_;
  const fs::path settingsPath = dir_ / "flash" / "C" / "DATA" / "calc.settings";
  std::string settings = Bytes("flash/C/DATA/calc.settings");
  constexpr size_t VARS_VARIANT = 440 + 6;  // the menu state in the header, the Vars key's byte
  constexpr char USER_VARIABLES = 2;
  ASSERT_GT(settings.size(), VARS_VARIANT);
  ASSERT_EQ(settings[VARS_VARIANT], 0);  // Home Vars, the default
  settings[VARS_VARIANT] = USER_VARIABLES;
  std::ofstream(settingsPath, std::ios::binary) << settings;

  const std::string menu = PicturePath("s1-program-vars.png"), home = PicturePath("s1-program-var-typed.png");
  ASSERT_EQ(Run("advance 1000\nidle\nkey 14\nidle\nkey ENTER\nidle\nadvance 600\nidle\nsnap " + menu +
                "\nhash\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey ENTER\nidle\nkey ENTER\nidle\nsnap " + home +
                "\nhash\nquit\n"),
            0)
      << err_;
  EXPECT_EQ(out_, "hash ce130e77\nhash 2c4dc363\n") << "pictures: " << menu << " " << home;
}

// The text typed in an open editor is saved by the power-down and by the host's SIGTERM and
// SIGHUP, as leaving the editor would save it, and the next start has it byte for byte.
TEST_F(ProgramEditorProgram, TextTypedInAnOpenEditorSurvivesThePowerDownAndTheHostsSignals) {
  const std::string program =
      "advance 1000\ntap 300 230\nidle\nkey SHIFT\nkey 0\nidle\n" + SoftKeyTap(1) +
      "insert MYPROG\nidle\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nidle\n"
      "insert EXPORT SQ(X) BEGIN RETURN X^2; END;\nidle\n";
  const std::string note =
      "advance 1000\ntap 300 230\nidle\nkey 41\nkey 47\nidle\nadvance 500\ntap 79 229\nidle\nadvance 500\n"
      "key ENTER\nidle\ntext Physics\nidle\nkey ENTER\nidle\nadvance 500\ntap 291 229\nidle\nadvance 500\nidle\n"
      "insert F=m*a note text\nidle\n";
  auto programText = [&] {
    EXPECT_TRUE(mirel::host::SetFlashFolder((dir_ / "flash").string()));
    FileStoreReset();
    ProgramRecord read{};
    ProgramInitFromFile(&read, u"MYPROG", 1);
    const char16_t* source = ProgramGetSource(&read);
    std::u16string text = source ? source : u"";
    ProgramDestroy(&read);
    return text;
  };
  // The one note's file (its name is the form's business).
  auto noteBytes = [&] {
    for (const auto& e : fs::directory_iterator(dir_ / "flash" / "C" / "DATA"))
      if (e.path().extension() == ".kvnote") return Bytes("flash/C/DATA/" + e.path().filename().string());
    return std::string("<no note>");
  };
  std::string noteWanted;
  for (char c : std::string("F=m*a note text")) noteWanted += std::string{c, '\0'};
  for (const bool isNote : {false, true}) {
    for (const int signal : {0, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(isNote ? "note" : "program") + ", signal " + std::to_string(signal));
      fs::remove_all(dir_ / "flash");
      fs::remove(dir_ / "ready.png");
      const std::string typed = isNote ? note : program;
      if (signal == 0) {
        ASSERT_EQ(Run(typed + "chord SHIFT+ON\n", "--on-powerdown exit"), 0) << err_;
      } else {
        std::ofstream((dir_ / "s.txt").string()) << typed << "snap ready.png\nwait 30000\nquit 9\n";
        const std::string cmd = "cd '" + dir_.string() + "' && exec '" + DEVICEFW_BINARY_DIR +
                                "/host/devicefw' --headless --clock 2026-03-01T10:00 --freeze --flash flash"
                                " --script s.txt >out.txt 2>err.txt";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
          ::_exit(127);
        }
        for (int i = 0; i < 300 && !fs::exists(dir_ / "ready.png"); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << Bytes("err.txt");
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << Bytes("err.txt");
      }
      for (int start = 0; start < 2; ++start) {
        if (isNote) {
          EXPECT_EQ(noteBytes(), noteWanted) << "start " << start;
        } else {
          EXPECT_EQ(programText(), u"EXPORT SQ(X) BEGIN RETURN X^2; END;") << "start " << start;
        }
        // A second start and power-down keeps it.
        if (start == 0) ASSERT_EQ(Run("idle\nchord SHIFT+ON\n", "--on-powerdown exit"), 0) << err_;
      }
    }
  }
}

// The first Down in the program catalogue moves the selection one row, whether the catalogue is
// opened in the session that made the programs or first after the power-down and a start, and
// whether the key comes before the catalogue's first paint or after it.
TEST_F(ProgramEditorProgram, TheFirstDownInTheCatalogueMovesTheSelection) {
  auto make = [](const char* name) {
    return "key SHIFT\nkey 0\nidle\n" + SoftKeyTap(1) + "insert " + name +
           "\nidle\nkey ENTER\nidle\nkey ENTER\nidle\nadvance 600\nidle\nkey HOME\nidle\n";
  };
  const std::string opened = PicturePath("w10-catalogue-opened.png"), moved = PicturePath("w10-catalogue-down.png"),
                    restarted = PicturePath("w10-catalogue-restarted-down.png");
  ASSERT_EQ(Run("advance 1000\ntap 300 230\nidle\n" + make("PA") + make("PB") + "key SHIFT\nkey 0\nidle\nsnap " +
                    opened + "\nhash\nkey DOWN\nidle\nsnap " + moved + "\nhash\nkey HOME\nidle\nchord SHIFT+ON\n",
                "--on-powerdown exit"),
            0)
      << err_;
  const std::string session = out_;
  EXPECT_EQ(session, "hash da699bd6\nhash 8f77acec\n") << "pictures: " << opened << " " << moved;
  ASSERT_EQ(Run("idle\nkey SHIFT\nkey 0\nidle\nhash\nkey DOWN\nidle\nsnap " + restarted + "\nhash\nquit\n"), 0) << err_;
  EXPECT_EQ(out_, session) << "picture: " << restarted;
  ASSERT_EQ(Run("idle\nkey SHIFT\nkey 0\nkey DOWN\nidle\nhash\nquit\n"), 0) << err_;
  EXPECT_EQ(out_, session.substr(session.find('\n') + 1));
}

}  // namespace
