// The automatic-movement window's restriction states over the task
// editor's tables: targets, limit surfaces, a stiff joint and an element
// orientation defined through the tables' kernel side; the window's columns
// against counts made here from the kernel's target lines, orientation
// vectors and lists, and the unfulfilled rows of the tables marked.
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/posture/restrdef.h"
#include "app/posture/restrutil.h"
#include "app/shell/restrstate.h"
#include "app/tests/restriction_fixture.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

// Compares the automatic-movement window with the kernel: one restriction table per kind is
// filled, the window is updated, and each count shown is checked against a count made here from
// the kernel's own results. Lines() counts target lines and also fills fulfilled_, which the later
// checks by restriction id depend on. State() reads the window's cells and Colour() the marks in
// the restriction tables. Definitions must come before the update, and the update before the
// reading.
class AutMovSceneTest : public RestrictionSceneTest {
 protected:
  std::string State(int row, int col) {
    return BdmGetStringIdxEx(Id("W_KV_AutomaticMovement.TF_RestrictionType"), DMA_content,
                             static_cast<DM_UInt>(row), static_cast<DM_UInt>(col), 0);
  }
  DM_ID Colour(DM_ID table, int row, int col) {
    return BdmGetColorIdx(table, DMA_bgc, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
  }
  // {fulfilled, not} of the target lines of these types, and whether the
  // line of restriction `id` is fulfilled.
  std::pair<int, int> Lines(std::initializer_list<long> types) {
    tListObject lines{};
    EXPECT_EQ(
        KVS_CalcTargetLines(man_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines.targetLines),
        KVSERR_OK);
    // A line counts as fulfilled only if its flag is set and its status is TLS_OK; a set flag with
    // another status goes to the second number.
    int yes = 0, no = 0;
    const auto* entries = static_cast<const tTargetLine*>(lines.targetLines.lines);
    for (int i = 0; i < lines.targetLines.count; ++i) {
      bool wanted = false;
      for (long t : types) wanted |= entries[i].lineType == t;
      if (!wanted) continue;
      (entries[i].fulfilled && entries[i].status == TLS_OK ? yes : no)++;
      fulfilled_[entries[i].restrictionId] = entries[i].fulfilled && entries[i].status == TLS_OK;
    }
    // Frees the kernel's list, so entries must not be used after this. The results are kept as
    // counts and in fulfilled_.
    DestroyListObjectCont(&lines, LT_TARGET_LINES);
    return {yes, no};
  }
  // Holds one value per restriction id, added to by each Lines() call; if a restriction has
  // several lines, the last one counts.
  std::map<long, bool> fulfilled_;
};

TEST_F(AutMovSceneTest, EachKindsRowAgainstTheKernelAndTheMarks) {
  // The restrictions below refer to these geometries by name, so the kernel has to know them
  // first.
  for (const char* geometry : {"POINT", "PLANE"})
    ASSERT_EQ(ResUtil_InsertGeometryIntoKvs(man_, geometry), 0) << geometry;
  DM_ID target = Table(RESUTIL_TF_TARGET), ordist = Table(RESUTIL_TF_ORDIST),
        joint = Table(RESUTIL_TF_JOINT), orient = Table(RESUTIL_TF_ORIENTATION);
  // Rows 2 and 3 are written below, so the tables need their rows beforehand.
  for (DM_ID t : {target, ordist, joint, orient}) ASSERT_EQ(ResUtil_SetNumOfRows(t, 4, 0), 0);
  long id = -1, above = -1, below = -1, hip = -1;
  ASSERT_EQ(ResUtil_DefineTargetRestr(target, 2, man_, RT_TARGET_POINT, "PHPT", "POINT", &hip), 0);
  // The hip point stays above the floor, the hand is to go below it.
  ASSERT_EQ(ResUtil_DefineOrDistRestr(ordist, 2, man_, RT_LIMIT_SURF_POINT, "PHPT", "PLANE", 0, 0,
                                      1, 0, 25.5, &above),
            0);
  // The same plane as for the hip but with the third component at -1 instead of 1, which turns the
  // permitted side round. The standing manikin's hand is above the floor, so this one is not
  // fulfilled.
  ASSERT_EQ(ResUtil_DefineOrDistRestr(ordist, 3, man_, RT_LIMIT_SURF_POINT, "RG1R_0_6", "PLANE", 0,
                                      0, -1, 0, 0.0, &below),
            0);
  ASSERT_EQ(ResUtil_DefineJointRestr(joint, 2, man_, "GSR", &id), 0);
  ASSERT_EQ(ResUtil_DefineObjOrientRestr(orient, 2, man_, "HAR", EA_NORMAL, 0, 3, 0, 4.0, &id), 0);

  // Both calls come after the last definition, because the window shows the state at the time of
  // the update.
  ASSERT_EQ(KV_UpdateAutomaticMovement(), 0);
  ASSERT_EQ(KV_UpdateRestrictionStates(), 0);

  const auto targets = Lines({TLT_TARGET_POINT, TLT_TARGET_SKIN_SURF, TLT_TARGET_LIN_BODYPART});
  const auto limits =
      Lines({TLT_LIMIT_SURF_POINT, TLT_LIMIT_SURF_SKIN_SURF, TLT_LIMIT_SURF_LIN_BODYPART});
  // Without this check, operator[] would create a missing id as false, and the two EXPECT_FALSE
  // below would pass for a restriction that has no line at all.
  ASSERT_TRUE(fulfilled_.count(above) && fulfilled_.count(below) && fulfilled_.count(hip));
  EXPECT_TRUE(fulfilled_[above]);
  EXPECT_FALSE(fulfilled_[below]);
  EXPECT_FALSE(fulfilled_[hip]);
  // Column 2 counts restrictions, while columns 3 and 4 count their fulfilled and unfulfilled
  // lines, so the last two need not add up to the first.
  EXPECT_EQ(State(2, 2), "1");
  EXPECT_EQ(State(2, 3), std::to_string(targets.first));
  EXPECT_EQ(State(2, 4), std::to_string(targets.second));
  EXPECT_EQ(State(3, 2), "2");
  EXPECT_EQ(State(3, 3), std::to_string(limits.first));
  EXPECT_EQ(State(3, 4), std::to_string(limits.second));
  // The joint row has no target lines to count: its one fixation is expected as fulfilled.
  EXPECT_EQ(State(5, 2), "1");
  EXPECT_EQ(State(5, 3), "1");
  EXPECT_EQ(State(5, 4), "0");

  tListObject vectors{};
  ASSERT_EQ(KVS_CalcObjOrientRestriVectors(man_, &vectors.targetVectors), KVSERR_OK);
  int yes = 0, no = 0;
  bool orientationFulfilled = true;
  for (int i = 0; i < vectors.targetVectors.count; ++i) {
    const bool f = static_cast<const tTargetVector*>(vectors.targetVectors.vectors)[i].fulfilled;
    (f ? yes : no)++;
    // One vector that is not fulfilled is enough to mark the whole restriction, whereas the window
    // counts the vectors one by one.
    orientationFulfilled &= f;
  }
  DestroyListObjectCont(&vectors, LT_TARGET_VECTORS);
  EXPECT_EQ(State(8, 2), "1");
  EXPECT_EQ(State(8, 3), std::to_string(yes));
  EXPECT_EQ(State(8, 4), std::to_string(no));

  const DM_ID red = Id("KV_Error_Color"), plain = Id("KV_TF_Background");
  EXPECT_EQ(Colour(target, 2, 1), red);
  EXPECT_EQ(Colour(ordist, 2, 1), plain);
  EXPECT_EQ(Colour(ordist, 3, 1), red);
  // The expected colour follows from the kernel's vectors, since the test does not fix whether the
  // head's orientation is met.
  EXPECT_EQ(Colour(orient, 2, 1), orientationFulfilled ? plain : red);
  EXPECT_NE(Colour(orient, 2, 3), red) << "the axis column keeps its colour";
  EXPECT_NE(Colour(joint, 2, 1), red) << "joint fixations are not marked";

  int total = 0, fulfilled = 0;
  ASSERT_EQ(KV_GetCurrentTaskStateAutoMove(&total, &fulfilled), 0);
  // The total adds up target lines, limit lines and orientation vectors. The joint fixation is
  // left out, although it has its own row in the window.
  EXPECT_EQ(total, targets.first + targets.second + limits.first + limits.second + yes + no);
  EXPECT_EQ(fulfilled, targets.first + limits.first + yes);
}

}  // namespace KORVEL_UNITY_ID
