// Geometry-manikin connections on the standard Man: states, conflicts,
// shared blocks, fixed connections following the elbow, the connection
// file and the control window.
#include "app/geometry/geoconn.h"

#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/core/manstate.h"
#include "app/posture/restriction.h"
#include "app/tests/geoenv_fixture.h"
#include "base/matfunc.h"
#include "ngkernel/flat_interface/kvs_func_coordsys.h"
#include "ngkernel/flat_interface/kvs_func_geoobj.h"
#include "ngkernel/flat_interface/kvs_func_joints.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_restr.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// The connection list and the modify mode belong to the module, not to the fixture object, so they
// would carry over from test to test; SetUp and TearDown therefore clear the list on both sides.
// Tests build connections either directly with Add, or through the windows by filling fields with
// SetField and calling the function that reads them.
class GeoConnTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function. Without this check the lines
    // below would run on a scene that was never finished.
    if (HasFatalFailure()) return;
    GeoConnClearAll();
    GeoConnSetModifyMode(0);
  }
  void TearDown() override {
    // The list is emptied before the base teardown takes down the undo stacks and the scene under
    // it.
    GeoConnClearAll();
    GeoEnvTest::TearDown();
  }
  // A wrong path is reported by its text, but ASSERT_NE returns only from this helper; the calling
  // test carries on.
  void SetField(const char* path, const std::string& text) {
    ASSERT_NE(Id(path), 0u) << path;
    BdmSetString(Id(path), DMA_content, 0, text.c_str());
  }
  // Reads the store afresh on each call, so a value kept from an earlier call serves as the
  // "before" picture. The name must belong to a point, since data.point is read without looking at
  // the type. The coordinates are copied out before the record's contents are released.
  static t3DPoint PointOf(const char* name) {
    kvs_geometry_object r{};
    KGSU_GetData(IdOf(name), &r);
    const t3DPoint p = r.data.point;
    DestroyGeoObjCont(&r);
    return p;
  }
  // Builds a connection without going through a window, so nothing asks a question and no element
  // frame is captured for a fixed one. The state is resolved before the connection is appended: at
  // that moment the list holds only the connections added earlier, which the conflict tests rely
  // on. The list takes the connection over; callers use the returned pointer but do not free it
  // unless they unlink it first.
  static GeoConnection* Add(int kind, const char* geo, const char* body, const char* target = "") {
    GeoConnection* c = GeoConnNew(kind);
    c->geoName = geo;
    c->bodyPointName = body;
    c->targetName = target;
    if (kind == KV_CONN_TRANS) {
      c->trans = new tTransDofBlock();
      // The count covers this connection's own reference. A test that lets a second connection use
      // the block must raise it, or the block is freed while still in use.
      c->trans->refCount = 1;
    } else if (kind == KV_CONN_ROT) {
      c->rot = new tRotDofBlock();
      c->rot->refCount = 1;
      // The identity fits a block whose DOFs have turned nothing yet. A test that fills in axes
      // recomputes it with GeoConnComposeRotation.
      MAT_MakeIdentity(c->rot->inverse);
    }
    GeoConnResolveState(c);
    GeoConnAppend(c);
    return c;
  }
  // Connections start at row 2, so SelectRow(2) picks the first one. The window is initialised
  // first, then each row from 2 on is set or cleared explicitly, so no earlier selection survives
  // beside the wanted row.
  void SelectRow(int row) {
    ASSERT_EQ(KV_GeoConnectInit(), 0);
    DM_ID t = Id("W_KV_GeoConnect.TF_Connections");
    for (int r = 2; r <= BdmGetInteger(t, DMA_rowcount, 0); ++r)
      BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), 1, r == row);
  }
  // The element frame of the connection's element as a matrix.
  void Frame(const GeoConnection* c, double* m) { ASSERT_EQ(GeoConnElementFrame(c, m), 0); }
  // Sets the elbow's first existing DOF to the middle of its limits plus delta. The position is
  // absolute, so calls do not add up: with limits 0 and 2, BendElbow(0.4) gives 1.4 and a
  // following BendElbow(-0.3) gives 0.7, a motion of 0.7 and not 0.3.
  void BendElbow(double delta) {
    long elbow = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
    t3DDof limits{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, elbow, &limits), KVSERR_OK);
    int dof = 0;
    while (dof < 3 && !limits.dofExists[dof]) ++dof;
    // Stops before a[dof] is written past its three angles if the joint reports no DOF at all.
    ASSERT_LT(dof, 3);
    t3DAngle a{};
    // The current angles are read first so that the joint's other DOFs keep their values in the
    // absolute move.
    ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &a), KVSERR_OK);
    a[dof] = (limits.dofLimits[dof][0] + limits.dofLimits[dof][1]) / 2 + delta;
    ASSERT_EQ(KVS_MoveJoint(man_, elbow, &a, AM_ABSOLUTE), KVSERR_OK);
  }
  // Presses the button of that text where a box has one, else its first.
  void Prefer(const std::string& text) {
    // The lambda holds its own copy of the text, because it runs when a box opens, long after this
    // function has returned. It stays in force until answer_ is reset.
    answer_ = [text](DM_ID box) {
      DM_ID press = DM_PathToID(box, "PB_Button1");
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        // Hidden buttons are passed over even when their text matches, since a box may carry
        // buttons it does not show.
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == text)
          press = b;
      }
      DM_QueueEvent(press, DM_EV_select, 0);
    };
  }
  korvel_test::TempDir temp_;
};

