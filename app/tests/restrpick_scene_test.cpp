// Defining targets and fixed points with clicks into the workspace that
// shows the standard Man (the selection framework hands the task editor its
// picks), and the seated reach's fixed points typed into the editor against
// those of the job's commands.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/analysis/geoverify.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/posture/restrfix.h"
#include "app/posture/restriction.h"
#include "app/posture/restrrows.h"
#include "app/posture/restrtarget.h"
#include "app/posture/restrutil.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/select.h"
#include "graphic/kdsmanikin.h"
#include "misc/report/restriction_report.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

class PickSceneTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_SetGetStringFunc(KV_GetStringFromISA);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    KV_RestrFixInstall();
    KV_RestrTargetInstall();
    ASSERT_EQ(KV_InitRestrict(), 0);
    // Every message box: its text recorded, its first button pressed.
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
      DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
    };
  }
  void TearDown() override {
    KV_CancelResDefinition(0);
    KV_CancelResDefinition(1);
    KV_DeInitRestrict();
    KV_ClearUpdateRegistry();
    KV_RestrForgetRegistrations();
    KV_SelectInit();
    KV_SelectClear();
    KV_SetGetStringFunc(nullptr);
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Table(int kind) {
    DM_ID table = 0;
    EXPECT_EQ(ResUtil_GetTableFieldId(kind, &table), 0);
    return table;
  }
  std::string Cell(int kind, int row, int col) {
    const char* s = BdmGetStringIdx(Table(kind), DMA_content, static_cast<DM_UInt>(row),
                                    static_cast<DM_UInt>(col));
    return s ? s : "";
  }
  int Rows(int kind) { return static_cast<int>(BdmGetInteger(Table(kind), DMA_rowcount, 0)); }
  long Data(int kind, int row, int col) {
    return BdmGetIntegerIdx(Table(kind), DMA_userdata, static_cast<DM_UInt>(row),
                            static_cast<DM_UInt>(col));
  }
  t3DPoint BodyPoint(const char* name) {
    long id = -1;
    t3DPoint at{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &at), KVSERR_OK);
    return at;
  }
  void Click(const t3DPoint& p) {
    const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
    ClickAt(workspace_, world);
  }
  // The manikin's skeleton points drawn (the display picks only what it
  // draws).
  void ShowSkeletonPoints() {
    KDS_Manikin record = KV_DisplayManikinRecord(manGraph_);
    ASSERT_EQ(KDS_Manikin_ShowPart(record, KDS_MANIKIN_SKELETON_POINTS, 0), 0);
    ASSERT_EQ(KDS_Manikin_Update(record), 0);
    UpdateExistingWorkspaces(32);
  }
  // The kernel's fixed points by name: position.
  std::map<std::string, t3DPoint> Fixes() {
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tListObject lists[4] = {};
    EXPECT_EQ(
        KVS_GetRestrictions(man_, &pelvis, &lists[0].restrictions, &grips, &lists[1].restrictions,
                            &lists[2].restrictions, &lists[3].restrictions),
        KVSERR_OK);
    std::map<std::string, t3DPoint> out;
    const auto* e = static_cast<const tFixRestri*>(lists[1].restrictions.entries);
    for (int i = 0; i < lists[1].restrictions.count; ++i) out[e[i].bodyPointName] = e[i].point;
    for (tListObject& l : lists) DestroyListObjectCont(&l, LT_RESTRICTIONS);
    return out;
  }
  // The kernel's targets on skin surfaces as (surface, geometry).
  std::vector<std::pair<std::string, std::string>> SkinTargets() {
    tListObject list{};
    EXPECT_EQ(KVS_GetSkinSurfTargetRestri(man_, &list.restrictions), KVSERR_OK);
    std::vector<std::pair<std::string, std::string>> out;
    const auto* e = static_cast<const tTargetRestri*>(list.restrictions.entries);
    for (int i = 0; i < list.restrictions.count; ++i)
      out.emplace_back(e[i].bodyObjectName ? e[i].bodyObjectName : "",
                       e[i].geomObjName ? e[i].geomObjName : "");
    DestroyListObjectCont(&list, LT_RESTRICTIONS);
    return out;
  }
  // A name typed into the input row of TF_Fix as the editor's table
  // reports it.
  int TypeFixName(const std::string& name) {
    const int row = Rows(1);
    BdmSetStringIdx(Table(1), DMA_content, static_cast<DM_UInt>(row), 1, name.c_str());
    return KV_RestrTfModified(1, row, 1, "");
  }
  // The kernel's point targets as (body point, geometry).
  std::vector<std::pair<std::string, std::string>> PointTargets() {
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tListObject lists[4] = {};
    EXPECT_EQ(
        KVS_GetRestrictions(man_, &pelvis, &lists[0].restrictions, &grips, &lists[1].restrictions,
                            &lists[2].restrictions, &lists[3].restrictions),
        KVSERR_OK);
    std::vector<std::pair<std::string, std::string>> out;
    const auto* e = static_cast<const tTargetRestri*>(lists[2].restrictions.entries);
    for (int i = 0; i < lists[2].restrictions.count; ++i)
      out.emplace_back(e[i].bodyObjectName ? e[i].bodyObjectName : "",
                       e[i].geomObjName ? e[i].geomObjName : "");
    for (tListObject& l : lists) DestroyListObjectCont(&l, LT_RESTRICTIONS);
    return out;
  }
  long BodyPointId(const std::string& name) {
    long id = -1;
    return KVS_MapName2Id(man_, MPM_BODYPOINT, name.c_str(), &id) == KVSERR_OK ? id : -1;
  }
  // The skeleton points of a hand and its fingers by the kernel's joint
  // chain: the points its start joint moves, and the joint's own point.
  std::vector<std::pair<std::string, t3DPoint>> HandPoints(const char* hand) {
    long joint = -1;
    EXPECT_EQ(KVS_GetStartJoint(man_, hand, &joint), KVSERR_OK);
    char* own = nullptr;
    EXPECT_EQ(KVS_MapId2Name(man_, MPM_JOINT, joint, OF_GENERIC, &own), KVSERR_OK);
    const std::string jointName = own ? own : "";
    if (own) kvsFreeString(&own);
    tListObject all{};
    EXPECT_EQ(KVS_GetBodyPoints(man_, &all.pointNames), KVSERR_OK);
    std::vector<std::pair<std::string, t3DPoint>> out;
    for (int i = 0; i < all.pointNames.count; ++i) {
      const std::string name = all.pointNames.genericNames[i];
      long flag = 0;
      const long id = BodyPointId(name);
      if (name == jointName ||
          (KVS_IsPointPartOfChain(man_, joint, id, &flag) == KVSERR_OK && flag == 1))
        out.emplace_back(name, BodyPoint(name.c_str()));
    }
    if (all.pointNames.count > 0) DestroyListObjectCont(&all, LT_POINT_NAMES);
    return out;
  }
  // A side view (from the manikin's right, -y, or his left) of the box of
  // half width `half` millimetres round `centre`.
  void LookAt(const t3DPoint& centre, bool fromRight, float half) {
    KDS_ViewData3D data{};
    ASSERT_EQ(KV_InitDefaultView(workspace_, &data), 0);
    data.viewRefPoint[0] = static_cast<float>(centre.x);
    data.viewRefPoint[1] = static_cast<float>(centre.y);
    data.viewRefPoint[2] = static_cast<float>(centre.z);
    data.viewPlaneNormal[0] = 0;
    data.viewPlaneNormal[1] = fromRight ? -1.0f : 1.0f;
    data.viewPlaneNormal[2] = 0;
    data.viewUp[0] = 0;
    data.viewUp[1] = 0;
    data.viewUp[2] = 1;
    const float r = static_cast<float>(kHeight) / kWidth;
    data.umin = -half;
    data.umax = half;
    data.vmin = -half * r;
    data.vmax = half * r;
    ASSERT_EQ(KDS_View_Change(workspace_->view, KDS_VIEW_3D, &data), 0);
    ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_VIEW), 0);
  }
  void DefaultView() {
    KDS_ViewData3D data{};
    ASSERT_EQ(KV_InitDefaultView(workspace_, &data), 0);
    ASSERT_EQ(KDS_View_Change(workspace_->view, KDS_VIEW_3D, &data), 0);
    ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_VIEW), 0);
  }
  static double Distance(const t3DPoint& a, const t3DPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
  }
  static void ExpectAt(const t3DPoint& a, const t3DPoint& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
  }

  std::vector<std::string> boxes_;
};

