// The motion solver interface on the program's dialog: the template fill's
// closed forms, the PAM-mode input written from the shipped template (read
// back by Python's xml), names, the keys PAM mode leaves, the failures that
// report 24 and leave an earlier input whole, the gathering's missing list,
// the normal's orientation, the one-time set-up and the linked path
// entries.
#include "app/autonomy/motsiminterface.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/autonomy/pammotionvis.h"
#include "app/core/kvutil.h"
#include "app/tests/shell_fixture.h"
#include "misc/motion/inbetween.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace motsiminterface_test {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MotSimTemplateTest, FillClosedForms) {
  MotSimTemplate t;
  t.point("[P]") = {1, 2.5, 0.25};
  t.number("[N]") = 100.123456;
  t.number("[BIG]") = 1234567.0;
  t.text("[T]") = "x[T]y";  // holds its own key
  t.vector("[V]") = {0, 0, -1};
  t.text("") = "never";
  struct Case {
    const char* line;
    const char* filled;
  };
  const Case cases[] = {
      {"<a p=\"[P]\"/>", "<a p=\"[1; 2.5; 0.25]\"/>"},
      {"[N] [N]", "100.123 100.123"},
      {"[BIG]", "1.23457e+06"},
      {"[T]-[T]", "x[T]y-x[T]y"},
      {"[V][P]", "[0; 0; -1][1; 2.5; 0.25]"},
      {"[UNKNOWN] stays", "[UNKNOWN] stays"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.fillLine(c.line), c.filled) << c.line;
  // Lines end with a line feed, CRLF read alike, the last line too.
  EXPECT_EQ(t.fillText("[N]\r\n\nend"), "100.123\n\nend\n");
  EXPECT_EQ(t.fillText(""), "");
}

class MotSimInterfaceTest : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    KV_ESPDMotSimReset();
    KV_ResetETFilenames();
    answer_ = [this](DM_ID box) {
      if (box == Id("W_KV_FileSelect")) {
        started_.push_back(BdmGetStringEx(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, 0));
        DM_QueueEvent(Id("W_KV_FileSelect.PB_Cancel"), DM_EV_select, 0);
        return;
      }
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == press_)
          DM_QueueEvent(b, DM_EV_select, 0);
      }
    };
  }
  void TearDown() override {
    KV_ESPDMotSimReset();
    KV_ResetETFilenames();
    ShellTest::TearDown();
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_ESPDMotionSimulation." + path).c_str()); }
  void Set(const std::string& path, const std::string& v) {
    BdmSetString(W(path), DMA_content, 0, v.c_str());
  }
  void Point(const std::string& group, double x, double y, double z) {
    Set(group + ".ET_x", std::to_string(x));
    Set(group + ".ET_y", std::to_string(y));
    Set(group + ".ET_z", std::to_string(z));
  }

  korvel_test::TempDir dir_;
  std::string press_ = "Yes";
  std::vector<std::string> messages_, started_;
};