// Crosses geometry present or missing with body point present or missing, so that each of the four
// combinations must give its own state.
TEST_F(GeoConnTest, StatesFollowWhichSidesArePresent) {
  MakePoint("P1", 10);
  const struct {
    const char* geo;
    const char* body;
    int state;
  } cases[] = {{"P1", "GHAR", RESTR_ACTIVE},
               {"P1", "NO_SUCH_POINT", RESTR_MAN_INCONSISTENT},
               {"MISSING", "GHAR", RESTR_GEOM_INCONSISTENT},
               {"MISSING", "NO_SUCH_POINT", RESTR_BOTH_INCONSISTENT}};
  for (const auto& c : cases) {
    // P1 appears in two cases. Without clearing, the second would meet the first one's active
    // connection on the same geometry, and the conflict rule could interfere with the expected
    // state.
    GeoConnClearAll();
    EXPECT_EQ(Add(KV_CONN_FIXED, c.geo, c.body)->state, c.state) << c.geo << " " << c.body;
  }
  // A translational connection also needs its target.
  GeoConnClearAll();
  // P1 and GHAR both exist, so the missing target alone must cause the state; it counts as a fault
  // on the geometry side.
  EXPECT_EQ(Add(KV_CONN_TRANS, "P1", "GHAR", "MISSING")->state, RESTR_GEOM_INCONSISTENT);
  // Inactive stays inactive.
  GeoConnection* c = GeoConnFirst();
  // The target is still missing, so a fresh evaluation would give RESTR_GEOM_INCONSISTENT again.
  // That the state does not change shows that resolving leaves a deactivated connection alone
  // instead of reporting what it lacks.
  c->state = RESTR_INACTIVE;
  EXPECT_EQ(GeoConnResolveState(c), 0);
  EXPECT_EQ(c->state, RESTR_INACTIVE);
}

TEST_F(GeoConnTest, ConflictsGoThroughGroupsInOneDirectionOnly) {
  // Connections name the group through NameOf(g), the name the store really holds, so the test
  // does not depend on it being the literal passed here.
  const unsigned long g = MakeGroup("G_Conn");
  const unsigned long p = MakePoint("P_Member", 5);
  ASSERT_EQ(KGS_AddToGroup(p, g), 0);
  // Group first: the member's connection conflicts.
  Add(KV_CONN_FIXED, NameOf(g).c_str(), "GHAR");
  EXPECT_EQ(GeoConnFirst()->state, RESTR_ACTIVE) << NameOf(g);
  EXPECT_EQ(Add(KV_CONN_FIXED, "P_Member", "GHAL")->state, RESTR_INACTIVE);
  // Member first: the group's connection stays active.
  GeoConnClearAll();
  EXPECT_EQ(Add(KV_CONN_FIXED, "P_Member", "GHAL")->state, RESTR_ACTIVE);
  EXPECT_EQ(Add(KV_CONN_FIXED, NameOf(g).c_str(), "GHAR")->state, RESTR_ACTIVE);
  // The same object twice conflicts, unless modify mode is on.
  GeoConnClearAll();
  Add(KV_CONN_FIXED, "P_Member", "GHAR");
  EXPECT_EQ(Add(KV_CONN_FIXED, "P_Member", "GHAL")->state, RESTR_INACTIVE);
  GeoConnSetModifyMode(1);
  // This is the third connection on P_Member while the first is still active, so outside modify
  // mode it would start inactive like the second.
  EXPECT_EQ(Add(KV_CONN_FIXED, "P_Member", "GHAL")->state, RESTR_ACTIVE);
  GeoConnSetModifyMode(0);
}

// P_Deep lies two levels below the connected group, so the check has to climb the whole chain of
// parents and not just look at the direct one. P_Other is in no group and guards against a check
// that answers yes to everything.
TEST_F(GeoConnTest, ConnectedThroughNestedGroups) {
  const unsigned long outer = MakeGroup("G_Outer");
  const unsigned long inner = MakeGroup("G_Inner", outer);
  const unsigned long p = MakePoint("P_Deep", 1);
  const unsigned long other = MakePoint("P_Other", 2);
  ASSERT_EQ(KGS_AddToGroup(p, inner), 0);
  GeoConnection* c = Add(KV_CONN_FIXED, NameOf(outer).c_str(), "GHAR");
  ASSERT_EQ(c->state, RESTR_ACTIVE);
  EXPECT_EQ(KV_GeoConnIsConnected(p), 1);
  EXPECT_EQ(KV_GeoConnIsConnected(inner), 1);
  EXPECT_EQ(KV_GeoConnIsConnected(other), 0);
  // The only connection is on the outermost group, so asking through the point has to switch off
  // that one. The return value tells whether anything was deactivated, which is why P_Other gives
  // 0 below.
  EXPECT_EQ(KV_GeoConnDeactivateIfConnected(p), 1);
  EXPECT_EQ(KV_GeoConnIsConnected(p), 0);
  EXPECT_EQ(KV_GeoConnDeactivateIfConnected(other), 0);
  EXPECT_EQ(KV_AttGeomIsConnected(p), 0);
}

