// The posture preference rating on the standard Man: the deviation rating
// and the aggregates, the number texts, the region table, joint ratings
// against the kernel's probability functions and the 0g posture, region and
// body values for both methods and rating modes, the reference posture, the
// refusals, applying a posture, and the CSV file read back by Python's csv.
#include "app/analysis/posturepreferencerating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/tests/shell_fixture.h"
#include "base/cm_interface.h"
#include "base/filestat.h"
#include "graphic/kdsmanikin.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

using PPR = PosturePreferenceRating;

// Checks the posture preference rating from its arithmetic up to its window. The plain tests feed
// fixed numbers to the static helpers and to the colour and class functions. PprTest owns a rating
// object on the scene's Man: joint ratings come first, are aggregated to regions and then to the
// body, and relative values need a reference posture set beforehand. PprWindowTest derives from it
// but gives that object up for the window's own, sets a menu item, calls the matching handler and
// reads the widgets back.
TEST(PprRules, DeviationAggregateAndTexts) {
  struct Dev {
    double angle, preferred, lower, upper, want;
  } devs[] = {{10, 10, -50, 80, 0},         {10.000005, 10, -50, 80, 0}, {-50, 10, -50, 80, 1},
              {80, 10, -50, 80, 1},         {-20, 10, -50, 80, 0.25},    {45, 10, -50, 80, 0.25},
              {100, 10, -50, 80, 81.0 / 49}};
  // The rating is the squared share of the way from the preferred angle to the limit on that side:
  // -20 lies 30 of 60 degrees below 10, so 0.5 squared gives 0.25, and 45 lies 35 of 70 above it,
  // again 0.25. Past the limit the value is not capped: 100 gives 90/70 squared, which is 81/49.
  for (const Dev& d : devs) {
    SCOPED_TRACE(d.angle);
    EXPECT_NEAR(PPR::deviationRating(d.angle, d.preferred, d.lower, d.upper), d.want, 1e-12);
  }
  EXPECT_EQ(PPR::aggregate({}, 1), 0.0);
  // Method 1 is the maximum with 0 as its floor, so a list of negative values gives 0 and not -1.
  EXPECT_EQ(PPR::aggregate({-1, -2}, 1), 0.0);
  EXPECT_EQ(PPR::aggregate({0.2, 0.7, 0.1}, 1), 0.7);
  // Method 2 is the mean: 1.2 / 3 = 0.4. An empty list must give 0 instead of dividing by zero.
  EXPECT_DOUBLE_EQ(PPR::aggregate({0.2, 0.7, 0.3}, 2), 0.4);
  EXPECT_EQ(PPR::aggregate({}, 2), 0.0);
  // Method 0 is accepted and gives 0, while 3 is refused with an exception.
  EXPECT_EQ(PPR::aggregate({0.5}, 0), 0.0);
  EXPECT_THROW(PPR::aggregate({0.5}, 3), PPR::ErrorCode);
  struct Fmt {
    double value;
    bool valid, percent;
    const char* text;
  } fmts[] = {{0.3, true, true, "0%"},     {-0.4, true, true, "0%"}, {35.4, true, true, "35%"},
              {-35.6, true, true, "-36%"}, {12, false, true, "-"},   {12, true, false, "12"}};
  // The number is rounded to a whole one and a zero loses its sign, so -0.4 reads "0%" and not
  // "-0%", while -35.6 reads "-36%". An invalid value reads "-" whatever its number.
  for (const Fmt& f : fmts) EXPECT_EQ(PPR::formatPercent(f.value, f.valid, f.percent), f.text);
}

class PprTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A failed ASSERT in the base SetUp leaves just that function, so the failure has to be asked
    // for here before the scene is used.
    if (HasFatalFailure()) return;
    KV_SetGetStringFunc(KV_GetStringFromISA);
    ASSERT_NO_THROW(ppr_.reset(new PPR()));
    long active = 0;
    ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
    ASSERT_EQ(active, man_) << "the Man is active again";
    // The running test's name goes into the path, so two tests of this fixture do not write to the
    // same file.
    path_ = ::testing::TempDir() + "ppr_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
  }
  // Undoes SetUp in reverse: the rating object goes while the scene and the text lookup still
  // exist. Removing a file that was not written simply fails, and the result is ignored.
  void TearDown() override {
    ppr_.reset();
    KV_SetGetStringFunc(nullptr);
    std::remove(path_.c_str());
    WorkspaceSceneTest::TearDown();
  }
  // Returns a value and so cannot use ASSERT; an unknown name is reported and 0 returned, and the
  // test goes on.
  long Joint(const std::string& name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name.c_str(), &id), KVSERR_OK) << name;
    return id;
  }
  // Sets one degree of freedom (0 to 2 for x, y, z) in degrees. The present angles are read first
  // because the kernel call takes all three as absolute values; without that the other two would
  // be set to 0.
  void Move(const std::string& name, int dof, double angle) {
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(man_, Joint(name), &a), KVSERR_OK);
    a[dof] = angle;
    ASSERT_EQ(KVS_MoveJoint(man_, Joint(name), &a, AM_ABSOLUTE), KVSERR_OK);
  }
  // Splits at the line feed in binary mode, so a carriage return would stay in the text and fail
  // the comparisons. A line feed at the end of the file adds no extra empty entry, while an empty
  // line before it does count.
  std::vector<std::string> Lines() {
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
  }
  // Null in the derived window fixture, which works on pprObject() instead.
  std::unique_ptr<PPR> ppr_;
  std::string path_;
};

