// Targets on the body of the standard Man in a workspace: reference points
// defined on a body segment (typed, free in front of the skin, the name and
// radius checks) and moved (offsets with their clamp, a screen position at
// the point's depth, apply and reset).
#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/coordentry.h"
#include "app/vehicle/targetdef.h"
#include "app/vehicle/targetmod.h"
#include "graphic/kdsview.h"

namespace KORVEL_UNITY_ID {

class TargetTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    // Every message box: its number's text recorded, the first button.
    answer_ = [this](DM_ID box) {
      ++boxes_;
      DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
    };
  }
  void TearDown() override {
    KV_TargetDefCancel();
    KV_TargetModCancel();
    KV_ClearUpdateRegistry();
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Def(const char* path) { return Id((std::string("W_KV_TargetDef.") + path).c_str()); }
  DM_ID Mod(const char* path) { return Id((std::string("W_KV_TargetMod.") + path).c_str()); }
  void Type(DM_ID field, const std::string& text) {
    BdmSetString(field, DMA_content, 0, text.c_str());
  }
  std::string Of(DM_ID field) { return BdmGetStringEx(field, DMA_content, 0, 0); }
  t3DPoint Fields(DM_ID group) {
    t3DPoint p{};
    EXPECT_EQ(KV_GetPointFromETs(group, &p), 0);
    return p;
  }
  void Put(DM_ID group, const t3DPoint& p) { KV_InsertPointIntoETsP(group, &p, 3); }
  // The body point of the name (a test failure when there is none).
  t3DPoint BodyPoint(const char* name) {
    long id = 0;
    t3DPoint at{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &at), KVSERR_OK) << name;
    return at;
  }
  // The view's direction towards the viewer (unit), parallel views only.
  std::vector<double> ViewNormal() {
    float d[6];
    EXPECT_EQ(KDS_View_InqDirection(workspace_->view, d), 0);
    const double len = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
    return {d[0] / len, d[1] / len, d[2] / len};
  }
  bool Parallel() {
    std::int32_t type = -1;
    float c[3];
    return KDS_View_InqProjCenter(workspace_->view, &type, c) == 0 && type == KDS_PROJ_PARALLEL;
  }
  // Chooses the body segment of the element name in the list.
  void ChooseSegment(const std::string& element) {
    DM_ID list = Def("GB_BodySegment.LB_BodySegment");
    long id = 0;
    char* shown = nullptr;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, element.c_str(), &id), KVSERR_OK);
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_ELEMENT, id, OF_INDIVIDUAL_PREFERED, &shown), KVSERR_OK);
    const std::string wanted = shown;
    kvsFreeString(&shown);
    const int count = static_cast<int>(BdmGetInteger(list, DMA_itemcount, 0));
    for (int k = 1; k <= count; ++k)
      if (BdmGetStringIdx(list, DMA_content, k, 0) == wanted) {
        BdmSetInteger(list, DMA_activeitem, 0, k);
        ASSERT_EQ(KV_TargetDefBodySegment(list, 1), 0);
        return;
      }
    FAIL() << element << " is not in the list";
  }
  int boxes_ = 0;
};