TEST_F(GeoConnTest, SharedBlocksAreCountedAndFreed) {
  MakePoint("P_Lever", 1);
  MakePoint("P_Knob", 2);
  // The edit block is the working copy from which a definition takes its DOFs. It is shared module
  // state, so it is reset here in case an earlier test left DOFs in it, and the same pointer is
  // used again between the two definitions.
  tTransDofBlock* edit = GeoConnEditTransBlock();
  *edit = tTransDofBlock{};
  // In order these are point, direction, range, value and the used flag: a travel along x over a
  // range of 100, now standing at 10.
  edit->dof[0] = tTransDof{{0, 0, 0}, {1, 0, 0}, 100, 10, 1};
  auto define = [&](const char* body, const char* answer) {
    if (answer) Prefer(answer);
    SetField("W_KV_ConnectGeo2Man.ET_GeoObject", "P_Lever");
    SetField("W_KV_ConnectGeo2Man.ET_BodyPoint", body);
    SetField("W_KV_ConnectGeo2Man.ET_TargetObject", "P_Knob");
    // Item 1 is the translational type, so the definition creates or shares a trans block and asks
    // for a target.
    BdmSetInteger(Id("W_KV_ConnectGeo2Man.PT_Type"), DMA_activeitem, 0, 1);
    ASSERT_EQ(KV_GeoConnectDefineGeo2Man(), 0);
    // Dropped after each definition so that the chosen button cannot answer a box in a later step.
    answer_ = nullptr;
  };
  define("GHAR", nullptr);
  // The second asks (17); No keeps the old DOFs for both.  On the same
  // geometry it conflicts with the first (283).
  edit->dof[0].value = 50;
  // modals_ counts the boxes opened. The second definition must add two, the question and the
  // conflict message; Prefer presses the first button of a box that has no "No".
  const int before = modals_;
  define("GHAL", "No");
  EXPECT_EQ(modals_, before + 2);
  GeoConnection* a = GeoConnFirst();
  GeoConnection* b = a->next;
  ASSERT_TRUE(a && b);
  // Compares the pointers, not the contents: two equal copies would drift apart as soon as one
  // connection's DOFs were moved.
  EXPECT_EQ(a->trans, b->trans);
  EXPECT_EQ(a->trans->refCount, 2);
  // The 50 set in the edit block is discarded, and the block still has the 10 from the first
  // definition.
  EXPECT_EQ(a->trans->dof[0].value, 10);
  // Unlinking comes before freeing, because the list would otherwise keep a pointer to released
  // memory. The first free only lowers the block's count from 2 to 1; the second takes it to zero.
  GeoConnUnlink(a);
  GeoConnFree(a);
  EXPECT_EQ(b->trans->refCount, 1);
  GeoConnUnlink(b);
  GeoConnFree(b);  // frees the block (the sanitizer build checks)
  EXPECT_EQ(GeoConnCount(), 0);
}

// A range must be above zero and at most 32000 for a translation or 360 for a rotation, and the
// initial value must lie from 0 to the range, both ends included. So 10 with 11 and 10 with -1 are
// refused with 43, while 32000 with 32000 passes.
TEST_F(GeoConnTest, DofWindowsRefuseInvalidRanges) {
  struct {
    const char* range;
    const char* initial;
    int rc;
  } trans[] = {{"32000", "32000", 0},
               {"0", "0", 43},
               {"32000.5", "1", 43},
               {"10", "11", 43},
               {"10", "-1", 43}},
    rot[] = {{"360", "360", 0}, {"360.1", "0", 43}, {"0", "0", 43}};
  // Fills the point and direction groups, whose children have the same names in both windows. The
  // direction (0, 0, 2) is deliberately not of length 1, so the windows have to accept an
  // unnormalised vector.
  auto line = [&](const std::string& w) {
    SetField((w + ".GB_Point.ET_x").c_str(), "0");
    SetField((w + ".GB_Point.ET_y").c_str(), "0");
    SetField((w + ".GB_Point.ET_z").c_str(), "0");
    SetField((w + ".GB_Direction.ET_x").c_str(), "0");
    SetField((w + ".GB_Direction.ET_y").c_str(), "0");
    SetField((w + ".GB_Direction.ET_z").c_str(), "2");
  };
  for (const auto& c : trans) {
    line("W_KV_DefineTransDOF.GB_RangeVector");
    SetField("W_KV_DefineTransDOF.ET_Range", c.range);
    SetField("W_KV_DefineTransDOF.ET_Initial", c.initial);
    EXPECT_EQ(KV_GeoConnectTransDefineDOF(), c.rc) << c.range << " " << c.initial;
    // A refusal must also switch off what an earlier case stored: after "32000" the DOF is used,
    // and after the refused "0" that follows it is not.
    EXPECT_EQ(GeoConnEditTransBlock()->dof[0].used, c.rc == 0);
  }
  for (const auto& c : rot) {
    line("W_KV_DefineRotDOF.GB_RotAxis");
    SetField("W_KV_DefineRotDOF.ET_AngleRange", c.range);
    SetField("W_KV_DefineRotDOF.ET_Initial", c.initial);
    EXPECT_EQ(KV_GeoConnectRotDefineDOF(), c.rc) << c.range;
  }
}

