// The posture preference rating on the standard Man: the deviation rating
// and the aggregates, the number texts, the region table, joint ratings
// against the kernel's probability functions and the 0g posture, region and
// body values for both methods and rating modes, the reference posture, the
// refusals, applying a posture, and the CSV file read back by Python's csv.
#include "app/analysis/posturepreferencerating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"

namespace {

using PPR = PosturePreferenceRating;

TEST(PprRules, DeviationAggregateAndTexts) {
  struct Dev {
    double angle, preferred, lower, upper, want;
  } devs[] = {{10, 10, -50, 80, 0},         {10.000005, 10, -50, 80, 0}, {-50, 10, -50, 80, 1},
              {80, 10, -50, 80, 1},         {-20, 10, -50, 80, 0.25},    {45, 10, -50, 80, 0.25},
              {100, 10, -50, 80, 81.0 / 49}};
  for (const Dev& d : devs) {
    SCOPED_TRACE(d.angle);
    EXPECT_NEAR(PPR::deviationRating(d.angle, d.preferred, d.lower, d.upper), d.want, 1e-12);
  }
  EXPECT_EQ(PPR::aggregate({}, 1), 0.0);
  EXPECT_EQ(PPR::aggregate({-1, -2}, 1), 0.0);
  EXPECT_EQ(PPR::aggregate({0.2, 0.7, 0.1}, 1), 0.7);
  EXPECT_DOUBLE_EQ(PPR::aggregate({0.2, 0.7, 0.3}, 2), 0.4);
  EXPECT_EQ(PPR::aggregate({}, 2), 0.0);
  EXPECT_EQ(PPR::aggregate({0.5}, 0), 0.0);
  EXPECT_THROW(PPR::aggregate({0.5}, 3), PPR::ErrorCode);
  struct Fmt {
    double value;
    bool valid, percent;
    const char* text;
  } fmts[] = {{0.3, true, true, "0%"},     {-0.4, true, true, "0%"}, {35.4, true, true, "35%"},
              {-35.6, true, true, "-36%"}, {12, false, true, "-"},   {12, true, false, "12"}};
  for (const Fmt& f : fmts) EXPECT_EQ(PPR::formatPercent(f.value, f.valid, f.percent), f.text);
}

class PprTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_SetGetStringFunc(KV_GetStringFromISA);
    ASSERT_NO_THROW(ppr_.reset(new PPR()));
    long active = 0;
    ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
    ASSERT_EQ(active, man_) << "the Man is active again";
    path_ = ::testing::TempDir() + "ppr_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
  }
  void TearDown() override {
    ppr_.reset();
    KV_SetGetStringFunc(nullptr);
    std::remove(path_.c_str());
    WorkspaceSceneTest::TearDown();
  }
  long Joint(const std::string& name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name.c_str(), &id), KVSERR_OK) << name;
    return id;
  }
  void Move(const std::string& name, int dof, double angle) {
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(man_, Joint(name), &a), KVSERR_OK);
    a[dof] = angle;
    ASSERT_EQ(KVS_MoveJoint(man_, Joint(name), &a, AM_ABSOLUTE), KVSERR_OK);
  }
  std::vector<std::string> Lines() {
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
  }
  std::unique_ptr<PPR> ppr_;
  std::string path_;
};

TEST_F(PprTest, RegionTable) {
  const std::vector<std::string> all = ppr_->getAllRegionJoints(1);
  EXPECT_EQ(all.size(), 24u);
  EXPECT_EQ(all.front(), "GHH");
  EXPECT_EQ(all.back(), "GFBR");
  for (auto [left, right] : {std::pair{"LeftArm", "RightArm"}, {"LeftLeg", "RightLeg"}}) {
    const auto l = ppr_->getRegionJoints(left, 1), r = ppr_->getRegionJoints(right, 1);
    ASSERT_EQ(l.size(), r.size());
    for (std::size_t k = 0; k < l.size(); ++k) {
      EXPECT_EQ(l[k].substr(0, l[k].size() - 1), r[k].substr(0, r[k].size() - 1));
      EXPECT_EQ(r[k].back(), 'R');
    }
  }
  const auto torso2 = ppr_->getRegionJoints("Torso", 2);
  EXPECT_EQ(torso2.size(), 5u);
  EXPECT_EQ(std::count(torso2.begin(), torso2.end(), "GHZ"), 0);
  EXPECT_EQ(ppr_->getAllRegionJoints(2).size(), 23u);
  EXPECT_FALSE(ppr_->zeroGravityPosture.empty());
  EXPECT_NEAR(ppr_->zeroGravityPosture.at("GSL-y"), 90.0, 1e-9) << "degrees from the posture file";
}

