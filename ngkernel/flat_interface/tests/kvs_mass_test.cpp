// Mass and centre of gravity through the flat interface, checked against
// sums computed here from the elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/matrix_NxM.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_force_debug.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::Manikin;

class KvsMassTest : public kvs_test::KvsSession {
 protected:
  KvsMassTest() : man_(Create("man")) { EXPECT_GT(man_, 0); }
  Manikin ManikinOf(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  std::vector<std::string> Elements() {
    tNameList names{};
    EXPECT_EQ(KVS_GetElementNames(man_, &names), KVSERR_OK);
    std::vector<std::string> out(names.names, names.names + names.count);
    tListObject list{};
    list.names = names;
    DestroyListObjectCont(&list, LT_NAMES);
    return out;
  }
  long man_;
};

TEST_F(KvsMassTest, CentreOfGravityIsTheMassWeightedMeanOfTheElements) {
  double mass = 0;
  t3DPoint cog{};
  ASSERT_EQ(KVS_CalcBodyMass(man_, &mass), KVSERR_OK);
  ASSERT_EQ(KVS_CalcCOG(man_, &cog), KVSERR_OK);
  double total = 0;
  t3DPoint weighted{0, 0, 0};
  int with_mass = 0;
  for (const std::string& element : Elements()) {
    if (element == "STE") continue;  // the whole body
    long found = -1;
    double m = 0;
    t3DPoint c{};
    ASSERT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, element.c_str(), &found, &m, &c),
              KVSERR_OK);
    if (found != 1 || m <= 0) continue;
    ++with_mass;
    total += m;
    weighted = {weighted.x + m * c.x, weighted.y + m * c.y, weighted.z + m * c.z};
  }
  ASSERT_GT(with_mass, 10);
  EXPECT_NEAR(total, mass, 1e-6 * mass);
  EXPECT_NEAR(weighted.x / total, cog.x, 1e-6);
  EXPECT_NEAR(weighted.y / total, cog.y, 1e-6);
  EXPECT_NEAR(weighted.z / total, cog.z, 1e-6);
  EXPECT_GT(mass, 40.0);
  EXPECT_LT(mass, 120.0);
}