// A point fixed to "HAR" moves by E · E0⁻¹ of the element frames.
TEST_F(GeoConnTest, FixedGeometryFollowsTheElbow) {
  MakePoint("P_Wheel", 300);
  SetField("W_KV_ConnectMan2Geo.ET_BodyPoint", "HAR");
  SetField("W_KV_ConnectMan2Geo.ET_GeoObject", "P_Wheel");
  // Unlike Add, defining through the window captures the element frame, which the next assertion
  // checks. Later motion is measured from that frame.
  ASSERT_EQ(KV_GeoConnectDefineFixed(), 0);
  GeoConnection* c = GeoConnFirst();
  ASSERT_TRUE(c && c->hasFrame);
  double e0[16], e[16];
  // The start frame has to be read before the elbow bends, since afterwards it can no longer be
  // had from the manikin.
  Frame(c, e0);
  const t3DPoint p0 = PointOf("P_Wheel");
  BendElbow(0.4);
  ASSERT_EQ(KV_GeoConnectUpdateFixedConnections(), 0);
  Frame(c, e);
  double inv[16], t[16];
  ASSERT_TRUE(MAT_InvertTransRotMatrix(inv, e0));
  // Builds the expected motion independently of the module. The inverse of the old frame takes a
  // point into the element's own coordinates and the new frame takes it back out, so the inverse
  // has to stand on the right; the other order gives a different motion.
  MAT_CopyMatrix(t, e);
  MAT_MulMat(t, inv);
  const double q[3] = {p0.x, p0.y, p0.z};
  double want[3];
  MAT_MulMV(want, t, q);
  const t3DPoint p = PointOf("P_Wheel");
  // Without this, a geometry that never moved could pass if the element had not moved either,
  // because the expected point would equal the old one.
  EXPECT_GT(std::fabs(p.x - p0.x) + std::fabs(p.y - p0.y) + std::fabs(p.z - p0.z), 1);
  EXPECT_NEAR(p.x, want[0], 1e-9);
  EXPECT_NEAR(p.y, want[1], 1e-9);
  EXPECT_NEAR(p.z, want[2], 1e-9);

  // Inactive, the posture changes; activating then moves nothing, the next
  // change moves by the element's motion since activation.
  SelectRow(2);
  // The argument 0 deactivates the selected connection and 1 activates it again.
  ASSERT_EQ(KV_GeoConnectActivate(0), 0);
  BendElbow(-0.3);
  ASSERT_EQ(KV_GeoConnectUpdateFixedConnections(), 0);
  const t3DPoint p1 = PointOf("P_Wheel");
  // Compared exactly, since an inactive connection must not touch the point at all.
  EXPECT_EQ(p1.x, p.x);
  SelectRow(2);
  // Activation has to take the present frame as the new start. If the old one were kept, the next
  // update would make up for the bend from 0.4 to -0.3 done while inactive, and the point would
  // jump.
  ASSERT_EQ(KV_GeoConnectActivate(1), 0);
  ASSERT_EQ(KV_GeoConnectUpdateFixedConnections(), 0);
  const t3DPoint p2 = PointOf("P_Wheel");
  // A tolerance is used here because a frame multiplied by its own inverse is the identity only up
  // to rounding.
  EXPECT_NEAR(p2.x, p1.x, 1e-9);
  EXPECT_NEAR(p2.y, p1.y, 1e-9);
  EXPECT_NEAR(p2.z, p1.z, 1e-9);
  BendElbow(0.2);
  ASSERT_EQ(KV_GeoConnectUpdateFixedConnections(), 0);
  const t3DPoint p3 = PointOf("P_Wheel");
  EXPECT_GT(std::fabs(p3.x - p2.x) + std::fabs(p3.y - p2.y) + std::fabs(p3.z - p2.z), 1);
}