TEST_F(TargetTest, SegmentListLeavesOutTheSeatAndBeltElements) {
  ASSERT_EQ(KV_TargetDefInit(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_TargetDef"), DMA_visible, 0));
  tNameList names{};
  ASSERT_EQ(KVS_GetElementNames(man_, &names), KVSERR_OK);
  int kept = 0, left = 0;
  for (int k = 0; k < names.count; ++k) {
    const std::string head = std::string(names.names[k]).substr(0, 3);
    (head == "SEH" || head == "STE" || head == "BRK" ? left : kept)++;
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
  EXPECT_EQ(BdmGetInteger(Def("GB_BodySegment.LB_BodySegment"), DMA_itemcount, 0), kept);
  EXPECT_GT(left, 0) << "the Man has such elements";
}

// A reference point made on the right hand at typed coordinates is a body
// point exactly there; the name checks and the kernel's refusal.
TEST_F(TargetTest, TypedReferencePointIsCreatedThereAndNamesAreChecked) {
  ASSERT_EQ(KV_TargetDefInit(), 0);
  ChooseSegment("HAR");
  // Whole millimetres beside the hand's grasp point (the fields show three
  // decimals).
  const t3DPoint hand = BodyPoint("RG1R_0_6");
  const t3DPoint wanted{std::round(hand.x) + 3, std::round(hand.y) - 2, std::round(hand.z) + 1};
  Put(Def("GB_Position.GB_Coord"), wanted);
  ASSERT_EQ(KV_TargetDefETChanged(), 0);
  EXPECT_NE(KV_TargetDefTmpPoint(), 0) << "the pending position is shown";

  Type(Def("GB_ReferencePoint.ET_IndName"), "  ");
  EXPECT_EQ(KV_TargetDefCreate(), 271);
  Type(Def("GB_ReferencePoint.ET_IndName"), "ghur");  // a joint's name is taken
  EXPECT_EQ(KV_TargetDefCreate(), 39);
  Type(Def("GB_ReferencePoint.ET_IndName"), "my_target");
  ASSERT_EQ(KV_TargetDefCreate(), 0);
  EXPECT_EQ(Of(Def("GB_ReferencePoint.ET_IndName")), "MY_TARGET");
  EXPECT_EQ(KV_TargetDefTmpPoint(), 0) << "the temporary point went";
  const t3DPoint made = BodyPoint("MY_TARGET");
  EXPECT_NEAR(made.x, wanted.x, 1e-6);
  EXPECT_NEAR(made.y, wanted.y, 1e-6);
  EXPECT_NEAR(made.z, wanted.z, 1e-6);
  EXPECT_EQ(KV_TargetDefCreate(), 39) << "the name is taken now";

  // No segment: 248; bad coordinates: 700.
  Type(Def("GB_ReferencePoint.ET_IndName"), "OTHER");
  Type(Def("GB_Position.GB_Coord.ET_x"), "abc");
  EXPECT_EQ(KV_TargetDefCreate(), 700);
  ASSERT_EQ(KV_TargetDefCancel(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_TargetDef"), DMA_visible, 0));
  ASSERT_EQ(KV_TargetDefInit(), 0);
  Put(Def("GB_Position.GB_Coord"), wanted);
  Type(Def("GB_ReferencePoint.ET_IndName"), "OTHER");
  EXPECT_EQ(KV_TargetDefCreate(), 248);
}

TEST_F(TargetTest, RadiusBoundsAndTheRadiusBox) {
  ASSERT_EQ(KV_TargetDefInit(), 0);
  DM_ID field = Def("GB_TargetSize.ET_Radius");
  const struct {
    const char* text;
    int result;
    const char* after;
  } cases[] = {{"100", 0, "100"}, {"100.5", 41, "100.0"}, {"-0.1", 41, "100.0"},
               {"0", 0, "0"},     {"x", 43, "0.0"},       {"25", 0, "25"}};
  for (const auto& c : cases) {
    Type(field, c.text);
    EXPECT_EQ(KV_TargetDefRadiusChanged(), c.result) << c.text;
    EXPECT_EQ(Of(field), c.after) << c.text;
  }
  BdmSetBoolean(Def("GB_TargetSize.CB_Radius"), DMA_active, 0, 0);
  ASSERT_EQ(KV_TargetDefRadiusActivate(), 0);
  EXPECT_EQ(Of(field), "0");
  BdmSetBoolean(Def("GB_TargetSize.CB_Radius"), DMA_active, 0, 1);
  ASSERT_EQ(KV_TargetDefRadiusActivate(), 0);
  EXPECT_EQ(Of(field), "25") << "the kept value comes back";
}

// Free in a parallel view: the position lies on the pick line, at the skin
// hit (radius box off) or r in front of it along the view direction.
TEST_F(TargetTest, FreePositionLiesOnThePickLineInFrontOfTheSkin) {
  if (!Parallel()) GTEST_SKIP() << "the scene's view is not parallel";
  ASSERT_EQ(KV_TargetDefInit(), 0);
  ChooseSegment("HAR");
  const std::vector<double> n = ViewNormal();
  const t3DPoint hand = BodyPoint("RG1R_0_6");
  // A pick in front of the hand (on a plane nearer the viewer).
  const double w[3] = {hand.x + 200 * n[0], hand.y + 200 * n[1], hand.z + 200 * n[2]};
  auto position = [&](const char* radius, bool box) {
    BdmSetBoolean(Def("GB_TargetSize.CB_Radius"), DMA_active, 0, box);
    Type(Def("GB_TargetSize.ET_Radius"), radius);
    EXPECT_EQ(KV_TargetDefFreePosition(w), 0);
    return Fields(Def("GB_Position.GB_Coord"));
  };
  const t3DPoint onSkin = position("10", false);
  const t3DPoint front = position("10", true);
  const double d[3] = {front.x - onSkin.x, front.y - onSkin.y, front.z - onSkin.z};
  EXPECT_NEAR(d[0], 10 * n[0], 0.02);
  EXPECT_NEAR(d[1], 10 * n[1], 0.02);
  EXPECT_NEAR(d[2], 10 * n[2], 0.02);
  for (const t3DPoint& p : {onSkin, front}) {
    // On the pick line: p − W along n.
    const double v[3] = {p.x - w[0], p.y - w[1], p.z - w[2]};
    const double along = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], along * n[k], 0.02);
  }
  // The skin hit is on the hand, near its grasp point, not behind the view.
  const double gap = std::sqrt((onSkin.x - hand.x) * (onSkin.x - hand.x) +
                               (onSkin.y - hand.y) * (onSkin.y - hand.y) +
                               (onSkin.z - hand.z) * (onSkin.z - hand.z));
  EXPECT_LT(gap, 80);
  EXPECT_NE(KV_TargetDefTmpPoint(), 0);
  // A segment that is not chosen gives 248.
  KV_TargetDefCancel();
  ASSERT_EQ(KV_TargetDefInit(), 0);
  EXPECT_EQ(KV_TargetDefFreePosition(w), 248);
}

class TargetModTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    if (HasFatalFailure()) return;
    long element = 0, id = 0, state = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, "HAR", &element), KVSERR_OK);
    start_ = BodyPoint("RG1R_0_6");
    char name[] = "TGT1";
    ASSERT_EQ(
        KVS_CreateRefPoint(man_, FM_NO_FORCE, MPM_ELEMENT, element, &start_, name, 1, &id, &state),
        KVSERR_OK);
    ASSERT_EQ(KV_TargetModInit(), 0);
    Type(Mod("GB_ReferencePoint.ET_IndName"), "tgt1");
    ASSERT_EQ(KV_TargetModETChanged(5), 0);
  }
  DM_ID Offset(const char* box) {
    return Mod((std::string("GB_Modify.") + box + ".ET_InputValue").c_str());
  }
  t3DPoint start_{};
};

