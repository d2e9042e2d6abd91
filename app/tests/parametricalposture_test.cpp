// The parametrical posture window on the standard Man: the direction
// convention, the tables (fills, the pre-adjustment row, typed values,
// refused directions, a picked binormal turning the other axes), symmetry
// (partners, mirroring, question 409), the computation (temporary planes,
// the task given back, targets met, abort, refusal, symmetric result) and
// the display of the parameters.
#include "app/posture/parametricalposture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/automove.h"
#include "app/tests/manikinops_fixture.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

// Runs in a pass of the event loop; a probe that answers false is run
// again in the next pass.
std::function<bool()> g_probe;
// Receiver of the probe event. QueueProbe sets it, and ProbeFn needs it again to queue the next
// try.
DM_ID g_probeObject = 0;
// Takes the probe out of g_probe before calling it, so that a pass of the event loop nested inside
// the probe finds nothing to run a second time. Only an answer of false puts it back and queues
// the same event again; after true, later events do nothing.
DM_Boolean ProbeFn(DM_UInt, const DM_Value*, DM_Value* retval) {
  if (g_probe) {
    auto probe = g_probe;
    g_probe = nullptr;
    if (!probe()) {
      g_probe = probe;
      DM_QueueExtEvent(g_probeObject, 0, 7303, nullptr, 0);
    }
  }
  if (retval) retval->type = DT_void;
  return DM_TRUE;
}