// A fixed connection without a captured frame (its manikin side was
// missing at definition) captures one when it first resolves active and
// moves nothing in that update.
TEST_F(GeoConnTest, AFixedConnectionWithoutFrameCapturesItFirst) {
  MakePoint("P_Helmet", 0);
  // Add captures no frame, which stands in for a definition made while the manikin side was
  // missing.
  GeoConnection* c = Add(KV_CONN_FIXED, "P_Helmet", "HAR");
  ASSERT_EQ(c->hasFrame, 0);
  const t3DPoint p0 = PointOf("P_Helmet");
  BendElbow(0.4);
  ASSERT_EQ(KV_GeoConnectUpdateFixedConnections(), 0);
  EXPECT_EQ(c->hasFrame, 1);
  // The bend to 0.4 becomes the starting position and is not applied. Only the later change, from
  // 0.4 to -0.4, moves the point.
  EXPECT_EQ(PointOf("P_Helmet").y, p0.y);
  BendElbow(-0.4);
  ASSERT_EQ(KV_GeoConnectUpdateFixedConnections(), 0);
  EXPECT_NE(PointOf("P_Helmet").y, p0.y);
}

// ---------------------------------------------------------------- file

std::string Slurp(const std::string& path) {
  // A file that cannot be opened gives an empty text and no error, so comparisons against known
  // content still catch it.
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The temporary stream is closed at the end of the statement, so the text is completely on disk
// before a load reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST_F(GeoConnTest, TheFileIsWrittenInItsLayoutWithSharedBlocksOnce) {
  MakePoint("LEVER", 1);
  MakePoint("KNOB", 2);
  GeoConnection* a = Add(KV_CONN_TRANS, "LEVER", "GHAR", "KNOB");
  a->trans->dof[0] = tTransDof{{0, 0, 0}, {1, 0, 0}, 250, 40, 1};
  GeoConnection* b = Add(KV_CONN_TRANS, "LEVER", "GHAL", "KNOB");
  // Makes b share a's block by hand. b's own block is deleted first, as nothing else refers to it,
  // and the count is raised because both connections will later release the same block.
  delete b->trans;
  b->trans = a->trans;
  ++a->trans->refCount;
  GeoConnection* r = Add(KV_CONN_ROT, "KNOB", "GHAR", "KNOB");
  // Only the middle DOF is used, so the expected text shows unused ones both before and after a
  // used one.
  r->rot->dof[1].used = 1;
  r->rot->dof[1].point[2] = 5;
  r->rot->dof[1].direction[2] = 1;
  r->rot->dof[1].range = 90;
  r->rot->dof[1].angle = 30;
  r->rot->dof[1].reference = 10;
  const std::string path = temp_.file("conn.txt");
  ASSERT_EQ(KV_GeoConnectSaveFile(path.c_str()), 0);
  // Blocks are numbered across both kinds, so the rotational block is 2 after translational block
  // 1, and the shared block appears once though two lines name it. A used DOF is written with six
  // decimals, an unused one as bare zeros. The names in a connection line are geometry, target and
  // body point, in that order.
  EXPECT_EQ(Slurp(path),
            "CONN_VER_1_1\n"
            "TRANS_DOF = 1,\n\t1, 0.000000, 0.000000, 0.000000,\n\t1.000000, 0.000000, 0.000000,\n"
            "\t 250.000000, 40.000000,\n\t0, 0, 0, 0,\n\t0, 0, 0,\n\t0, 0,\n\t0, 0, 0, 0,\n"
            "\t0, 0, 0,\n\t0, 0\n"
            "ROT_DOF = 2,\n\t0, 0, 0, 0,\n\t0, 0, 0,\n\t0, 0, 0,\n\t1, 0.000000, 0.000000, "
            "5.000000,\n\t0.000000, 0.000000, 1.000000,\n\t90.000000, 30.000000, 10.000000,\n"
            "\t0, 0, 0, 0,\n\t0, 0, 0,\n\t0, 0, 0\n"
            "TRANS_CONN = \"LEVER\", \"KNOB\", \"GHAR\", 1\n"
            "TRANS_CONN = \"LEVER\", \"KNOB\", \"GHAL\", 1\n"
            "ROT_CONN = \"KNOB\", \"KNOB\", \"GHAR\", 2\n");
  // Read back, the two share one block again.
  GeoConnClearAll();
  // The list was cleared first, since loading over existing connections would ask whether to
  // replace or merge.
  ASSERT_EQ(KV_GeoConnectLoadFile(path.c_str()), 0);
  ASSERT_EQ(GeoConnCount(), 3);
  GeoConnection* x = GeoConnFirst();
  EXPECT_EQ(x->trans, x->next->trans);
  EXPECT_EQ(x->trans->refCount, 2);
  EXPECT_EQ(x->trans->dof[0].value, 40);
  EXPECT_EQ(x->next->next->rot->dof[1].reference, 10);
  EXPECT_EQ(x->state, RESTR_ACTIVE);
  EXPECT_EQ(x->next->state, RESTR_INACTIVE) << "the same geometry twice";

  // A failing write keeps the previous file.
  const std::string before = Slurp(path);
  // A directory under the temporary name cannot be opened as a file for writing, so the save fails
  // before it has replaced the real file.
  ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
  Prefer("Yes");
  EXPECT_EQ(KV_GeoConnectSaveFile(path.c_str()), 1);
  EXPECT_EQ(Slurp(path), before);
  rmdir((path + ".tmp").c_str());
}