TEST_F(PprTest, RegionTable) {
  const std::vector<std::string> all = ppr_->getAllRegionJoints(1);
  EXPECT_EQ(all.size(), 24u);
  EXPECT_EQ(all.front(), "GHH");
  EXPECT_EQ(all.back(), "GFBR");
  // The first pair is spelled out because a bare braced list gives the loop no type to deduce; the
  // second converts to it.
  for (auto [left, right] : {std::pair{"LeftArm", "RightArm"}, {"LeftLeg", "RightLeg"}}) {
    const auto l = ppr_->getRegionJoints(left, 1), r = ppr_->getRegionJoints(right, 1);
    ASSERT_EQ(l.size(), r.size());
    for (std::size_t k = 0; k < l.size(); ++k) {
      // Left and right regions must list their joints in the same order, the names differing in
      // the last letter alone, as in GKNL and GKNR.
      EXPECT_EQ(l[k].substr(0, l[k].size() - 1), r[k].substr(0, r[k].size() - 1));
      EXPECT_EQ(r[k].back(), 'R');
    }
  }
  const auto torso2 = ppr_->getRegionJoints("Torso", 2);
  EXPECT_EQ(torso2.size(), 5u);
  EXPECT_EQ(std::count(torso2.begin(), torso2.end(), "GHZ"), 0);
  EXPECT_EQ(ppr_->getAllRegionJoints(2).size(), 23u);
  EXPECT_FALSE(ppr_->zeroGravityPosture.empty());
  // Keys are the joint name plus "-x", "-y" or "-z". A value left in radians would be about 1.57
  // here.
  EXPECT_NEAR(ppr_->zeroGravityPosture.at("GSL-y"), 90.0, 1e-9) << "degrees from the posture file";
}

// Mode 1 against the probability functions, mode 2 against the deviation
// from the 0g posture; "GHZ" is absent in mode 2.
TEST_F(PprTest, JointRatings) {
  // Two joints leave the starting posture, so the comparison does not rest on that posture alone.
  Move("GELL", 0, 40);
  Move("GKNR", 0, 30);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const JointRatings r = ppr_->computeJointRatings(1, mode);
    EXPECT_EQ(r.size(), mode == 1 ? 24u : 23u);
    EXPECT_EQ(r.count("GHZ"), mode == 1 ? 1u : 0u);
    for (const auto& [joint, rating] : r) {
      SCOPED_TRACE(joint);
      const long id = Joint(joint);
      t3DDof dof{};
      ASSERT_EQ(KVS_GetJointAngleLimits(man_, id, &dof), KVSERR_OK);
      t3DAngle a{};
      ASSERT_EQ(KVS_GetJointAngles(man_, id, &a), KVSERR_OK);
      // Starts at 0, so a joint without a rated degree of freedom is expected to total 0.
      double maximum = 0;
      for (int k = 0; k < 3; ++k) {
        if (!dof.dofExists[k]) {
          EXPECT_FALSE(rating.dofRated[k]);
          continue;
        }
        // -1 stands for "not rated". Zero cannot serve, since it is the rating of an angle exactly
        // at the preferred one. A failing kernel call in mode 1 or a missing 0g entry in mode 2
        // leaves it at -1.
        double want = -1;
        if (mode == 1) {
          // Relies on the kernel's constants for x, y and z being consecutive, so that k = 2
          // reaches z.
          if (KVS_EvalPostureProbabilityFunction(man_, id, DOF_X + k, &want) != KVSERR_OK)
            want = -1;
        } else {
          const char* axis[3] = {"-x", "-y", "-z"};
          auto it = ppr_->zeroGravityPosture.find(joint + axis[k]);
          // A degree of freedom can exist on the manikin and still have no 0g value; it must then
          // come back unrated, not as 0.
          if (it != ppr_->zeroGravityPosture.end())
            want = PPR::deviationRating(a[k], it->second, dof.dofLimits[k][0], dof.dofLimits[k][1]);
        }
        EXPECT_EQ(rating.dofRated[k], want >= 0) << k;
        if (want >= 0) {
          EXPECT_DOUBLE_EQ(rating.dofValue[k], want) << k;
          maximum = std::max(maximum, want);
        }
      }
      // Method 1 makes the joint's total the largest of its rated values; unrated ones stay out.
      EXPECT_DOUBLE_EQ(rating.total, maximum);
      EXPECT_FALSE(rating.name.empty());
    }
  }
  const JointRatings moved = ppr_->computeJointRatings(2, 2);
  EXPECT_GT(moved.at("GELL").total, 0.0) << "the elbow left the 0g posture";
}

