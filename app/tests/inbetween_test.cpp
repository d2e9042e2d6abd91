// The in-between animation on the standard Man: the key-frame table against
// the key-frame store read directly, the frame numbers and times, the cell
// edits, deleting and clearing, and playback as a table of the frames shown
// for each command and repeat mode, with the posture at every shown frame
// and the one undo step of a run.
#include "app/motion/inbetween.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/appcntxt.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/geometry/colcheck.h"
#include "app/geometry/kvgeoobj.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/select.h"
#include "base/korvelpartnames.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"
#include "testsupport/scoped_env.h"

namespace inbetween_test {

std::vector<std::vector<double>>* g_shown = nullptr;
long g_man = 0;

std::vector<double> PostureOf(long man) {
  std::vector<double> p;
  tListObject list{};
  if (KVS_GetJointAngleList(man, &list.joints) != 0) return p;
  for (int k = 0; k < list.joints.count; ++k)
    for (int c = 0; c < 3; ++c) p.push_back(list.joints.angles[k][c]);
  DestroyListObjectCont(&list, LT_JOINTS);
  long ghz = 0;
  t3DPoint at{};
  KVS_MapName2Id(man, MPM_BODYPOINT, "GHZ", &ghz);
  KVS_GetBodyPointCoords(man, ghz, &at);
  p.push_back(at.x);
  p.push_back(at.y);
  p.push_back(at.z);
  return p;
}

// Every shown frame raises the analysis update 257: the posture then.
void RecordShown(int) {
  if (g_shown) g_shown->push_back(PostureOf(g_man));
}

class InBetweenTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    KV_InBetweenResetModule();
    g_man = man_;
    g_shown = &postures_;
    ASSERT_EQ(KV_AddUpdateFunction("", 257, RecordShown), 0);
    // The playback's event and its panel, as the program binds them.
    static const DM_FuncMap kFunctions[] = {
        {"KV_HandleNextInBetweenFrame", Next, nullptr},
        {"KV_ControlInBetween", OneInt<KV_ControlInBetween>, nullptr},
    };
    DM_BindFunctions(kFunctions, 2, 0, 0, 0);
    ASSERT_EQ(KV_InBetweenMaskInit(0), 0);
  }
  void TearDown() override {
    KV_RemUpdateFunction("", 257, RecordShown);
    g_shown = nullptr;
    KV_InBetweenResetModule();
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  static DM_Boolean Next(DM_UInt, const DM_Value*, DM_Value* retval) {
    const int rc = KV_HandleNextInBetweenFrame();
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_AnimationInBetween." + path).c_str()); }
  DM_ID Table() { return W("GB_PostureTable.TF_PostureTable"); }
  std::string Cell(int row, int col) {
    return BdmGetStringIdxEx(Table(), DMA_content, static_cast<DM_UInt>(row),
                             static_cast<DM_UInt>(col), 0);
  }
  void Set(const std::string& path, const std::string& text) {
    BdmSetString(W(path), DMA_content, 0, text.c_str());
  }
  std::string Get(const std::string& path) { return BdmGetStringEx(W(path), DMA_content, 0, 0); }
  void Select(int row, bool on = true) { BdmSetBooleanIdx(Table(), DMA_active, row, 1, on); }
  // The right shoulder raised a little further.
  void Raise(double degrees) {
    tListObject list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    const long joint = list.joints.ids[5];
    DestroyListObjectCont(&list, LT_JOINTS);
    t3DAngle raise = {degrees, 0, 0};
    KVS_MoveJoint(man_, joint, &raise, AM_INCREMENTAL);
  }
  void Grab(int gap, int mode = 2) {
    Set("GB_PostureTable.ET_DefFrames", std::to_string(gap));
    ASSERT_EQ(KV_InBetweenGrabPosture(mode), 0);
  }
  // The frames shown until the event loop idles (at most `limit` events).
  std::vector<int> Run(int command, int limit = 100) {
    std::vector<int> frames;
    EXPECT_EQ(KV_ControlInBetween(command), 0);
    for (int k = 0; k < limit && DM_PendingEvents() > 0; ++k) {
      const std::size_t before = postures_.size();
      DM_EventLoop(1);
      if (postures_.size() > before) frames.push_back(KV_InBetweenGetCurrentFrame());
    }
    return frames;
  }
  // The segment "HAND_SEG" 400 mm long through the right hand's centre,
  // across the direction from the body to the hand.
  void HandSegment() {
    tTriangleList* list = nullptr;
    ASSERT_EQ(KVS_InitTriangleList(man_, &list), 0);
    const long har = getIDByGenericPartName("HAR");
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9}, body[3] = {0, 0, 0};
    for (long p = 0; p < list->numOfPoints; ++p) {
      body[0] += list->points[p].x / list->numOfPoints;
      body[1] += list->points[p].y / list->numOfPoints;
    }
    for (long t = 0; t < list->numOfTriangles; ++t) {
      if (list->triangles[t].partId != har) continue;
      for (const tShadingPointWithNormale* v : list->triangles[t].vertices) {
        const double c[3] = {v->x, v->y, v->z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
      }
    }
    KVS_DeleteTriangleList(&list);
    double centre[3];
    for (int k = 0; k < 3; ++k) centre[k] = (lo[k] + hi[k]) / 2;
    const int along = std::abs(centre[0] - body[0]) > std::abs(centre[1] - body[1]) ? 1 : 0;
    t3DPoint a{centre[0], centre[1], centre[2]}, b = a;
    (&a.x)[along] -= 200;
    (&b.x)[along] += 200;
    ScopedGeoObject seg;
    seg.r.type = GT_LINE_SEGMENT;
    seg.r.data.line = CLine{a, b};
    long g = 0, l = 0;
    ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&seg.r, 0, &g, &l, "HAND_SEG", 0), 0);
  }
  std::vector<std::vector<double>> postures_;
};