TEST_F(GeoConnTest, FilesOfBothVersionsAndAnyCaseLoad) {
  MakePoint("A", 1);
  // One used DOF about z; the file's other two are unused.
  const std::string unused10 = ", 0, 0,0,0, 0,0,0, 0,0", unused11 = unused10 + ",0";
  const std::string block10 = "ROT_DOF = 1, 1, 0,0,0, 0,0,1, 90, 30" + unused10 + unused10;
  const std::string block11 = "ROT_DOF = 1, 1, 0,0,0, 0,0,1, 90, 30, 12" + unused11 + unused11;
  // The count is what remains in the list after the load, also after a refused one. The reference
  // is 0 for version 1_0, which has no such number, and 12 for the 1_1 block above.
  const struct {
    std::string text;
    int rc;
    int count;
    double reference;
  } cases[] = {
      {"CONN_VER_1_0\n" + block10 + "\nROT_CONN = \"A\", \"A\", \"GHAR\", 1\n", 0, 1, 0},
      {"conn_ver_1_0\n" + block10 + "\nRot_Conn = \"A\", \"A\", \"GHAR\", 1\n", 0, 1, 0},
      {"Conn_Ver_1_1\n" + block11 + "\nROT_CONN = \"A\", \"A\", \"GHAR\", 1\n", 0, 1, 12},
      {"CONN_VER_1_1\n", 0, 0, 0},
      {"CONN_VER_1_2\n", 83, 0, 0},
      {"42\n", 83, 0, 0},
      {"CONN_VER_1_1\nTRANS_DOF 1\n", 83, 0, 0},
      {"CONN_VER_1_1\nTRANS_DOF = \"1\"\n", 83, 0, 0},
      {"CONN_VER_1_1\nOTHER = 1\n", 83, 0, 0},
      // A block index beyond the table, and a connection naming no block
      // read: refused, the connections read before kept.
      {"CONN_VER_1_1\n" + block11 + "\nROT_CONN = \"A\", \"A\", \"GHAR\", 1\n" +
           "TRANS_DOF = 10000, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0\n",
       83, 1, 12},
      {"CONN_VER_1_1\n" + block11 + "\nROT_CONN = \"A\", \"A\", \"GHAR\", 1\n" +
           "ROT_CONN = \"A\", \"A\", \"GHAL\", 2\n",
       83, 1, 12},
      {"CONN_VER_1_1\n" + block11 + "\nTRANS_CONN = \"A\", \"A\", \"GHAL\", 1\n", 83, 0, 0},
  };
  const std::string path = temp_.file("in.txt");
  for (const auto& c : cases) {
    // Cleared for each case so that the load never asks about connections left by the one before.
    GeoConnClearAll();
    Write(path, c.text);
    EXPECT_EQ(KV_GeoConnectLoadFile(path.c_str()), c.rc) << c.text;
    ASSERT_EQ(GeoConnCount(), c.count) << c.text;
    if (c.count) {
      EXPECT_EQ(GeoConnFirst()->rot->dof[0].reference, c.reference) << c.text;
      // Must also hold after a refused load: only the connection that was kept may still count on
      // the block, with no reference left over from reading the file.
      EXPECT_EQ(GeoConnFirst()->rot->refCount, 1) << c.text;
    }
  }
  GeoConnClearAll();
  // A file that cannot be found has its own code, 13, apart from 83 for content that is refused.
  EXPECT_EQ(KV_GeoConnectLoadFile(temp_.file("none.txt").c_str()), 13);
}

TEST_F(GeoConnTest, LoadingOverConnectionsAsksReplaceMergeOrCancel) {
  MakePoint("A", 1);
  const std::string path = temp_.file("one.txt");
  // The file's single connection is translational and the one already present is fixed, so the
  // kind of the first entry tells which of them heads the list afterwards.
  Write(path,
        "CONN_VER_1_1\nTRANS_DOF = 1, 1, 0,0,0, 1,0,0, 10, 5, 0,0,0,0,0,0,0,0,0, "
        "0,0,0,0,0,0,0,0,0\nTRANS_CONN = \"A\", \"A\", \"GHAL\", 1\n");
  const struct {
    const char* button;
    int count;
  } cases[] = {{"Replace", 1}, {"Merge", 2}, {"Cancel", 1}};
  for (const auto& c : cases) {
    GeoConnClearAll();
    Add(KV_CONN_FIXED, "A", "GHAR");
    Prefer(c.button);
    // Cancel returns 0 as well: declining is not an error, and only the unchanged list shows that
    // nothing was loaded.
    EXPECT_EQ(KV_GeoConnectLoadFile(path.c_str()), 0) << c.button;
    answer_ = nullptr;
    EXPECT_EQ(GeoConnCount(), c.count) << c.button;
    // Merge appends after the existing connections, so the fixed one stays first, as it does after
    // Cancel.
    EXPECT_EQ(GeoConnFirst()->kind,
              std::string(c.button) == "Replace" ? KV_CONN_TRANS : KV_CONN_FIXED);
  }
}