// Regions and body for both methods, absolute and against the reference.
TEST_F(PprTest, RegionsBodyAndReference) {
  // Rating mode 2 is relative and has nothing to subtract until a reference posture is set, so
  // this must run before the call below that sets one.
  EXPECT_THROW(ppr_->computeRatings(1, 1, 2), PPR::ErrorCode);
  // Preferences mode 3 does not exist; it is refused rather than treated as one of the two known
  // modes.
  EXPECT_THROW(ppr_->computeJointRatings(1, 3), PPR::ErrorCode);
  // The reference is taken before the joints move. Set afterwards it would equal the current
  // posture, and the differences below would be zero and prove little.
  ASSERT_TRUE(ppr_->setReferencePosture(2));
  Move("GELL", 0, 60);
  Move("GHUR", 0, 30);
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    const JointRatings joints = ppr_->computeRatings(method, 2, 1);
    const RegionRatings regions = ppr_->computeRegionRatings(joints, method, 2, 1);
    ASSERT_EQ(regions.size(), 6u);
    std::vector<double> bodyValues;
    for (const std::string& region : ppr_->regions()) {
      std::vector<double> totals;
      for (const std::string& j : ppr_->getRegionJoints(region, 2))
        if (joints.count(j)) totals.push_back(joints.at(j).total);
      // A region is built from its joints' totals, not from the single degrees of freedom.
      EXPECT_DOUBLE_EQ(regions.at(region), PPR::aggregate(totals, method)) << region;
      bodyValues.push_back(regions.at(region));
    }
    const double body = ppr_->computeBodyRating(regions, method, 2, 1);
    // The body is built from the six region values and not from the joints. For the mean this
    // matters: a region with few joints weighs as much as one with many.
    EXPECT_DOUBLE_EQ(body, PPR::aggregate(bodyValues, method));

    // The reference ratings must be rebuilt with the method now in use; differences between a
    // maximum and a mean would mean nothing.
    ppr_->updateReference(method, method, method, 2);
    const JointRatings relative = ppr_->computeRatings(method, 2, 2);
    ASSERT_EQ(relative.size(), ppr_->referenceJointRatings.size());
    for (const auto& [joint, r] : relative) {
      const JointRating& ref = ppr_->referenceJointRatings.at(joint);
      // The relative total is the difference of two totals, not the total of the differences. With
      // values 0.5 and 0.2 against 0.1 and 0.4, the maximum gives 0.5 - 0.4 = 0.1, while the
      // largest single difference would be 0.4.
      EXPECT_DOUBLE_EQ(r.total, joints.at(joint).total - ref.total) << joint;
      for (int k = 0; k < 3; ++k) {
        if (ref.dofRated[k]) {
          EXPECT_DOUBLE_EQ(r.dofValue[k], joints.at(joint).dofValue[k] - ref.dofValue[k]);
        }
      }
    }
    // The absolute joint ratings go in even for the relative mode, because the reference is
    // subtracted after aggregation. Passing relative joints would bring the reference in twice.
    // The body call below takes absolute regions for the same reason.
    const RegionRatings relRegions = ppr_->computeRegionRatings(joints, method, 2, 2);
    for (const auto& [region, v] : relRegions)
      EXPECT_DOUBLE_EQ(v, regions.at(region) - ppr_->referenceRegionRatings.at(region));
    EXPECT_DOUBLE_EQ(ppr_->computeBodyRating(regions, method, 2, 2),
                     body - ppr_->referenceBodyRating);
  }
  // A joint the current ratings lack (GHZ after the mode changed) counts 0.
  ASSERT_TRUE(ppr_->setReferencePosture(1));
  // The reference is rated in mode 1 and so contains GHZ, while the next call rates the current
  // posture in mode 2, which lacks it. The relative result still lists the joint: a reference
  // total of 0.3 would give 0 - 0.3 = -0.3.
  ppr_->updateReference(1, 1, 1, 1);
  const JointRatings relative = ppr_->computeRatings(1, 2, 2);
  ASSERT_EQ(relative.count("GHZ"), 1u);
  EXPECT_DOUBLE_EQ(relative.at("GHZ").total, -ppr_->referenceJointRatings.at("GHZ").total);
}