class ParametricalPostureTest : public ManikinOpsTest {
 protected:
  // An ASSERT that fails in the base SetUp returns only from that function, hence the check before
  // man_ is used. The manikin is made active before KV_PPInit, and the two table ids are looked up
  // only once the window exists.
  void SetUp() override {
    ManikinOpsTest::SetUp();
    if (HasFatalFailure()) return;
    static const DM_FuncMap kProbe[] = {{"PPTestProbe", ProbeFn, nullptr}};
    DM_BindFunctions(kProbe, 1, 0, 0, 0);
    KV_PPResetState();
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KV_PPInit(), 0);
    points_ = Id("W_KV_ParametricalPosture.GB_Parameter.TF_BodyPoints");
    elements_ = Id("W_KV_ParametricalPosture.GB_Parameter.TF_BodyElements");
    ASSERT_NE(points_, 0u);
    ASSERT_NE(elements_, 0u);
  }
  // The probe goes first: its lambda may hold references to locals of the finished test, and an
  // event still in the queue must find nothing to call.
  void TearDown() override {
    g_probe = nullptr;
    KV_PPResetState();
    ManikinOpsTest::TearDown();
  }

  // Rows and columns count from 1, and row 1 is the heading. Column 1 holds the label, 2 to 4 the
  // values (x, y, z or tangent, normal, binormal) and 5 the letters of the active ones. A null
  // text is returned as an empty string.
  std::string Cell(DM_ID t, int r, int c) {
    const char* s =
        BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return s ? s : "";
  }
  // Writes the text as it is and runs no edit callback, so nothing is rounded or refused here;
  // Type is the way through the window's own checks.
  void Set(DM_ID t, int r, int c, const std::string& text) {
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c), text.c_str());
  }
  // The internal name, such as "GKNR", is the user data of column 1; the visible label there,
  // "Right knee joint", can change with the pre-adjustment mark.
  std::string Name(DM_ID t, int r) {
    const char* s = BdmGetStringIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 1);
    return s ? s : "";
  }
  int Rows(DM_ID t) { return BdmGetInteger(t, DMA_rowcount, 0); }
  // Searches below the heading and returns 0 when no row has the name, which is a usable answer
  // because no row is numbered 0.
  int Row(DM_ID t, const std::string& name) {
    for (int r = 2; r <= Rows(t); ++r)
      if (Name(t, r) == name) return r;
    return 0;
  }
  // Types a cell as the user does: the new text, then the edit callback
  // with the text before.
  int Type(DM_ID t, int r, int c, const std::string& text) {
    // Must be read before Set overwrites the cell: the callback gets the old text and puts it back
    // when it refuses the new one.
    const std::string before = Cell(t, r, c);
    Set(t, r, c, text);
    return KV_PPTableFieldModified(t, r, c, before.c_str());
  }
  // Changes only the state of the check box. The tests call the window's function for it
  // themselves when they want the reaction.
  void Check(const char* box, bool on) {
    BdmSetBoolean(Id((std::string("W_KV_ParametricalPosture.GB_Parameter.") + box).c_str()),
                  DMA_active, 0, on);
  }
  // Clears the activity column and leaves the values. Freshly filled rows can already be active
  // (the right knee starts with "xyz"), and a test of one coordinate must not compute with the
  // others.
  void DeactivateAll() {
    for (DM_ID t : {points_, elements_})
      for (int r = 2; r <= Rows(t); ++r) Set(t, r, 5, "");
  }
  t3DPoint Point(const char* name) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  // Every restriction kind's count and the kernel's record of the task.
  std::vector<double> Task() {
    std::vector<double> out;
    // One entry for each of the 20 types, zero counts included, so two results line up position by
    // position when they are compared.
    for (long type = 20841; type <= 20860; ++type) {
      long count = 0, plus = 0;
      KVS_GetNumRestrictions(man_, type, &count, &plus);
      out.push_back(static_cast<double>(count));
    }
    tDataRecord rec{};
    EXPECT_EQ(KVS_SaveState2Memory(man_, 1, TAC_RESTRICTIONS, &rec), KVSERR_OK);
    // All parts of the record are appended as double so that one vector comparison covers the
    // whole task. They are copied out before the record's contents are destroyed.
    for (int i = 0; i < rec.intCount; ++i) out.push_back(rec.ints[i]);
    for (int i = 0; i < rec.floatCount; ++i) out.push_back(rec.floats[i]);
    for (int i = 0; i < rec.doubleCount; ++i) out.push_back(rec.doubles[i]);
    for (int i = 0; i < rec.wordCount; ++i) out.push_back(rec.words[i]);
    DestroyDataRecordCont(&rec);
    return out;
  }
  // Three angles per joint, followed by the position of GHZ. The point is needed because moving
  // the whole manikin leaves every joint angle as it was.
  std::vector<double> Angles() {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    std::vector<double> out;
    for (long i = 0; i < list.joints.count; ++i)
      for (int k = 0; k < 3; ++k) out.push_back(list.joints.angles[i][k]);
    DestroyListObjectCont(&list, LT_JOINTS);
    const t3DPoint ghz = Point("GHZ");
    out.insert(out.end(), {ghz.x, ghz.y, ghz.z});
    return out;
  }
  bool HasObject(const char* name) {
    long id = 0;
    return KVS_GetTargetRestriObjectId(man_, name, &id) == KVSERR_OK;
  }
  // Compares colour ids, not colour values, with the three the tests expect; any other colour
  // gives "?" and fails the comparison with a readable text.
  std::string ColourOf(DM_ID t, int r, int c) {
    const DM_ID colour =
        BdmGetColorIdx(t, DMA_bgc, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    for (const char* name : {"KV_TF_Background", "BaseGui_Color_Green", "BaseGui_Color_Red"})
      if (colour == Id(name)) return name;
    return "?";
  }
  // Only queues the event; the probe runs when the event loop next turns, in these tests inside
  // KV_PPStart. It must therefore be called before the start, and the locals the probe refers to
  // must live until the start returns.
  void QueueProbe(std::function<bool()> probe) {
    g_probe = std::move(probe);
    g_probeObject = T("W_PPProbe.ST_Probe");
    DM_QueueExtEvent(g_probeObject, 0, 7303, nullptr, 0);
  }

  // notFound begins at 1, so a name counts as present only if the call succeeds and also clears
  // the flag.
  static bool InStore(const char* name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    return KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) == 0 && !notFound;
  }

  DM_ID points_ = 0, elements_ = 0;
};

// The azimuth a turns from x towards y and the elevation e rises towards z: d = (cos e cos a, cos
// e sin a, sin e). For a = -45 and e = 0 this gives (0.707, -0.707, 0). Each case is converted
// both ways.
TEST(ParametricalPostureConvention, AnglesAndDirections) {
  const struct {
    double a, e;
    t3DVector d;
  } cases[] = {{0, 0, {1, 0, 0}},    {90, 0, {0, 1, 0}},
               {180, 0, {-1, 0, 0}}, {0, 90, {0, 0, 1}},
               {0, -90, {0, 0, -1}}, {-45, 0, {std::sqrt(0.5), -std::sqrt(0.5), 0}}};
  for (const auto& c : cases) {
    const t3DVector d = KV_PPAnglesToDirection(c.a, c.e);
    EXPECT_NEAR(d.x, c.d.x, 1e-12) << c.a << " " << c.e;
    EXPECT_NEAR(d.y, c.d.y, 1e-12);
    EXPECT_NEAR(d.z, c.d.z, 1e-12);
    double a = 0, e = 0;
    KV_PPDirectionToAngles(c.d, &a, &e);
    EXPECT_NEAR(e, c.e, 1e-9);
    // Straight up, each azimuth gives the same direction, so the comparison is left out there. The
    // case of -90 is still compared and has to come back with azimuth 0.
    if (std::fabs(c.e - 90) > 1e-9) {
      EXPECT_NEAR(a, c.a, 1e-9);
    }
  }
  // The azimuth starts at 5 so that the 0 expected below must have been written by the call.
  // Without the clamp, the arc sine of 1.5 would be no number.
  double a = 5, e = 0;
  KV_PPDirectionToAngles(t3DVector{0, 0, 1.5}, &a, &e);  // z clamped, azimuth 0 at the pole
  EXPECT_EQ(a, 0.0);
  EXPECT_NEAR(e, 90.0, 1e-12);
}