TEST_F(TargetModTest, OffsetsClampApplyAndReset) {
  EXPECT_TRUE(BdmGetBoolean(Mod("GB_Modify"), DMA_sensitive, 0));
  t3DPoint shown = Fields(Mod("GB_Position.GB_Coord"));
  EXPECT_NEAR(shown.x, start_.x, 0.006);
  const struct {
    const char* box;
    int axis;
    const char* text;
    int result;
    double offset;  // what the field and the coordinate then hold
  } cases[] = {{"X_Box", 1, "12.5", 0, 12.5},
               {"Y_Box", 2, "150", 367, 100},
               {"Y_Box", 2, "-250", 367, -100},
               {"Z_Box", 3, "abc", 904, 0},
               {"Z_Box", 3, "-7.25", 0, -7.2}};
  for (const auto& c : cases) {
    Type(Offset(c.box), c.text);
    EXPECT_EQ(KV_TargetModValueChanged(c.axis), c.result) << c.text;
    EXPECT_NEAR(std::stod(Of(Offset(c.box))), c.offset, 0.051) << c.text;
  }
  shown = Fields(Mod("GB_Position.GB_Coord"));
  EXPECT_NEAR(shown.x, start_.x + 12.5, 0.006);
  EXPECT_NEAR(shown.y, start_.y - 100, 0.006);
  // The scroll bar: ten units a millimetre.
  const DM_Attribute cur = KV_GetUserAttribute(".curvalue");
  BdmSetInteger(Mod("GB_Modify.Z_Box.SB_InputValue"), cur, 0, -255);
  ASSERT_EQ(KV_TargetModScroll(3), 0);
  EXPECT_EQ(Of(Offset("Z_Box")), "-25.5");
  shown = Fields(Mod("GB_Position.GB_Coord"));
  EXPECT_NEAR(shown.z, start_.z - 25.5, 0.006);

  ASSERT_EQ(KV_TargetModApply(), 0);
  const t3DPoint moved = BodyPoint("TGT1");
  EXPECT_NEAR(moved.x, shown.x, 1e-6);
  EXPECT_NEAR(moved.y, shown.y, 1e-6);
  EXPECT_NEAR(moved.z, shown.z, 1e-6);
  EXPECT_EQ(Of(Offset("X_Box")), "0.0") << "the applied point is the new base";
  ASSERT_EQ(KV_TargetModReset(), 0);
  const t3DPoint back = BodyPoint("TGT1");
  EXPECT_NEAR(back.x, start_.x, 0.006);
  EXPECT_NEAR(back.z, start_.z, 0.006);

  // Names that are no reference point.
  Type(Mod("GB_ReferencePoint.ET_IndName"), "NOSUCH");
  EXPECT_EQ(KV_TargetModApply(), 1);
  EXPECT_EQ(KV_TargetModETChanged(5), 31);
  Type(Mod("GB_ReferencePoint.ET_IndName"), "");
  EXPECT_EQ(KV_TargetModApply(), 250);
  EXPECT_EQ(KV_TargetModReset(), 1);
}