// ---------------------------------------------------------------- control

TEST_F(GeoConnTest, ScrollFactors) {
  // Smaller ranges get a finer scroll step. In the accepted cases the range times the factor stays
  // below 32768: 32 · 1000 = 32000, 327 · 100 = 32700, 3276 · 10 = 32760. A step further, 3277 has
  // to drop to factor 1.
  const struct {
    double range;
    int rc, factor;
  } cases[] = {{32, 0, 1000}, {32.5, 0, 100}, {327, 0, 100}, {3276, 0, 10},
               {3277, 0, 1},  {32000, 0, 1},  {0, 23, -1},   {-1, 23, -1}};
  for (const auto& c : cases) {
    // Starts at -1, which is also what the refused cases expect, so a refusal must not leave a
    // usable factor behind.
    int f = -1;
    EXPECT_EQ(GeoConnScrollFactor(c.range, &f), c.rc) << c.range;
    EXPECT_EQ(f, c.factor) << c.range;
  }
  int f = -1;
  // Comparisons with NaN are false, so a plain test for "not above zero written as <= 0" would let
  // it through; it must be refused like 0.
  EXPECT_EQ(GeoConnScrollFactor(std::nan(""), &f), 23);
}

TEST_F(GeoConnTest, TranslationalDofsMoveTheGeometryClampedAndCancelRestores) {
  MakePoint("LEVER", 0);
  GeoConnection* c = Add(KV_CONN_TRANS, "LEVER", "GHAR", "LEVER");
  c->trans->dof[0] = tTransDof{{0, 0, 0}, {1, 0, 0}, 100, 10, 1};
  // The direction has length 1 (0.36 + 0.64), so a value of 10 means a shift of exactly (0, 6, 8).
  // The DOF between the two stays unused, and its group in the window must be insensitive.
  c->trans->dof[2] = tTransDof{{0, 0, 0}, {0, 0.6, 0.8}, 32, 0, 1};
  SelectRow(2);
  // Taken before the window opens, so the joint angles can be compared with those after Cancel.
  tKvManState before{};
  ASSERT_EQ(KV_SaveManState(&before, 127), 0);
  ASSERT_EQ(KV_GeoConnectCtrlInit(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Control.GB_DOF2"), DMA_sensitive, 0));
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_Control.GB_DOF1.ST_Max"), DMA_text, 0)), "100.0");
  // The scroll factor is kept in the scrollbar's user data; a range of 32 gives 1000.
  EXPECT_EQ(BdmGetInteger(Id("W_KV_Control.GB_DOF3.SB_InputValue"), DMA_userdata, 0), 1000);
  const t3DPoint p0 = PointOf("LEVER");
  SetField("W_KV_Control.GB_DOF1.ET_InputValue", "150");  // clamped to 100
  SetField("W_KV_Control.GB_DOF3.ET_InputValue", "-5");   // clamped to 0
  ASSERT_EQ(KV_GeoConnectCtrlModified(), 0);
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_Control.GB_DOF1.ET_InputValue"), DMA_content, 0)),
            "100.0");
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_Control.GB_DOF3.ET_InputValue"), DMA_content, 0)),
            "0.0");
  t3DPoint p = PointOf("LEVER");
  // The geometry already stood at value 10 when the window opened, so clamping to 100 moves it by
  // 90 and not by 100.
  EXPECT_NEAR(p.x - p0.x, 90, 1e-9);
  SetField("W_KV_Control.GB_DOF3.ET_InputValue", "10");
  ASSERT_EQ(KV_GeoConnectCtrlModified(), 0);
  p = PointOf("LEVER");
  EXPECT_NEAR(p.y - p0.y, 6, 1e-9);
  EXPECT_NEAR(p.z - p0.z, 8, 1e-9);
  // Cancel: geometry, posture and the DOF values as at opening.
  BendElbow(0.3);
  // The elbow was bent after opening, so Cancel has to bring back the posture as well as the
  // geometry.
  ASSERT_EQ(KV_GeoConnectCtrlCancel(), 0);
  p = PointOf("LEVER");
  // Exact comparison: the old coordinates must come back as they were, without rounding from
  // shifting the geometry back and forth.
  EXPECT_EQ(p.x, p0.x);
  EXPECT_EQ(p.z, p0.z);
  EXPECT_EQ(c->trans->dof[0].value, 10);
  EXPECT_EQ(c->trans->dof[2].value, 0);
  tKvManState after{};
  ASSERT_EQ(KV_SaveManState(&after, 127), 0);
  ASSERT_EQ(before.joints->count, after.joints->count);
  for (int k = 0; k < before.joints->count; ++k)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(before.joints->angles[k][i], after.joints->angles[k][i]) << k;
  // Saved states hold allocated parts such as the joint angles, and each must be released by its
  // holder.
  KV_FreeManState(&before);
  KV_FreeManState(&after);
}

