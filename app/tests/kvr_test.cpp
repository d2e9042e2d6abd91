// The KVR import: configurations refused (293, 243) and applied ("m" a man,
// "M" a woman), the new manikin with its reference points in place of the
// previous one; the trajectory file's landmarks linked to reference points
// by type, the frames of every trajectory found counted, items of any
// length.
#include "app/analysis/kvr.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/motion/animsim.h"
#include "app/motion/simulator.h"
#include "app/tests/geoenv_fixture.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_state.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace kvr_test {

// Prepares the files an import reads: body dimensions of a man and of a woman, and a set of two
// reference points. The tests then write their own configuration or landmark file beside them and
// check which manikin is active or which restrictions came out.
class KvrTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so this one has to stop
    // by itself before it uses man_.
    if (HasFatalFailure()) return;
    PressBox(1);
    // Despite its name, dir_ is a prefix for file names and not a directory: the files are
    // "kvr.kbd", "kvr_refpoints", "kvr.cfg" and so on.
    dir_ = temp_.file("kvr");
    bodyDims_ = dir_ + ".kbd";
    refPoints_ = dir_ + "_refpoints";
    ASSERT_EQ(KVS_SaveDataSet(man_, bodyDims_.c_str(), DST_BODYMEAS), KVSERR_OK);
    // Two reference points fixed on the body part of the right hand.
    long element = -1, kind = 0;
    char* part = nullptr;
    // The element's id is found in two steps, from the type "PMSR" to the element's name and from
    // that name to the id. The name is allocated for the caller, so it is freed once the id is
    // known.
    ASSERT_EQ(KVS_MapElement2Type(man_, "PMSR", &part, &kind), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, part, &element), KVSERR_OK) << part;
    StrFreeF2(&part, __FILE__, __LINE__);
    long bp = -1;
    t3DPoint at{};
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PMSR", &bp), KVSERR_OK);
    ASSERT_EQ(KVS_GetBodyPointCoords(man_, bp, &at), KVSERR_OK);
    // Both points lie at the same place on the hand, KVR_HEAD too. The import tests check their
    // names and number, not their positions.
    for (const char* p : {"KVR_HAND_RIGHT", "KVR_HEAD"}) {
      char name[64];
      std::snprintf(name, sizeof name, "%s", p);
      long id = 0, state = 0;
      ASSERT_EQ(
          KVS_CreateRefPoint(man_, FM_NO_FORCE, MPM_ELEMENT, element, &at, name, 1, &id, &state),
          KVSERR_OK)
          << p;
    }
    ASSERT_EQ(KVS_SaveDataSet(man_, refPoints_.c_str(), DST_REFPOINTS), KVSERR_OK);
    // A woman's body dimensions as well.
    long woman = 0;
    // The woman is needed only to write her body dimensions. She is deleted again and man_ made
    // active, because the tests compare the active manikin with man_.
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Woman", &woman, GENDER_WOMAN,
                                                 TH_MEDIUM_BODY_HEIGHT, AGE_ALL, 2012, 72),
              KVSERR_OK);
    womanDims_ = dir_ + "_woman.kbd";
    ASSERT_EQ(KVS_SaveDataSet(woman, womanDims_.c_str(), DST_BODYMEAS), KVSERR_OK);
    ASSERT_EQ(KVS_DeleteManikin(woman), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  void TearDown() override {
    // The store is reset before the trajectories are freed, so it is empty by the time their
    // memory goes. The test frees them itself through the pointers kept in trajectories_.
    KV_KVRClearRestrictions();
    TrajAdmin_ResetStore();
    for (tTrajectory*& t : trajectories_) KV_TrajAdminFreeTrajectory(&t);
    GeoEnvTest::TearDown();
  }
  std::string Write(const char* ending, const std::string& text) {
    const std::string path = dir_ + ending;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read as soon as the path is returned. A second call with the same ending replaces
    // the earlier text.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static long Active() {
    long id = 0;
    return KVS_GetActiveManikin(&id) == KVSERR_OK ? id : 0;
  }
  void Trajectory(const char* name, int frames) {
    // Zeroed memory leaves all other fields and the support points empty. The import test looks at
    // the name and the number of frames.
    auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    t->name = StrNewF2(name, __FILE__, __LINE__);
    t->numSupportPoints = frames;
    t->suppPtList = static_cast<tSupportPoint*>(
        MemAlloc0F2(static_cast<size_t>(frames) * sizeof(tSupportPoint), __FILE__, __LINE__));
    ASSERT_EQ(KV_TrajAdminInsertTrajectory(t), 0);
    trajectories_.push_back(t);
  }
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir temp_;
  std::string dir_, bodyDims_, refPoints_, womanDims_;
  std::vector<tTrajectory*> trajectories_;
};