TEST_F(ParametricalPostureTest, FillShowsTheManikinAndKeepsTypedActiveValues) {
  // The heading and ten points here, the heading and six elements in the other table.
  ASSERT_EQ(Rows(points_), 11);
  ASSERT_EQ(Rows(elements_), 7);
  EXPECT_EQ(Name(points_, 2), "FUR_3_5");
  EXPECT_EQ(Name(points_, 3), "GKNR");
  EXPECT_EQ(Cell(points_, 3, 1), "Right knee joint");
  EXPECT_EQ(Cell(points_, 3, 5), "xyz");
  EXPECT_EQ(Name(elements_, 7), "SEH");
  const t3DPoint knee = Point("GKNR");
  char y[32];
  std::snprintf(y, sizeof y, "%.1f", knee.y);
  EXPECT_EQ(Cell(points_, 3, 3), y);
  // Without force an active coordinate keeps the user's value, an inactive
  // one follows the manikin; with force both follow.
  Set(points_, 3, 3, "123.4");
  Set(points_, 3, 2, "55.5");
  Set(points_, 3, 5, "y");
  KV_PPFillPointTable(man_, false, false);
  EXPECT_EQ(Cell(points_, 3, 3), "123.4");
  EXPECT_NE(Cell(points_, 3, 2), "55.5");
  KV_PPFillPointTable(man_, true, false);
  EXPECT_EQ(Cell(points_, 3, 3), y);
  // Without a manikin every value is "-".
  KV_PPFillPointTable(-1, true, false);
  KV_PPFillElementTable(-1, true, false);
  EXPECT_EQ(Cell(points_, 3, 3), "-");
  EXPECT_EQ(Cell(elements_, 2, 4), "-");
}

TEST_F(ParametricalPostureTest, PreAdjustmentPointRow) {
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "GKNR"), KVSERR_OK);
  KV_PPFillPointTable(man_, false, false);
  EXPECT_EQ(Rows(points_), 11);
  EXPECT_EQ(Cell(points_, 3, 1), "Right knee joint (Pre-adjustment point)");
  // A point outside the list gets the extra row.
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "PHPT"), KVSERR_OK);
  KV_PPFillPointTable(man_, false, false);
  ASSERT_EQ(Rows(points_), 12);
  EXPECT_EQ(Cell(points_, 3, 1), "Right knee joint");
  EXPECT_EQ(Cell(points_, 12, 1), "Pre-adjustment point (PHPT)");
  EXPECT_EQ(Name(points_, 12), "PHPT");
  // The extra row is filled from the manikin like the others, not left with the mark for a missing
  // value.
  EXPECT_NE(Cell(points_, 12, 2), "-");
  // Then the eye point: the extra row goes and the eye point's row is marked.
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "GAUM"), KVSERR_OK);
  KV_PPFillPointTable(man_, false, false);
  EXPECT_EQ(Rows(points_), 11);
  EXPECT_EQ(Cell(points_, Row(points_, "GAUM"), 1), "Eye point (Pre-adjustment point)");
  EXPECT_EQ(Row(points_, "PHPT"), 0);
}