TEST_F(KvsMassTest, MassAndCentreModes) {
  double mass = -7;
  t3DPoint centre{-7, -7, -7};
  long found = -7;
  // The centre only: no mass pointer needed.
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_COG_ONLY, "OSR", &found, nullptr, &centre), KVSERR_OK);
  EXPECT_EQ(found, 1);
  EXPECT_NE(centre.x, -7);
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, "OSR", &found, nullptr, &centre),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_ONLY, "OSR", &found, &mass, nullptr), KVSERR_OK);
  EXPECT_GT(mass, 0);
  // An unknown name: found 0, nothing else written.
  mass = -7;
  centre = {-7, -7, -7};
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, "NoSuch", &found, &mass, &centre),
            KVSERR_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(mass, -7);
  EXPECT_EQ(centre.x, -7);
  // A mode outside the three is refused with nothing written.
  found = -7;
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, 20994, "OSR", &found, &mass, &centre),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(found, -7);
  EXPECT_EQ(mass, -7);
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_ONLY, nullptr, &found, &mass, &centre),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcBodyMass(man_, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcCOG(man_ + 100, &centre), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsMassTest, ObsoleteFunctionsBeforeAnythingElse) {
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_DefineExternalForce(0, 0, nullptr, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_DelExternalForce(0, 0), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_GetExternalForces(0, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_DefineSupportPoint(0, 0, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_DeleteSupportPoint(0, 0), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_GetSupportPoints(0, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID

// ------------------------------------------------------- joint moments

namespace KORVEL_UNITY_ID {

Vector3d Of(const t3DVector& v) { return Vector3d(v.x, v.y, v.z); }
std::optional<std::string> Optional(const char* value) {
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The shipped strength data cover hips, knees and ankles; the right leg is
// bent so that no lever is degenerate.
class KvsForcesTest : public KvsMassTest {
 protected:
  KvsForcesTest() {
    Move("GHUR", 0, 0, 35);
    Move("GKNR", 0, 50, 0);
    Move("GSPR", 5, 0, 80);
  }
  long Joint(const char* name, long manikin = 0) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(manikin ? manikin : man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  // The forefoot joint as a body point: the chain from the hip to it holds
  // hip, knee and ankle.
  long Forefoot(long manikin = 0) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(manikin ? manikin : man_, MPM_BODYPOINT, "GFBR", &id), KVSERR_OK);
    return id;
  }
  void Move(const char* joint, double x, double y, double z) {
    t3DAngle angles = {x, y, z};
    ASSERT_EQ(KVS_MoveJoint(man_, Joint(joint), &angles, AM_ABSOLUTE), KVSERR_OK) << joint;
  }
  Vector3d Position(long point) {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, point, &p), KVSERR_OK);
    return Vector3d(p.x, p.y, p.z);
  }
  // The joint's weight moment, from the masses and centres of the elements
  // the joint moves: sum of (0, 0, -9.81 m) x (c - j), the moment that the
  // joint must produce to hold them (the weights' own moment r x F with the
  // opposite sign).
  Vector3d WeightMoment(long joint) {
    char* outgoing = nullptr;
    EXPECT_EQ(KVS_GetOutgoingElement(man_, joint, &outgoing), KVSERR_OK);
    tNameList beyond{};
    EXPECT_EQ(KVS_CalcChainElements(man_, ECT_LINKCHAIN, outgoing, nullptr, &beyond), KVSERR_OK);
    StrFreeF2(&outgoing, "test", 0);
    const Vector3d j = Position(joint);
    Vector3d sum;
    int counted = 0;
    for (int i = 0; i < beyond.count; ++i) {
      long found = 0;
      double m = 0;
      t3DPoint c{};
      EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, beyond.names[i], &found, &m, &c),
                KVSERR_OK);
      if (found != 1) continue;
      const Vector3d r(c.x - j.x(), c.y - j.y(), c.z - j.z());
      sum += Vector3d(0, 0, -9.81 * m) ^ r;
      ++counted;
    }
    EXPECT_GT(counted, 0);
    tListObject list{};
    list.names = beyond;
    DestroyListObjectCont(&list, LT_NAMES);
    return sum;
  }
  // The direction of grid cell (i, j) of an n x m grid.
  static Vector3d GridDirection(int i, int j, int n, int m) {
    const double pi = 3.141592653589793;
    const double phi = n > 1 ? 2 * pi * i / (n - 1) : 0.0;
    const double theta = m > 1 ? pi * j / (m - 1) - pi / 2 : 0.0;
    return Vector3d(std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta),
                    std::sin(theta));
  }
  NSKorvel::NSInterface::IJoint Facade(long joint) {
    KvsMan& record = KvsInterf::getInstance().getKvsManikin(man_);
    return KvsId::getJoint(record, joint);
  }
};

TEST_F(KvsForcesTest, JointMomentsAgreeWithTheMassesBeyondTheJoint) {
  for (const char* name : {"GHUR", "GKNR", "GSPR"}) {
    SCOPED_TRACE(name);
    const long joint = Joint(name);
    t3DVector weight{}, receding{-7, -7, -7};
    tMatrixNxM* grid = MAT_AllocMatrixNxM(3, 5);
    ASSERT_NE(grid, nullptr);
    double maximum = 0, largest = 0;
    ASSERT_EQ(KVS_GetJointMoments(man_, joint, &weight, &receding, grid, &maximum, &largest),
              KVSERR_OK);
    const Vector3d expected = WeightMoment(joint);
    EXPECT_GT(expected.length(), 100.0);  // N·mm
    EXPECT_NEAR((Of(weight) - expected).length(), 0.0, 1e-9 * expected.length());
    // The shipped data hold no receding moments.
    EXPECT_EQ(Of(receding), Vector3d());

    // The grid's directions, and the maximum about the weight moment, as the
    // analysis gives them for single directions.
    NSKorvel::NSInterface::IForceAnalysis analysis(ManikinOf(man_), 0);
    NSKorvel::NSInterface::IJoint facade = Facade(joint);
    EXPECT_DOUBLE_EQ(largest, analysis.getMaxMaxMoment(facade));
    EXPECT_DOUBLE_EQ(maximum, analysis.getMaximumMoment(facade, expected));
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 5; ++j) {
        const double cell = analysis.getMaximumMoment(facade, GridDirection(i, j, 3, 5));
        EXPECT_DOUBLE_EQ(grid->a[i][j], std::min(cell, largest)) << i << " " << j;
        EXPECT_GT(grid->a[i][j], 0.0);
      }
    }
    MAT_FreeMatrixNxM(grid);
  }
}

