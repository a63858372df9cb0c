// Trace recording, erasing traces, and the undo cycle of three snapshots.
#include "geometry_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

// Follows trace positions and undo snapshots through the figure store. A recomputation adds a
// position for each trace definition at or after currentFigure; erasing empties an entry, or drops
// it once no definition traces the name. Undo depends on GeoSnapshot being called before an edit:
// GeoUndo puts back an earlier set of definitions, recomputes the values, and starts again from
// the newest snapshot after the oldest.
class GeoTraces : public GeoTest {
 protected:
  // The positions recorded for the name, or −1 without an entry.
  int32_t Positions(const char* name) {
    CasRef id(CasGeoIdentifier(name));
    const int32_t j = GeoFindFigure(s_, id.get());
    // A name without an entry is recognised by an index at or beyond the end of the trace list, so
    // this test must come before the element is read.
    if (j >= GeoCount(s_->traces)) return -1;
    CasRef entry(CasVectorElement(s_->traces, j));
    // Element 1 of an entry is its list of positions, which grows by one with each recording.
    CasRef positions(CasVectorElement(entry.get(), 1));
    return GeoCount(positions.get());
  }
  std::string Definition(int32_t i) {
    CasRef d(CasVectorElement(s_->definitions, i));
    return Text(d.get());
  }
};

TEST_F(GeoTraces, EachRecomputationRecordsOnePositionPerTracedNameFromTheCurrentFigure) {
  Add(u"point(1,2)", "GA");
  Add(u"point(3,1)", "GB");
  Add(u"trace(GA)", "GC");
  Add(u"trace([GB])", "GD");
  EXPECT_EQ(Positions("GA"), 0) << "the entry is made empty when the trace is appended";
  EXPECT_EQ(Positions("GB"), 0);
  // The trace definitions stand at indexes 2 and 3, so both are at or after the current figure and
  // both record.
  s_->currentFigure = 2;
  GeoRecompute(s_);
  EXPECT_EQ(Positions("GA"), 1);
  EXPECT_EQ(Positions("GB"), 1);
  CasRef entry(CasVectorElement(s_->traces, 0));
  CasRef positions(CasVectorElement(entry.get(), 1));
  // GA's position, evaluated numerically.
  EXPECT_EQ(Text(positions.get()).rfind("[pnt(pnt[1.0+2.0*", 0), 0u) << Text(positions.get());
  s_->currentFigure = 3;
  GeoRecompute(s_);
  EXPECT_EQ(Positions("GA"), 1) << "GC lies before the current figure";
  EXPECT_EQ(Positions("GB"), 2);
  // Four definitions have indexes 0 to 3, so the clamped value 4 lies one past the last and no
  // trace definition is at or after it.
  s_->currentFigure = 99;  // clamped to the figure's length: nothing records
  GeoRecompute(s_);
  EXPECT_EQ(s_->currentFigure, 4);
  EXPECT_EQ(Positions("GB"), 2);
}

TEST_F(GeoTraces, ErasingEmptiesTheEntryAndRemovesItWhenNothingTracesTheName) {
  Add(u"point(1,2)", "GA");
  Add(u"trace(GA)", "GB");
  s_->currentFigure = 0;
  GeoRecompute(s_);
  GeoRecompute(s_);
  ASSERT_EQ(Positions("GA"), 2);
  CasRef ga(CasVectorElement(s_->definitions, 0));
  CasRef traced(GeoTracedFigures(s_));
  EXPECT_EQ(GeoCount(traced.get()), 1);
  CasRef untraced(GeoUntracedFigures(s_));
  EXPECT_EQ(GeoCount(untraced.get()), 0);
  // The last argument is the choice made: −1 means none, 0 the first.
  GeoEraseTrace(s_, ga.get(), -1);
  EXPECT_EQ(Positions("GA"), 2) << "no choice, nothing erased";
  GeoEraseTrace(s_, ga.get(), 0);
  EXPECT_EQ(Positions("GA"), 0) << "still traced: the entry stays, empty";
  int32_t index = 1;
  // Deleting the trace definition leaves GA's now empty entry in place. Only the next erase
  // removes it, because that is when the store finds nothing tracing GA.
  ASSERT_EQ(GeoDeleteFigure(s_, &index), 1);
  GeoEraseTrace(s_, ga.get(), 0);
  EXPECT_EQ(Positions("GA"), -1) << "traced by nothing: the entry goes";
  CasRef nowUntraced(GeoUntracedFigures(s_));
  EXPECT_EQ(GeoCount(nowUntraced.get()), 1);
}

TEST_F(GeoTraces, ThreeUndosGoFromNewestToOldestAndAFourthIsTheNewestAgain) {
  Add(u"point(0,0)", "GA");
  std::vector<std::string> states;
  const char* names[3] = {"GB", "GC", "GD"};
  for (const char* name : names) {
    // The text is taken just before the snapshot, so states[k] is what snapshot k holds: GA alone,
    // then GA and GB, then GA to GC. The final figure with GD is in no snapshot, so no undo brings
    // it back.
    states.push_back(Text(s_->definitions));
    GeoSnapshot(s_);
    Add(u"point(1,1)", name);
  }
  // undo1 holds the figure before the last edit.
  const std::vector<std::string> expected = {states[2], states[1], states[0], states[2]};
  for (size_t k = 0; k < expected.size(); ++k) {
    GeoUndo(s_, 1);
    EXPECT_EQ(Text(s_->definitions), expected[k]) << "undo " << k + 1;
    EXPECT_EQ(GeoCount(s_->values), GeoCount(s_->definitions)) << "recomputed";
  }
}

TEST_F(GeoTraces, UndoCyclesOnlyThroughTheSnapshotsTaken) {
  GeoUndo(s_, 1);  // none taken: nothing happens
  EXPECT_EQ(GeoCount(s_->definitions), 0);
  Add(u"point(0,0)", "GA");
  const std::string one = Text(s_->definitions);
  GeoSnapshot(s_);
  Add(u"point(1,1)", "GB");
  // With one snapshot the cycle has length one, and each undo gives the same figure; the slots
  // never filled are passed over.
  for (int k = 0; k < 3; ++k) {
    GeoUndo(s_, 1);
    EXPECT_EQ(Text(s_->definitions), one) << k;
  }
  // The undo has already taken GB away, so this second snapshot holds the same single point as the
  // first.
  GeoSnapshot(s_);
  Add(u"point(2,2)", "GC");
  GeoUndo(s_, 1);
  EXPECT_EQ(Text(s_->definitions), one) << "the newest of two";
  GeoUndo(s_, 1);
  EXPECT_EQ(Text(s_->definitions), one) << "the older is the same figure";
  // Five undos have taken effect by now, so undoPos is a place in the cycle and not a running
  // total.
  EXPECT_EQ(s_->undoPos, 2u);
  GeoClearAll(s_);
  EXPECT_EQ(GeoCount(s_->definitions), 0);
  GeoUndo(s_, 1);
  EXPECT_EQ(Text(s_->definitions), one) << "a clear-all is undone";
}

}  // namespace
}  // namespace geotest