// A click on the scene's point while a target is being defined names the
// row's geometry and waits for the manikin element; a second click on the
// point changes nothing but the definition's geometry.
TEST_F(PickSceneTest, AClickedGeometryStartsATarget) {
  ASSERT_EQ(KV_NewRestriction(0), 0);
  Click(kPoint);
  EXPECT_EQ(KV_RestrTargetPickState(0), 11);
  ASSERT_EQ(Rows(0), 2);
  EXPECT_EQ(Cell(0, 2, 3), "P_Scene");
  EXPECT_EQ(Cell(0, 2, 1), "");
  Click(kPoint);
  EXPECT_EQ(KV_RestrTargetPickState(0), 11);
  EXPECT_EQ(Rows(0), 2);
  // Cancelled: the row stays as an incomplete row.
  ASSERT_EQ(KV_CancelResDefinition(0), 0);
  EXPECT_EQ(Rows(0), 3);
  EXPECT_EQ(Cell(0, 2, 3), "P_Scene");
  EXPECT_EQ(Cell(0, 3, 3), "");
}

// Fixed points by clicks: the display picks only what it draws, and a
// fixed-point pick admits joints and body points but not the skin, so with
// the skin alone drawn a click picks nothing.  With the skeleton points
// drawn a click on the elbow's joint point makes its row at the point's
// current position, and the picking goes on with the next click.
TEST_F(PickSceneTest, FixedPointsByClicksOnDrawnSkeletonPoints) {
  ASSERT_EQ(KV_NewRestriction(1), 0);
  Click(BodyPoint("GELR"));
  EXPECT_EQ(Rows(1), 2) << "nothing drawn there that the pick admits";
  EXPECT_TRUE(Fixes().empty());
  ASSERT_EQ(KV_CancelResDefinition(1), 0);

  ShowSkeletonPoints();
  ASSERT_EQ(KV_NewRestriction(1), 0);
  for (const char* point : {"GELR", "GHAR"}) {
    const int rows = Rows(1);
    const t3DPoint at = BodyPoint(point);
    Click(at);
    ASSERT_EQ(Rows(1), rows + 1) << point;
    EXPECT_EQ(Cell(1, rows, 1), point);
    EXPECT_EQ(Cell(1, rows + 1, 1), "") << "a new input row";
    const auto fixes = Fixes();
    ASSERT_EQ(fixes.count(point), 1u) << point;
    ExpectAt(fixes.at(point), at, point);
  }
  EXPECT_EQ(Fixes().size(), 2u);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Targets by clicks: the skin of the right hand names its one skin
// surface, the scene's point completes the row.  The skin in front of the
// hip point is the lower lumbar element's, which the model gives no skin
// surface of its own: the click takes the element's skeleton point nearest
// to the skin under the cursor, a point target.
TEST_F(PickSceneTest, TargetOnTheSkinByClicks) {
  ASSERT_EQ(KV_NewRestriction(0), 0);
  Click(BodyPoint("PHPT"));
  EXPECT_EQ(KV_RestrTargetPickState(0), 8);
  const std::string lumbar = Cell(0, 2, 1);
  EXPECT_NE(BodyPointId(lumbar), -1) << "a body point: " << lumbar;
  Click(kPoint);
  EXPECT_EQ(KV_RestrTargetPickState(0), 0);
  EXPECT_EQ(Data(0, 2, 2), RT_TARGET_POINT);
  ASSERT_EQ(PointTargets().size(), 1u);
  EXPECT_EQ(BodyPointId(PointTargets()[0].first), BodyPointId(lumbar));

  Click(BodyPoint("RG1R_0_6"));
  EXPECT_EQ(KV_RestrTargetPickState(0), 8);
  const std::string surface = Cell(0, 3, 1);
  tNameList onHand{};
  ASSERT_EQ(KVS_GetSkinSurfaces(man_, "HAR", &onHand), KVSERR_OK);
  ASSERT_EQ(onHand.count, 1);
  EXPECT_EQ(surface, onHand.names[0]);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&onHand), LT_NAMES);
  Click(kPoint);
  EXPECT_EQ(KV_RestrTargetPickState(0), 0);
  ASSERT_EQ(Rows(0), 4);
  EXPECT_EQ(Cell(0, 3, 3), "P_Scene");
  EXPECT_EQ(Data(0, 3, 2), RT_TARGET_SKIN_SURF);
  const auto targets = SkinTargets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0], std::make_pair(surface, std::string("P_Scene")));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A click on the skin of a forearm or finger that has no skin surface of