TEST_F(KvsForcesTest, JointMomentEdgeCases) {
  const long hip = Joint("GHUR");
  t3DVector weight{-7, -7, -7}, receding{-7, -7, -7};
  double maximum = -7, largest = -7;
  // A single cell: the direction (1, 0, 0).
  tMatrixNxM* one = MAT_AllocMatrixNxM(1, 1);
  ASSERT_EQ(KVS_GetJointMoments(man_, hip, &weight, &receding, one, &maximum, &largest), KVSERR_OK);
  NSKorvel::NSInterface::IForceAnalysis analysis(ManikinOf(man_), 0);
  NSKorvel::NSInterface::IJoint facade = Facade(hip);
  EXPECT_DOUBLE_EQ(one->a[0][0],
                   std::min(analysis.getMaximumMoment(facade, Vector3d(1, 0, 0)), largest));

  const long other = Create("other");
  ASSERT_GT(other, 0);
  const long shoulder = Joint("GSR");  // no strength data
  tMatrixNxM empty_rows{0, 5, one->a};
  tMatrixNxM negative_rows{-1, 5, one->a};
  tMatrixNxM negative_columns{1, -3, one->a};
  struct Case {
    const char* what;
    long manikin, joint;
    tMatrixNxM* grid;
    long expected;
  };
  const Case cases[] = {
      {"0 x 5", man_, hip, &empty_rows, KVSERR_INVALID_PARAMETER},
      {"-1 x 5", man_, hip, &negative_rows, KVSERR_INVALID_PARAMETER},
      {"1 x -3", man_, hip, &negative_columns, KVSERR_INVALID_PARAMETER},
      {"another manikin's joint", man_, Joint("GHUR", other), one, KVSERR_NOT_THAT_MANIKIN},
      {"a body point that is no joint", man_, 12345, one, KVSERR_INVALID_JOINT_ID},
      {"no strength data", man_, shoulder, one, KVSERR_INVALID_PARAMETER},
      {"unknown manikin", man_ + 100, hip, one, KVSERR_NO_ACTIVE_MANIKIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    weight = receding = {-7, -7, -7};
    maximum = largest = -7;
    one->a[0][0] = -7;
    EXPECT_EQ(
        KVS_GetJointMoments(c.manikin, c.joint, &weight, &receding, c.grid, &maximum, &largest),
        c.expected);
    // Nothing is written on failure.
    EXPECT_EQ(weight.x, -7);
    EXPECT_EQ(receding.z, -7);
    EXPECT_EQ(maximum, -7);
    EXPECT_EQ(largest, -7);
    EXPECT_EQ(one->a[0][0], -7);
  }
  // Null pointers in argument order.
  EXPECT_EQ(KVS_GetJointMoments(man_, hip, nullptr, &receding, one, &maximum, &largest),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetJointMoments(man_, hip, &weight, &receding, nullptr, &maximum, &largest),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetJointMoments(man_, hip, &weight, &receding, one, &maximum, nullptr),
            KVSERR_NULL_POINTER);
  MAT_FreeMatrixNxM(one);
}

// The standing Man against the published torque model the strength files
// are made from (the men of the age group his typology's group takes, active
// torque at rest, times his own weight and stature): his maximum moment
// about a load on a joint's axis is the model's moment of the direction that
// answers the load, read here from the source tables.
class KvsStandingStrengthTest : public KvsMassTest {
 protected:
  // N·mm: c1 W H cos(c2 (theta - c3)), never below 0; W the Man's weight,
  // H the stature of the typology's row "322".
  double ModelMoment(const std::string& joint, const std::string& direction, double degrees) {
    std::string age = NSKorvel::ForceAnalysis::strengthAgeGroup(ManikinOf(man_).getAgeGroup());
    if (age == "over65") age = ">65";
    std::map<std::string, double> c;
    for (const auto& row : korvel_test::ReadSourceTable("anderson2007_strength.csv")) {
      if (row.at("sex") == "male" && row.at("age_group_years") == age && row.at("joint") == joint &&
          row.at("direction") == direction) {
        c[row.at("parameter")] = std::stod(row.at("value"));
      }
    }
    double mass = 0;
    EXPECT_EQ(KVS_CalcBodyMass(man_, &mass), KVSERR_OK);
    const double stature = korvel_test::TypologyRow("Man18-70.typology", "322").at("KPH") / 1000;
    const double theta = degrees * 3.141592653589793 / 180;
    return 1000 * std::max(0.0, c.at("c1") * mass * 9.81 * stature *
                                    std::cos(c.at("c2") * (theta - c.at("c3"))));
  }
};

TEST_F(KvsStandingStrengthTest, MaximumIsThePublishedMomentThatAnswersTheLoad) {
  // Straight, the shank's weight (the foot's, forward of the ankle) must be
  // held by extending the knee; bent by 60° it swings back and must be held
  // by flexing.  The legs' and feet's centres lie forward of hips and
  // ankles: flexion and dorsiflexion hold them.  The knees flex about world
  // +y, hips and ankles about world -y.  The files bound only these axes:
  // the part of a load about another axis raises the maximum by |m| / |m_y|
  // (the hips' sideways part).
  struct Case {
    const char* joint;
    int axis;  // 1: the angle is the joint's y, 2: its z
    double angle;
    const char* model_joint;
    double model_angle;
    const char* direction;
    double flexion_y;  // world y of the flexion axis
  };
  const Case cases[] = {
      {"GKNR", 1, 0, "knee", 0, "extension", 1},
      {"GKNL", 1, 0, "knee", 0, "extension", 1},
      {"GKNR", 1, 60, "knee", 60, "flexion", 1},
      {"GKNL", 1, 60, "knee", 60, "flexion", 1},
      {"GHUR", 2, 0, "hip", 0, "flexion", -1},
      {"GHUL", 2, 0, "hip", 0, "flexion", -1},
      {"GHUR", 2, 90, "hip", 90, "flexion", -1},
      {"GSPR", 2, 90, "ankle", 0, "flexion", -1},  // dorsiflexion at the neutral foot
      {"GSPL", 2, 90, "ankle", 0, "flexion", -1},
  };
  tMatrixNxM* one = MAT_AllocMatrixNxM(1, 1);
  ASSERT_NE(one, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.joint) + " " + std::to_string(c.angle));
    long joint = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, c.joint, &joint), KVSERR_OK);
    t3DAngle rest{};
    ASSERT_EQ(KVS_GetJointAngles(man_, joint, &rest), KVSERR_OK);
    t3DAngle angles = {rest[0], rest[1], rest[2]};
    angles[c.axis] = c.angle;
    ASSERT_EQ(KVS_MoveJoint(man_, joint, &angles, AM_ABSOLUTE), KVSERR_OK);
    t3DVector weight{}, receding{};
    double maximum = 0, largest = 0;
    ASSERT_EQ(KVS_GetJointMoments(man_, joint, &weight, &receding, one, &maximum, &largest),
              KVSERR_OK);
    const Vector3d w = Of(weight);
    ASSERT_GT(std::abs(w.y()), 100.0);
    EXPECT_NEAR(w.z(), 0.0, 1e-9 * w.length());
    EXPECT_STREQ(w.y() * c.flexion_y > 0 ? "flexion" : "extension", c.direction);

    const double expected = ModelMoment(c.model_joint, c.direction, c.model_angle);
    const double other =
        ModelMoment(c.model_joint, std::string(c.direction) == "flexion" ? "extension" : "flexion",
                    c.model_angle);
    ASSERT_GT(std::abs(expected - other), 0.05 * expected);  // the two limits tell apart
    ASSERT_TRUE(std::isfinite(maximum));
    // The kernel measures the Man's stature; the row gives it to 0.1 %.
    EXPECT_NEAR(maximum, expected * w.length() / std::abs(w.y()), 1e-3 * maximum);

    ASSERT_EQ(KVS_MoveJoint(man_, joint, &rest, AM_ABSOLUTE), KVSERR_OK);
  }
  MAT_FreeMatrixNxM(one);
}