// A stored posture comes back; a snapshot without translation puts "GHZ"
// at the origin.
TEST_F(PprTest, StoreAndApply) {
  PostureSnapshot before;
  ASSERT_TRUE(ppr_->storePosture(before));
  EXPECT_EQ(before.count("LFIX"), 1u);
  EXPECT_EQ(before.count("Translation-z"), 1u);
  Move("GELL", 0, 60);
  ASSERT_TRUE(ppr_->applyPosture(before));
  PostureSnapshot after;
  ASSERT_TRUE(ppr_->storePosture(after));
  // at() throws on a missing key, so this also proves that the second snapshot has each key of the
  // first.
  for (const auto& [key, v] : before) EXPECT_NEAR(after.at(key), v, 1e-6) << key;

  // Only the three translation keys are taken out; joint angles and "LFIX" stay.
  PostureSnapshot bare = before;
  for (const char* k : {"Translation-x", "Translation-y", "Translation-z"}) bare.erase(k);
  ASSERT_TRUE(ppr_->applyPosture(bare));
  ASSERT_TRUE(ppr_->storePosture(after));
  EXPECT_NEAR(after.at("Translation-x"), 0, 1e-6);
  EXPECT_NEAR(after.at("Translation-y"), 0, 1e-6);
  EXPECT_NEAR(after.at("Translation-z"), 0, 1e-6);
}