// its own makes a target of the hand's or finger's skeleton point nearest to
// the click: the nearest of the points the hand's joint chain carries to
// the point on the limb's axis under the cursor (the skin in front of it
// lies within the limb's radius).  No message, no internal code; the
// scene's point then completes the row as a point target.
TEST_F(PickSceneTest, ASkinClickWithoutASurfaceTargetsTheNearestHandPoint) {
  struct Case {
    const char* what;
    const char* element;  // under the click, without a skin surface
    const char* from;     // the limb's axis, from and to these points
    const char* to;
    double along;
    const char* hand;
    bool fromRight;
    float half;  // the view's half width, mm
  };
  const Case cases[] = {
      {"right forearm near the wrist", "UAR", "GELR", "GHAR", 0.8, "HAR", true, 200},
      {"left little finger's middle phalanx", "KG2L", "GK2L", "GK3L", 0.3, "HAL", false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tNameList surfaces{};
    ASSERT_EQ(KVS_GetSkinSurfaces(man_, c.element, &surfaces), KVSERR_OK);
    const int count = surfaces.count;
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&surfaces), LT_NAMES);
    ASSERT_EQ(count, 0) << "the case needs an element without a skin surface";

    const t3DPoint a = BodyPoint(c.from), b = BodyPoint(c.to);
    const t3DPoint axis{a.x + c.along * (b.x - a.x), a.y + c.along * (b.y - a.y),
                        a.z + c.along * (b.z - a.z)};
    auto points = HandPoints(c.hand);
    ASSERT_GE(points.size(), 2u);
    std::sort(points.begin(), points.end(), [&](const auto& p, const auto& q) {
      return Distance(p.second, axis) < Distance(q.second, axis);
    });
    const std::string expected = points[0].first;
    // A case whose nearest point the skin's offset could change is no case.
    ASSERT_GT(Distance(points[1].second, axis) - Distance(points[0].second, axis), 5.0)
        << points[0].first << " " << points[1].first;

    LookAt(axis, c.fromRight, c.half);
    ASSERT_EQ(KV_NewRestriction(0), 0);
    Click(axis);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    ASSERT_EQ(KV_RestrTargetPickState(0), 8);
    const int row = Rows(0);
    EXPECT_EQ(Cell(0, row, 1), expected);
    EXPECT_EQ(Data(0, row, 2), RT_TARGET_POINT);

    DefaultView();
    Click(kPoint);
    EXPECT_EQ(KV_RestrTargetPickState(0), 0);
    EXPECT_EQ(Cell(0, row, 3), "P_Scene");
    const auto targets = PointTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(BodyPointId(targets[0].first), BodyPointId(expected)) << targets[0].first;
    EXPECT_EQ(targets[0].second, "P_Scene");
    ASSERT_EQ(KVS_DelAllRestrictions(man_), KVSERR_OK);
    ASSERT_EQ(KV_InitRestrict(), 0);
    boxes_.clear();
  }
}