// ------------------------------------------------------- maximum force

TEST_F(KvsForcesTest, MaxForceEntriesAreTheLoadMomentsAtThePassiveForce) {
  const long hip = Joint("GHUR"), foot = Forefoot();
  const t3DVector direction{0.6, 0.4, -2.0};
  const Vector3d u = Of(direction) / Of(direction).length();
  double passive = -1, active = -1;
  t3DVector force{};
  long count = -1;
  tMaxForceJointMoment* entries = nullptr;
  ASSERT_EQ(
      KVS_GetMaxForce(man_, hip, foot, &direction, &passive, &active, &force, &count, &entries),
      KVSERR_OK);
  // The chain from the hip to the foot, in the chain's order.
  ASSERT_EQ(count, 3);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries[0].jointId, hip);
  EXPECT_EQ(entries[1].jointId, Joint("GKNR"));
  EXPECT_EQ(entries[2].jointId, Joint("GSPR"));
  EXPECT_GT(passive, 1.0);
  EXPECT_LT(passive, 10000.0);
  EXPECT_GE(active, 0.0);
  EXPECT_LE(active, passive);
  EXPECT_NEAR((Of(force) - u * (passive - active)).length(), 0.0, 1e-9 * passive);

  // Each entry (N·m) is the weight moment plus the force's moment, in the
  // same order as the weights: (u F) x (p - j).  No joint is loaded beyond
  // its maximum, and the weakest is at it (the search stops within 0.5 %).
  const Vector3d p = Position(foot);
  double highest_ratio = 0;
  for (long i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const Vector3d lever = p - Position(entries[i].jointId);
    const Vector3d expected = WeightMoment(entries[i].jointId) + ((u * passive) ^ lever);
    EXPECT_NEAR((Of(entries[i].moment) * 1000.0 - expected).length(), 0.0,
                1e-9 * expected.length());
    NSKorvel::NSInterface::IForceAnalysis analysis(ManikinOf(man_), 0);
    NSKorvel::NSInterface::IJoint joint = Facade(entries[i].jointId);
    EXPECT_DOUBLE_EQ(entries[i].maxMoment * 1000.0, analysis.getMaximumMoment(joint, expected));
    const double ratio = Of(entries[i].moment).length() / entries[i].maxMoment;
    EXPECT_LE(ratio, 1.0 + 1e-9);
    highest_ratio = std::max(highest_ratio, ratio);
  }
  EXPECT_GE(highest_ratio, 0.995);
  MemFreeF2(&entries, "test", 0);
  EXPECT_EQ(entries, nullptr);

  // A direction whose length overflows a double gives the same forces.
  const double k = 8.5e307;
  const t3DVector huge{direction.x * k, direction.y * k, direction.z * k};
  ASSERT_FALSE(std::isfinite(Of(huge).length()));
  double passive2 = -1, active2 = -1;
  ASSERT_EQ(KVS_GetMaxForce(man_, hip, foot, &huge, &passive2, &active2, &force, &count, &entries),
            KVSERR_OK);
  EXPECT_DOUBLE_EQ(passive2, passive);
  EXPECT_DOUBLE_EQ(active2, active);
  MemFreeF2(&entries, "test", 0);
}

