// The motion solver interface's Korvel mode end to end on the standard Man
// wearing "Pelko": the database-based motion simulation runs on the
// installation's database (its target at a recorded target), the key frames
// and the manikin's parameters reach the temporary folder, and the Korvel
// template is filled with the manikin's body points and the run's names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autonomy/motsiminterface.h"
#include "app/motion/dbbmotionsimulation.h"
#include "app/motion/inbetween.h"
#include "app/tests/geoenv_fixture.h"
#include "misc/motion/inbetween.h"
#include "testsupport/scoped_env.h"

namespace motsimkorvel_test {

// Fixture that adds the motion modules, shoes and scene points to the manikin man_ set up by the
// base class. Message boxes are answered without a user and their texts kept in boxes_, so a test
// can check afterwards that none appeared.
class MotSimKorvelExportTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so without this check
    // the steps below would run on a half-built scene.
    if (HasFatalFailure()) return;
    KV_DBBMSResetModule();
    KV_InBetweenResetModule();
    KV_ESPDMotSimReset();
    // The dialogs call these handlers by name, so they must be bound before a simulation starts
    // playing its frames. The count passed below has to match the number of rows in this table.
    static const DM_FuncMap kFunctions[] = {
        {"KV_HandleNextInBetweenFrame", Next, nullptr},
        {"KV_ControlInBetween", OneInt<KV_ControlInBetween>, nullptr},
    };
    DM_BindFunctions(kFunctions, 2, 0, 0, 0);
    ASSERT_EQ(KVS_AttachShoes(man_, "Pelko"), KVSERR_OK);
    // The seat point and the 50th-percentile man's first recorded target.
    MakeAt("S", 1200, -150, 420);
    MakeAt("T", 1600, -400, 770);
    // Joins the static texts of the box into one string, then queues a press of its first button
    // so that the box closes and the run can go on.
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
    // The handler captures this fixture, so it is dropped before anything is torn down. The key
    // frames go while man_ still exists, ahead of the base class.
    answer_ = nullptr;
    KV_ESPDMotSimReset();
    KV_DBBMSResetModule();
    KV_InBetweenResetModule();
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  // Adapts the int result of the frame handler to the dialog's callback signature; a caller that
  // wants no result may pass a null retval.
  static DM_Boolean Next(DM_UInt, const DM_Value*, DM_Value* retval) {
    const int rc = KV_HandleNextInBetweenFrame();
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  static void MakeAt(const char* name, double x, double y, double z) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{x, y, z};
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name, 0), 0);
  }
  // The simulation window's rows on the scene's points.
  void BindGeometry() {
    const DM_ID env = Id("W_KV_DBBMotionSimulation.GB_Environment");
    const DM_ID res = Id("W_KV_DBBMotionSimulation.GB_Restrictions");
    ASSERT_EQ(BdmGetInteger(env, DMA_childcount, 0), 2);
    ASSERT_EQ(BdmGetInteger(res, DMA_childcount, 0), 1);
    const auto set = [](DM_ID row, const char* text) {
      BdmSetString(DM_PathToID(row, "GB_GeoObjSel.ET_Name"), DMA_content, 0, text);
    };
    set(BdmGetObject(env, DMA_child, 1), "T");
    set(BdmGetObject(env, DMA_child, 2), "S");
    set(BdmGetObject(res, DMA_child, 1), "T");
  }
  void Set(const std::string& path, const std::string& v) {
    BdmSetString(Id(("W_KV_ESPDMotionSimulation." + path).c_str()), DMA_content, 0, v.c_str());
  }

  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv runtime_{"KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime"};
  // Must stay declared after dir_, whose path it reads; destruction in reverse order restores the
  // variable before the folder object goes.
  korvel_test::ScopedEnv profile_{"USERPROFILE", dir_.path()};
  std::vector<std::string> boxes_;
};

TEST_F(MotSimKorvelExportTest, TheSimulationRunFillsTheKorvelTemplate) {
  ASSERT_EQ(KV_DBBMSInit(), 0);
  BindGeometry();
  ASSERT_EQ(KV_ESPDMotSimInit(), 0);
  // The mode is chosen after the set-up, which starts the window in PAM mode.
  BdmSetBoolean(Id("W_KV_ESPDMotionSimulation.RB_Korvel"), DMA_active, 0, 1);
  Set("GB_Environment.GB_EnvironmentName.ET_Value", "Car");
  Set("GB_SimulationOutput.GB_TemporaryFolder.ET_Filename", dir_.path() + "/");
  Set("GB_SimulationOutput.GB_MotionFilePath.ET_Filename", "/results/");
  Set("GB_SimulationOutput.GB_MotionLabel.ET_Value", "ClutchRun");
  const std::string out = dir_.path() + "/input.xml";
  ASSERT_EQ(KV_ESPDMotSimExportStep(out.c_str()), 0);
  EXPECT_EQ(korvel_test::TempDir::read(dir_.path() + "/KinematicMotion.kfr").substr(0, 14),
            "ANIMATION_V1.5");
  EXPECT_FALSE(korvel_test::TempDir::read(dir_.path() + "/SimulatedManikin.exp").empty());
  const std::string text = korvel_test::TempDir::read(dir_.path() + "/input.xml");
  EXPECT_NE(text.find("Mode=\"Korvel\""), std::string::npos);
  // The manikin's points and the run's names are in; the key Korvel mode
  // does not enter stays.
  for (const char* key :
       {"[START_LEFT_HEEL_POINT_COORDS]", "[RIGHT_GRASPING_POINT_COORDS]",
        "[CONSTRAINTS_SEG_POINT_COORDS_LEFT_HEEL]", "[OBJECTIVE_SEG_POINT_COORDS_CP_CONTACT_POINT]",
        "[REF_MOTION_PATH]", "[REF_MOTION_LABEL]", "[KS_MOTION_FILE]", "[DS_MOTION_LABEL]"})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  // Filling leaves a key without an entered value as it stands, so this one must survive.
  EXPECT_NE(text.find("[REF_SUBJECT_FILE]"), std::string::npos);
  EXPECT_NE(text.find("KinematicFile=\"KinematicMotion.kfr\""), std::string::npos);
  EXPECT_NE(text.find("DynamicLabel=\"ClutchRun\""), std::string::npos);
  EXPECT_NE(text.find("SimulatedFile=\"SimulatedManikin.exp\""), std::string::npos);
  EXPECT_NE(text.find("/MotSim/Models/Korvel/"), std::string::npos);
  // The message is evaluated only on failure, so boxes_[0] is not touched while the list is empty.
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
}

}  // namespace motsimkorvel_test