TEST_F(InBetweenTest, TheTableFollowsTheKeyFrameStore) {
  // Gaps 24, 4, 0: key frames at 1, 26 and 31.
  Grab(24);
  Raise(10);
  Grab(4);
  Raise(10);
  Grab(0);
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 3);
  ASSERT_EQ(KV_InBetweenSetTimeSettings(0, 25, 1), 0);
  const char* frames[] = {"1", "26", "31"};
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(Cell(r, 3), frames[r - 2]);
    EXPECT_EQ(TW_MapKeyFrameNumToFrameNum(man_, r - 1), std::stol(frames[r - 2]));
    EXPECT_EQ(Cell(r, 1), "Posture " + std::to_string(r - 1));
    EXPECT_EQ(Cell(r, 5), "-");
  }
  EXPECT_EQ(Cell(3, 4), "1.00") << "frame 26 at rate 25";
  EXPECT_EQ(Get("GB_Control.ET_Frames"), "31");
  ASSERT_EQ(KV_InBetweenSetTimeSettings(0, 25, 0), 0);
  EXPECT_EQ(Cell(4, 4), "0.08") << "the third key frame by key frames";
  // Invalid time settings: 904 and the fields back from the store.
  Set("GB_PostureTable.GB_TimeSettings.ET_FrameRate", "0");
  EXPECT_EQ(KV_InBetweenTimeSettingsChanged(), 904);
  EXPECT_EQ(Get("GB_PostureTable.GB_TimeSettings.ET_FrameRate"), "25.00");

  // The frames column on the edited row and every selected row; blanks
  // trimmed; invalid text restored with 184.
  Select(2);
  Select(4);
  BdmSetStringIdx(Table(), DMA_content, 3, 2, " 7 ");
  ASSERT_EQ(KV_InBetweenPostTableMod(3, 2, "4"), 0);
  for (int k = 1; k <= 3; ++k) {
    long gap = -1;
    ASSERT_EQ(TW_GetNumFramesForKeyFrame(man_, k, &gap), 0);
    EXPECT_EQ(gap, 7) << k;
    EXPECT_EQ(Cell(k + 1, 2), "7");
  }
  EXPECT_EQ(Cell(3, 3), "9");
  EXPECT_EQ(Cell(4, 3), "17");
  for (const char* bad : {"", "abc", "-1", "2.5"}) {
    BdmSetStringIdx(Table(), DMA_content, 3, 2, bad);
    EXPECT_EQ(KV_InBetweenPostTableMod(3, 2, "7"), 184) << bad;
    EXPECT_EQ(Cell(3, 2), "7");
  }
  // Frame numbers are not edited; names are.
  BdmSetStringIdx(Table(), DMA_content, 3, 3, "100");
  EXPECT_EQ(KV_InBetweenPostTableMod(3, 3, "9"), 0);
  EXPECT_EQ(Cell(3, 3), "9");
  BdmSetStringIdx(Table(), DMA_content, 3, 5, "  lift ");
  ASSERT_EQ(KV_InBetweenPostTableMod(3, 5, "-"), 0);
  char* name = nullptr;
  ASSERT_EQ(TW_GetKeyFrameName(man_, 2, &name), 0);
  EXPECT_STREQ(name, "lift");
  StrFreeF2(&name, __FILE__, __LINE__);
  EXPECT_EQ(Cell(3, 5), "lift");

  // Mode 1 inserts before the first selected row.
  Select(2, false);
  Select(4, false);
  Select(3);
  Grab(2, 1);
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 4);
  EXPECT_EQ(Cell(3, 1), "Posture 4");
  EXPECT_EQ(Cell(3, 2), "2");
  EXPECT_EQ(Cell(4, 5), "lift");
  EXPECT_EQ(Cell(3, 3), "9") << "after key frame 1 and its 7 frames";
  EXPECT_EQ(Cell(4, 3), "12") << "after the new key frame and its 2 frames";

  // Deleting the selection (question 36, Yes); No leaves everything.
  Select(3, false);
  Select(2);
  Select(4);
  PressBox(2);
  ASSERT_EQ(KV_InBetweenDelPostures(), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 4);
  PressBox(1);
  ASSERT_EQ(KV_InBetweenDelPostures(), 0);
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 2);
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 3);
  EXPECT_EQ(Cell(2, 1), "Posture 4");
  EXPECT_EQ(Cell(3, 1), "Posture 3");
  EXPECT_EQ(Cell(2, 3), "1");
  // Some rows gone: names go on; every row gone: they start at 1 again.
  Grab(0);
  EXPECT_EQ(Cell(4, 1), "Posture 5");
  for (int r = 2; r <= 4; ++r) Select(r);
  PressBox(1);
  ASSERT_EQ(KV_InBetweenDelPostures(), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 0);
  Grab(0);
  EXPECT_EQ(Cell(2, 1), "Posture 1");
  // Clearing asks (No keeps, Cancel 118, Yes clears).
  PressBox(2);
  EXPECT_EQ(KV_InBetweenQueriedClear(), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 1);
  PressBox(3);
  EXPECT_EQ(KV_InBetweenQueriedClear(), 118);
  PressBox(1);
  EXPECT_EQ(KV_InBetweenQueriedClear(), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 0);
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 1);
  EXPECT_EQ(KV_InBetweenReviewPosture(2), 178);
  EXPECT_EQ(KV_ControlInBetween(KV_IB_FORWARD), 177);
}

