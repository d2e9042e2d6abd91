// Semi-automatic grasping of a box of 40 × 20 × 10 mm (a triangle list of
// the store) by the standard Man's right hand: the grasp frame from the
// principal axes, the slider ranges, the grasp point from the sliders and
// from a pick, the grip axis, the status texts, the input codes, computing
// switched off, and the undo step of the window's close.
#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/motion/vis_moments.h"
#include "app/tests/shell_fixture.h"
#include "app/vehicle/semiautograsp.h"

namespace KORVEL_UNITY_ID {

// Drives the grasp window through its entry functions and checks what it leaves in the sliders,
// the status line, the frame and the manikin's hand. Setup places a box near the right hand and
// opens the dialog; Open initialises the window and types the box's name, and
// KV_SemiAutoGraspGeoSelected then prepares the grasp. Only after that do slider changes, picks,
// the grip axis and the trackball have a frame to work on. Tests write a control first and then
// call the matching function, which reads it.
class GraspWindowTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    KV_SemiAutoGraspResetState();
    PressBox(1);
    long id = 0;
    t3DPoint hand{};
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "RG1R_0_6", &id), KVSERR_OK);
    ASSERT_EQ(KVS_GetBodyPointCoords(man_, id, &hand), KVSERR_OK);
    // The box is placed relative to the hand's present position, so the body point has to be read
    // before the mesh is made.
    centre_ = {hand.x + 30, hand.y - 20, hand.z};
    box_ = MakeBox("GRASP_BOX", centre_);
    DM_OpenWindow(Id("W_KV_SemiAutoGrasp"));
  }
  void TearDown() override {
    // Closing the window can file an undo step, so it comes before the undo list is taken down. It
    // also runs after a test that has already closed the window.
    KV_SemiAutoGraspDeInit();
    KV_SemiAutoGraspResetState();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }
  // A closed box 40 × 20 × 10 about the centre: eight corners, twelve
  // triangles.
  unsigned long MakeBox(const char* name, const t3DPoint& c) {
    unsigned long local = 0, id = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(GT_TRIANGLE_LIST, 0, name, &changed, &local, &id, &unique), 0);
    // The name actually given comes back as a string the caller has to free; the box is found by
    // its id and its own name instead.
    StrFreeF2(&unique, __FILE__, __LINE__);
    t3DPoint corners[8];
    // The bits of the index choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5,
    // binary 101, lies at +20, -10, +5 from the centre.
    for (int i = 0; i < 8; ++i)
      corners[i] = {c.x + (i & 1 ? 20 : -20), c.y + (i & 2 ? 10 : -10), c.z + (i & 4 ? 5 : -5)};
    // Each row goes round its face, so neighbouring entries share an edge and all faces have the
    // same winding sense. The split below relies on it: 0, 1, 3, 2 becomes 0-1-3 and 0-3-2, joined
    // along the diagonal 0-3.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    t3DTriangle triangles[12] = {};
    int t = 0;
    for (const auto& f : faces) {
      const int pair[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
      for (const auto& tri : pair) {
        // The vertices are pointers into corners, not copies, so that array must be filled and
        // stay alive until the mesh has been handed over.
        for (int k = 0; k < 3; ++k) triangles[t].vertices[k] = &corners[tri[k]];
        ++t;
      }
    }
    tTriangleListData mesh{};
    mesh.numOfTriangles = 12;
    mesh.listOfTriangles = triangles;
    mesh.numOfPoints = 8;
    mesh.listOfPoints = corners;
    EXPECT_EQ(set_TriangleMesh(id, &mesh), 0);
    return id;
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_SemiAutoGrasp." + path).c_str()); }
  // Slider numbers are whole tenths: -700 is shown as -70.0 and 155 as 15.5. Range and position
  // are user attributes of the scroll bar, looked up by name.
  long Slider(const char* group, const char* attr) {
    return BdmGetInteger(W(std::string(group) + ".SB_InputValue"), KV_GetUserAttribute(attr), 0);
  }
  void SetSlider(const char* group, long value) {
    BdmSetInteger(W(std::string(group) + ".SB_InputValue"), KV_GetUserAttribute(".curvalue"), 0,
                  static_cast<DM_Int>(value));
  }
  std::string Status() { return BdmGetStringEx(W("ET_Status"), DMA_content, 0, 0); }
  static std::string Text(const char* name) {
    const char* t = KV_GetStringFromISA(name);
    return t ? t : "";
  }
  bool StatusIs(const char* name) { return Status() == Text(name); }
  // Twelve numbers: the grasp point at 0 to 2, then the three axes. Component i of axis k is at 3
  // + 3 * k + i, so the second axis begins at 6 and the third at 9.
  std::vector<double> Frame() {
    std::vector<double> f(12);
    KV_SemiAutoGraspGetFrame(f.data(), f.data() + 3);
    return f;
  }
  // Reads the same body point the box was placed by, so two calls show whether the posture changed
  // in between.
  t3DPoint HandPoint() {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "RG1R_0_6", &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  // Types the object's name without selecting it, so no grasp is prepared until the test calls
  // KV_SemiAutoGraspGeoSelected.
  int Open() {
    const int rc = KV_SemiAutoGraspInit();
    BdmSetString(W("GB_GeoObject.ET_Name"), DMA_content, 0, "GRASP_BOX");
    return rc;
  }
  t3DPoint centre_{};
  unsigned long box_ = 0;
};

// The strict comparisons of the axis order, with fixture moments.
TEST(GraspWindowAxisOrder, AscendingMomentsGiveTheFrameAxes) {
  const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // order names the input axis expected at each output place. Moments 2, 3, 1 give 2, 0, 1, as the
  // smallest is the third. Among equal moments the higher index comes first: 1, 2, 2 gives 0, 2,
  // 1.
  const struct {
    double m[3];
    int order[3];
  } cases[] = {{{1, 2, 3}, {0, 1, 2}}, {{1, 3, 2}, {0, 2, 1}}, {{2, 3, 1}, {2, 0, 1}},
               {{2, 1, 3}, {1, 0, 2}}, {{3, 1, 2}, {1, 2, 0}}, {{3, 2, 1}, {2, 1, 0}},
               {{1, 1, 1}, {2, 1, 0}}, {{0, 0, 0}, {2, 1, 0}}, {{1, 2, 2}, {0, 2, 1}},
               {{2, 2, 1}, {2, 1, 0}}};
  for (const auto& c : cases) {
    double out[9];
    KV_SemiAutoGraspAxisOrder(c.m, axes, out);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[3 * k + i], axes[3 * c.order[k] + i])
            << c.m[0] << " " << c.m[1] << " " << c.m[2] << " axis " << k;
  }
}