TEST_F(ParametricalPostureTest, TypedCellsAreRoundedOrRefused) {
  const int knee = Row(points_, "GKNR");
  EXPECT_EQ(Type(points_, knee, 2, "12.345"), 0);
  EXPECT_EQ(Cell(points_, knee, 2), "12.3");
  // A direction is typed as azimuth and elevation in one cell, and both are rewritten with two
  // decimals.
  EXPECT_EQ(Type(elements_, 2, 2, "30 10"), 0);
  EXPECT_EQ(Cell(elements_, 2, 2), "30.00 10.00");
  // Azimuth 190 and elevation 95 are out of range, and "1 2 3" has one number too many. "nan"
  // matters because the usual number parsers accept it, and it would then pass a plain range
  // comparison. A refusal still returns 0; it shows in the old text coming back and in one message
  // box.
  const struct {
    DM_ID table;
    int column;
    const char* text;
  } refused[] = {{elements_, 3, "190 0"}, {elements_, 3, "0 95"}, {elements_, 3, "abc"},
                 {points_, 3, "x1"},      {points_, 4, "nan"},    {elements_, 4, "1 2 3"}};
  for (const auto& c : refused) {
    const int row = c.table == points_ ? knee : 2;
    const std::string before = Cell(c.table, row, c.column);
    boxes_.clear();
    EXPECT_EQ(Type(c.table, row, c.column, c.text), 0);
    EXPECT_EQ(Cell(c.table, row, c.column), before) << c.text;
    ASSERT_EQ(boxes_.size(), 1u) << c.text;
    EXPECT_EQ(boxes_[0].text, Text("TX_KV_ERR_904"));
  }
  // Reads the whole table back as the computation would, to see that no refused text has left a
  // value that is not finite.
  for (const auto& [name, t] : KV_PPReadPointParameters()) {
    EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << name;
  }
}

TEST_F(ParametricalPostureTest, PickedBinormalTurnsTheOtherAxes) {
  Set(elements_, 2, 2, "0.00 0.00");
  Set(elements_, 2, 3, "90.00 0.00");
  Set(elements_, 2, 4, "0.00 90.00");
  // The picked direction goes to the row of the table's active item, so this has to be set before
  // the call.
  BdmSetTFActiveitem(elements_, 2, 4);
  const double down[3] = {0, -1, 0};
  // The binormal turns from (0, 0, 1) to (0, -1, 0), a quarter turn about the x axis. The same
  // turn takes the normal from (0, 1, 0) to (0, 0, 1) and leaves the tangent at (1, 0, 0).
  ASSERT_EQ(KV_PPDirectionSelected(down, "Binormal"), 0);
  const PPElementDirections d = KV_PPReadElementParameters()[Name(elements_, 2)];
  const t3DVector* axes[3] = {&d.tangent, &d.normal, &d.binormal};
  EXPECT_NEAR(d.binormal.y, -1.0, 1e-12);
  EXPECT_NEAR(d.normal.z, 1.0, 1e-12);
  EXPECT_NEAR(d.tangent.x, 1.0, 1e-12);
  // The three axes must still be of length 1 and at right angles: a product of 1 on the diagonal
  // and 0 elsewhere.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double dot =
          axes[i]->x * axes[j]->x + axes[i]->y * axes[j]->y + axes[i]->z * axes[j]->z;
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-9) << i << j;
    }
  // Exactly opposite: the other two stay.
  const std::string tangent = Cell(elements_, 2, 2), normal = Cell(elements_, 2, 3);
  // The binormal now points along -y, so +y is its opposite. The cross product of the two is zero
  // and gives no axis to turn the others about.
  const double up[3] = {0, 1, 0};
  ASSERT_EQ(KV_PPDirectionSelected(up, "Binormal"), 0);
  EXPECT_EQ(Cell(elements_, 2, 2), tangent);
  EXPECT_EQ(Cell(elements_, 2, 3), normal);
  // A short activity text is padded.
  Set(elements_, 2, 5, "T");
  ASSERT_EQ(KV_PPDirectionSelected(up, "Binormal"), 0);
  // The blank holds the place of the inactive normal, so B stands third.
  EXPECT_EQ(Cell(elements_, 2, 5), "T B");
  // Without an active row nothing happens.
  BdmSetTFActiveitem(elements_, 1, 1);
  EXPECT_EQ(KV_PPDirectionSelected(up, "Binormal"), 1);
}