TEST_F(InBetweenTest, PlaybackShowsTheFramesOfEachCommandAndRepeatMode) {
  // Ten frames: key frame 1, eight in-between frames, key frame 2.
  const std::vector<double> start = PostureOf(man_);
  Grab(8);
  Raise(30);
  Grab(0);
  ASSERT_EQ(TW_GetNumOfFrames(man_), 10);
  ASSERT_EQ(TW_CalcPosture(man_, 1), 0);
  struct Case {
    int repeat;
    const char* gotoText;  // a go-to before the command, or null
    int command;
    int limit;
    std::vector<int> shown;
  };
  const std::vector<Case> cases = {
      {0, nullptr, KV_IB_FORWARD_FAST, 100, {3, 6, 9, 10}},
      {0, nullptr, KV_IB_FORWARD, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0, nullptr, KV_IB_REVERSE, 100, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {0, nullptr, KV_IB_REVERSE_FAST, 100, {8, 5, 2, 1}},
      {0, nullptr, KV_IB_STEP_FORWARD, 100, {1}},
      {0, nullptr, KV_IB_STEP_BACK, 100, {1}},
      {3, "10", KV_IB_STEP_FORWARD, 100, {1}},
      {3, "9", KV_IB_FORWARD_FAST, 3, {2, 5, 8}},
      {3, "9", KV_IB_STEP_BACK, 100, {1}},
      {1, nullptr, KV_IB_REVERSE_FAST, 100, {8, 5, 2, 1, 4, 7, 10}},
      {2, nullptr, KV_IB_FORWARD, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {4, nullptr, KV_IB_FORWARD, 25, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7,
                                       6, 5, 4, 3, 2, 1, 2, 3, 4, 5,  6, 7}},
      {0, "abc", KV_IB_GOTO_FRAME, 100, {}},
      {0, "-5", KV_IB_GOTO_FRAME, 100, {}},
      {0, "99", KV_IB_GOTO_FRAME, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " repeat " << c.repeat << " goto "
                                    << (c.gotoText ? c.gotoText : "-"));
    ASSERT_EQ(KV_ControlInBetween(KV_IB_STOP), 0);
    ASSERT_EQ(KV_InBetweenSetRepeatMode(c.repeat), 0);
    if (c.gotoText) {
      Set("GB_Control.ET_FrameNumber", c.gotoText);
      const std::vector<int> went = Run(KV_IB_GOTO_FRAME);
      const std::string text = c.gotoText;
      const int expected = text == "99" ? 10 : text == "abc" || text == "-5" ? 1 : std::stoi(text);
      EXPECT_EQ(went, std::vector<int>{expected});
      EXPECT_EQ(KV_InBetweenGetState(), KV_IB_PAUSE);
      if (c.command == KV_IB_GOTO_FRAME) continue;
    }
    postures_.clear();
    const std::vector<int> shown = Run(c.command, c.limit);
    EXPECT_EQ(shown, c.shown);
    // The posture at every shown frame is the store's frame.
    const std::vector<std::vector<double>> seen = postures_;
    ASSERT_EQ(seen.size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k) {
      ASSERT_EQ(TW_CalcPosture(man_, shown[k]), 0);
      const std::vector<double> expected = PostureOf(man_);
      ASSERT_EQ(seen[k].size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(seen[k][i], expected[i], 1e-9) << "frame " << shown[k] << " value " << i;
    }
  }
  ASSERT_EQ(KV_ControlInBetween(KV_IB_STOP), 0);

  // A run and its stop: one undo step back to the posture of before.
  ASSERT_EQ(TW_CalcPosture(man_, 1), 0);
  KV_Undo(KV_UndoCount());
  const int undos = KV_UndoCount();
  const std::vector<double> before = PostureOf(man_);
  ASSERT_EQ(KV_InBetweenSetRepeatMode(0), 0);
  Run(KV_IB_FORWARD);
  ASSERT_EQ(KV_ControlInBetween(KV_IB_STOP), 0);
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  EXPECT_NE(PostureOf(man_), before);
  ASSERT_EQ(KV_Undo(1), 0);
  const std::vector<double> after = PostureOf(man_);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;
  (void)start;
}

// A paused run whose key frames change plays the motion as it is now: a
// longer motion to its new end, a shorter one from no frame past its end.
TEST_F(InBetweenTest, APausedRunFollowsChangedKeyFrames) {
  Grab(3);
  Raise(20);
  Grab(0);
  Set("GB_Control.ET_FrameNumber", "4");
  ASSERT_EQ(Run(KV_IB_GOTO_FRAME), std::vector<int>{4});
  ASSERT_EQ(KV_InBetweenGetLastFrame(), 5);
  Raise(20);
  Grab(2);
  ASSERT_EQ(TW_GetNumOfFrames(man_), 6);
  EXPECT_EQ(KV_InBetweenGetLastFrame(), 6);
  EXPECT_EQ(Run(KV_IB_FORWARD), (std::vector<int>{5, 6}));
  // The first key frame's gap down to 0: three frames, the current one
  // within them.
  BdmSetStringIdx(Table(), DMA_content, 2, 2, "0");
  ASSERT_EQ(KV_InBetweenPostTableMod(2, 2, "3"), 0);
  EXPECT_EQ(KV_InBetweenGetLastFrame(), 3);
  EXPECT_EQ(KV_InBetweenGetCurrentFrame(), 3);
  EXPECT_EQ(Run(KV_IB_STEP_BACK), std::vector<int>{1});
  KV_ControlInBetween(KV_IB_STOP);
}

TEST_F(InBetweenTest, AStopQueuedDuringARunEndsIt) {
  Grab(20);
  Raise(30);
  Grab(0);
  ASSERT_EQ(KV_ControlInBetween(KV_IB_FORWARD), 0);
  DM_EventLoop(1);
  DM_EventLoop(1);
  DM_QueueEvent(W("GB_Panel.BI_Stop"), DM_EV_select, 0);
  for (int k = 0; k < 50 && DM_PendingEvents() > 0; ++k) DM_EventLoop(1);
  EXPECT_EQ(KV_InBetweenGetState(), KV_IB_STOP);
  EXPECT_LT(KV_InBetweenGetCurrentFrame(), 22);
  EXPECT_GE(KV_InBetweenGetCurrentFrame(), 2);
}

TEST_F(InBetweenTest, BufferAndReverseMoveTheStoresKeyFrames) {
  // Four key frames told apart by their gaps 1, 2, 3, 4.
  for (int gap = 1; gap <= 4; ++gap) {
    Raise(5);
    Grab(gap);
  }
  auto gaps = [this] {
    std::vector<long> out;
    for (long k = 1; k <= TW_GetNumOfKeyFrames(man_); ++k) {
      long gap = -1;
      EXPECT_EQ(TW_GetNumFramesForKeyFrame(man_, k, &gap), 0);
      out.push_back(gap);
    }
    return out;
  };
  auto column = [this] {
    std::vector<long> out;
    for (int r = 2; r <= BdmGetInteger(Table(), DMA_rowcount, 0); ++r)
      out.push_back(std::stol(Cell(r, 2)));
    return out;
  };
  // Reverse rows 2, 3 and 5 (key frames 1, 2, 4): the outer two change
  // places, the middle one of the three stays.
  Select(2);
  Select(3);
  Select(5);
  ASSERT_EQ(KV_InBetweenInvPostSeq(), 0);
  EXPECT_EQ(gaps(), (std::vector<long>{4, 2, 3, 1}));
  EXPECT_EQ(column(), gaps());
  EXPECT_EQ(Cell(3, 3), "6") << "renumbered: 1 + 4 + 1";
  // Copy two, paste them before row 3 (key frame 2).
  for (int r = 2; r <= 5; ++r) Select(r, false);
  Select(2);
  Select(4);
  ASSERT_EQ(KV_InBetweenCopyKeyFrames(), 0);
  EXPECT_EQ(KV_InBetweenGetBufferSize(), 2);
  for (int r = 2; r <= 5; ++r) Select(r, false);
  EXPECT_EQ(KV_InBetweenPasteBuffer(1), 0) << "no selection: nothing pasted";
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 4);
  Select(3);
  ASSERT_EQ(KV_InBetweenPasteBuffer(1), 0);
  EXPECT_EQ(gaps(), (std::vector<long>{4, 4, 3, 2, 3, 1}));
  EXPECT_EQ(column(), gaps());
  // Cut (question 37) rows 2 and 3; paste them at the end.
  for (int r = 2; r <= 7; ++r) Select(r, r <= 3);
  PressBox(1);
  ASSERT_EQ(KV_InBetweenCutKeyFrames(), 0);
  EXPECT_EQ(gaps(), (std::vector<long>{3, 2, 3, 1}));
  ASSERT_EQ(KV_InBetweenPasteBuffer(2), 0);
  EXPECT_EQ(gaps(), (std::vector<long>{3, 2, 3, 1, 4, 4}));
  EXPECT_EQ(column(), gaps());
  // Frames 1, 5, 8, 12, 14, 19 after the gaps 3, 2, 3, 1, 4.
  EXPECT_EQ(Cell(7, 3), "19");
}

TEST_F(InBetweenTest, KeyFrameFilesAreSavedAndLoadedWithTheirQuestions) {
  korvel_test::TempDir dir;
  Grab(5);
  Raise(20);
  Grab(0);
  BdmSetStringIdx(Table(), DMA_content, 3, 5, "up");
  ASSERT_EQ(KV_InBetweenPostTableMod(3, 5, "-"), 0);
  // ".kfr" appended; an existing file only after Yes.
  const std::string base = dir.file("lift");
  ASSERT_EQ(KV_InBetweenSaveFile(base.c_str()), 0);
  ASSERT_FALSE(korvel_test::TempDir::read(base + ".kfr").empty());
  dir.write("lift.kfr", "keep");
  PressBox(2);
  EXPECT_EQ(KV_InBetweenSaveFile((base + ".kfr").c_str()), 0);
  EXPECT_EQ(korvel_test::TempDir::read(base + ".kfr"), "keep");
  PressBox(1);
  EXPECT_EQ(KV_InBetweenSaveFile((base + ".kfr").c_str()), 0);
  const std::string saved = korvel_test::TempDir::read(base + ".kfr");
  EXPECT_NE(saved, "keep");
  EXPECT_EQ(KV_InBetweenSaveFile(""), 2);

  const std::string file = base + ".kfr";
  // Into a full table: Cancel 118, Merge appends, Replace replaces.
  PressBox(3);
  EXPECT_EQ(KV_InBetweenLoadFile(file.c_str()), 118);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 2);
  PressBox(2);
  ASSERT_EQ(KV_InBetweenLoadFile(file.c_str()), 0);
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 4);
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 5);
  EXPECT_EQ(Cell(5, 5), "up");
  EXPECT_EQ(Cell(4, 2), "5");
  EXPECT_EQ(Cell(4, 3), "8") << "after key frame 2 (gap 0) at 7";
  PressBox(1);
  ASSERT_EQ(KV_InBetweenLoadFile(file.c_str()), 0);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 2);
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 3);
  EXPECT_EQ(Cell(2, 1), "Posture 1");
  // A broken file: 311, the table and the store as they were.
  const std::string broken = dir.write("broken.kfr", "ANIMATION_V1.5\nnot a key frame\n");
  for (int answer : {1, 2}) {
    PressBox(answer);
    EXPECT_EQ(KV_InBetweenLoadFile(broken.c_str()), 311);
    EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 2);
    EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 3);
  }
}