TEST_F(KvrTest, ConfigurationsAreRefusedOrMakeTheManikin) {
  // Too few items, or none, give 243; three items of which either file does not exist give 293.
  const struct {
    std::string text;
    int result;
  } refused[] = {
      {bodyDims_ + " " + refPoints_, 243},
      {"", 243},
      {dir_ + ".none " + refPoints_ + " m", 293},
      {bodyDims_ + " " + dir_ + ".none m", 293},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KV_ApplyKVRConfiguration(Write(".cfg", c.text).c_str()), c.result);
    EXPECT_EQ(Active(), man_) << "nothing changes";
  }
  EXPECT_EQ(KV_ApplyKVRConfiguration((dir_ + ".missing.cfg").c_str()), 293);
  // "m" a man with the reference points, in place of the first one.
  ASSERT_EQ(KV_ApplyKVRConfiguration(Write(".cfg", bodyDims_ + " " + refPoints_ + " m").c_str()),
            0);
  const long man = Active();
  tManState state{};
  ASSERT_EQ(KVS_GetManState(man, &state), KVSERR_OK);
  // The state carries an allocated string that the caller has to free, even though the test reads
  // just the gender.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  EXPECT_EQ(state.gender, GENDER_MAN);
  EXPECT_NE(man, man_);
  long count = 0;
  ASSERT_EQ(KVS_GetNumRefPoints(man, &count), KVSERR_OK);
  EXPECT_EQ(count, 2);
  EXPECT_NE(KVS_GetManState(man_, &state), KVSERR_OK) << "the previous manikin is deleted";
  // "M" makes a woman; anything after the third item is ignored.
  KV_ApplyKVRConfiguration(
      Write(".cfg", womanDims_ + "\r\n" + refPoints_ + "\tM trailing words\n").c_str());
  // The configuration just applied separates its items with a line break and a tab, so any of
  // these blanks will do. Its return value is not looked at; the changed active manikin shows that
  // it worked.
  ASSERT_NE(Active(), man);
  ASSERT_EQ(KVS_GetManState(Active(), &state), KVSERR_OK);
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  EXPECT_NE(KVS_GetManState(man, &state), KVSERR_OK);
}

TEST_F(KvrTest, LandmarksBecomeRestrictionsByType) {
  Trajectory("HANDRUECKENRECHTS", 120);
  Trajectory("STIRN", 90);
  Trajectory("BECKENMITTE", 100);
  Trajectory("FUSSRECHTS", 300);
  const std::string longWord(300, 'X');
  // The first two lines give restrictions, matched without regard to case. The others give none:
  // an angle, an unknown type, a landmark for which the fixture has no reference point, a line
  // without a type, and words of 300 characters.
  const std::string file = Write(".ift",
                                 "  HandrueckenRechts   Marker3D  points.txt\r\n"
                                 "\n"
                                 "Stirn Marker6DByAngles\n"
                                 "BeckenMitte Angle\n"
                                 "Stirn Unknown\n"
                                 "fussrechts Marker3D\n"
                                 "Lonely\n" +
                                     longWord + " Marker3D " + longWord + "\n");
  long frames = 0;
  ASSERT_EQ(KV_KVRCreateRestrictions(file.c_str(), &frames), 0);
  // The result is the largest frame count, not a sum: 300 from FUSSRECHTS, against 120 and 90 for
  // the two landmarks that became restrictions.
  EXPECT_EQ(frames, 300) << "the lower-case landmark's trajectory counts";
  const tAnimRestrictList* list = KV_KVRRestrictions();
  ASSERT_EQ(list->count, 2);
  EXPECT_STREQ(list->restrictions[0].pointName, "KVR_HAND_RIGHT");
  EXPECT_STREQ(list->restrictions[0].trajectoryName, "HANDRUECKENRECHTS");
  // Marker3D fixes the position and leaves the orientation mode at 0, while Marker6DByAngles below
  // gives orientation mode 4.
  EXPECT_EQ(list->restrictions[0].orientationMode, 0);
  EXPECT_EQ(list->restrictions[0].positionMode, 1);
  EXPECT_EQ(list->restrictions[0].state, RESTR_ACTIVE);
  EXPECT_STREQ(list->restrictions[1].pointName, "KVR_HEAD");
  EXPECT_EQ(list->restrictions[1].orientationMode, 4);
  EXPECT_EQ(KV_KVRCreateRestrictions((dir_ + ".none").c_str(), &frames), 293);

  // Opening the animation simulator takes them into its table, in order;
  // a later import goes there directly.
  ASSERT_EQ(KV_AnimSimInit(), 0);
  // The import's own list is empty now because its entries moved to the simulator.
  EXPECT_EQ(KV_KVRRestrictions()->count, 0);
  tAnimRestrictList table{};
  int active = 0;
  ASSERT_EQ(KV_AnimSimGetRestrictions(&table, &active), 0);
  ASSERT_EQ(table.count, 2);
  EXPECT_STREQ(table.restrictions[0].pointName, "KVR_HAND_RIGHT");
  EXPECT_STREQ(table.restrictions[0].trajectoryName, "HANDRUECKENRECHTS");
  EXPECT_STREQ(table.restrictions[1].pointName, "KVR_HEAD");
  EXPECT_EQ(table.restrictions[1].orientationMode, 4);
  // This frees what the list holds, not the list itself, which is a local variable. It has to come
  // before the table is filled again.
  Destroy_tAnimRestrictList_Cont(&table);
  ASSERT_EQ(KV_KVRCreateRestrictions(file.c_str(), &frames), 0);
  EXPECT_EQ(KV_KVRRestrictions()->count, 0);
  ASSERT_EQ(KV_AnimSimGetRestrictions(&table, &active), 0);
  // The same file adds its two restrictions once more to the two already there; equal entries are
  // not merged.
  EXPECT_EQ(table.count, 4);
  Destroy_tAnimRestrictList_Cont(&table);
  KV_AnimSimResetModule();
}

TEST_F(KvrTest, ALoadAppliesTheConfigurationAndReportsTheTrajectoryImport) {
  const std::string cfg = Write(".cfg", bodyDims_ + " " + refPoints_ + " m");
  // The result is that of the trajectory import, so it is not 0 here although the configuration
  // took effect.
  const int rc = KV_LoadKVRFile(cfg.c_str());
  EXPECT_NE(rc, 0) << "there is no trajectory file";
  EXPECT_NE(Active(), man_) << "the configuration was applied all the same";
}

}  // namespace kvr_test
