// The SAE templates: the template file (exact lines, round trip, keyword
// order and case, failures), the H-point template placed in the store (the
// heel of the default angles, turning the torso, small changes, a deleted
// knee, an unreachable heel, name conflicts), the eye ellipses and headroom
// contours (centre and first point against the closed forms, the section
// sizes, class B, travel 3, family redraws), and the design (completion
// from the SgRP, the plane bit, the tolerance field, the H-point curves).
#include "app/vehicle/saetempl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/geoenv_fixture.h"
#include "misc/tools/sae_tools.h"
#include "miscgeom/proptools.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

class SaeTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    KV_SAETemplClear();
    char tmpl[] = "/tmp/korvel-sae-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    KV_SAETemplCopy(3);
    KV_SAETemplClear();
    PM_ManagerClear();
    korvel_test::RunTool({"/bin/rm", "-rf", dir_});
    GeoEnvTest::TearDown();
  }
  DM_ID W(const char* window, const char* path) {
    return Id((std::string(window) + "." + path).c_str());
  }
  void SetField(const char* window, const char* path, const std::string& text) {
    BdmSetString(W(window, path), DMA_content, 0, text.c_str());
  }
  void SetPoint(const char* window, const char* group, const t3DPoint& p) {
    SetField(window, (std::string(group) + ".ET_x").c_str(), std::to_string(p.x));
    SetField(window, (std::string(group) + ".ET_y").c_str(), std::to_string(p.y));
    SetField(window, (std::string(group) + ".ET_z").c_str(), std::to_string(p.z));
  }
  static t3DPoint PointOf(const std::string& name) {
    ScopedGeoObject r;
    EXPECT_EQ(KGS_GetData(GT_POINT, IdOf(name), &r.r), 0) << name;
    return r.r.data.point;
  }
  static std::vector<t3DPoint> Polyline(const std::string& name) {
    ScopedGeoObject r;
    EXPECT_EQ(KGS_GetData(GT_POLYLINE, IdOf(name), &r.r), 0) << name;
    return std::vector<t3DPoint>(r.r.data.polyline.points,
                                 r.r.data.polyline.points + r.r.data.polyline.numOfPoints);
  }
  static void Near(const t3DPoint& a, const t3DPoint& b, double tolerance,
                   const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Create() {
    ASSERT_EQ(KV_SAETemplCreate(), 0);
    ASSERT_NE(IdOf("SAETEMPL"), 0u);
  }
  std::string dir_;
};

// The installation's template file from the builder (run by
// scripts/data/make_sae_template with KORVEL_WRITE_SAE_TEMPLATE set).
TEST_F(SaeTest, WriteShippedTemplateGeometry) {
  const char* target = std::getenv("KORVEL_WRITE_SAE_TEMPLATE");
  if (!target) GTEST_SKIP() << "KORVEL_WRITE_SAE_TEMPLATE not set";
  // ANSUR II men's mean acromial height less trochanterion height.
  ASSERT_EQ(KV_SAETemplWriteGeometry(target, 540), 0);
}

// The shipped file holds the ten objects with their kinds and nesting at
// the default pose: every point where the angles put it.
TEST_F(SaeTest, ShippedGeometryIsTheDefaultPose) {
  Create();
  struct Row {
    const char* name;
    long kind;
  } rows[] = {{"SAETEMPL", GT_GROUP}, {"TORSO", GT_GROUP}, {"LEG", GT_GROUP},
              {"LOWERLEG", GT_GROUP}, {"FOOT", GT_GROUP},  {"KNEE", GT_POINT},
              {"HPOINT", GT_POINT},   {"ANKLE", GT_POINT}, {"BALLOFFOOT", GT_POINT},
              {"HEEL", GT_POINT}};
  for (const Row& r : rows) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(r.name, &local, &type, &global, &notFound);
    EXPECT_FALSE(notFound) << r.name;
    EXPECT_EQ(type, r.kind) << r.name;
  }
  // The leg geometry's closed forms (worked in Python): heel and ball of foot
  // of the default angles.
  Near(PointOf("HEEL"), {-816.8948234550217, 0, -294.53845445644953}, 1e-6, "heel");
  Near(PointOf("BALLOFFOOT"), {-927.7535215409507, 0, -124.48155498250037}, 1e-6, "ball");
  Near(KV_SAETemplGetData()->heel, {-816.89, 0, -294.54}, 0.005, "computed heel");
  // Protected as a group: rotation and deletion refused.
  int set = 0;
  EXPECT_EQ(PM_ManagerIsPropertySetByIndex(IdOf("HEEL"), 1, &set), 0);
  EXPECT_EQ(set, 1);
}