// What a refused key-frame file's message says, its lines joined and its
// blanks left out (a long path is broken across lines).
std::string Squeezed(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l;
  all.erase(std::remove(all.begin(), all.end(), ' '), all.end());
  return all;
}
std::string Squeezed(const std::string& text) { return Squeezed(std::vector<std::string>{text}); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Key frames that cannot be written: the message names the file and the
// cause, the save's result is not 0, and nothing is left in the folder.
TEST_F(InBetweenTest, AKeyFrameFileNotWrittenIsNamedWithItsCause) {
  korvel_test::TempDir dir;
  Grab(5);
  Raise(20);
  Grab(0);
  const std::string missing = dir.file("gone") + "/walk.kfr";
  PressBox(1);
  EXPECT_EQ(KV_InBetweenSaveFile(missing.c_str()), 196);
  EXPECT_NE(Squeezed(shown_.lines).find(Squeezed(missing)), std::string::npos)
      << shown_.lines.front();
  EXPECT_NE(Squeezed(shown_.lines).find(Squeezed("the folder " + dir.file("gone"))),
            std::string::npos)
      << shown_.lines.front();
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
  // A write stopped part-way (files of this process may not grow past 256
  // bytes, as a full disk stops one).
  const std::string limited = dir.file("walk.kfr");
  shown_ = {};
  PressBox(1);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  const rlimit small{256, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int rc = KV_InBetweenSaveFile(limited.c_str());
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rc, 196);
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_NE(Squeezed(shown_.lines).find(Squeezed(limited)), std::string::npos)
      << shown_.lines.front();
  EXPECT_NE(Squeezed(shown_.lines).find(Squeezed("larger than this process may write")),
            std::string::npos)
      << shown_.lines.front();
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{});
  // Never saved, they stay unsaved.
  EXPECT_EQ(KV_InBetweenUnsaved(), 1);
}