// The file line by line, read back by Python's csv module; the refusals
// leave out the rows.
TEST_F(PprTest, CsvExport) {
  Move("GELL", 0, 40);
  // The arguments after the path are the methods for joints, regions and body, then the
  // preferences mode and the rating mode. The region method differs from the other two, so a
  // mix-up with it shows in the header lines.
  ASSERT_TRUE(ppr_->exportCsv(path_, 1, 2, 1, 2, 1));
  const std::vector<std::string> lines = Lines();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Absolute preference ratings");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Preferences,0g posture");
  EXPECT_EQ(lines[5], "Assessment methods");
  EXPECT_EQ(lines[6], "Joints,Maximum");
  EXPECT_EQ(lines[7], "Body regions,Mean");
  EXPECT_EQ(lines[8], "Body,Maximum");
  EXPECT_EQ(lines[10], "Joints,Total,x,y,z");
  const JointRatings joints = ppr_->computeRatings(1, 2, 1);
  // The joint rows start right below the heading at index 10. With 23 joints they fill 11 to 33,
  // which puts the blank line at 34, "Body regions" at 35 and the first region at 36.
  std::size_t row = 11;
  for (const std::string& j : ppr_->getAllRegionJoints(2)) {
    const JointRating& r = joints.at(j);
    // Ratings are fractions, so 0.35 is written as "35%". The total is passed as valid, while an
    // unrated degree of freedom turns into "-" and keeps its column.
    std::string want = r.name + "," + PPR::formatPercent(r.total * 100, true, true);
    for (int k = 0; k < 3; ++k)
      want += "," + PPR::formatPercent(r.dofValue[k] * 100, r.dofRated[k], true);
    // Stops the test before a short file is read past its end.
    ASSERT_LT(row, lines.size());
    EXPECT_EQ(lines[row++], want);
  }
  EXPECT_EQ(lines[row++], "");
  EXPECT_EQ(lines[row++], "Body regions");
  EXPECT_EQ(lines[row],
            "Head and neck," +
                PPR::formatPercent(ppr_->computeRegionRatings(joints, 2, 2, 1).at("HeadNeck") * 100,
                                   true, true));
  // Finding the text at position 0 means the line starts with it; the comma keeps the heading
  // "Body regions" from matching.
  EXPECT_EQ(lines.back().rfind("Body,", 0), 0u);
  // Python's csv module: the joint rows have five fields, the elbow's
  // degree of freedom x is rated, y is not ("-").
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='cp1252')))\n"
      "j=rows[rows.index(['Joints','Total','x','y','z'])+1:]\n"
      "j=j[:j.index([])]\n"
      "assert len(j)==23 and all(len(r)==5 for r in j), j\n"
      "assert rows[-1][0]=='Body' and rows[-1][1].endswith('%')\n"
      "print(len(rows))\n";
  // With -c the path arrives as sys.argv[1]. The csv reader returns an empty line as an empty
  // list, which the script uses to find the end of the joint rows. A failing assert ends Python
  // with a nonzero status.
  std::string out;
  EXPECT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, path_}, &out), 0)
      << out;

  // Relative without a reference: the header lines only.
  ASSERT_TRUE(ppr_->exportCsv(path_, 1, 1, 1, 2, 2));
  // The export still returns true here, so its result does not tell a caller that the rows were
  // left out.
  const std::vector<std::string> refused = Lines();
  EXPECT_EQ(refused[0], "Relative preference ratings");
  ASSERT_EQ(refused.size(), 14u) << "no body line";
  EXPECT_EQ(refused[10], "Joints,Total,x,y,z");
  EXPECT_EQ(refused[11], "");
  EXPECT_EQ(refused[12], "Body regions");
  EXPECT_EQ(refused[13], "");
  // False is the answer when the file cannot be opened.
  EXPECT_FALSE(ppr_->exportCsv("/nonexistent-dir/x.csv", 1, 1, 1, 2, 1));

  // The German title in Windows-1252.
  ASSERT_EQ(setenv("KMSLANG", "deutsch", 1), 0);
  ASSERT_TRUE(ppr_->exportCsv(path_, 1, 1, 1, 1, 1));
  // The variable belongs to the whole process; left set, it would give later exports German texts.
  unsetenv("KMSLANG");
  // The literal is split because a hex escape takes in as many hex digits as follow: the "fe" of
  // the next word would otherwise become part of \xE4.
  EXPECT_EQ(Lines()[0],
            "Absolute Pr\xE4"
            "ferenzbewertung");
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Red rises from 0 to 1 over the first 50 percent while green stays at 1, then green falls to 0 by
// 100: 25 gives (0.5, 1) and 75 gives (1, 0.5). Values outside 0 to 100 take the colour of the
// nearer end.
TEST(PprDisplay, ColourRampAndClasses) {
  struct Ramp {
    double percent, r, g;
  } ramps[] = {{-5, 0, 1},   {0, 0, 1},   {25, 0.5, 1}, {50, 1, 1},
               {75, 1, 0.5}, {100, 1, 0}, {130, 1, 0}};
  for (const Ramp& c : ramps) {
    // -1 is outside the ramp, so a component the function failed to write would show.
    double rgb[3] = {-1, -1, -1};
    pprColourRamp(c.percent, rgb);
    EXPECT_DOUBLE_EQ(rgb[0], c.r) << c.percent;
    EXPECT_DOUBLE_EQ(rgb[1], c.g) << c.percent;
    EXPECT_EQ(rgb[2], 0.0);
  }
  // The percentage is rounded before it meets the thresholds: 30.4 becomes 30 and is still
  // acceptable, 30.5 becomes 31 and falls between, 69.5 becomes 70 and is not acceptable. If the
  // thresholds overlap, as with 60 and 40, the value 50 meets both and the non-acceptable class
  // wins.
  struct Class {
    double percent;
    int acceptable, nonAcceptable, value;
  } classes[] = {{30.4, 30, 70, 0},   {30.5, 30, 70, 50}, {69.4, 30, 70, 50},
                 {69.5, 30, 70, 100}, {50, 60, 40, 100},  {-3, 30, 70, 0}};
  for (const Class& c : classes)
    EXPECT_EQ(pprClassValue(c.percent, c.acceptable, c.nonAcceptable), c.value) << c.percent;
}