TEST_F(SaeTest, TheTemplateFileHasItsTwentyTwoLines) {
  const std::string path = dir_ + "/t.sae";
  ASSERT_EQ(SAETemplWriteFile(path.c_str()), 0);
  const std::string want =
      "SAE_TEMPL_1_0\n"
      "HPOINT = 0.000000, 0.000000, 0.000000\n"
      "TORSO_ANGLE = 25.000000\n"
      "FOOT_ANGLE = 87.000000\n"
      "KNEE_ANGLE = 119.400000\n"
      "HIP_ANGLE = 96.800000\n"
      "DESIGN_H30 = 266.000000\n"
      "DESIGN_L40 = 25.000000\n"
      "DESIGN_SGRP = 0.000000, 0.000000, 0.000000\n"
      "DESIGN_AHP = 0.000000, 0.000000, 0.000000\n"
      "DESIGN_BoF = 0.000000, 0.000000, 0.000000\n"
      "DISPLAY_HEADPOS = 0\n"
      "DISPLAY_EYEELLIPSE = 0\n"
      "DISPLAY_EYEPIVOT = 0\n"
      "DISPLAY_EYEPOINTS = 0\n"
      "DISPLAY_REFPOINT = 0\n"
      "DISPLAY_DRIVERSEAT = 0\n"
      "SEATTRACKTRAVEL = 2\n"
      "EYEPERCENTIL = 3\n"
      "HEADROOMPERCENTIL = 3\n"
      "MANTOFEMALERATIO = 1\n"
      "LEFTRIGHTDRIVER = 1\n";
  EXPECT_EQ(Read(path), want);
}

TEST_F(SaeTest, SavedValuesComeBackAndTheModeIsDirect) {
  Create();
  SetField("W_KV_SAETemplate", "GB_Always.GB_TorsoAngle.ET_InputValue", "30");
  ASSERT_EQ(KV_SAETemplModified(1), 0);
  BdmSetBoolean(W("W_KV_SAE_J941_J1052", "CB_ShowHeadroom"), DMA_active, 0, 1);
  BdmSetInteger(W("W_KV_SAE_J941_J1052", "GB_Misc.MT_SeatTrackTravel"), DMA_activeitem, 0, 1);
  BdmSetInteger(W("W_KV_SAE_J941_J1052", "GB_Misc.MT_LeftRightDrive"), DMA_activeitem, 0, 2);
  const std::string path = dir_ + "/round.sae";
  ASSERT_EQ(SAETemplWriteFile(path.c_str()), 0);
  const std::string saved = Read(path);
  EXPECT_NE(saved.find("TORSO_ANGLE = 30.000000\n"), std::string::npos);
  EXPECT_NE(saved.find("HIP_ANGLE = 101.800000\n"), std::string::npos);
  EXPECT_NE(saved.find("LEFTRIGHTDRIVER = -1\n"), std::string::npos);
  // Everything back to the defaults, indirect mode, then the file.
  KV_SAETemplCopy(3);
  Create();
  ASSERT_EQ(KV_SAETemplModified(8), 0);
  BdmSetBoolean(W("W_KV_SAE_J941_J1052", "CB_ShowHeadroom"), DMA_active, 0, 0);
  ASSERT_EQ(KV_SAETemplOpenFile(path.c_str()), 0);
  EXPECT_DOUBLE_EQ(KV_SAETemplGetData()->torso, 30);
  EXPECT_DOUBLE_EQ(KV_SAETemplGetData()->hip, 101.8);
  EXPECT_EQ(KV_SAETemplGetData()->indirect, 0);
  EXPECT_TRUE(BdmGetBoolean(W("W_KV_SAETemplate", "RB_Direct"), DMA_active, 0));
  EXPECT_TRUE(BdmGetBoolean(W("W_KV_SAE_J941_J1052", "CB_ShowHeadroom"), DMA_active, 0));
  EXPECT_EQ(
      BdmGetInteger(W("W_KV_SAE_J941_J1052", "GB_Misc.MT_SeatTrackTravel"), DMA_activeitem, 0), 1);
  EXPECT_EQ(BdmGetInteger(W("W_KV_SAE_J941_J1052", "GB_Misc.MT_LeftRightDrive"), DMA_activeitem, 0),
            2);
  const std::string again = dir_ + "/again.sae";
  ASSERT_EQ(SAETemplWriteFile(again.c_str()), 0);
  EXPECT_EQ(Read(again), saved);
}

