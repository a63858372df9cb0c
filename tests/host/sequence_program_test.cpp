// The Sequence app as a user meets it in the headless firmware: started by STARTAPP, U1 defined by
// a recurrence (U1(1) = 0, U1(N) = 0.5*U1(N-1)+1) and U2 explicitly (U2(N) = 20*0.9^N) in the
// Symbolic view, whose rows follow what each definition needs; the Plot view's stairsteps traced
// along N, the cobweb of U1 onto y = x, and the Numeric view's terms. The pictures are written to
// build/pictures/g3-seq-*.png; each frame has its golden hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_fixture.h"

namespace {

class SequenceProgram : public hosttest::HeadlessProgramTest {
 protected:
  SequenceProgram() : HeadlessProgramTest("g3seq") {}
  static std::string Frame(const std::string& picture) {
    return "advance 600\nidle\nhash\nsnap " + (Pictures() / picture).string() + "\n";
  }
  static std::string Key(const std::string& key) { return "key " + key + "\nidle\nadvance 300\nidle\n"; }
  // Home's entry line still holds the last line when a script comes back: Esc clears it.
  static std::string Home() { return "key HOME\nidle\nkey ESC\nidle\n"; }
  static std::string SoftKey(int key) {
    return "tap " + std::to_string(26 + 53 * (key - 1)) + " 230\nidle\nadvance 600\nidle\n";
  }
  // The hashes against the golden ones; on a mismatch each picture is kept as <name>-actual.png.
  static void ExpectFrames(const std::vector<std::string>& hashes, const std::vector<std::string>& golden,
                           const std::vector<std::string>& pictures) {
    EXPECT_EQ(hashes, golden);
    if (hashes == golden) return;
    for (const std::string& p : pictures) {
      const std::filesystem::path shown = Pictures() / p;
      std::error_code ignored;
      std::filesystem::copy_file(shown, Pictures() / (shown.stem().string() + "-actual.png"),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
  // From a fresh start: both sequences typed into the Symbolic view, row by row. An empty
  // sequence shows all three rows; once U1's general term refers to U1(N-1) its U(2) row is
  // greyed, and U2's explicit term leaves only its general term.
  static std::string Define() {
    return "advance 1000\nkey ENTER\nidle\n" + Line("STARTAPP(\"Sequence\")") + Line("0") + Key("DOWN") +
           Key("DOWN") + Line("0.5*U1(N-1)+1") + Key("DOWN") + Key("DOWN") + Key("DOWN") + Line("20*0.9^N");
  }
};

TEST_F(SequenceProgram, StairstepsTracedAndTheTable) {
  // The trace starts at N = 1 on U1; three steps right reach N = 4 (1.75).
  // Up twice from U2(N): the greyed rows are passed over, to U1(1).
  const std::string script = Define() + Key("UP") + Key("UP") + Frame("g3-seq-symb.png") + Home() + Line("STARTVIEW(1)") +
                             Frame("g3-seq-stair.png") + Key("RIGHT") + Key("RIGHT") + Key("RIGHT") +
                             Frame("g3-seq-trace.png") + Home() + Line("STARTVIEW(2)") + Frame("g3-seq-num.png") +
                             "quit\n";
  // U1(1) = 0 with U1(2) greyed and both checked; the two stairsteps; the trace at N = 4; the terms
  // side by side, U1's 0, 1, 1.5, 1.75 … converging to 2 beside U2's 18, 16.2, 14.58 ….
  ExpectFrames(Run(script), {"hash 6cd44967", "hash 53773a91", "hash 7c3d84a9", "hash 67660608"},
               {"g3-seq-symb.png", "g3-seq-stair.png", "g3-seq-trace.png", "g3-seq-num.png"});
}

TEST_F(SequenceProgram, TheCobwebOfTheRecurrence) {
  // U1 alone on a square window; in the Plot Setup form "Seq Plot" (the sixth row) stepped to
  // "Cobweb" with +.
  std::string script = Define() + Home() + Line("UNCHECK(2)") + Line("Xmin:=-0.2") + Line("Xmax:=2.5") +
                       Line("Ymin:=-0.2") + Line("Ymax:=2.5") + Line("STARTVIEW(4)");
  for (int i = 0; i < 5; ++i) script += Key("DOWN");
  script += Key("50") + Frame("g3-seq-setup.png") + Home() + Line("STARTVIEW(1)") + Frame("g3-seq-cobweb.png") +
            "quit\n";
  // "Seq Plot: Cobweb"; the cobweb from (0, 0) closing in on (2, 2) over the dotted y = x.
  ExpectFrames(Run(script), {"hash 086065c0", "hash 4287ad05"}, {"g3-seq-setup.png", "g3-seq-cobweb.png"});
}

}  // namespace