// The same on file systems of their own, which need the permission to mount
// one: a full one, where the key frames go back into the file they were
// saved to (as Quit saves them), and a read-only one.
TEST_F(InBetweenTest, KeyFramesRefusedByAFullOrReadOnlyDiskSayWhyAndKeepTheFile) {
  korvel_test::TempDir dir;
  const std::string full = dir.file("full"), readOnly = dir.file("ro");
  ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(readOnly.c_str(), 0700), 0);
  if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmountFull{full};
  ASSERT_EQ(mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k"), 0);
  Unmount unmountReadOnly{readOnly};
  Grab(5);
  Raise(20);
  Grab(0);
  const std::string file = full + "/walk.kfr";
  ASSERT_EQ(KV_InBetweenSaveFile(file.c_str()), 0);
  const std::string saved = korvel_test::TempDir::read(file);
  ASSERT_FALSE(saved.empty());
  {
    // A filler takes what is left.
    std::ofstream filler(full + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  Raise(20);
  Grab(3);
  ASSERT_EQ(KV_InBetweenUnsaved(), 1);
  PressBox(1);
  EXPECT_EQ(KV_InBetweenSaveInPlace(), 196);
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_NE(Squeezed(shown_.lines).find(Squeezed(file)), std::string::npos)
      << shown_.lines.front();
  EXPECT_NE(Squeezed(shown_.lines).find("thediskisfull"), std::string::npos)
      << shown_.lines.front();
  EXPECT_EQ(korvel_test::TempDir::read(file), saved);
  EXPECT_EQ(NamesIn(full), (std::vector<std::string>{"filler", "walk.kfr"}));
  EXPECT_EQ(KV_InBetweenUnsaved(), 1);

  const std::string locked = readOnly + "/walk.kfr";
  shown_ = {};
  PressBox(1);
  EXPECT_EQ(KV_InBetweenSaveFile(locked.c_str()), 196);
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_NE(Squeezed(shown_.lines).find(Squeezed(locked)), std::string::npos)
      << shown_.lines.front();
  EXPECT_NE(Squeezed(shown_.lines).find("read-onlyfilesystem"), std::string::npos)
      << shown_.lines.front();
  EXPECT_EQ(NamesIn(readOnly), std::vector<std::string>{});
}

// A segment across the right hand where the Man stands; key frames with the
// Man lifted 600 mm, standing, lifted again (three frames between each):
// the hand meets the segment at frame 5 only, and a forward run with the
// collision dialog stopping on collisions pauses there.
TEST_F(InBetweenTest, ACollisionPausesPlaybackAtItsFrame) {
  HandSegment();
  ASSERT_EQ(KV_CheckCollisionsInit(), 0);
  ASSERT_EQ(KV_CheckCollisionsToggleName("HAND_SEG"), 0);
  BdmSetBoolean(W("CB_CheckCollisions"), DMA_active, 0, 1);
  BdmSetBoolean(Id("W_KV_CheckCollisions.GB_Options.CB_StopOnCollision"), DMA_active, 0, 1);
  auto lift = [this](double dz) {
    t3DPoint v{0, 0, dz};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
  };
  lift(600);
  Grab(3);
  lift(-600);
  Grab(3);
  lift(600);
  Grab(0);
  ASSERT_EQ(TW_GetNumOfFrames(man_), 9);
  ASSERT_EQ(KV_InBetweenSetRepeatMode(0), 0);
  const std::vector<int> shown = Run(KV_IB_FORWARD);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(KV_InBetweenGetState(), KV_IB_PAUSE);
  EXPECT_EQ(KV_InBetweenGetCurrentFrame(), 5);
  KV_ControlInBetween(KV_IB_STOP);
  KV_CheckCollisionsToggleName("HAND_SEG");
}

// While recording postures every analysis update with bit 1, 256 or 8192
// appends the current posture as a key frame (others do not); the window
// closed, nothing is recorded; the stop leaves one undo step back to the
// posture of before the recording.
TEST_F(InBetweenTest, RecordingAppendsAKeyFrameAtEveryPostureChange) {
  KV_Undo(KV_UndoCount());
  const int undos = KV_UndoCount();
  const std::vector<double> before = PostureOf(man_);
  ASSERT_EQ(KV_ControlInBetween(KV_IB_RECORD), 0);
  EXPECT_EQ(KV_InBetweenGetState(), KV_IB_RECORD);
  struct Case {
    int mask;
    long keyFrames;
  };
  std::vector<double> third;  // the posture of the third recorded update
  for (const Case c : {Case{1, 1}, Case{8192, 2}, Case{16, 2}, Case{256, 3}, Case{32, 3}}) {
    Raise(5);
    if (c.mask == 256) third = PostureOf(man_);
    KV_UpdateAnalysis(c.mask);
    EXPECT_EQ(TW_GetNumOfKeyFrames(man_), c.keyFrames) << c.mask;
    EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), c.keyFrames + 1) << c.mask;
  }
  BdmSetBoolean(Id("W_KV_AnimationInBetween"), DMA_visible, 0, 0);
  Raise(5);
  KV_UpdateAnalysis(1);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 3) << "the window is closed";
  // The recorded key frame holds the posture of its update.
  ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, 3)), 0);
  const std::vector<double> stored = PostureOf(man_);
  ASSERT_EQ(stored.size(), third.size());
  for (std::size_t i = 0; i < third.size(); ++i) EXPECT_NEAR(stored[i], third[i], 1e-9) << i;
  ASSERT_EQ(KV_ControlInBetween(KV_IB_STOP), 0);
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  const std::vector<double> after = PostureOf(man_);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;
}