TEST_F(ParametricalPostureTest, SymmetryRules) {
  DeactivateAll();
  const int l = Row(points_, "GKNL"), r = Row(points_, "GKNR");
  Set(points_, l, 5, "y");
  Set(points_, r, 5, "y");
  // Mirroring changes the sign of y, so the values of a symmetric pair add up to zero. 100.0 and
  // -99.9 leave 0.1 and already count as different.
  const struct {
    const char* left;
    const char* right;
    bool symmetric;
  } knees[] = {{"100.0", "-100.0", true}, {"100.0", "-99.9", false}, {"0.0", "0.0", true}};
  for (const auto& c : knees) {
    Set(points_, l, 3, c.left);
    Set(points_, r, 3, c.right);
    EXPECT_EQ(KV_PPIsPointTableSymmetric(), c.symmetric) << c.left << " " << c.right;
  }
  Set(points_, r, 5, "x");  // different activity
  EXPECT_FALSE(KV_PPIsPointTableSymmetric());
  // Mirroring left onto right.
  Set(points_, l, 3, "100.0");
  KV_PPMirrorTable(points_, false);
  // The right row takes over the value with its sign changed and also the activity, which was "x"
  // before. Points on the middle plane are their own mirror image, so their y becomes 0.
  EXPECT_EQ(Cell(points_, r, 3), "-100.0");
  EXPECT_EQ(Cell(points_, r, 5), "y");
  EXPECT_EQ(Cell(points_, Row(points_, "PFIX"), 3), "0.0");
  EXPECT_EQ(Cell(points_, Row(points_, "GAUM"), 3), "0.0");
  EXPECT_TRUE(KV_PPIsPointTableSymmetric());
  // Element mirror rules.
  const int fl = Row(elements_, "FUL"), fr = Row(elements_, "FUR");
  // Mirroring y negates the azimuth of a tangent or normal and keeps the elevation: 30, 20 becomes
  // -30, 20. The binormal is reversed as well, as a cross product is by a reflection, so it
  // becomes 180 - a and -e: 10, 5 gives 170, -5, and -90, 10 gives 270, that is -90, and -10.
  const struct {
    int column;
    const char* left;
    const char* mirrored;
  } dirs[] = {{4, "-90.00 10.00", "-90.00 -10.00"},
              {2, "180.00 0.00", "-180.00 0.00"},
              {3, "30.00 20.00", "-30.00 20.00"},
              {4, "10.00 5.00", "170.00 -5.00"}};
  for (const auto& c : dirs) {
    DeactivateAll();
    // Column 2 picks T, column 3 N and column 4 B, so only the direction under test is active.
    Set(elements_, fl, 5, std::string(1, "TNB"[c.column - 2]));
    Set(elements_, fl, c.column, c.left);
    KV_PPMirrorRow(elements_, fl);
    EXPECT_EQ(Cell(elements_, fr, c.column), c.mirrored) << c.left;
    // The symmetry test has to compare directions rather than numbers here: 180 and -180 are the
    // same azimuth.
    EXPECT_TRUE(KV_PPIsElementTableSymmetric()) << c.left;
  }
  // Partners by the map and by the words; none for a central name.
  EXPECT_EQ(KV_PPFindPartnerRow("GKNL", points_), r);
  EXPECT_EQ(KV_PPFindPartnerRow("PFIX", points_), 0);
  EXPECT_TRUE(KV_PPIsLeftName("ManLeftShoePelko.SHOE_008"));
  EXPECT_TRUE(KV_PPIsRightName("FUR_3_5"));
  EXPECT_FALSE(KV_PPIsLeftName("GAUM"));
}

TEST_F(ParametricalPostureTest, CancelOfQuestion409SwitchesSymmetryOff) {
  DeactivateAll();
  const int l = Row(points_, "GKNL"), r = Row(points_, "GKNR");
  Set(points_, l, 5, "y");
  Set(points_, r, 5, "y");
  Set(points_, l, 3, "100.0");
  Set(points_, r, 3, "50.0");
  Check("CB_SymmetricalPosture", true);
  // The answer is laid out before the call, because the question is asked and answered inside it.
  // It is asked since 100 on the left would need -100 on the right, not 50.
  answers_ = {"Cancel"};
  EXPECT_EQ(KV_PPSymmetricalPosture(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_QUE_409"));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_ParametricalPosture.GB_Parameter.CB_SymmetricalPosture"),
                             DMA_active, 0));
  EXPECT_EQ(Cell(points_, l, 3), "100.0");
  EXPECT_EQ(Cell(points_, r, 3), "50.0");
  // Yes mirrors left onto right.
  Check("CB_SymmetricalPosture", true);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_PPSymmetricalPosture(), 0);
  EXPECT_EQ(Cell(points_, r, 3), "-100.0");
}