// A pick in a parallel view moves the point only within the plane through
// it perpendicular to the view direction, onto the line of sight.
TEST_F(TargetModTest, ScreenPositionKeepsThePointsDepth) {
  if (!Parallel()) GTEST_SKIP() << "the scene's view is not parallel";
  const std::vector<double> n = ViewNormal();
  const double w[3] = {start_.x + 40 + 500 * n[0], start_.y - 30 + 500 * n[1],
                       start_.z + 20 + 500 * n[2]};
  ASSERT_EQ(KV_TargetModScreenPosition(w), 0);
  const t3DPoint p = Fields(Mod("GB_Position.GB_Coord"));
  const double depth = (p.x - start_.x) * n[0] + (p.y - start_.y) * n[1] + (p.z - start_.z) * n[2];
  EXPECT_NEAR(depth, 0, 0.01);
  const double v[3] = {p.x - w[0], p.y - w[1], p.z - w[2]};
  const double along = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], along * n[k], 0.01);
  EXPECT_GT(std::fabs(p.x - start_.x) + std::fabs(p.y - start_.y) + std::fabs(p.z - start_.z), 1);
  ASSERT_EQ(KV_TargetModApply(), 0);
  const t3DPoint moved = BodyPoint("TGT1");
  EXPECT_NEAR(moved.x, p.x, 1e-6);
  EXPECT_NEAR(moved.y, p.y, 1e-6);
}

// The geometric point of a name moves the fields there; another object's
// name is refused (546 over the main window, the field emptied).
TEST_F(TargetModTest, GeometricPointByName) {
  Type(Mod("GB_Position.ET_PointName"), "P_Scene");
  ASSERT_EQ(KV_TargetModETChanged(4), 0);
  const t3DPoint p = Fields(Mod("GB_Position.GB_Coord"));
  EXPECT_NEAR(p.y, kPoint.y, 1e-6);
  EXPECT_EQ(Of(Mod("GB_Position.ET_PointName")), "P_Scene");
  Type(Mod("GB_Position.ET_PointName"), "S_Scene");
  EXPECT_EQ(KV_TargetModETChanged(4), 546);
  EXPECT_EQ(Of(Mod("GB_Position.ET_PointName")), "");
}

// The pickings through clicks into the workspace: the body segment on the
// manikin (which ends that picking) and the free position in front of it
// (picked again and again until stopped).
TEST_F(TargetTest, ClicksPickTheSegmentAndTheFreePosition) {
  ASSERT_EQ(KV_TargetDefInit(), 0);
  const t3DPoint hand = BodyPoint("RG1R_0_6");
  const float at[3] = {static_cast<float>(hand.x), static_cast<float>(hand.y),
                       static_cast<float>(hand.z)};
  ASSERT_EQ(KV_TargetDefInitSelect(2), 0);
  EXPECT_STREQ(BdmGetStringEx(Def("GB_BodySegment.PB_Select"), DMA_text, 0, 0), "Stop");
  ClickAt(workspace_, at);
  EXPECT_NE(Of(Def("GB_BodySegment.ET_BodySegment")), "") << "a segment under the hand point";
  EXPECT_STREQ(BdmGetStringEx(Def("GB_BodySegment.PB_Select"), DMA_text, 0, 0), "Select");

  ASSERT_EQ(KV_TargetDefInitSelect(0), 0);
  ClickAt(workspace_, at);
  EXPECT_NE(KV_TargetDefTmpPoint(), 0) << "the free position is shown";
  // The free picking goes on until it is stopped.
  EXPECT_STREQ(BdmGetStringEx(Def("GB_Position.PB_FreeInWorkspace"), DMA_text, 0, 0), "Stop");
  ASSERT_EQ(KV_TargetDefSelectCancel(), 0);
  EXPECT_STREQ(BdmGetStringEx(Def("GB_Position.PB_FreeInWorkspace"), DMA_text, 0, 0),
               "Free in workspace");
  // The pick's position is on the line of sight through the click.
  if (Parallel()) {
    const std::vector<double> n = ViewNormal();
    const t3DPoint p = Fields(Def("GB_Position.GB_Coord"));
    const double v[3] = {p.x - hand.x, p.y - hand.y, p.z - hand.z};
    const double along = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
    // Within the pixel of the click.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], along * n[k], 5.0);
  }
}

}  // namespace KORVEL_UNITY_ID