// Rebuilding the table from key frames the store holds (as the motion
// simulation leaves them): rows, frame numbers and names from the store,
// the number of frames, and frame 1 shown with playback paused; without an
// in-betweening 23 and an empty table.
TEST_F(InBetweenTest, TheTableIsRebuiltFromTheStoreAndShowsFrameOne) {
  ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 4), 0);
  Raise(20);
  ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 2), 0);
  Raise(20);
  ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 0), 0);
  ASSERT_EQ(TW_SetKeyFrameName(man_, 2, "reach"), 0);
  ASSERT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 1);
  const std::vector<int> shown = [&] {
    std::vector<int> frames;
    EXPECT_EQ(KV_InBetweenUpdateMask(man_), 0);
    for (int k = 0; k < 10 && DM_PendingEvents() > 0; ++k) {
      const std::size_t n = postures_.size();
      DM_EventLoop(1);
      if (postures_.size() > n) frames.push_back(KV_InBetweenGetCurrentFrame());
    }
    return frames;
  }();
  EXPECT_EQ(shown, std::vector<int>{1});
  EXPECT_EQ(KV_InBetweenGetState(), KV_IB_PAUSE);
  ASSERT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 4);
  const char* frames[] = {"1", "6", "9"};
  const char* names[] = {"-", "reach", "-"};
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(Cell(r, 1), "Posture " + std::to_string(r - 1));
    EXPECT_EQ(Cell(r, 3), frames[r - 2]);
    EXPECT_EQ(Cell(r, 5), names[r - 2]);
  }
  EXPECT_EQ(Get("GB_Control.ET_Frames"), std::to_string(TW_GetNumOfFrames(man_)));
  EXPECT_EQ(Get("GB_Control.ET_FrameNumber"), "1");
  ASSERT_EQ(KV_ControlInBetween(KV_IB_STOP), 0);
  TW_DeInitInBetweening(man_);
  EXPECT_EQ(KV_InBetweenUpdateMask(man_), 23);
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), 1);
  EXPECT_EQ(Get("GB_Control.ET_Frames"), "");
}