TEST_F(MotSimInterfaceTest, PamModeInputFromTheShippedTemplate) {
  korvel_test::ScopedEnv rt("KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime");
  ASSERT_EQ(KV_ESPDMotSimInit(), 0);
  Set("GB_Environment.GB_EnvironmentName.ET_Value", "Car & <Van>");
  Set("GB_Environment.GB_ClutchPedal.GB_PedalTravelLength.ET_Value", "100.123456");
  Set("GB_Environment.GB_ClutchPedal.GB_PedalTravelAngle.ET_Value", "twenty");
  Point("GB_Environment.GB_ClutchPedal.GB_LeftVertexPedalRotAxis", 1, 2.5, 0.25);
  Set("GB_SimulationOutput.GB_MotionFile.ET_Filename", "clutch.msh");
  const std::string out = dir_.path() + "/input.txt";
  ASSERT_EQ(KV_ESPDMotSimExportStep(out.c_str()), 0);
  const std::string text = Slurp(out + ".xml");
  EXPECT_NE(text.find("TravelLength=\"100.123\""), std::string::npos);
  EXPECT_NE(text.find("TravelAngle=\"[CLUTCH_PEDAL_TRAVEL_ANGLE]\""), std::string::npos);
  EXPECT_NE(text.find("AxisLeftVertex=\"[1; 2.5; 0.25]\""), std::string::npos);
  // The keys PAM mode does not enter stay as they are.
  for (const char* key :
       {"[REF_MOTION_PATH]", "[DS_MOTION_FILE_PATH]", "[DS_MOTION_LABEL]",
        "[CONSTRAINTS_SEG_POINT_COORDS_LEFT_HEEL]", "[CONSTRAINTS_SEG_POINT_COORDS_RIGHT_HEEL]",
        "[CONSTRAINTS_SEG_POINT_COORDS_CP_CONTACT_POINT]",
        "[OBJECTIVE_SEG_POINT_COORDS_CP_CONTACT_POINT]"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  EXPECT_NE(text.find("/MotSim/Models/PAM/"), std::string::npos);
  // Python's xml reads the document; the typed markup is text.
  dir_.write(
      "read.py",
      "import sys,xml.etree.ElementTree as E\n"
      "r=E.parse(sys.argv[1]).getroot()\n"
      "e=r.find('Environment')\n"
      "print(e.get('Name'));print(e.get('Title'));print(r.find('Output').get('KinematicFile'))\n");
  const std::string cmd =
      "/usr/bin/python3 " + dir_.path() + "/read.py " + out + ".xml > " + dir_.path() + "/py.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(dir_.path() + "/py.txt"),
            "Car & <Van>\nClutch pedal of Car & <Van>\nclutch.msh\n");
  // ".XML" stays as chosen.
  const std::string upper = dir_.path() + "/IN.XML";
  ASSERT_EQ(KV_ESPDMotSimExportStep(upper.c_str()), 0);
  struct stat st {};
  EXPECT_EQ(stat(upper.c_str(), &st), 0);
  EXPECT_NE(stat((upper + ".xml").c_str(), &st), 0);
  EXPECT_TRUE(messages_.empty());
}

// The round trip: a PAM-mode input written by the window, in a folder whose
// name a shell would split, runs the solver's stand-in started with an
// argument vector, and the result opens: 25 frames, the last one's pedal
// turned by the travel angle about the axis, both muscles in the table.
TEST_F(MotSimInterfaceTest, AnExportedInputRunsTheStandInAndItsResultOpens) {
  korvel_test::ScopedEnv rt("KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime");
  ASSERT_EQ(KV_ESPDMotSimInit(), 0);
  const std::string folder = dir_.path() + "/car & van; $(x)";
  const std::string pedal = dir_.write(
      "car & van; $(x)/pedal.obj", "v 0 0 -60\nv 0 40 -60\nv 10 40 -120\nv 10 0 -120\nf 1 2 3 4\n");
  dir_.write("car & van; $(x)/curve.csv", "d,f\n0,0\n100,0.1\n");
  Set("GB_Environment.GB_GraphicsFilePath.ET_Filename", folder);
  Set("GB_Environment.GB_ClutchPedal.GB_InitialClutchPedalFile.ET_Filename", pedal);
  Set("GB_Environment.GB_ClutchPedal.GB_PedalTravelLength.ET_Value", "100");
  Set("GB_Environment.GB_ClutchPedal.GB_PedalTravelAngle.ET_Value", "15");
  // The axis along y through (0, 0, 5): turning goes from z to x.
  Point("GB_Environment.GB_ClutchPedal.GB_LeftVertexPedalRotAxis", 0, -100, 5);
  Point("GB_Environment.GB_ClutchPedal.GB_RightVertexPedalRotAxis", 0, 100, 5);
  Set("GB_Environment.GB_ClutchPedal.GB_StiffnessFilePath.ET_Filename", folder);
  Set("GB_Environment.GB_ClutchPedal.GB_StiffnessFile.ET_Filename", "curve.csv");
  Set("GB_SimulationOutput.GB_MotionFilePath.ET_Filename", folder);
  Set("GB_SimulationOutput.GB_MotionFile.ET_Filename", "clutch.msh");
  const std::string input = folder + "/input.xml";
  ASSERT_EQ(KV_ESPDMotSimExportStep(input.c_str()), 0);
  ASSERT_EQ(korvel_test::RunTool({std::string(KORVEL_BIN_DIR) + "/motsim_standin", input}), 0);

  PAMMotion& m = PAMMotion::instance();
  ASSERT_EQ(m.load(folder + "/clutch.msh"), 0);
  ASSERT_EQ(m.frameCount(), 25);
  ASSERT_EQ(m.bones.size(), 1u);
  EXPECT_EQ(m.muscles.size(), 2u);
  const PAMMotion::Frame& first = *m.frame(1);
  const PAMMotion::Frame& last = *m.frame(25);
  for (int k = 0; k < 4; ++k) {
    const double x0 = first[k].x, z0 = first[k].z - 5, x1 = last[k].x, z1 = last[k].z - 5;
    const double turned = std::atan2(z0 * x1 - x0 * z1, x0 * x1 + z0 * z1);
    EXPECT_NEAR(turned, 15 * M_PI / 180, 1e-4) << k;
    EXPECT_NEAR(last[k].y, first[k].y, 1e-4) << k;
  }
  const std::string table = dir_.path() + "/muscles.csv";
  ASSERT_TRUE(m.writeMuscleResults(table));
  const std::string text = Slurp(table);
  EXPECT_NE(text.find("\nQUADRICEPS,"), std::string::npos) << text.substr(0, 200);
  EXPECT_NE(text.find("\nTRICEPS_SURAE,"), std::string::npos);
  m.clear();
}

TEST_F(MotSimInterfaceTest, FailuresReport24AndLeaveTheEarlierInput) {
  // No template: error 24 with the path, the earlier input unchanged.
  korvel_test::ScopedEnv rt("KORVEL_RT", dir_.path());
  const std::string out = dir_.write("input.xml", "earlier\n");
  EXPECT_EQ(KV_ESPDMotSimExportStep(out.c_str()), 24);
  EXPECT_EQ(Slurp(out), "earlier\n");
  ASSERT_EQ(messages_.size(), 2u);  // the overwrite question, then 24
  EXPECT_NE(messages_[1].find(out), std::string::npos) << messages_[1];
  // A template, but an output folder that does not exist.
  dir_.write("seatpedalexport/MotSimInterface_PAM_Template.xml", "[ENVIRONMENT_NAME]\n");
  messages_.clear();
  EXPECT_EQ(KV_ESPDMotSimExportStep((dir_.path() + "/no/such/in.xml").c_str()), 24);
  EXPECT_EQ(messages_.size(), 1u);
  // The overwrite question answered No writes nothing.
  press_ = "No";
  EXPECT_EQ(KV_ESPDMotSimExportStep(out.c_str()), 0);
  EXPECT_EQ(Slurp(out), "earlier\n");
}

TEST_F(MotSimInterfaceTest, MissingListNormalAndExportCommand) {
  ASSERT_EQ(KV_ESPDMotSimInit(), 0);
  Set("GB_Environment.GB_EnvironmentName.ET_Value", "Car");
  Set("GB_Environment.GB_ClutchPedal.GB_PedalLeverArm.ET_Value", "abc");
  MotSimInterfaceData d;
  std::vector<std::string> missing = MotSimGather(&d);
  EXPECT_EQ(d.mode, 1);
  EXPECT_EQ(d.environmentName, "Car");
  EXPECT_FALSE(d.pedalLeverArm.valid);
  // PAM mode: every field but the name, in the record's order, without the
  // Korvel-only temporary folder and motion label.
  ASSERT_EQ(missing.size(), 34u);
  EXPECT_EQ(missing.front(), "TX_KV_GraphicsFilePath");
  EXPECT_EQ(missing[11], "TX_KV_PedalLeverArm");
  EXPECT_EQ(missing.back(), "TX_KV_MotionFile");
  // Korvel mode: without the PAM-only fields; the temporary folder first
  // refuses the export.
  BdmSetBoolean(W("RB_Korvel"), DMA_active, 0, 1);
  missing = MotSimGather(&d);
  EXPECT_EQ(d.mode, 0);
  EXPECT_EQ(missing.size(), 24u);
  EXPECT_EQ(KV_ESPDMotSimExport(), 10145);
  EXPECT_TRUE(started_.empty());
  // Items missing: Cancel gives 118, OK goes on to the file selection.
  BdmSetBoolean(W("RB_PAM"), DMA_active, 0, 1);
  messages_.clear();
  press_ = "Cancel";
  EXPECT_EQ(KV_ESPDMotSimExport(), 118);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Graphics path"), std::string::npos);
  EXPECT_LT(messages_[0].find("Graphics path"), messages_[0].find("Pedal lever arm"));
  press_ = "OK";
  KV_ESPDMotSimExport();
  EXPECT_EQ(started_.size(), 1u);
  messages_.clear();
  EXPECT_EQ(KV_ESPDMotSimImport(), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Import"), std::string::npos);

  struct Normal {
    double in[3], out[3];
  };
  const Normal normals[] = {{{0, 0, -1}, {0, 0, 1}},
                            {{-0.000001, 0, 1}, {-0.000001, 0, 1}},
                            {{-1, 0, 0}, {1, 0, 0}},
                            {{-0.00001, 0, 1}, {0.00001, 0, -1}},
                            {{0.5, 0, -0.5}, {0.5, 0, -0.5}}};
  for (const Normal& n : normals) {
    double v[3] = {n.in[0], n.in[1], n.in[2]};
    MotSimOrientNormal(v);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], n.out[k]) << n.in[0] << " " << n.in[2];
  }
}

