// The Finance app as a user meets it in the headless firmware: started by STARTAPP at the home
// screen, a loan typed into the "Time Value of Money" form and its payment solved, the
// amortisation table, the loan's plot with its cursor moved, and a saving plan's plot. Every frame
// hashed is also written to build/pictures/t7-*.png.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* START = "advance 1000\nkey ENTER\nidle\ninsert STARTAPP(\"Finance\")\nidle\nkey ENTER\nidle\n";
// A tap selects another field (on the selected one it would start editing its text).
constexpr const char* TAP_PMT = "tap 110 134\nidle\n";
// Taps half a second apart: two at once would be a double tap.
constexpr const char* SOLVE = "advance 500\nidle\ntap 295 230\nidle\n";
constexpr const char* AMORT = "advance 500\nidle\ntap 238 230\nidle\n";
constexpr const char* PLOT = "key 6\nidle\n";

class FinanceProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-t7-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_directories(Pictures());
  }
  void TearDown() override { fs::remove_all(dir_); }

  static fs::path Pictures() { return fs::path(DEVICEFW_BINARY_DIR) / "pictures"; }

  std::vector<std::string> Run(const std::string& script) {
    std::ofstream(dir_ / "s.txt") << script;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + DEVICEFW_BINARY_DIR +
                            "/host/devicefw' --headless --flash flash --script s.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("err.txt");
    std::vector<std::string> hashes;
    std::istringstream in(Read("out.txt"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
    return hashes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The frame's hash, and the frame written as a picture.
  static std::string Frame(const std::string& picture) {
    return "advance 500\nidle\nhash\nsnap " + (Pictures() / picture).string() + "\n";
  }
  // A value typed into the selected field (a negative one through the sign key).
  static std::string Type(const std::string& v) {
    return (v[0] == '-' ? "key 27\ntext " + v.substr(1) : "text " + v) + "\nkey ENTER\nidle\n";
  }
  // Enter moves on to the next field: N, I%/YR, PV, then past PMT to FV.
  static std::string Loan() {
    return std::string(START) + Type("360") + Type("6") + Type("100000") + "key DOWN\nidle\n" + Type("0") + TAP_PMT +
           SOLVE;
  }

  fs::path dir_;
};

TEST_F(FinanceProgram, TheLoansPaymentIsSolvedAndItsScheduleTabulatedAndPlotted) {
  const std::string script = Loan() + Frame("t7-tvm.png") + AMORT + Frame("t7-amort.png") +
                             // Down to the third year's principal, then back by "TVM".
                             "key DOWN\nidle\nkey DOWN\nidle\nkey RIGHT\nidle\n" + Frame("t7-amort-moved.png") +
                             AMORT + Frame("t7-tvm-again.png") + PLOT + "key RIGHT\nidle\nkey RIGHT\nidle\n" +
                             Frame("t7-plot-loan.png") + "advance 500\nidle\ntap 295 100\nidle\n" + Frame("t7-plot-loan-last.png") +
                             "quit\n";
  // The solved form, the table, its third row's principal, the form again, the plot on the third
  // year, the plot on the last year.
  const std::vector<std::string> expected = {"hash d6807d47", "hash 29b8ef50", "hash e7dd6e6c",
                                             "hash d6807d47", "hash bbc7ea2c", "hash 65668e6c"};
  EXPECT_EQ(Run(script), expected);
}

TEST_F(FinanceProgram, ASavingPlanIsPlottedByItsBalance) {
  // FV solved, then the plot on its last year.
  const std::string script = std::string(START) + Type("120") + Type("5") + Type("0") + Type("-100") + SOLVE + PLOT +
                             "chord SHIFT+RIGHT\nidle\n" + Frame("t7-plot-savings.png") + "quit\n";
  const std::vector<std::string> expected = {"hash a4341784"};
  EXPECT_EQ(Run(script), expected);
}

TEST_F(FinanceProgram, APlotWithNothingToScaleShowsItsMessageAndGoesBackToTheForm) {
  const std::string script = std::string(START) + Type("120") + Type("5") + PLOT +
                             Frame("t7-plot-nothing.png") + "key ENTER\nidle\n" + Frame("t7-plot-nothing-back.png") +
                             "quit\n";
  // The message over the empty plot, then the form.
  const std::vector<std::string> expected = {"hash 4dc6c762", "hash 3725bd2c"};
  EXPECT_EQ(Run(script), expected);
}

}  // namespace