// The shown frame is checked again when the scene changes: an object
// picked in the collision dialog and a geometry update each list the
// collision at that frame; once someone else moved the manikin the frame
// is forgotten and a geometry update checks nothing.
TEST_F(InBetweenTest, PicksAndSceneChangesCheckTheShownFrameAgain) {
  HandSegment();
  auto lift = [this](double dz) {
    t3DPoint v{0, 0, dz};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
  };
  lift(600);
  Grab(3);
  lift(-600);
  Grab(3);
  lift(600);
  Grab(0);
  ASSERT_EQ(KV_CheckCollisionsInit(), 0);
  BdmSetBoolean(W("CB_CheckCollisions"), DMA_active, 0, 1);
  Set("GB_Control.ET_FrameNumber", "5");
  ASSERT_EQ(Run(KV_IB_GOTO_FRAME), std::vector<int>{5});
  const DM_ID table = Id("W_KV_CheckCollisions.GB_Collisions.TF_Collisions");
  auto rows = [&] { return static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0)); };
  ASSERT_EQ(rows(), 1) << "nothing listed to check yet";
  // The segment picked in the workspace (the selection's work function).
  ASSERT_EQ(KV_CheckCollisionsGeomSelect(), 0);
  tAppCntxt* cx = nullptr;
  ASSERT_EQ(KV_AppCntxtGet(&cx), 0);
  auto* state = static_cast<tSelectState*>(cx->modeData);
  ASSERT_TRUE(state && state->work);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName("HAND_SEG", &local, &type, &global, &notFound);
  ASSERT_EQ(notFound, 0);
  KDS_InputList picked{0, nullptr};
  KDS_Input_InitList(&picked);
  ASSERT_EQ(KV_EnterKDSObjectData(env_, type, static_cast<long>(local), &picked, 1), 0);
  EXPECT_EQ(state->work(&picked), 0);
  KDS_Input_DeleteList(&picked);
  KV_CheckCollisionsSelectCancel();
  ASSERT_GT(rows(), 1) << "the pick checked frame 5 again";
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 2, 1), "5");
  BdmSetInteger(table, DMA_rowcount, 0, 1);
  KV_UpdateAnalysis(KV_UPD_GEOMETRY);
  EXPECT_GT(rows(), 1) << "a geometry change checks the shown frame";
  BdmSetInteger(table, DMA_rowcount, 0, 1);
  KV_UpdateAnalysis(256);
  KV_UpdateAnalysis(KV_UPD_GEOMETRY);
  EXPECT_EQ(rows(), 1) << "the manikin moved by someone else: no frame to check";
  KV_ControlInBetween(KV_IB_STOP);
  KV_CheckCollisionsToggleName("HAND_SEG");
}

}  // namespace inbetween_test