class PprWindowTest : public PprTest {
 protected:
  void SetUp() override {
    PprTest::SetUp();
    if (HasFatalFailure()) return;
    // The base fixture's object is released first, then leftover window state is cleared, so
    // KV_PPRInit builds its own object from a clean start.
    ppr_.reset();
    pprResetState();
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    ASSERT_EQ(KV_PPRInit(), 0);
    ASSERT_NE(pprObject(), nullptr);
  }
  // The window's object, its update registrations and the undo stack go before the base class
  // takes the scene down.
  void TearDown() override {
    pprResetState();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    PprTest::TearDown();
  }
  DM_ID Table() { return Id("W_KV_PosturePreferenceRating.GB_JointsRating.TF_JointsRating"); }
  // Counts the heading row too: 24 joints make 25 rows.
  int Rows() { return static_cast<int>(BdmGetInteger(Table(), DMA_rowcount, 0)); }
  // Reads the joint names in the order shown. They come from the user data of column 1, starting
  // at row 2 because row 1 is the heading.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int r = 2; r <= Rows(); ++r) {
      const char* k = BdmGetStringIdx(Table(), DMA_userdata, r, 1);
      keys.push_back(k ? k : "");
    }
    return keys;
  }
  DM_ID Chart(const char* region, const char* part) {
    return Id(
        (std::string("W_KV_PosturePreferenceRating.GB_Ratings.GB_") + region + "." + part).c_str());
  }
  // Changes the menu's active item; the tests then call the handler that reacts to it themselves.
  void Select(const char* path, int item) { BdmSetInteger(Id(path), DMA_activeitem, 0, item); }
  static constexpr const char* kMode = "W_KV_PPRConfiguration.GB_Preferences.MT_Mode";
  static constexpr const char* kRatingMode = "W_KV_PosturePreferenceRating.GB_RatingMode.MT_Rating";
};

// The first fill in body-region order; later fills keep the user's order
// and drop the joints no longer rated.
TEST_F(PprWindowTest, TableRows) {
  const std::vector<std::string> all = pprObject()->getAllRegionJoints(1);
  EXPECT_EQ(Rows(), 25);
  EXPECT_EQ(Keys(), all);
  // Table rows 2 and 3 are the first two joints, so GKH moves to the front and GHH to second
  // place.
  ASSERT_EQ(KV_ExchangeTFRows(Table(), 2, 3), 0);
  std::vector<std::string> mine = Keys();
  ASSERT_EQ(mine[0], "GKH");
  Select(kMode, 2);
  ASSERT_EQ(KV_PPRPreferencesModeChanged(1), 0);
  mine.erase(std::find(mine.begin(), mine.end(), "GHZ"));
  EXPECT_EQ(Keys(), mine) << "the order kept, GHZ gone";
  EXPECT_EQ(Rows(), 24);
  // Sorting is what discards the user's order and brings back that of the body regions.
  ASSERT_EQ(KV_PPRSortByBodyRegions(), 0);
  EXPECT_EQ(Keys(), pprObject()->getAllRegionJoints(2));
  // Relative without a reference: the header only, the charts blank.
  Select(kRatingMode, 2);
  ASSERT_EQ(KV_PPRRatingModeChanged(), 0);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(
      std::string(BdmGetStringEx(Chart("Torso", "GB_BarChartAbs.ST_Percentage"), DMA_text, 0, 0)),
      "-");
  EXPECT_FALSE(BdmGetBoolean(Chart("Body", "GB_BarChartAbs.BI_Background"), DMA_visible, 0));
}

// A rated region's colour strip is as long as its gauge, never a full bar
// for a small value; with a posture model that has no probability
// functions nothing is rated in mode 1, and every region and the body read
// "no data" with neither gauge nor strip, not "0 %".
TEST_F(PprWindowTest, RegionsNothingRatesReadNoData) {
  Select(kMode, 2);
  double percent = 0;
  // Tries larger and larger elbow angles until the arm's rating lies strictly between 1 and 99
  // percent. At either end a strip of the right length could not be told from an empty or a full
  // one.
  for (double angle : {10.0, 20.0, 30.0, 45.0, 60.0}) {
    Move("GELL", 0, angle);
    ASSERT_EQ(KV_PPRPreferencesModeChanged(1), 0);
    const RegionRatings regions =
        pprObject()->computeRegionRatings(pprObject()->computeRatings(1, 2, 1), 1, 2, 1);
    percent = regions.at("LeftArm") * 100;
    if (percent > 1.0 && percent < 99.0) break;
  }
  ASSERT_GT(percent, 1.0);
  ASSERT_LT(percent, 99.0);
  const DM_ID strip = Chart("LeftArm", "BI_Colour");
  EXPECT_TRUE(BdmGetBoolean(strip, DMA_visible, 0));
  // The strip has two units per percent, rounded to the nearest: 30.3 percent gives 60.6 and so
  // 61.
  EXPECT_EQ(BdmGetInteger(strip, DMA_width, 0), static_cast<int>(std::floor(percent * 2 + 0.5)));

  ASSERT_EQ(KVS_SetPostureModel(man_, PM_FORCE), KVSERR_OK);
  Select(kMode, 1);
  ASSERT_EQ(KV_PPRPreferencesModeChanged(1), 0);
  const std::string none = KV_GetStringFromISA("TX_KV_NoData");
  // With an empty text the comparisons below would also pass on blank fields.
  ASSERT_FALSE(none.empty());
  for (const char* region :
       {"HeadNeck", "Torso", "LeftArm", "RightArm", "LeftLeg", "RightLeg", "Body"}) {
    SCOPED_TRACE(region);
    EXPECT_EQ(
        std::string(BdmGetStringEx(Chart(region, "GB_BarChartAbs.ST_Percentage"), DMA_text, 0, 0)),
        none);
    EXPECT_FALSE(BdmGetBoolean(Chart(region, "GB_BarChartAbs.BI_Gauge"), DMA_visible, 0));
    EXPECT_FALSE(BdmGetBoolean(Chart(region, "BI_Colour"), DMA_visible, 0));
  }
}

