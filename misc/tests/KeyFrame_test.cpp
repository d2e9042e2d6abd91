/*
 * Writes short key frame texts to a temporary directory, loads them and compares the time index,
 * the anchor or base, and the joint records with what the text says. The failure table shows how
 * far a load gets before it stops, since values read up to that point stay in the frame. The last
 * test uses the setters without a file, because anchor and base exclude each other there. A key
 * frame hands out raw pointers to its records and does not free them, so the file tests pair each
 * loaded frame with an owner for its list.
 */
#include "misc/autonom/KeyFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// The example key frames (also the fuzz target's seeds).
const char kAnchored[] =
    "!VHMOT 1\n"
    "TIME_INDEX 0.5 // half way\n"
    "KEYFRAME\n"
    "ANCHOR GFBL\n"
    "LINK_ID GHUL ANGLE 0 10 0 PRIORITY HIGH\n"
    "/* the knee */ LINK_ID GKNL ANGLE 0 -12.5 90 PRIORITY PY_LOW\n"
    "LINK_ID GSPL ANGLE 1 2 3 PRIORITY unknown\n"
    "END\n";
// Has BASE where the other text has KEYFRAME and stops without END; the end of the file closes the
// records as well.
const char kBased[] =
    "!VHMOT 2\nTIME_INDEX 1\nBASE\nPOSITION 1 2 3\nORIENTATION 0 90 0\n"
    "LINK_ID GHZ ANGLE 5 6 7 PRIORITY MEDIUM\n";

// Frees the records that the key frame hands out.
struct Records {
  // Copies the pointer list at this moment, so it must be built after the load. Once it is
  // destroyed, the frame's own pointers dangle and must not be used.
  explicit Records(const CKeyFrame& k) : list(k.getJointDataVec()) {}
  ~Records() {
    for (CKeyFrameJointData* r : list) delete r;
  }
  std::vector<CKeyFrameJointData*> list;
};

// Keeps the return value beside the frame, since a failed load also leaves a frame worth checking.
struct Loaded {
  ErrorData result;
  CKeyFrame frame;
};

// The frame is loaded on top of a copy of start, so a test can preset fields and see which of them
// the load overwrites.
std::unique_ptr<Loaded> Load(const korvel_test::TempDir& dir, const std::string& text,
                             CKeyFrame start = CKeyFrame()) {
  std::unique_ptr<Loaded> l(new Loaded{ED_FALSE, start});
  l->result = l->frame.loadKeyFrame(dir.write("k.txt", text));
  return l;
}

TEST(KeyFrame, AnchoredFile) {
  korvel_test::TempDir dir;
  const std::unique_ptr<Loaded> l = Load(dir, kAnchored);
  // Taken before the ASSERT, which returns from the test on failure and would otherwise leave the
  // records unfreed.
  Records records(l->frame);
  ASSERT_EQ(l->result, ED_TRUE);
  EXPECT_EQ(l->frame.getTimeIndex(), 0.5);
  EXPECT_EQ(l->frame.getAnchorLinkID(), "GFBL");
  ASSERT_EQ(records.list.size(), 3u);
  EXPECT_EQ(records.list[0]->name, "GHUL");
  EXPECT_EQ(records.list[0]->angles.getGy(), 10);
  EXPECT_EQ(records.list[0]->priority.getValue(), PY_HIGH);
  EXPECT_EQ(records.list[1]->name, "GKNL");
  // This record follows a block comment on the same line, so comments are skipped between tokens.
  EXPECT_EQ(records.list[1]->angles.getGy(), -12.5);
  EXPECT_EQ(records.list[1]->angles.getGz(), 90);
  EXPECT_EQ(records.list[1]->priority.getValue(), PY_LOW);
  // An unknown priority word does not fail the load; the record is kept with PY_NO_PRIORITY. The
  // records above show that the word is accepted with and without its PY_ prefix.
  EXPECT_EQ(records.list[2]->priority.getValue(), PY_NO_PRIORITY);
}

TEST(KeyFrame, BasedFileAndItsVariants) {
  korvel_test::TempDir dir;
  {
    const std::unique_ptr<Loaded> l = Load(dir, kBased);
    Records records(l->frame);
    ASSERT_EQ(l->result, ED_TRUE);
    EXPECT_EQ(l->frame.getAnchorLinkID(), "");
    EXPECT_EQ(l->frame.getBasePosition(), CVector3D(1, 2, 3));
    EXPECT_EQ(l->frame.getBaseOrientation().getGy(), 90);
    ASSERT_EQ(records.list.size(), 1u);
    EXPECT_EQ(records.list[0]->priority.getValue(), PY_MEDIUM);
  }
  // The token after the position always takes the place of "ORIENTATION":
  // "LINK_ID" is lost and the link name ends the records.
  {
    const std::unique_ptr<Loaded> l =
        Load(dir,
             "!VHMOT 1 TIME_INDEX 0 W POSITION 1 2 3 LINK_ID GHUL ANGLE 1 2 3 "
             "PRIORITY HIGH\n");
    Records records(l->frame);
    // Ending the records early counts as success, so an empty list is the sole sign that the link
    // was not read.
    EXPECT_EQ(l->result, ED_TRUE);
    EXPECT_EQ(l->frame.getBasePosition(), CVector3D(1, 2, 3));
    EXPECT_TRUE(records.list.empty());
  }
  // Neither "ANCHOR" nor "POSITION", nor "ORIENTATION" after it.
  {
    CKeyFrame start;
    // Preset to sevens, so the zeros below prove that the load resets the base rather than leaving
    // it alone.
    start.setBase(CVector3D(7, 7, 7), CAngle3D(7, 7, 7));
    const std::unique_ptr<Loaded> l = Load(dir, "!VHMOT 1 TIME_INDEX 0 W ELSE THING\n", start);
    EXPECT_EQ(l->result, ED_TRUE);
    EXPECT_EQ(l->frame.getBasePosition(), CVector3D(0, 0, 0));
    EXPECT_EQ(l->frame.getBaseOrientation().getGx(), 0);
  }
}