TEST_F(SaeTest, ReadingTakesAnyOrderAndCaseAndFailsWith83) {
  struct Case {
    const char* text;
    int rc;
    double torso;
    t3DPoint hpoint;
  } cases[] = {
      {"sae_templ_1_0\nhip_angle = 90\nTorso_Angle = 20\nhpoint = 1, 2, 3\nTORSO_ANGLE = 21\n",
       0,
       21,
       {1, 2, 3}},
      // The keyword kept from the last file read.
      {"SAE_TEMPL_1_0\nHPOINT = 4, 5, 6\n", 0, 21, {4, 5, 6}},
      // Two coordinates stored before the failure.
      {"SAE_TEMPL_1_0\nHPOINT = 7, 8\nTORSO_ANGLE = 40\n", 83, 21, {7, 8, 6}},
      {"SAE_TEMPL_1_1\nTORSO_ANGLE = 40\n", 83, 21, {7, 8, 6}},
      {"SAE_TEMPL_1_0\nTORSO = 40\n", 83, 21, {7, 8, 6}},
      {"SAE_TEMPL_1_0\nTORSO_ANGLE 40\n", 83, 21, {7, 8, 6}},
      {"SAE_TEMPL_1_0\n5\n", 83, 21, {7, 8, 6}},
  };
  for (const Case& c : cases) {
    const std::string path = Write("r.sae", c.text);
    PressBox(1);
    EXPECT_EQ(KV_SAETemplOpenFile(path.c_str()), c.rc) << c.text;
    EXPECT_DOUBLE_EQ(KV_SAETemplGetData()->torso, c.torso) << c.text;
    Near(KV_SAETemplGetData()->hpoint, c.hpoint, 0, c.text);
  }
  // Drive side 5 selects the first item, ratio 7 none.
  const std::string path =
      Write("s.sae", "SAE_TEMPL_1_0\nLEFTRIGHTDRIVER = 5\nMANTOFEMALERATIO = 7\n");
  ASSERT_EQ(KV_SAETemplOpenFile(path.c_str()), 0);
  EXPECT_EQ(BdmGetInteger(W("W_KV_SAE_J941_J1052", "GB_Misc.MT_LeftRightDrive"), DMA_activeitem, 0),
            1);
  EXPECT_EQ(BdmGetInteger(W("W_KV_SAEDisplay", "MT_MaleFemaleRatio"), DMA_activeitem, 0), 0);
  PressBox(1);
  EXPECT_EQ(KV_SAETemplOpenFile((dir_ + "/none.sae").c_str()), 13);
}