TEST_F(MotSimInterfaceTest, SetUpOnceAndLinkedPaths) {
  ASSERT_EQ(KV_ESPDMotSimInit(), 0);
  const DM_ID ref = W("GB_SimulationInput");
  EXPECT_TRUE(BdmGetBoolean(ref, DMA_sensitive, 0));
  // A second set-up changes nothing, also after the mode changed.
  BdmSetBoolean(W("RB_Korvel"), DMA_active, 0, 1);
  Pump();
  BdmSetBoolean(ref, DMA_sensitive, 0, 1);
  ASSERT_EQ(KV_ESPDMotSimInit(), 0);
  Pump();
  EXPECT_TRUE(BdmGetBoolean(ref, DMA_sensitive, 0));

  // A new graphics path: the 19 dependents' selections start in its folder;
  // the entries keep their content.
  const std::vector<std::string> dependents = {
      "GB_Environment.GB_VehicleFloor.GB_VehicleFloorFile",
      "GB_Environment.GB_Seat.GB_SeatCushionFile",
      "GB_Environment.GB_Seat.GB_SeatBackFile",
      "GB_Environment.GB_Seat.GB_SeatHeadFile",
      "GB_Environment.GB_ClutchPedal.GB_InitialClutchPedalFile",
      "GB_Environment.GB_ClutchPedal.GB_EndClutchPedalFile",
      "GB_Environment.GB_ClutchPedal.GB_StiffnessFilePath",
      "GB_Environment.GB_ClutchPedal.GB_StiffnessFile",
      "GB_Environment.GB_Additional.GB_RoadFile",
      "GB_Environment.GB_Additional.GB_InitBrakePedalFile",
      "GB_Environment.GB_Additional.GB_InitHandBrakeFile",
      "GB_Environment.GB_Additional.GB_SteeringWheelFile",
      "GB_SimulationInput.GB_RefSimSubjectFilePath",
      "GB_SimulationInput.GB_RefSimSubjectFile",
      "GB_SimulationInput.GB_RefMotKeyFrameFilePath",
      "GB_SimulationInput.GB_KeyFrameRefFile",
      "GB_SimulationOutput.GB_TemporaryFolder",
      "GB_SimulationOutput.GB_MotionFilePath",
      "GB_SimulationOutput.GB_MotionFile"};
  const std::string folder = dir_.path() + "/graphics/";
  EXPECT_EQ(KV_ESPDMotSimPathChanged(W("GB_Environment.GB_GraphicsFilePath"),
                                     (folder + "scene.wrl").c_str()),
            0);
  for (const std::string& d : dependents) {
    started_.clear();
    KV_SelectETFilename(W(d));
    ASSERT_EQ(started_.size(), 1u) << d;
    EXPECT_EQ(started_[0], folder) << d;
    EXPECT_STREQ(BdmGetStringEx(W(d + ".ET_Filename"), DMA_content, 0, 0), "");
  }
  // None other: the graphics path itself and an entry that is no key.
  started_.clear();
  KV_SelectETFilename(W("GB_Environment.GB_GraphicsFilePath"));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_NE(started_[0], folder);
  KV_ESPDMotSimPathChanged(W("GB_Environment.GB_Seat.GB_SeatBackFile"), "/elsewhere/x");
  started_.clear();
  KV_SelectETFilename(W("GB_Environment.GB_Seat.GB_SeatHeadFile"));
  EXPECT_EQ(started_.at(0), folder);
  // A second key moves its one dependent only.
  KV_ESPDMotSimPathChanged(W("GB_SimulationOutput.GB_MotionFilePath"),
                           (dir_.path() + "/out/").c_str());
  started_.clear();
  KV_SelectETFilename(W("GB_SimulationOutput.GB_MotionFile"));
  KV_SelectETFilename(W("GB_SimulationOutput.GB_TemporaryFolder"));
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[0], dir_.path() + "/out/");
  EXPECT_EQ(started_[1], folder);
}

}  // namespace motsiminterface_test