TEST(KeyFrame, HeaderAndRecordFailures) {
  korvel_test::TempDir dir;
  CKeyFrame start;
  // The values 4 and OLD occur in no row's text, so finding them after a load means that the field
  // was not written.
  start.setTimeIndex(4);
  start.setAnchorLinkID("OLD");
  // The last three columns give the frame's state after the load, whatever its result. For
  // example, the short ANGLE row fails in its second record but keeps time 1, anchor A and the
  // first record, while the negative time is ignored and the load still succeeds.
  const struct {
    const char* what;
    std::string text;
    ErrorData result;
    double time;
    const char* anchor;
    size_t records;
  } table[] = {
      {"no !VHMOT", std::string("VHMOT 1\n") + (kAnchored + 9), ED_FALSE, 4, "OLD", 0},
      {"negative time", "!VHMOT 1 TIME_INDEX -1 W ANCHOR A\n", ED_TRUE, 4, "A", 0},
      {"ends after the anchor", "!VHMOT 1 TIME_INDEX 2 W ANCHOR A\n", ED_TRUE, 2, "A", 0},
      {"anchor missing", "!VHMOT 1 TIME_INDEX 2 W ANCHOR\n", ED_FALSE, 2, "OLD", 0},
      {"no time index", "!VHMOT 1 TIME 2 W ANCHOR A\n", ED_FALSE, 4, "OLD", 0},
      {"end inside the header", "!VHMOT 1 TIME_INDEX", ED_FALSE, 4, "OLD", 0},
      {"short ANGLE",
       "!VHMOT 1 TIME_INDEX 1 W ANCHOR A\nLINK_ID L1 ANGLE 1 2 3 PRIORITY LOW\n"
       "LINK_ID L2 ANGLE 1 2 PRIORITY HIGH\n",
       ED_FALSE, 1, "A", 1},
      {"name missing", "!VHMOT 1 TIME_INDEX 1 W ANCHOR A LINK_ID\n", ED_FALSE, 1, "A", 0},
      {"no such file", "", ED_FALSE, 4, "OLD", 0},
  };
  for (const auto& row : table) {
    // A new copy for each row, so nothing read by one row carries over to the next.
    CKeyFrame k = start;
    // Empty text stands for a file that is not written. It needs its own name, because k.txt is
    // left over from the rows before.
    const ErrorData r = row.text.empty() ? k.loadKeyFrame(dir.file("missing.txt"))
                                         : k.loadKeyFrame(dir.write("k.txt", row.text));
    Records records(k);
    EXPECT_EQ(r, row.result) << row.what;
    EXPECT_EQ(k.getTimeIndex(), row.time) << row.what;
    EXPECT_EQ(k.getAnchorLinkID(), row.anchor) << row.what;
    EXPECT_EQ(records.list.size(), row.records) << row.what;
  }
}

TEST(KeyFrame, AnchorAndBaseClearEachOther) {
  CKeyFrame k;
  EXPECT_EQ(k.getTimeIndex(), 0);
  EXPECT_TRUE(k.getJointDataVec().empty());
  EXPECT_EQ(k.setBase(CVector3D(1, 2, 3), CAngle3D(4, 5, 6)), ED_TRUE);
  // An empty name is refused and changes nothing, so the base set above survives.
  EXPECT_EQ(k.setAnchorLinkID(""), ED_FALSE);
  EXPECT_EQ(k.getBasePosition(), CVector3D(1, 2, 3));
  // A valid anchor resets position and orientation to zero; setBase below in turn empties the
  // anchor name.
  EXPECT_EQ(k.setAnchorLinkID("GFBR"), ED_TRUE);
  EXPECT_EQ(k.getBasePosition(), CVector3D(0, 0, 0));
  EXPECT_EQ(k.getBaseOrientation().getGz(), 0);
  EXPECT_EQ(k.setBase(CVector3D(1, 0, 0), CAngle3D()), ED_TRUE);
  EXPECT_EQ(k.getAnchorLinkID(), "");

  // The records are shared, not copied; an empty list empties the frame.
  CKeyFrameJointData a, b;
  EXPECT_EQ(a.priority.getValue(), 0);
  // The records are on the stack, so nothing may delete them, and this test therefore builds no
  // Records.
  EXPECT_EQ(k.setJointDataVec({&a, &b}), ED_TRUE);
  ASSERT_EQ(k.getJointDataVec().size(), 2u);
  EXPECT_EQ(k.getJointDataVec()[1], &b);
  // ED_FALSE does not mean unchanged here: the list is emptied all the same, unlike the refused
  // anchor name above.
  EXPECT_EQ(k.setJointDataVec({}), ED_FALSE);
  EXPECT_TRUE(k.getJointDataVec().empty());
}

}  // namespace KORVEL_UNITY_ID