TEST_F(GraspWindowTest, BoxGivesItsAxesRangesAndTheGraspPoint) {
  ASSERT_EQ(Open(), 0);
  EXPECT_FALSE(BdmGetStringEx(W("GB_StartJoint.ET_Name"), DMA_content, 0, 0)[0] == 0)
      << "the shoulder is the first start joint";
  ASSERT_EQ(KV_SemiAutoGraspGeoSelected("GRASP_BOX"), 0);
  double c[3];
  KV_SemiAutoGraspGetCentroid(c);
  EXPECT_NEAR(c[0], centre_.x, 1e-6);
  EXPECT_NEAR(c[1], centre_.y, 1e-6);
  EXPECT_NEAR(c[2], centre_.z, 1e-6);
  // Unit masses at the corners: the box's x, y, z by ascending moments.
  const std::vector<double> f = Frame();
  // The corner sums are 8 * (100 + 25) = 1000 about x, 8 * (400 + 25) = 3400 about y and 8 * (400
  // + 100) = 4000 about z, hence the order x, y, z. A principal axis may point either way, so only
  // the size of its main component is compared.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::fabs(f[3 + 3 * k + k]), 1, 1e-6) << k;
  // The limits match half the box's edge plus 50 mm on either side: 20 + 50 = 70 along the first
  // axis, 10 + 50 = 60 along the second and 5 + 50 = 55 along the third, written in tenths.
  const struct {
    const char* group;
    long min, max;
    const char* shown;
  } ranges[] = {{"GB_TransX", -700, 700, "-70.0"},
                {"GB_TransY", -600, 600, "-60.0"},
                {"GB_TransZ", -550, 550, "-55.0"}};
  for (const auto& r : ranges) {
    EXPECT_EQ(Slider(r.group, ".minvalue"), r.min) << r.group;
    EXPECT_EQ(Slider(r.group, ".maxvalue"), r.max) << r.group;
    EXPECT_EQ(Slider(r.group, ".curvalue"), 0) << r.group;
    EXPECT_STREQ(BdmGetStringEx(W(std::string(r.group) + ".ST_Min"), DMA_text, 0, 0), r.shown);
  }
  // The outcome depends on the hand's reach and on collisions, so any of the three results of a
  // computed grasp will do; an input error would not.
  EXPECT_TRUE(StatusIs("TX_KV_GRIP_SUCCESSFUL") || StatusIs("TX_KV_TARGET_NOT_REACHED") ||
              StatusIs("TX_KV_COLLISION_OCCURED"))
      << Status();
  EXPECT_TRUE(BdmGetBoolean(W("PB_TrackballStart"), DMA_sensitive, 0));

  // Grasp point = centroid + Σ tᵢ·axisᵢ.
  SetSlider("GB_TransX", 155);
  SetSlider("GB_TransY", -100);
  SetSlider("GB_TransZ", 30);
  ASSERT_EQ(KV_SemiAutoGraspTransChanged(), 0);
  std::vector<double> g = Frame();
  // The slider values above in millimetres: 155 tenths are 15.5, -100 are -10 and 30 are 3.
  const double t[3] = {15.5, -10, 3};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(g[i], c[i] + t[0] * f[3 + i] + t[1] * f[6 + i] + t[2] * f[9 + i], 1e-9) << i;
  EXPECT_STREQ(BdmGetStringEx(W("GB_TransX.ET_InputValue"), DMA_content, 0, 0), "15.5");

  // A picked point beyond the ranges: its projections are clamped.
  double picked[3];
  // As the axes are orthonormal, the projections are just the factors 500, -1000 and 2. The first
  // two are cut to 70 and -60, while 2 is within its range and arrives as slider value 20.
  for (int i = 0; i < 3; ++i) picked[i] = c[i] + 500 * f[3 + i] - 1000 * f[6 + i] + 2 * f[9 + i];
  ASSERT_EQ(KV_SemiAutoGraspOriginPicked(picked), 0);
  EXPECT_EQ(Slider("GB_TransX", ".curvalue"), 700);
  EXPECT_EQ(Slider("GB_TransY", ".curvalue"), -600);
  EXPECT_EQ(Slider("GB_TransZ", ".curvalue"), 20);
  g = Frame();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(g[i], c[i] + 70 * f[3 + i] - 60 * f[6 + i] + 2 * f[9 + i], 1e-9) << i;

  // The negated second axis; the rotation back at 0.
  SetSlider("GB_Rotation", 450);
  // The rotation is moved away from 0 first; otherwise the last check could not show that choosing
  // a grip axis resets it.
  ASSERT_EQ(KV_SemiAutoGraspRotChanged(0), 0);
  ASSERT_EQ(KV_SemiAutoGraspSetGripAxis(CSA_MY), 0);
  const double* axis = KV_SemiAutoGraspGripAxis();
  ASSERT_NE(axis, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(axis[i], -f[6 + i]);
  EXPECT_EQ(Slider("GB_Rotation", ".curvalue"), 0);
}

// Input codes; computing off leaves the posture while close hand and the
// grasp centre still work; closing the window files an undo step back to
// the posture at its opening.
TEST_F(GraspWindowTest, InputCodesComputingOffAndUndo) {
  // Taken before the window is opened, as this is the posture the undo at the end has to restore.
  const t3DPoint before = HandPoint();
  ASSERT_EQ(Open(), 0);
  BdmSetString(W("GB_StartJoint.ET_Name"), DMA_content, 0, "");
  EXPECT_EQ(KV_SemiAutoGraspGeoSelected("GRASP_BOX"), 2);
  EXPECT_TRUE(StatusIs("TX_KV_INCOMPLETE_INPUT"));
  // With a start joint given again, lower case included, the object itself is judged: an unknown
  // name gives 132, an object of an unsuitable type 47.
  BdmSetString(W("GB_StartJoint.ET_Name"), DMA_content, 0, "gsr");
  EXPECT_EQ(KV_SemiAutoGraspGeoSelected("NO_SUCH_OBJECT"), 132);
  EXPECT_TRUE(StatusIs("TX_KV_INVALID_GEO_OBJ"));
  EXPECT_EQ(BdmGetColorIdx(W("ET_Status"), DMA_bgc, 0, 0), Id("KV_Error_Color"));
  EXPECT_EQ(KV_SemiAutoGraspGeoSelected("P_Scene"), 47);
  EXPECT_TRUE(StatusIs("TX_KV_INVALID_GEO_TYPE"));

  // Joints: a leg joint and a finger joint are refused; the shoulder's
  // other side switches the hand.
  long joint = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GKNR", &joint), KVSERR_OK);
  EXPECT_EQ(KV_SemiAutoGraspJointSelected(joint), 261);
  EXPECT_TRUE(StatusIs("TX_KV_INVALID_START_JOINT"));
  tNameList hand{};
  ASSERT_EQ(KVS_CalcChainElements(man_, ECT_LINKCHAIN, "HAR", nullptr, &hand), KVSERR_OK);
  // The hand chain's own start joint is left out; the first element that starts at a different
  // joint supplies the finger joint.
  long finger = -1, own = -1;
  ASSERT_EQ(KVS_GetStartJoint(man_, "HAR", &own), KVSERR_OK);
  for (int k = 0; k < hand.count && finger < 0; ++k) {
    long start = -1;
    if (KVS_GetStartJoint(man_, hand.names[k], &start) == KVSERR_OK && start != own) finger = start;
  }
  // Freed before the assertion, which would leave the test at once on failure.
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&hand), LT_NAMES);
  ASSERT_GT(finger, 0);
  EXPECT_EQ(KV_SemiAutoGraspJointSelected(finger), 261);
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSL", &joint), KVSERR_OK);
  ASSERT_EQ(KV_SemiAutoGraspGeoSelected("GRASP_BOX"), 0);
  ASSERT_EQ(KV_SemiAutoGraspJointSelected(joint), 0);
  EXPECT_EQ(BdmGetInteger(W("GB_HandPosture.MT_HandType"), DMA_activeitem, 0), 2);
  // A joint of the middle line (one of the upper body's that has no
  // counterpart) keeps the left hand.
  tNameList upper{};
  ASSERT_EQ(KVS_CalcChainElements(man_, ECT_LINKCHAIN, "ULW", nullptr, &upper), KVSERR_OK);
  long middle = -1;
  // The conditions run in this order because KV_SemiAutoGraspJointSelected changes the window: it
  // is tried only on joints that have no counterpart, and the first one accepted ends the search.
  for (int k = 0; k < upper.count && middle < 0; ++k) {
    long start = -1, other = 0;
    if (KVS_GetStartJoint(man_, upper.names[k], &start) == KVSERR_OK && start > 0 &&
        KVS_GetSymmetrical(man_, MPM_JOINT, start, &other) == KVSERR_NO_SYMMETRICAL_OBJECT &&
        KV_SemiAutoGraspJointSelected(start) == 0)
      middle = start;
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&upper), LT_NAMES);
  EXPECT_GT(middle, 0) << "a middle-line joint that may start the arm";
  EXPECT_EQ(BdmGetInteger(W("GB_HandPosture.MT_HandType"), DMA_activeitem, 0), 2);
  // The search above left a middle-line joint selected, so the left shoulder is set again before
  // the hand type is switched.
  ASSERT_EQ(KV_SemiAutoGraspJointSelected(joint), 0);
  ASSERT_EQ(KV_SemiAutoGraspSelHandType(HT_RIGHT), 0) << "back to the right shoulder";
  EXPECT_EQ(KV_SemiAutoGraspSelHandPosture(0), 2) << "a null window";
  // The hand-posture library opens on the window's grip mode; a posture
  // applied there becomes the window's grip mode with its text.
  ASSERT_EQ(KV_SemiAutoGraspSelHandPosture(Id("W_KV_SemiAutoGrasp")), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_GraspLibrary"), DMA_visible, 0));
  const DM_ID library = Id("W_KV_GraspLibrary.MT_GraspModel");
  // Each library entry keeps its grip mode as user data under its own index, so the active item's
  // number selects which one to read.
  EXPECT_EQ(BdmGetInteger(library, DMA_userdata,
                          static_cast<DM_UInt>(BdmGetInteger(library, DMA_activeitem, 0))),
            GRIP_MITTEN_LIKE_FIRMLY);
  ASSERT_EQ(KV_SelGraspModelFromGripMode(GRIP_5F_GRASP_W_HAND), 0);
  ASSERT_EQ(KV_GraspLibApply(), 0);
  EXPECT_EQ(BdmGetInteger(W("GB_HandPosture.BI_Grip"), DMA_userdata, 0), GRIP_5F_GRASP_W_HAND);
  EXPECT_EQ(std::string(BdmGetStringEx(W("GB_HandPosture.ET_GripMode"), DMA_content, 0, 0)),
            "Grasp with the hand");
  KV_DisconnectFromGraspLib();

  // Computing off: the sliders move nothing of the manikin.
  ASSERT_EQ(KV_SemiAutoGraspActive(0), 0);
  EXPECT_TRUE(StatusIs("TX_KV_GRIP_NOT_ACTIVE"));
  // Measured after switching off, so the exact comparison below covers the slider move alone.
  const t3DPoint off = HandPoint();
  SetSlider("GB_TransX", 300);
  ASSERT_EQ(KV_SemiAutoGraspTransChanged(), 0);
  const t3DPoint still = HandPoint();
  EXPECT_EQ(still.x, off.x);
  EXPECT_EQ(still.z, off.z);
  EXPECT_EQ(KV_SemiAutoGraspCloseHand(), 0);
  const int boxes = modals_;
  EXPECT_EQ(KV_SemiAutoGraspCalcGraspCenter(), 0);
  EXPECT_EQ(modals_, boxes + 1) << "the grasp centre's box";
  ASSERT_EQ(KV_SemiAutoGraspActive(1), 0);

  // Closing files the undo step (close hand filed one too).
  const int undos = KV_UndoCount();
  ASSERT_EQ(KV_SemiAutoGraspDeInit(), 0);
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  // One step is enough to get back to the opening posture, although close hand filed its own step
  // in between.
  ASSERT_EQ(KV_Undo(1), 0);
  const t3DPoint back = HandPoint();
  EXPECT_NEAR(back.x, before.x, 1e-6);
  EXPECT_NEAR(back.y, before.y, 1e-6);
  EXPECT_NEAR(back.z, before.z, 1e-6);
}