TEST_F(ParametricalPostureTest, OneCoordinatePlaneExistsOnlyWhilePredicting) {
  DeactivateAll();
  const int knee = Row(points_, "GKNR");
  Set(points_, knee, 5, "y");
  Set(points_, knee, 3, "-150.0");
  // Taken after the cells are set and before the start, as the state the kernel's task must have
  // again afterwards.
  const std::vector<double> before = Task();
  // seen starts false, so a probe that never ran fails the test; onlyOne alone would pass in that
  // case.
  bool seen = false, onlyOne = true;
  QueueProbe([&] {
    // The last digit of the name is the coordinate, 0 for x, 1 for y and 2 for z. With only y
    // active, only plane 1 may exist.
    seen = HasObject("TMP_PP_TARGET_PLANE_GKNR_1");
    for (const char* other : {"TMP_PP_TARGET_PLANE_GKNR_0", "TMP_PP_TARGET_PLANE_GKNR_2"})
      onlyOne = onlyOne && !HasObject(other);
    return true;
  });
  EXPECT_EQ(KV_PPStart(), 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(onlyOne);
  EXPECT_FALSE(HasObject("TMP_PP_TARGET_PLANE_GKNR_1"));
  EXPECT_EQ(Task(), before);
  // The plane's normal is the world y axis: the knee reached y = -150.
  EXPECT_NEAR(Point("GKNR").y, -150.0, 0.1);
  // The whole computation is a single step for the user to undo.
  EXPECT_EQ(KV_UndoCount(), 1);
}

TEST_F(ParametricalPostureTest, ReachableParametersAreMetAndGreen) {
  // Targets from another posture: the right elbow bent from the neutral
  // posture, the values read, the neutral posture back before computing.
  DeactivateAll();
  KV_SetNeutralPosture(man_);
  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  for (long i = 0; i < list.joints.count; ++i)
    if (list.joints.ids[i] == elbow)
      for (int k = 0; k < 3; ++k) list.joints.angles[i][k] += 30.0;
  ASSERT_EQ(KVS_SetJointAngles(man_, &list.joints, 0, nullptr), KVSERR_OK);
  DestroyListObjectCont(&list, LT_JOINTS);
  const t3DPoint bent = Point("RG1R_0_6");
  // Puts the bent posture's coordinates into the table. They stay there as targets when the
  // manikin goes back to neutral, and the hand's row is activated only after that.
  KV_PPUpdateParameter();
  KV_SetNeutralPosture(man_);
  const t3DPoint neutral = Point("RG1R_0_6");
  // Makes sure the targets are well away from the neutral posture; otherwise a computation that
  // moved nothing could pass.
  ASSERT_GT(std::fabs(bent.x - neutral.x) + std::fabs(bent.z - neutral.z), 20.0);
  const int hand = Row(points_, "RG1R_0_6");
  Set(points_, hand, 5, "xyz");
  boxes_.clear();
  EXPECT_EQ(KV_PPStart(), 0);
  // The table holds coordinates of the reference system chosen in the window, so both points are
  // converted before they are compared.
  const t3DPoint reached = KV_PPToLocal(Point("RG1R_0_6"));
  const t3DPoint wanted = KV_PPToLocal(bent);
  EXPECT_NEAR(reached.x, wanted.x, 0.1 + 0.05);  // the table holds one decimal
  EXPECT_NEAR(reached.y, wanted.y, 0.15);
  EXPECT_NEAR(reached.z, wanted.z, 0.15);
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(ColourOf(points_, hand, c), "BaseGui_Color_Green") << c;
  // A coordinate that was not active is not judged and keeps the plain background.
  EXPECT_EQ(ColourOf(points_, Row(points_, "GKNR"), 3), "KV_TF_Background");
  for (const auto& b : boxes_) EXPECT_NE(b.text, Text("TX_KV_INFO_820"));
}

TEST_F(ParametricalPostureTest, AbortRestoresAndRefusalChangesNothing) {
  DeactivateAll();
  const int knee = Row(points_, "GKNR");
  Set(points_, knee, 5, "xyz");
  Set(points_, knee, 2, "300.0");
  const std::vector<double> posture = Angles(), task = Task();
  // The stop pressed while the kernel predicts.
  QueueProbe([] {
    // False until the prediction is running, which makes ProbeFn try again in the next pass. A
    // stop pressed earlier would not test the abort of a running prediction.
    if (!KV_GetAutoMoveState()) return false;
    KV_PPStop();
    return true;
  });
  EXPECT_EQ(KV_PPStart(), 118);
  // Compared without a tolerance: the posture from before must be put back exactly, not computed
  // again.
  EXPECT_EQ(Angles(), posture);
  EXPECT_EQ(Task(), task);
  EXPECT_EQ(KV_UndoCount(), 0);
  // A task that cannot be kept ends the computation before anything is
  // deleted (here: a manikin the kernel does not know).
  boxes_.clear();
  EXPECT_EQ(KV_PPComputePosture(man_ + 1000, KV_PPReadPointParameters(), {}, false, {}), 23);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("KVS_SaveState2Memory"), std::string::npos);
  EXPECT_EQ(Task(), task);
  // A lateral pre-adjustment point with an active coordinate and symmetry.
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "GKNR"), KVSERR_OK);
  Check("CB_SymmetricalPosture", true);
  boxes_.clear();
  // The targets are handed over directly, so the contents of the tables play no part in this case.
  PPPointTargetMap targets;
  targets["GKNR"].activeY = true;
  EXPECT_EQ(KV_PPComputePosture(man_, targets, {}, true, {}), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("GKNR"), std::string::npos);
  EXPECT_EQ(Angles(), posture);
  EXPECT_EQ(Task(), task);
  // "PFIX" is central: no refusal; neither with the coordinates inactive.
  EXPECT_TRUE(KV_PPIsCentralPoint("PFIX", man_));
  EXPECT_FALSE(KV_PPIsCentralPoint("GKNR", man_));
  targets["GKNR"].activeY = false;
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "GKNR"), KVSERR_OK);
  // Rules out only the refusal, code 1. What the computation returns without an active target is
  // left open.
  EXPECT_NE(KV_PPComputePosture(man_, targets, {}, true, {}), 1);
}