namespace motsiminterface_test {

// Korvel mode on the kernel's standard Man wearing "Pelko": the
// preparation's files, the reference skin points' body points, and the
// values of the Korvel template.
class MotSimKorvelTest : public MotSimInterfaceTest {
 public:
  void SetUp() override {
    MotSimInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams p{};
    p.mode = MDT_TYPOLOGY;
    p.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    p.typologyCorpulence = TC_MEDIUM_WAIST;
    p.typologyProportion = TP_MEDIUM_TORSO;
    p.ageGroup = AGE_ALL;
    p.nation = NATION_USA;
    p.accelerationYear = 2012;
    ASSERT_EQ(KVS_CreateManikin("Man", &definition, &p, &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KVS_AttachShoes(man_, "Pelko"), KVSERR_OK);
    // The key frames a simulation run leaves on the manikin.
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 10), 0);
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 10), 0);
  }
  void TearDown() override {
    TW_DeInitInBetweening(man_);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    MotSimInterfaceTest::TearDown();
  }
  long man_ = -1;
};

TEST_F(MotSimKorvelTest, PreparationBodyPointsAndTemplateValues) {
  korvel_test::ScopedEnv rt("KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime");
  MotSimInterfaceData d;
  d.mode = 0;
  d.temporaryFolder = dir_.path();  // without its trailing separator
  d.motionFilePath = "/out/";
  d.motionLabel = "Clutch";
  EXPECT_FALSE(MotSimBodyPoint(man_, "LEFTHEEL").valid);
  MotSimPrepareKorvelManikin(d, man_);
  EXPECT_EQ(Slurp(dir_.path() + "/KinematicMotion.kfr").substr(0, 14), "ANIMATION_V1.5");
  EXPECT_FALSE(Slurp(dir_.path() + "/SimulatedManikin.exp").empty());
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  for (const char* name :
       {"LEFTHEEL", "RIGHTHEEL", "LEFTPEDAL", "LCENTERGRASPING", "RCENTERGRASPING"})
    EXPECT_TRUE(MotSimBodyPoint(man_, name).valid) << name;
  // LEFTHEEL in the left foot's frame, against projections on its axes.
  const MotSimPoint w = MotSimBodyPoint(man_, "LEFTHEEL");
  const MotSimPoint local = MotSimBodyPointIn(man_, "LEFTHEEL", "FUL");
  long foot = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, "FUL", &foot), KVSERR_OK);
  t3DPoint o{};
  t3DVector ax[3]{};
  ASSERT_EQ(KVS_GetElementCoordSys(man_, foot, &o, &ax[0], &ax[1], &ax[2]), KVSERR_OK);
  const double r[3] = {w.x - o.x, w.y - o.y, w.z - o.z};
  const double got[3] = {local.x, local.y, local.z};
  ASSERT_TRUE(local.valid);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got[k], r[0] * ax[k].x + r[1] * ax[k].y + r[2] * ax[k].z, 1e-9) << k;
  EXPECT_FALSE(MotSimBodyPointIn(man_, "LEFTHEEL", "NOELEMENT").valid);

  // The values: the run's strings, the greatest reference code, the
  // segment points.
  MotSimTemplate t;
  MotSimRunResult run{"/db/reach/", "/db/reach/REF2_REF5_M50.xml", "M50_keys.csv"};
  MotSimEnterKorvelValues(d, man_, run, "/rt/MotSim/Models/Korvel/", &t);
  EXPECT_EQ(t.fillLine("[REF_ENV_NAME]|[REF_MOTION_LABEL]|[REF_MOTION_KEY_FRAME_FILE]"),
            "REF5|/db/reach/REF2_REF5_M50|M50_keys.csv");
  EXPECT_EQ(t.fillLine("[KS_MOTION_FILE]|[SIM_SUBJECT_FILE]|[DS_MOTION_LABEL]|[REF_SUBJECT_FILE]"),
            "KinematicMotion.kfr|SimulatedManikin.exp|Clutch|[REF_SUBJECT_FILE]");
  EXPECT_EQ(t.fillLine("[CONSTRAINTS_SEG_POINT_COORDS_LEFT_HEEL]"),
            MotSimFormatPoint({local.x, local.y, local.z}));
  EXPECT_EQ(MotSimReferenceEnvironment("reach.xml"), "");
  EXPECT_EQ(MotSimReferenceEnvironment("REF6REF1"), "REF6");
}