TEST_F(GeoConnTest, RotationalDofsComposeAboutTheirAxes) {
  MakePoint("KNOB", 0);  // (0, 100, 200)
  GeoConnection* c = Add(KV_CONN_ROT, "KNOB", "GHAR", "KNOB");
  // A reference into the block, so the assignments below change the connection itself.
  tRotDof& z = c->rot->dof[0];
  z = tRotDof{};
  z.used = 1;
  z.direction[2] = 1;
  z.range = 180;
  // Called once point and direction are filled in, because the axis frame depends on both.
  GeoConnSetupAxisFrame(&z);
  tRotDof& x = c->rot->dof[1];
  x = tRotDof{};
  x.used = 1;
  x.point[1] = 100;
  x.direction[0] = 1;
  x.range = 180;
  GeoConnSetupAxisFrame(&x);
  // With both angles at 0 the composition is the position at which the geometry stands now,
  // against which later angles are measured.
  GeoConnComposeRotation(c->rot, c->rot->inverse);  // the identity
  SelectRow(2);
  ASSERT_EQ(KV_GeoConnectCtrlInit(), 0);
  SetField("W_KV_Control.GB_DOF1.ET_InputValue", "90");
  SetField("W_KV_Control.GB_DOF2.ET_InputValue", "90");
  ASSERT_EQ(KV_GeoConnectCtrlModified(), 0);
  // DOF 2 first (about the x axis through (0, 100, 0)): (0, 100, 200) goes
  // to (0, -100, 0); then DOF 1 about z: to (100, 0, 0).
  const t3DPoint p = PointOf("KNOB");
  // The order matters for these numbers. Turning about z first would take (0, 100, 200) to (-100,
  // 0, 200), and the x axis through (0, 100, 0) would then take it to (-100, -100, -100).
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  EXPECT_NEAR(p.z, 0, 1e-9);
  ASSERT_EQ(KV_GeoConnectCtrlCancel(), 0);
  EXPECT_NEAR(PointOf("KNOB").z, 200, 1e-9);
  EXPECT_EQ(c->rot->dof[0].angle, 0);
}

// OK defines one target per active connection and computes a posture; a
// failure part-way leaves nothing of it in the task.
TEST_F(GeoConnTest, OkReachesTheTargetsAndAFailureLeavesTheTaskAsBefore) {
  long har = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GHAR", &har), KVSERR_OK);
  t3DPoint hand{};
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, har, &hand), KVSERR_OK);
  ScopedGeoObject p;
  p.r.type = GT_POINT;
  // The target lies about 45 from the hand's present position, near enough to reach but well
  // outside the tolerance of 5 checked at the end, so a posture that never changed cannot pass.
  p.r.data.point = t3DPoint{hand.x + 40, hand.y, hand.z + 20};
  long global = 0, local = 0;
  ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, "T_Knob", 0), 0);
  Add(KV_CONN_TRANS, "T_Knob", "GHAR", "T_Knob")->trans->dof[0] =
      tTransDof{{0, 0, 0}, {1, 0, 0}, 100, 0, 1};
  MakePoint("T_Other", 50);
  GeoConnection* second = Add(KV_CONN_TRANS, "T_Other", "GHAL", "T_Other");
  long count = 0, plus = 0;
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_TARGET_POINT, &count, &plus), KVSERR_OK);
  // The task may already hold targets, so later checks compare with this count instead of zero.
  const long targetsBefore = count;

  // The second target unreadable: 56, nothing of the first stays.
  SelectRow(2);
  ASSERT_EQ(KV_GeoConnectCtrlInit(), 0);
  // Spoils only the second connection's target, and only after the window has opened, so the first
  // target has been handled by the time the failure comes.
  second->targetLocalIndex = 999999;
  EXPECT_EQ(KV_GeoConnectCtrlOk(), 56);
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_TARGET_POINT, &count, &plus), KVSERR_OK);
  EXPECT_EQ(count, targetsBefore);
  long object = 0;
  // The count alone could match by chance; looking up the first target by name shows that this
  // very one is gone.
  EXPECT_NE(KVS_GetTargetRestriObjectId(man_, "T_Knob", &object), KVSERR_OK);

  // With the spoiled connection removed, the same window can be opened again and succeed, which
  // also shows that the failure left nothing in the way.
  GeoConnUnlink(second);
  GeoConnFree(second);
  SelectRow(2);
  ASSERT_EQ(KV_GeoConnectCtrlInit(), 0);
  // Targets, posture and geometry must together form one undo step, so that a single undo takes
  // back the whole OK.
  const int undo = KV_UndoCount();
  EXPECT_EQ(KV_GeoConnectCtrlOk(), 0);
  EXPECT_EQ(KV_UndoCount(), undo + 1) << "one grouped step";
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, har, &hand), KVSERR_OK);
  EXPECT_LT(
      std::hypot(hand.x - p.r.data.point.x, hand.y - p.r.data.point.y, hand.z - p.r.data.point.z),
      5);
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_TARGET_POINT, &count, &plus), KVSERR_OK);
  EXPECT_EQ(count, targetsBefore) << "the temporary targets are deleted";
}

}  // namespace KORVEL_UNITY_ID