TEST_F(ParametricalPostureTest, SymmetricPostureIsSymmetric) {
  DeactivateAll();
  Check("CB_SymmetricalPosture", true);
  const int l = Row(points_, "GKNL"), r = Row(points_, "GKNR");
  Set(points_, l, 5, "x");
  Set(points_, r, 5, "x");
  // Both knees get the same x, because mirroring changes only the sign of y.
  Set(points_, l, 2, "350.0");
  Set(points_, r, 2, "350.0");
  EXPECT_EQ(KV_PPStart(), 0);
  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
  int checked = 0;
  for (long i = 0; i < list.joints.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(man_, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name) != KVSERR_OK)
      continue;
    // The name is copied before the kernel's string is freed, since it is still needed for the
    // partner and the messages.
    const std::string joint = name;
    kvsFreeString(&name);
    int flags[3] = {0, 0, 0};
    if (SYM_GetSymmetricalInfo(man_, joint.c_str(), flags) != 0) continue;
    // The partner differs only in its last letter, so "GELR" gives "GELL". A joint ending in
    // neither letter stays its own partner and is skipped below.
    std::string partner = joint;
    if (partner.size() > 1 && (partner.back() == 'R' || partner.back() == 'L'))
      partner.back() = partner.back() == 'R' ? 'L' : 'R';
    long other = 0;
    if (partner == joint || KVS_MapName2Id(man_, MPM_JOINT, partner.c_str(), &other) != KVSERR_OK)
      continue;
    t3DAngle a{}, b{};
    ASSERT_EQ(KVS_GetJointAngles(man_, list.joints.ids[i], &a), KVSERR_OK);
    ASSERT_EQ(KVS_GetJointAngles(man_, other, &b), KVSERR_OK);
    for (int k = 0; k < 3; ++k) {
      // A set flag marks an angle that changes its sign from one side to the other: 5 on this side
      // then needs -5 on the partner.
      const double mirrored = flags[k] ? -b[k] : b[k];
      EXPECT_NEAR(a[k], mirrored, 1e-6) << joint << " " << k;
    }
    ++checked;
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  // Guards against a loop that skipped nearly every joint and so compared nothing. A pair can
  // count twice, once from each side.
  EXPECT_GT(checked, 4);
}