// The seated reach's task (the hip point and four foot points held where
// they are, the right hand's grasp point held at (400, -250, 350)) typed
// into the editor gives the kernel the fixed points the job's commands
// give, by name and position; the hand's position is the one thing the
// table cannot take: a fixed point is made where its body point is, and
// its position cells are not editable (message 264, the text restored).
TEST_F(PickSceneTest, SeatedReachTaskTypedInTheEditorGivesTheJobsFixedPoints) {
  const std::vector<std::string> held = {"PHPT", "FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};
  ASSERT_EQ(KV_CmdFixHPoint(man_), 0);
  for (std::size_t i = 1; i < held.size(); ++i)
    ASSERT_EQ(KV_CmdFixManPoint(man_, held[i].c_str()), 0) << held[i];
  ASSERT_EQ(KV_CmdDefineFixationRestr(man_, "RG1R_0_6", "400.0, -250.0, 350.0"), 0);
  const auto job = Fixes();
  ASSERT_EQ(job.size(), 6u);
  ASSERT_EQ(KVS_DelAllRestrictions(man_), KVSERR_OK);
  ASSERT_EQ(KV_InitRestrict(), 0);

  for (const std::string& name : held) ASSERT_EQ(TypeFixName(name), 0) << name;
  ASSERT_EQ(TypeFixName("RG1R_0_6"), 0);
  const auto editor = Fixes();
  ASSERT_EQ(editor.size(), job.size());
  for (const auto& [name, at] : job) {
    ASSERT_EQ(editor.count(name), 1u) << name;
    if (name != "RG1R_0_6") ExpectAt(editor.at(name), at, name);
  }
  ExpectAt(editor.at("RG1R_0_6"), BodyPoint("RG1R_0_6"), "the hand where it is");
  EXPECT_EQ(Rows(1), 8);
  // The hand's row: x typed moves its fixed point there.
  const t3DPoint hand = editor.at("RG1R_0_6");
  const std::string x = Cell(1, 7, 3);
  BdmSetStringIdx(Table(1), DMA_content, 7, 3, "400.00");
  EXPECT_EQ(KV_RestrTfModified(1, 7, 3, x.c_str()), 0);
  EXPECT_EQ(Cell(1, 7, 3), "400.00");
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
  // y and z as the row shows them (to the hundredth of a millimetre).
  const t3DPoint moved = Fixes().at("RG1R_0_6");
  EXPECT_NEAR(moved.x, 400.0, 1e-9);
  EXPECT_NEAR(moved.y, hand.y, 0.005);
  EXPECT_NEAR(moved.z, hand.z, 0.005);
}

// The hand's and fingers' points have one name wherever the program shows
// them: the body-point window, the task editor's name cell and the
// restriction report all show the name the shipped name file gives (read
// here from the file itself).
TEST_F(PickSceneTest, HandPointsHaveOneNameInTheWindowsAndTheReport) {
  std::map<std::string, std::string> file;
  {
    std::ifstream in(std::string(KORVEL_SOURCE_DIR) +
                     "/runtime/model_definition/DefaultNames.english");
    ASSERT_TRUE(in);
    const std::regex entry("GenName=\"InnerModel\\.([A-Z0-9_]+)\" NewName=\"([^\"]*)\"");
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, entry)) file[m[1]] = m[2];
    }
  }
  const std::vector<std::string> points = {"GHAR", "GHAL", "GD1R", "GK2L", "PZSR", "PKSL"};
  for (const std::string& p : points) ASSERT_EQ(file.count(p), 1u) << p;
  EXPECT_EQ(file["GHAR"], "Right wrist joint");

  ASSERT_EQ(KV_ListSkeletonPoints(), 0);
  const DM_ID window = Id("W_KV_AnalysisBodyPoints.TF_AnalysisBodyPoints");
  ASSERT_NE(window, 0u);
  std::map<std::string, std::string> listed;
  const int rows = static_cast<int>(BdmGetInteger(window, DMA_rowcount, 0));
  for (int r = 2; r <= rows; ++r) {
    // The dialog hands each text out in a buffer of its own: copied at once.
    const char* raw = BdmGetStringIdx(window, DMA_content, static_cast<DM_UInt>(r), 1);
    const std::string generic = raw ? raw : "";
    raw = BdmGetStringIdx(window, DMA_content, static_cast<DM_UInt>(r), 2);
    listed[generic] = raw ? raw : "";
  }

  for (const std::string& p : points) ASSERT_EQ(TypeFixName(p), 0) << p;
  std::map<std::string, std::string> editor;
  for (int r = 2; r < Rows(1); ++r) editor[Cell(1, r, 1)] = Cell(1, r, 2);

  tReport report{};
  ASSERT_EQ(KV_CreateRestrictionReport(&report), 0);
  std::map<std::string, std::string> reported;
  const tReportTable* fixes = &report.table;
  for (int k = 0; k < 4 && fixes; ++k) fixes = fixes->next;
  ASSERT_NE(fixes, nullptr);
  for (int r = 0; r < fixes->rows; ++r) {
    const tReportCell& code = fixes->cells[r * fixes->columns];
    const tReportCell& name = fixes->cells[r * fixes->columns + 1];
    if (code.type == RCT_TEXT && code.text)
      reported[code.text] = name.type == RCT_TEXT && name.text ? name.text : "";
  }
  FreeReport(&report);

  for (const std::string& p : points) {
    EXPECT_EQ(listed[p], file[p]) << p << " in the body-point window";
    EXPECT_EQ(editor[p], file[p]) << p << " in the task editor";
    EXPECT_EQ(reported[p], file[p]) << p << " in the restriction report";
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace KORVEL_UNITY_ID