TEST_F(GraspWindowTest, ObjectCancelEmptiesTheSliders) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(KV_SemiAutoGraspGeoSelected("GRASP_BOX"), 0);
  BdmSetString(W("GB_GeoObject.ET_Name"), DMA_content, 0, "");
  ASSERT_EQ(KV_SemiAutoGraspGeoCancel(), 0);
  EXPECT_TRUE(StatusIs("TX_KV_NO_GEO_OBJECT"));
  // Without an object there is no extent to take limits from, so both ends fall to 0 and the
  // trackball cannot be started.
  for (const char* group : {"GB_TransX", "GB_TransY", "GB_TransZ"}) {
    EXPECT_EQ(Slider(group, ".minvalue"), 0);
    EXPECT_EQ(Slider(group, ".maxvalue"), 0);
  }
  EXPECT_FALSE(BdmGetBoolean(W("PB_TrackballStart"), DMA_sensitive, 0));
  EXPECT_EQ(KV_SemiAutoGraspTransChanged(), 23) << "no grasp prepared";
}

// A drag with the trackball turns the frame: the axes stay orthonormal, the
// hand is aligned with the turned first axis, and finishing gives the start
// button back.
TEST_F(GraspWindowTest, TrackballTurnsTheFrame) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(KV_SemiAutoGraspGeoSelected("GRASP_BOX"), 0);
  const std::vector<double> before = Frame();
  ASSERT_EQ(KV_SemiAutoGraspStartTrackball(), 0);
  EXPECT_TRUE(BdmGetBoolean(W("PB_TrackballFinish"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(W("PB_TrackballStart"), DMA_visible, 0));
  const float from[3] = {static_cast<float>(centre_.x), static_cast<float>(centre_.y),
                         static_cast<float>(centre_.z)};
  // The drag starts at the box's centre and goes 150 mm along world z.
  const float to[3] = {from[0], from[1], from[2] + 150};
  DragAt(workspace_, from, to);
  const std::vector<double> after = Frame();
  // Sums the changes of the nine axis components only; the grasp point at 0 to 2 is left out, so a
  // mere shift would not count as a turn.
  double moved = 0;
  for (int i = 3; i < 12; ++i) moved += std::fabs(after[i] - before[i]);
  EXPECT_GT(moved, 0.05) << "the axes turned";
  // Each pair of axes must have a dot product of 0 and each axis with itself 1, so the turn has
  // neither skewed nor stretched the frame.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0;
      for (int i = 0; i < 3; ++i) dot += after[3 + 3 * a + i] * after[3 + 3 * b + i];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-6) << a << " " << b;
    }
  const double* grip = KV_SemiAutoGraspGripAxis();
  ASSERT_NE(grip, nullptr);
  // No other grip axis was chosen in this test, so the grip follows the first frame axis, which
  // begins at index 3.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(grip[i], after[3 + i], 1e-12);
  ASSERT_EQ(KV_SemiAutoGraspFinishTrackball(), 0);
  EXPECT_TRUE(BdmGetBoolean(W("PB_TrackballStart"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(W("PB_TrackballFinish"), DMA_visible, 0));
}

}  // namespace KORVEL_UNITY_ID