// A torso change turns every point of "TORSO" by T(H)·Ry(10°)·T(−H) about
// the H-point and leaves the leg; the hip grows by 10; 0.05 moves nothing.
TEST_F(SaeTest, TurningTheTorsoTurnsOnlyTheTorso) {
  Create();
  const t3DPoint h{100, 50, 300};
  ASSERT_EQ(KV_SAETemplSetHPoint(&h.x), 0);
  const std::vector<t3DPoint> torso = Polyline("SAETEMPL_TORSOLINE");
  const std::vector<t3DPoint> thigh = Polyline("SAETEMPL_THIGHLINE");
  const t3DPoint heel = PointOf("HEEL");
  Near(torso[0], h, 1e-9, "torso at the H-point");
  SetField("W_KV_SAETemplate", "GB_Always.GB_TorsoAngle.ET_InputValue", "35");
  ASSERT_EQ(KV_SAETemplModified(1), 0);
  EXPECT_NEAR(KV_SAETemplGetData()->hip, 106.8, 1e-9);
  const std::vector<t3DPoint> turned = Polyline("SAETEMPL_TORSOLINE");
  const double a = 10 * M_PI / 180;
  for (std::size_t i = 0; i < torso.size(); ++i) {
    const double dx = torso[i].x - h.x, dz = torso[i].z - h.z;
    Near(turned[i],
         {h.x + dx * std::cos(a) + dz * std::sin(a), torso[i].y,
          h.z - dx * std::sin(a) + dz * std::cos(a)},
         1e-9, "torso point");
  }
  const std::vector<t3DPoint> still = Polyline("SAETEMPL_THIGHLINE");
  for (std::size_t i = 0; i < thigh.size(); ++i) Near(still[i], thigh[i], 1e-9, "thigh");
  Near(PointOf("HEEL"), heel, 1e-9, "heel");
  // 0.05 degrees: stored, nothing moved.
  SetField("W_KV_SAETemplate", "GB_Direct.GB_KneeAngle.ET_InputValue", "119.45");
  ASSERT_EQ(KV_SAETemplModified(3), 0);
  EXPECT_DOUBLE_EQ(KV_SAETemplGetData()->knee, 119.45);
  Near(PointOf("HEEL"), heel, 1e-9, "heel after 0.05");
  EXPECT_NEAR(KV_SAETemplGetPlacement()->knee, 119.4, 1e-12);
  // A field without a number: 1 and the save button insensitive.
  SetField("W_KV_SAETemplate", "GB_Direct.GB_HipAngle.ET_InputValue", "x");
  EXPECT_EQ(KV_SAETemplModified(4), 1);
  EXPECT_FALSE(BdmGetBoolean(W("W_KV_SAETemplate", "PB_Save"), DMA_sensitive, 0));
}

TEST_F(SaeTest, AKneeDeletedElsewhereReloadsTheTemplate) {
  Create();
  SetField("W_KV_SAETemplate", "GB_Direct.GB_KneeAngle.ET_InputValue", "110");
  ASSERT_EQ(KV_SAETemplModified(3), 0);
  ASSERT_EQ(KV_UtilDeleteGeoObject("KNEE"), 0);
  SetField("W_KV_SAETemplate", "GB_Direct.GB_KneeAngle.ET_InputValue", "100");
  ASSERT_EQ(KV_SAETemplModified(3), 0);
  ASSERT_NE(IdOf("KNEE"), 0u);
  // Placed anew from the values: the heel where the angles put it.
  t3DPoint knee{}, ankle{}, heel{}, ball{};
  const SAETemplData* t = KV_SAETemplGetData();
  SAE_CalcLocationsFromAngles(t->torso * M_PI / 180, t->hip * M_PI / 180, t->knee * M_PI / 180,
                              t->foot * M_PI / 180, 0, 0, 0, 0, 456, 459.1, &knee, &ankle, &heel,
                              &ball);
  Near(PointOf("HEEL"), heel, 1e-6, "heel after the reload");
  Near(PointOf("KNEE"), knee, 1e-6, "knee after the reload");
}

TEST_F(SaeTest, AnUnreachableHeelIsRefusedWith365) {
  Create();
  ASSERT_EQ(KV_SAETemplModified(8), 0);
  const t3DPoint before = KV_SAETemplGetData()->heel;
  const double far[3] = {-3000, 77, -900};
  PressBox(1);
  EXPECT_EQ(KV_SAETemplSetHeelPoint(far), 0);
  Near(KV_SAETemplGetData()->heel, before, 1e-9, "heel put back");
  // A reachable heel sets hip and knee, the heel's y follows the H-point.
  const double near[3] = {-800, 77, -300};
  EXPECT_EQ(KV_SAETemplSetHeelPoint(near), 0);
  EXPECT_DOUBLE_EQ(KV_SAETemplGetData()->heel.y, 0);
  Near(PointOf("HEEL"), {-800, 0, -300}, 0.5, "picked heel reached");
}