// Mode 1 against the probability functions, mode 2 against the deviation
// from the 0g posture; "GHZ" is absent in mode 2.
TEST_F(PprTest, JointRatings) {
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
      double maximum = 0;
      for (int k = 0; k < 3; ++k) {
        if (!dof.dofExists[k]) {
          EXPECT_FALSE(rating.dofRated[k]);
          continue;
        }
        double want = -1;
        if (mode == 1) {
          if (KVS_EvalPostureProbabilityFunction(man_, id, DOF_X + k, &want) != KVSERR_OK)
            want = -1;
        } else {
          const char* axis[3] = {"-x", "-y", "-z"};
          auto it = ppr_->zeroGravityPosture.find(joint + axis[k]);
          if (it != ppr_->zeroGravityPosture.end())
            want = PPR::deviationRating(a[k], it->second, dof.dofLimits[k][0], dof.dofLimits[k][1]);
        }
        EXPECT_EQ(rating.dofRated[k], want >= 0) << k;
        if (want >= 0) {
          EXPECT_DOUBLE_EQ(rating.dofValue[k], want) << k;
          maximum = std::max(maximum, want);
        }
      }
      EXPECT_DOUBLE_EQ(rating.total, maximum);
      EXPECT_FALSE(rating.name.empty());
    }
  }
  const JointRatings moved = ppr_->computeJointRatings(2, 2);
  EXPECT_GT(moved.at("GELL").total, 0.0) << "the elbow left the 0g posture";
}

// Regions and body for both methods, absolute and against the reference.
TEST_F(PprTest, RegionsBodyAndReference) {
  EXPECT_THROW(ppr_->computeRatings(1, 1, 2), PPR::ErrorCode);
  EXPECT_THROW(ppr_->computeJointRatings(1, 3), PPR::ErrorCode);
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
      EXPECT_DOUBLE_EQ(regions.at(region), PPR::aggregate(totals, method)) << region;
      bodyValues.push_back(regions.at(region));
    }
    const double body = ppr_->computeBodyRating(regions, method, 2, 1);
    EXPECT_DOUBLE_EQ(body, PPR::aggregate(bodyValues, method));

    ppr_->updateReference(method, method, method, 2);
    const JointRatings relative = ppr_->computeRatings(method, 2, 2);
    ASSERT_EQ(relative.size(), ppr_->referenceJointRatings.size());
    for (const auto& [joint, r] : relative) {
      const JointRating& ref = ppr_->referenceJointRatings.at(joint);
      EXPECT_DOUBLE_EQ(r.total, joints.at(joint).total - ref.total) << joint;
      for (int k = 0; k < 3; ++k) {
        if (ref.dofRated[k]) {
          EXPECT_DOUBLE_EQ(r.dofValue[k], joints.at(joint).dofValue[k] - ref.dofValue[k]);
        }
      }
    }
    const RegionRatings relRegions = ppr_->computeRegionRatings(joints, method, 2, 2);
    for (const auto& [region, v] : relRegions)
      EXPECT_DOUBLE_EQ(v, regions.at(region) - ppr_->referenceRegionRatings.at(region));
    EXPECT_DOUBLE_EQ(ppr_->computeBodyRating(regions, method, 2, 2),
                     body - ppr_->referenceBodyRating);
  }
  // A joint the current ratings lack (GHZ after the mode changed) counts 0.
  ASSERT_TRUE(ppr_->setReferencePosture(1));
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
  for (const auto& [key, v] : before) EXPECT_NEAR(after.at(key), v, 1e-6) << key;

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
  std::size_t row = 11;
  for (const std::string& j : ppr_->getAllRegionJoints(2)) {
    const JointRating& r = joints.at(j);
    std::string want = r.name + "," + PPR::formatPercent(r.total * 100, true, true);
    for (int k = 0; k < 3; ++k)
      want += "," + PPR::formatPercent(r.dofValue[k] * 100, r.dofRated[k], true);
    ASSERT_LT(row, lines.size());
    EXPECT_EQ(lines[row++], want);
  }
  EXPECT_EQ(lines[row++], "");
  EXPECT_EQ(lines[row++], "Body regions");
  EXPECT_EQ(lines[row],
            "Head and neck," +
                PPR::formatPercent(ppr_->computeRegionRatings(joints, 2, 2, 1).at("HeadNeck") * 100,
                                   true, true));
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
  std::string out;
  EXPECT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, path_}, &out), 0)
      << out;

  // Relative without a reference: the header lines only.
  ASSERT_TRUE(ppr_->exportCsv(path_, 1, 1, 1, 2, 2));
  const std::vector<std::string> refused = Lines();
  EXPECT_EQ(refused[0], "Relative preference ratings");
  ASSERT_EQ(refused.size(), 14u) << "no body line";
  EXPECT_EQ(refused[10], "Joints,Total,x,y,z");
  EXPECT_EQ(refused[11], "");
  EXPECT_EQ(refused[12], "Body regions");
  EXPECT_EQ(refused[13], "");
  EXPECT_FALSE(ppr_->exportCsv("/nonexistent-dir/x.csv", 1, 1, 1, 2, 1));

  // The German title in Windows-1252.
  ASSERT_EQ(setenv("KMSLANG", "deutsch", 1), 0);
  ASSERT_TRUE(ppr_->exportCsv(path_, 1, 1, 1, 1, 1));
  unsetenv("KMSLANG");
  EXPECT_EQ(Lines()[0],
            "Absolute Pr\xE4"
            "ferenzbewertung");
}

}  // namespace