TEST_F(KvsForcesTest, MaxForceFailuresWriteNothing) {
  const long hip = Joint("GHUR"), foot = Forefoot();
  const long other = Create("other");
  ASSERT_GT(other, 0);
  const long other_hip = Joint("GHUR", other), other_foot = Forefoot(other);
  long toe = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PFSR", &toe), KVSERR_OK);
  const long ankle = Joint("GSPR");
  long knee_point = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GKNR", &knee_point), KVSERR_OK);
  const t3DVector down{0, 0, -1};
  const t3DVector zero{0, 0, 0};
  const t3DVector tiny{1e-8, 0, 0};
  const t3DVector not_a_number{0, std::nan(""), -1};
  const t3DVector infinite{0, 0, -HUGE_VAL};
  struct Case {
    const char* what;
    long joint, point;
    const t3DVector* direction;
    long expected;
  };
  const Case cases[] = {
      {"zero direction", hip, foot, &zero, KVSERR_INVALID_DIRECTION_VECTOR},
      {"direction shorter than 1e-7", hip, foot, &tiny, KVSERR_INVALID_DIRECTION_VECTOR},
      {"direction not a number", hip, foot, &not_a_number, KVSERR_INVALID_DIRECTION_VECTOR},
      {"infinite direction", hip, foot, &infinite, KVSERR_INVALID_DIRECTION_VECTOR},
      {"chain without joints", ankle, knee_point, &down, KVSERR_INVALID_ELEMENT_CHAIN_TYPE},
      // Beyond the forefoot joint, for which the data hold nothing.
      {"a joint without strength data", hip, toe, &down, KVSERR_UNSPECIFIED_ERROR},
      {"another manikin's joint", other_hip, foot, &down, KVSERR_NOT_THAT_MANIKIN},
      {"another manikin's point", hip, other_foot, &down, KVSERR_NOT_THAT_MANIKIN},
      {"no joint", 12345, foot, &down, KVSERR_INVALID_JOINT_ID},
      {"a point that is no joint", toe, foot, &down, KVSERR_INVALID_JOINT_ID},
      {"no body point", hip, 12345, &down, KVSERR_UNSPECIFIED_ERROR},
  };
  tMaxForceJointMoment sentinel{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double passive = -7, active = -7;
    t3DVector force{-7, -7, -7};
    long count = -7;
    tMaxForceJointMoment* entries = &sentinel;
    EXPECT_EQ(KVS_GetMaxForce(man_, c.joint, c.point, c.direction, &passive, &active, &force,
                              &count, &entries),
              c.expected);
    EXPECT_EQ(passive, -7);
    EXPECT_EQ(active, -7);
    EXPECT_EQ(force.x, -7);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(entries, &sentinel);
  }
  double passive, active;
  t3DVector force;
  long count;
  tMaxForceJointMoment* entries;
  EXPECT_EQ(KVS_GetMaxForce(man_, hip, foot, nullptr, &passive, &active, &force, &count, &entries),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetMaxForce(man_, hip, foot, &down, &passive, &active, &force, &count, nullptr),
            KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_GetMaxForce(man_, hip, foot, &down, &passive, &active, &force, &count, &entries),
            KVSERR_NOT_INITIALIZED);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

TEST(KvsForceDebugLevel, FromTheEnvironment) {
  struct Case {
    const char* value;  // null: unset
    int level;
  };
  const Case cases[] = {{nullptr, 0}, {"3", 3},    {" 2 ", 2}, {"0", 0},
                        {"-1", -1},   {"high", 1}, {"", 1},    {"2x", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    korvel_test::ScopedEnv env("KORVEL_FORCE_ANALYSIS_DEBUG_LEVEL", Optional(c.value));
    EXPECT_EQ(kvs_force_analysis_debug_level(), c.level);
  }
}

// A level above 0 prints the analysis's intermediate forces; none prints
// nothing.
TEST_F(KvsForcesTest, DebugLevelPrintsTheIntermediateForces) {
  const long hip = Joint("GHUR"), foot = Forefoot();
  const t3DVector down{0, 0, -1};
  for (const char* value : {static_cast<const char*>(nullptr), "0", "verbose"}) {
    SCOPED_TRACE(value ? value : "(unset)");
    korvel_test::ScopedEnv env("KORVEL_FORCE_ANALYSIS_DEBUG_LEVEL", Optional(value));
    double passive, active;
    t3DVector force;
    long count = 0;
    tMaxForceJointMoment* entries = nullptr;
    ::testing::internal::CaptureStdout();
    const long result =
        KVS_GetMaxForce(man_, hip, foot, &down, &passive, &active, &force, &count, &entries);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, KVSERR_OK);
    MemFreeF2(&entries, "test", 0);
    const bool traced = out.find("maxPassForce = ") != std::string::npos;
    EXPECT_EQ(traced, value != nullptr && std::string(value) == "verbose") << out;
  }
}

}  // namespace KORVEL_UNITY_ID