// The relative chart of ±35.4 %: the gauge ends or starts at the middle.
TEST_F(PprWindowTest, RelativeBarChart) {
  const DM_ID group = Id("W_KV_PosturePreferenceRating.GB_Ratings.GB_LeftArm");
  const DM_ID rel = Chart("LeftArm", "GB_BarChartRel");
  const int w = static_cast<int>(BdmGetInteger(rel, DMA_width, 0));
  // At 200 units the middle is 100 and one unit stands for one percent, on which the expected
  // positions below rest.
  ASSERT_EQ(w, 200);
  // -35.4 is rounded to -35, so the gauge runs from 65 to 100; 35.4 runs from 100 to 135. Zero
  // leaves a gauge of width 0 at the middle, where both backgrounds meet.
  struct Case {
    double percent;
    int start, width;
    const char* text;
  } cases[] = {{-35.4, 65, 35, "-35 %"}, {35.4, 100, 35, "35 %"}, {0, 100, 0, "0 %"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    // False selects the relative chart; the absolute one must be hidden in turn, as both belong to
    // the same group.
    pprShowBarChart(group, false, c.percent);
    EXPECT_TRUE(BdmGetBoolean(rel, DMA_visible, 0));
    EXPECT_FALSE(BdmGetBoolean(Chart("LeftArm", "GB_BarChartAbs"), DMA_visible, 0));
    EXPECT_EQ(BdmGetInteger(Chart("LeftArm", "GB_BarChartRel.BI_BackgroundLeft"), DMA_width, 0),
              c.start);
    EXPECT_EQ(BdmGetInteger(Chart("LeftArm", "GB_BarChartRel.BI_Gauge"), DMA_xleft, 0), c.start);
    EXPECT_EQ(BdmGetInteger(Chart("LeftArm", "GB_BarChartRel.BI_Gauge"), DMA_width, 0), c.width);
    EXPECT_EQ(BdmGetInteger(Chart("LeftArm", "GB_BarChartRel.BI_BackgroundRight"), DMA_xleft, 0),
              c.start + c.width);
    EXPECT_EQ(std::string(
                  BdmGetStringEx(Chart("LeftArm", "GB_BarChartRel.ST_Percentage"), DMA_text, 0, 0)),
              c.text);
    EXPECT_EQ(BdmGetInteger(Chart("LeftArm", "GB_BarChartRel.ST_Percentage"), DMA_xleft, 0), 98);
  }
}

// The colour resources take the ramp; the manikin's materials take the
// region colours, "BEC" its default in preferences mode 2.
TEST_F(PprWindowTest, Colours) {
  Move("GELL", 0, 90);
  Select(kMode, 2);
  Select("W_KV_PPRConfiguration.GB_Visualization.MT_ManikinElements", 3);
  // One handler call follows both menu changes, and the colours expected below are those of
  // preferences mode 2, so it has to take in that menu as well.
  ASSERT_EQ(KV_PPRManikinVisModeChanged(), 0);
  const RegionRatings regions =
      pprObject()->computeRegionRatings(pprObject()->computeRatings(1, 2, 1), 1, 2, 1);
  double rgb[3];
  pprColourRamp(regions.at("LeftArm") * 100, rgb);
  const DM_ID colour = Id("PPR_Color_LeftArm");
  // The conversion cuts off and does not round: 0.5 gives 127.5 and so 127.
  EXPECT_EQ(BdmGetInteger(colour, DMA_red, 0), static_cast<int>(255 * rgb[0]));
  EXPECT_EQ(BdmGetInteger(colour, DMA_green, 0), static_cast<int>(255 * rgb[1]));
  EXPECT_EQ(BdmGetInteger(colour, DMA_blue, 0), 0);
  KDS_Manikin record = KV_DisplayManikinRecord(manGraph_);
  ASSERT_NE(record, nullptr);
  // Walks the record's materials by index until the name matches; a null name marks the end of the
  // list and counts as not found.
  auto material = [&](const std::string& name, float out[3]) {
    for (int index = 0;; ++index) {
      const char* m = KDS_Manikin_GetMaterialName(record, index);
      if (!m) return false;
      if (name != m) continue;
      const ColorMaterial* c = nullptr;
      int32_t isDefault = 0;
      if (KDS_Manikin_GetIndexColorMaterial(record, index, &c, &isDefault) != 0 || !c) return false;
      return CM_GetRGB(c, &out[0], &out[1], &out[2]) == 0;
    }
  };
  float arm[3] = {}, torso[3] = {}, bec[3] = {};
  ASSERT_TRUE(material("OAL", arm));
  EXPECT_NEAR(arm[0], rgb[0], 1e-6);
  EXPECT_NEAR(arm[1], rgb[1], 1e-6);
  // rgb now holds the torso's colour, which the BEC check at the end also compares against.
  pprColourRamp(regions.at("Torso") * 100, rgb);
  ASSERT_TRUE(material("ULW", torso));
  EXPECT_NEAR(torso[0], rgb[0], 1e-6);
  EXPECT_NEAR(torso[1], rgb[1], 1e-6);
  ASSERT_TRUE(material("BEC", bec));
  const ColorMaterial* fallback = nullptr;
  if (KV_GetDefaultManikinMaterial("BEC", &fallback) == 0 && fallback) {
    float want[3];
    ASSERT_EQ(CM_GetRGB(fallback, &want[0], &want[1], &want[2]), 0);
    EXPECT_NEAR(bec[0], want[0], 1e-6);
    EXPECT_NEAR(bec[1], want[1], 1e-6);
    EXPECT_NEAR(bec[2], want[2], 1e-6);
  } else {
    // Without a default material there is no exact value to expect, so the test asks just that BEC
    // did not take the torso's colour.
    EXPECT_FALSE(std::fabs(bec[0] - rgb[0]) < 1e-6 && std::fabs(bec[1] - rgb[1]) < 1e-6 &&
                 bec[2] == 0)
        << "BEC keeps its colour";
  }
}

// The reference posture: stored, shown and undone; the second opening
// keeps the object; the export's file name.
TEST_F(PprWindowTest, ReferenceShowAndExport) {
  PosturePreferenceRating* object = pprObject();
  ASSERT_EQ(KV_PPRInit(), 0);
  EXPECT_EQ(pprObject(), object) << "not rebuilt";
  ASSERT_EQ(KV_PPRSetReferencePosture(), 0);
  EXPECT_EQ(
      std::string(BdmGetString(
          Id("W_KV_PosturePreferenceRating.GB_RatingMode.GB_ReferencePosture.ET_ReferencePosture"),
          DMA_content, 0)),
      "Defined");
  // An own copy of the posture just set as reference, to compare with once the window has applied
  // its one.
  PostureSnapshot reference;
  ASSERT_TRUE(object->storePosture(reference));
  Move("GELL", 0, 70);
  PostureSnapshot moved;
  ASSERT_TRUE(object->storePosture(moved));
  ASSERT_EQ(KV_PPRShowReferencePosture(), 0);
  PostureSnapshot shown;
  ASSERT_TRUE(object->storePosture(shown));
  EXPECT_NEAR(shown.at("GELL-x"), reference.at("GELL-x"), 1e-6);
  // Showing the reference is the single undo step: neither setting it nor the direct kernel move
  // added one.
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_TRUE(object->storePosture(shown));
  EXPECT_NEAR(shown.at("GELL-x"), moved.at("GELL-x"), 1e-6) << "undo returns to the posture";

  const std::string base = ::testing::TempDir() + "ppr_export";
  // Files left from an earlier run would make the existence checks pass without an export.
  std::remove((base + ".CSV.csv").c_str());
  std::remove((base + ".csv").c_str());
  // The ending is matched by case: ".CSV" is not taken as the extension and gets ".csv" added,
  // while a name already ending in ".csv" stays as it is.
  ASSERT_EQ(KV_PPRExportFileChosen((base + ".CSV").c_str()), 0);
  EXPECT_EQ(FileExists((base + ".CSV.csv").c_str()), 1);
  ASSERT_EQ(KV_PPRExportFileChosen((base + ".csv").c_str()), 0);
  EXPECT_EQ(FileExists((base + ".csv").c_str()), 1);
  EXPECT_EQ(FileExists((base + ".csv.csv").c_str()), 0);
  std::remove((base + ".CSV.csv").c_str());
  std::remove((base + ".csv").c_str());
}

}  // namespace KORVEL_UNITY_ID