TEST_F(SaeTest, NameConflictsAskOnceWithApplyToAll) {
  // Two foreign objects with template names; rename every one.
  MakePoint("HEEL", 1);
  MakePoint("TORSO", 4);
  int asked = 0;
  answer_ = [&](DM_ID box) {
    ++asked;
    if (DM_ID toggle = DM_PathToID(box, "CB_InfoText")) BdmSetBoolean(toggle, DMA_active, 0, 1);
    DM_QueueEvent(DM_PathToID(box, "PB_Button2"), DM_EV_select, 0);
  };
  Create();
  EXPECT_EQ(asked, 1);
  EXPECT_NE(IdOf("XXXHEEL"), 0u);
  EXPECT_NE(IdOf("XXXTORSO"), 0u);
  KV_SAETemplCopy(3);
  // Without the toggle, cancelling abandons the creation.
  asked = 0;
  MakePoint("HEEL", 1);
  answer_ = [&](DM_ID box) {
    ++asked;
    DM_QueueEvent(DM_PathToID(box, "PB_Button3"), DM_EV_select, 0);
  };
  EXPECT_EQ(KV_SAETemplCreate(), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(IdOf("SAETEMPL"), 0u);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main.ME_SAETemplate.MI_SAECreateTemplate"), DMA_sensitive, 0));
}

TEST_F(SaeTest, CopyDeleteAndRebuild) {
  Create();
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main.ME_SAETemplate.MI_SAEDeleteTemplate"), DMA_sensitive, 0));
  KV_SAETemplCopy(1);  // template to design
  const SAEDesignData* d = KV_SAETemplGetDesign();
  Near(d->ahp, {-816.89, 0, -294.54}, 0.005, "design AHP");
  EXPECT_NEAR(d->h30, 294.5, 1e-9) << "the field's one decimal";
  KV_SAETemplCopy(4);  // rebuild
  EXPECT_NE(IdOf("SAETEMPL"), 0u);
  KV_SAETemplCopy(3);  // delete
  EXPECT_EQ(IdOf("SAETEMPL"), 0u);
  EXPECT_EQ(IsTemplAlreadyLoaded(), 0);
  EXPECT_FALSE(
      BdmGetBoolean(Id("W_KV_Main.ME_SAETemplate.MI_SAEDeleteTemplate"), DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main.ME_SAETemplate.MI_SAECreateTemplate"), DMA_sensitive, 0));
}

// H30 266, L40 25, BoFRP x −954.19, |SWC − BoFRP| 500, transmission 1,
// side +1, travel 1, 95th percentile.
TEST_F(SaeTest, EyeEllipseAgainstTheClosedForms) {
  KV_SAETemplInit();
  SAEJ941Data d{};
  d.h30 = 266;
  d.l40 = 25;
  d.ahp = {-861.17, 0, -266};
  d.bofrp = {-954.19, 0, -85.56};
  d.swc = {-454.19, 0, 400};
  KV_SAETemplSetJ941(&d);
  const char* w = "W_KV_SAE_J941_J1052";
  BdmSetBoolean(W(w, "CB_ShowEyeEllipse"), DMA_active, 0, 1);
  BdmSetInteger(W(w, "GB_SAEDetailsEye.MT_EyePercentil"), DMA_activeitem, 0, 1);
  BdmSetInteger(W(w, "GB_Misc.MT_SeatTrackTravel"), DMA_activeitem, 0, 1);
  BdmSetInteger(W(w, "GB_Misc.MT_TransmissionType"), DMA_activeitem, 0, 2);
  ASSERT_EQ(KV_SAETemplUpdateParts(4000), 0);
  Near(PointOf("SAE_Eye50321CP"), {-56.00, 32.5, 638.00}, 0.01, "centre");
  const std::vector<t3DPoint> section = Polyline("SAE_Eye503211E");
  ASSERT_EQ(section.size(), 61u);
  Near(section[0], {29.00, 32.5, 656.07}, 0.01, "first point");
  Near(section[60], section[0], 1e-9, "closed");
  // The other eye (travel −1 + 2 = 1) and the mid-eye point.
  Near(PointOf("SAE_Eye50121CP"), {-56.00, -32.5, 638.00}, 0.01, "other eye");
  Near(PointOf("SAE_Eye50321MidEye"), {-56.00, 0, 638.00}, 0.01, "mid-eye");
  // Every redraw empties the family first: one generation.
  const unsigned long first = IdOf("SAE_Eye50321CP");
  ASSERT_EQ(KV_SAETemplUpdateParts(4000), 0);
  EXPECT_NE(IdOf("SAE_Eye50321CP"), 0u);
  EXPECT_NE(IdOf("SAE_Eye50321CP"), first);
  // Travel 3: no eye contours and the details greyed out.
  BdmSetInteger(W(w, "GB_Misc.MT_SeatTrackTravel"), DMA_activeitem, 0, 3);
  ASSERT_EQ(KV_SAETemplUpdateParts(4000), 0);
  EXPECT_EQ(IdOf("SAE_Eye50321CP"), 0u);
  EXPECT_FALSE(BdmGetBoolean(W(w, "GB_SAEDetailsEye"), DMA_sensitive, 0));
}

TEST_F(SaeTest, HeadroomSectionsAndClassB) {
  KV_SAETemplInit();
  SAEJ941Data d{};
  d.h30 = 266;
  d.l40 = 25;
  d.ahp = {-861.17, 0, -266};
  d.bofrp = {-954.19, 0, -85.56};
  d.swc = {-454.19, 0, 400};
  KV_SAETemplSetJ941(&d);
  const char* w = "W_KV_SAE_J941_J1052";
  BdmSetBoolean(W(w, "CB_ShowHeadroom"), DMA_active, 0, 1);
  BdmSetInteger(W(w, "GB_SAEDetailsHeadroom.MT_HeadroomPercentil"), DMA_activeitem, 0, 1);
  BdmSetInteger(W(w, "GB_Misc.MT_SeatTrackTravel"), DMA_activeitem, 0, 1);
  BdmSetInteger(W(w, "GB_Misc.MT_TransmissionType"), DMA_activeitem, 0, 2);
  ASSERT_EQ(KV_SAETemplUpdateParts(3000), 0);
  EXPECT_EQ(Polyline("SAE_Head501XaE").size(), 31u);
  EXPECT_EQ(Polyline("SAE_Head501YaE").size(), 16u);
  EXPECT_EQ(Polyline("SAE_Head501ZbE").size(), 31u);
  // Class B at H30 405 (ratio 1): the names carry the ratio, no transmission.
  SetField(w, "GB_DesignParameters.ET_H30", "405");
  ASSERT_EQ(KV_SAEJ941J1052Modified(2), 0);
  EXPECT_EQ(IdOf("SAE_Head501XaE"), 0u);
  EXPECT_NE(IdOf("SAE_Head51XaE"), 0u);
  EXPECT_FALSE(BdmGetBoolean(W(w, "GB_DesignParameters.GB_BoFRP"), DMA_sensitive, 0));
  // 600 is limited to 530 with message 367; "abc" keeps it.
  PressBox(1);
  SetField(w, "GB_DesignParameters.ET_H30", "600");
  KV_SAEJ941J1052Modified(2);
  EXPECT_DOUBLE_EQ(KV_SAETemplGetJ941()->h30, 530);
  SetField(w, "GB_DesignParameters.ET_H30", "abc");
  KV_SAEJ941J1052Modified(2);
  EXPECT_DOUBLE_EQ(KV_SAETemplGetJ941()->h30, 530);
  EXPECT_EQ(BdmGetString(W(w, "GB_DesignParameters.ET_H30"), DMA_content, 0), std::string("530.0"));
}

TEST_F(SaeTest, DesignCompletionAndCheck) {
  KV_SAETemplInit();
  const char* w = "W_KV_SAEDesign";
  ASSERT_EQ(KV_SAETemplDesignModified(0), 0);
  EXPECT_EQ(KV_SAETemplGetDesign()->valid, 0);
  SetPoint(w, "GB_SAEExtent.GB_SGRP", {0, 0, 0});
  ASSERT_EQ(KV_SAETemplDesignModified(20), 0);
  const SAEDesignData* d = KV_SAETemplGetDesign();
  Near(d->ahp, {-861.17, 0, -266}, 0.01, "AHP");
  Near(d->bof, {-954.19, 0, -85.56}, 0.01, "BoF");
  EXPECT_NEAR(std::hypot(d->ahp.x - d->bof.x, d->ahp.z - d->bof.z), 203, 1e-6);
  EXPECT_EQ(d->errorBits, 0);
  EXPECT_EQ(d->valid, 1);
  // AHP at y 10: bit 32 and the plane line failed.
  SetPoint(w, "GB_SAEExtent.GB_AHP", {d->ahp.x, 10, d->ahp.z});
  ASSERT_EQ(KV_SAETemplDesignModified(99), 0);
  EXPECT_EQ(d->errorBits & 32, 32);
  EXPECT_EQ(d->valid, 0);
  const char* shown =
      BdmGetString(Id("W_KV_SAEDesignErrors.GB_SAEErrorList.ET_ErrorXZPlane"), DMA_content, 0);
  EXPECT_EQ(std::string(shown), KV_GetStringFromISA("TX_KV_SAEErrorXYPlane"));
  // A tolerance of −2 shows 2 and is used as 0.02.
  PressBox(1);
  SetField(w, "ET_Tolerance", "-2");
  KV_SAETemplDesignModified(40);
  EXPECT_DOUBLE_EQ(d->tolerance, 0.02);
  EXPECT_EQ(BdmGetString(W(w, "ET_Tolerance"), DMA_content, 0), std::string("2.0"));
}

// The seven H-point curves' eleven points against the closed forms (named
// with the display window's ratio, item 1), and the accommodation-tool
// curve at the template.
TEST_F(SaeTest, HPointCurvesAndToolCurve) {
  KV_SAETemplInit();
  Create();
  ASSERT_EQ(KV_SAETemplDesignModified(0), 0);
  SetPoint("W_KV_SAEDesign", "GB_SAEExtent.GB_SGRP", {0, 0, 0});
  ASSERT_EQ(KV_SAETemplDesignModified(20), 0);
  ASSERT_EQ(KV_SAETemplUpdateParts(1000), 0);
  const double abc[7][3] = {{0.613879, 936.6, 0.0018624},  {0.672316, 913.7, 0.0019553},
                            {0.735374, 885, 0.0020165},    {0.903387, 793.7, 0.00225518},
                            {0.968793, 715.9, 0.00228674}, {0.981427, 692.6, 0.0022623},
                            {0.895336, 687.1, 0.00210494}};
  const t3DPoint ref{-954.19, 0, -266};  // BoF x, AHP y and z (class A)
  for (int type = 0; type < 7; ++type) {
    const std::vector<t3DPoint> curve = Polyline("SAE_H30_1" + std::to_string(type) + "1");
    ASSERT_EQ(curve.size(), 11u) << type;
    for (int i = 0; i <= 10; ++i) {
      const double h = 126.999 + i * (404.999999 - 126.999) / 10;
      const double x = abc[type][0] * h + abc[type][1] - abc[type][2] * h * h;
      Near(curve[static_cast<std::size_t>(i)], {x + ref.x, 0, h + ref.z}, 0.01,
           "curve " + std::to_string(type));
    }
  }
  // The tool curve at the template (MT_RefPoint 1): its point at the
  // template's H30 from the template's reference.
  BdmSetBoolean(Id("W_KV_SAEDisplay.GB_SAE_ATRCurves.CB_ATR"), DMA_active, 0, 1);
  BdmSetInteger(Id("W_KV_SAEDisplay.MT_RefPoint"), DMA_activeitem, 0, 1);
  ASSERT_EQ(KV_SAETemplModified(0), 0);
  const double h30 = KV_SAETemplGetData()->h30;
  EXPECT_NEAR(h30, 294.54, 0.005);
  t3DPoint ahp{}, bof{}, r{}, want{};
  int found = 0;
  SAE_GetAHPandBOFwithSAEJ1517(0, 0, 0, h30, 25, 0, &ahp, &bof, &found);
  SAE_GetTemplateReferencePoint(h30, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z, &r);
  SAE_GetAccomodationToolRefPoint(h30, r.x, r.y, r.z, 0, &want);
  Near(PointOf("SAE_ATR_11P"), want, 1e-9, "tool point");
  EXPECT_NEAR(want.x - r.x, 793.7 + 0.903387 * h30 - 0.00225518 * h30 * h30, 1e-9);
}

TEST_F(SaeTest, WindowsResetModesAndTitles) {
  KV_SAETemplInit();
  // Without a template the file buttons are insensitive.
  EXPECT_FALSE(BdmGetBoolean(W("W_KV_SAETemplate", "PB_Save"), DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(W("W_KV_SAETemplate", "PB_Open"), DMA_sensitive, 0));
  Create();
  EXPECT_TRUE(BdmGetBoolean(W("W_KV_SAETemplate", "PB_Open"), DMA_sensitive, 0));
  // Indirect input greys out the H-point and the angles, enables the heel.
  ASSERT_EQ(KV_SAETemplModified(8), 0);
  BdmSetBoolean(W("W_KV_SAETemplate", "RB_Indirect"), DMA_active, 0, 1);
  BdmSetBoolean(W("W_KV_SAETemplate", "RB_Direct"), DMA_active, 0, 0);
  KV_SAETemplDisplayParts(1);
  EXPECT_FALSE(BdmGetBoolean(W("W_KV_SAETemplate", "GB_Always.GB_HPoint"), DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(W("W_KV_SAETemplate", "GB_Always.GB_FootAngle"), DMA_sensitive, 0));
  // Every part hidden: the note in the title; one shown removes it.
  const char* boxes[] = {"CB_ShowTorso", "CB_ShowLeg", "CB_ShowLowerLeg", "CB_ShowFoot"};
  for (const char* b : boxes)
    BdmSetBoolean(W("W_KV_SAEDisplay", (std::string("GB_SAEDetailsDefaults.") + b).c_str()),
                  DMA_active, 0, 0);
  KV_SAETemplDisplayParts(1);
  const std::string title = BdmGetStringEx(Id("W_KV_SAETemplate"), DMA_title, 0, 0);
  const std::string name = KV_GetStringFromISA("TX_KV_KorvelSAETemplate");
  const std::string hidden = KV_GetStringFromISA("TX_KV_SAEIsHidden");
  EXPECT_EQ(title, name + "  " + hidden);
  BdmSetBoolean(W("W_KV_SAEDisplay", "GB_SAEDetailsDefaults.CB_ShowFoot"), DMA_active, 0, 1);
  KV_SAETemplDisplayParts(4);
  EXPECT_EQ(std::string(BdmGetStringEx(Id("W_KV_SAETemplate"), DMA_title, 0, 0)),
            KV_GetStringFromISA("TX_KV_KorvelSAETemplate"));
  // The clear-all: windows hidden, only the creation offered, design
  // defaults shown.
  DM_ID design = Id("W_KV_SAEDesign");
  BdmSetBoolean(design, DMA_visible, 0, 1);
  SetField("W_KV_SAEDesign", "GB_SAEExtent.ET_H30", "300.0");
  PressBox(1);
  ASSERT_EQ(KV_New(), 0);
  EXPECT_EQ(IdOf("SAETEMPL"), 0u);
  for (const char* w :
       {"W_KV_SAETemplate", "W_KV_SAEDesign", "W_KV_SAEDisplay", "W_KV_SAEDesignErrors"})
    EXPECT_FALSE(BdmGetBoolean(Id(w), DMA_visible, 0)) << w;
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main.ME_SAETemplate.MI_SAECreateTemplate"), DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Main.ME_SAETemplate.MI_SAEMoveTemplate"), DMA_sensitive, 0));
  EXPECT_EQ(std::string(BdmGetString(W("W_KV_SAEDesign", "GB_SAEExtent.ET_H30"), DMA_content, 0)),
            "266.0");
  EXPECT_EQ(std::string(BdmGetString(W("W_KV_SAEDesign", "GB_SAEExtent.ET_L40"), DMA_content, 0)),
            "25.0");
  EXPECT_TRUE(
      BdmGetBoolean(W("W_KV_SAEDisplay", "GB_SAEDetailsDefaults.CB_ShowTorso"), DMA_active, 0));
}

}  // namespace KORVEL_UNITY_ID