TEST_F(ParametricalPostureTest, DisplayFollowsTheSwitchAndTheWindow) {
  DeactivateAll();
  const int knee = Row(points_, "GKNR");
  Set(points_, knee, 5, "xyz");
  Set(elements_, 2, 5, "T");
  Check("CB_VisualizeParameter", true);
  Check("CB_TorsoAngleActive", true);
  EXPECT_EQ(KV_PPVisualizeParameter(), 0);
  PPDisplayCounts c = KV_PPDisplayCounts();
  EXPECT_EQ(c.planes, 3);
  for (const char* plane : {"PP_COORD_PLANE_X", "PP_COORD_PLANE_Y", "PP_COORD_PLANE_Z"})
    EXPECT_TRUE(InStore(plane)) << plane;
  EXPECT_EQ(c.pointObjects, 6);  // three lines and three name markers
  // The one active letter T of the element gives the vector, and the torso switch gives the arc.
  EXPECT_EQ(c.vectors, 1);
  EXPECT_EQ(c.arcs, 1);
  // Closed: everything goes.
  BdmSetBoolean(Id("W_KV_ParametricalPosture"), DMA_visible, 0, 0);
  EXPECT_EQ(KV_PPVisualizeParameter(), 0);
  c = KV_PPDisplayCounts();
  EXPECT_EQ(c.planes + c.pointObjects + c.vectors + c.vectorLabels + c.arcs, 0);
  for (const char* plane : {"PP_COORD_PLANE_X", "PP_COORD_PLANE_Y", "PP_COORD_PLANE_Z"})
    EXPECT_FALSE(InStore(plane)) << plane;
}

TEST_F(ParametricalPostureTest, TorsoFieldLimitsAndComparisonTolerance) {
  Check("CB_TorsoAngleActive", true);
  DM_ID field = Id("W_KV_ParametricalPosture.GB_Parameter.ET_TorsoAngle");
  // The cases build on each other: a refused text brings back the last accepted one, so "abc"
  // shows the -12.50 of the case before. Both limits, 60 and -60, still belong to the range.
  const struct {
    const char* text;
    const char* shown;
    bool refused;
  } cases[] = {{"60", "60.00", false},
               {"60.01", "60.00", true},
               {"-12.5", "-12.50", false},
               {"abc", "-12.50", true},
               {"-60", "-60.00", false}};
  for (const auto& c : cases) {
    boxes_.clear();
    BdmSetString(field, DMA_content, 0, c.text);
    EXPECT_EQ(KV_PPTorsoAngleModified(field), 0);
    EXPECT_STREQ(BdmGetString(field, DMA_content, 0), c.shown) << c.text;
    EXPECT_EQ(boxes_.size(), c.refused ? 1u : 0u) << c.text;
  }
  // With the switch off the field shows the manikin's angle again.
  Check("CB_TorsoAngleActive", false);
  BdmSetString(field, DMA_content, 0, "33");
  KV_PPTorsoAngleModified(field);
  double mn = 0, mx = 0, value = 0;
  long state = 0;
  ASSERT_EQ(KVS_GetTorsoAngleData(man_, &mn, &mx, &value, &state), KVSERR_OK);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.2f", value);
  EXPECT_STREQ(BdmGetString(field, DMA_content, 0), shown);
  // A coordinate exactly 0.1 away is met.
  DeactivateAll();
  const int knee = Row(points_, "GKNR");
  KV_PPFillPointTable(man_, true, false);
  Set(points_, knee, 5, "x");
  const t3DPoint p = KV_PPToLocal(Point("GKNR"));
  char text[32];
  // Six decimals keep the distance at 0.1 to within a millionth. The text may land slightly above
  // it, so the comparison needs a little room for rounding. At 0.2 the cell turns red.
  std::snprintf(text, sizeof text, "%.6f", p.x + 0.1);
  Set(points_, knee, 2, text);
  EXPECT_TRUE(KV_PPCompareTables(man_));
  EXPECT_EQ(ColourOf(points_, knee, 2), "BaseGui_Color_Green");
  std::snprintf(text, sizeof text, "%.6f", p.x + 0.2);
  Set(points_, knee, 2, text);
  EXPECT_FALSE(KV_PPCompareTables(man_));
  EXPECT_EQ(ColourOf(points_, knee, 2), "BaseGui_Color_Red");
}

TEST_F(ParametricalPostureTest, LosingTheManikinDisablesTheWindow) {
  // Switched on first, so that the check at the end can see it being switched off.
  Check("CB_VisualizeParameter", true);
  KV_PPManikinChanged();  // the window has seen the Man
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  KV_PPManikinChanged();
  for (const char* child :
       {"GB_Reference", "GB_Parameter", "PB_Update", "PB_NeutralPosture", "PB_Start"})
    EXPECT_FALSE(BdmGetBoolean(Id((std::string("W_KV_ParametricalPosture.") + child).c_str()),
                               DMA_sensitive, 0))
        << child;
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_ParametricalPosture.GB_Parameter.CB_VisualizeParameter"),
                             DMA_active, 0));
  EXPECT_EQ(Cell(points_, 3, 2), "-");
  EXPECT_EQ(KV_PPStart(), 10);
}

}  // namespace KORVEL_UNITY_ID