// The preparation's failures: a temporary folder that is no path gives
// 10146 and the skin points still load; another shoe than "Pelko" skips
// them without a word.
TEST_F(MotSimKorvelTest, PreparationFailuresGoOn) {
  korvel_test::ScopedEnv rt("KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime");
  MotSimInterfaceData d;
  d.mode = 0;
  d.temporaryFolder = "/" + std::string(300, 'a') + "/";
  MotSimPrepareKorvelManikin(d, man_);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("temporary folder"), std::string::npos) << messages_[0];
  EXPECT_TRUE(MotSimBodyPoint(man_, "LEFTHEEL").valid);

  ASSERT_EQ(KVS_AttachShoes(man_, "Standard"), KVSERR_OK);
  long other = -1;
  tManDefinition definition{GENDER_WOMAN, MODEL_M0597};
  tManCreationParams p{};
  p.mode = MDT_TYPOLOGY;
  p.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  p.typologyCorpulence = TC_MEDIUM_WAIST;
  p.typologyProportion = TP_MEDIUM_TORSO;
  p.ageGroup = AGE_ALL;
  p.nation = NATION_USA;
  p.accelerationYear = 2012;
  ASSERT_EQ(KVS_CreateManikin("Woman", &definition, &p, &other), KVSERR_OK);
  ASSERT_EQ(KVS_AttachShoes(other, "Standard"), KVSERR_OK);
  ASSERT_EQ(TW_InitInBetweening(other), 0);
  ASSERT_EQ(TW_DefineKeyFrame(other, -1, 10), 0);
  messages_.clear();
  d.temporaryFolder = dir_.path() + "/";
  MotSimPrepareKorvelManikin(d, other);
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_FALSE(MotSimBodyPoint(other, "LEFTHEEL").valid);
  TW_DeInitInBetweening(other);
}

}  // namespace motsiminterface_test
