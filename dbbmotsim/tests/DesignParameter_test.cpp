// Design parameters on a fixture store (role resolution, every formula, the
// angle of lines and of a point and a plane, overwriting) and the joint
// groups of the installed group file and of written files.
#include "dbbmotsim/DesignParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/JointGroupHandler.h"
#include "dbbmotsim/TrajectorySample.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_fixtures.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::DesignParameter;
using NSAnimCore::JointGroupHandler;

// Checks how design parameters turn two task object roles into a number, and how joint group names
// turn into joints. The first fixture builds points, lines and a plane in the store, a map from
// roles to object names, and a restriction that overrides one role; the tests resolve roles, then
// calculate values from lists of parameters. The second fixture works on the shared joint group
// handler, which it resets around a test because the groups come from a file found through
// KORVEL_RT.
class DesignParameters : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    store_.Fill();
    // With P at (1, 2, 3) the differences are 3, 4 and 0, so the distance is a whole 5 and the
    // axes can be told apart.
    const unsigned long q = korvel_test::MotionStore::Make(GT_POINT, "Q");
    ASSERT_EQ(set_point(q, 4, 6, 3), 0);
    // Two lines through the origin at 30 degrees in the xy plane.
    const t3DPoint o{0, 0, 0};
    const t3DVector dx{1, 0, 0}, d30{std::cos(M_PI / 6), std::sin(M_PI / 6), 0};
    ASSERT_EQ(set_Line(korvel_test::MotionStore::Make(GT_LINE, "LA"), &o, &dx), 0);
    ASSERT_EQ(set_Line(korvel_test::MotionStore::Make(GT_LINE, "LB"), &o, &d30), 0);
    geometry_ = {{"first", "P"}, {"second", "Q"}, {"lineA", "LA"}, {"lineB", "LB"},
                 {"plane", "E"}, {"empty", ""},   {"bound", "E"}};
    // The role "bound" is mapped to the plane E above and to the point Q here, so the answer shows
    // which map was used.
    restrictions_ = {{"bound", {"Q", true}}};
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  korvel_test::MotionStore store_;
  NSAnimCore::tEnvironmentMap geometry_;
  NSAnimCore::tRestrictionMap restrictions_;
};

TEST_F(DesignParameters, RolesResolveWithTheRestrictionEntryWinning) {
  std::string name;
  EXPECT_TRUE(AC_ResolveTaskObjectName(restrictions_, "first", geometry_, name));
  EXPECT_EQ(name, "P");
  EXPECT_TRUE(AC_ResolveTaskObjectName(restrictions_, "bound", geometry_, name));
  EXPECT_EQ(name, "Q");
  // A role mapped to an empty object name counts as unresolved, like a role that is in neither
  // map.
  EXPECT_FALSE(AC_ResolveTaskObjectName(restrictions_, "empty", geometry_, name));
  EXPECT_FALSE(AC_ResolveTaskObjectName(restrictions_, "nobody", geometry_, name));
  t3DPoint p{};
  std::string resolved;
  // A position can be read because the restriction leads to Q (4, 6, 3) instead of the plane.
  ASSERT_TRUE(AC_GetTaskObjectPosition("bound", geometry_, restrictions_, p, &resolved));
  EXPECT_EQ(resolved, "Q");
  EXPECT_DOUBLE_EQ(p.x, 4);
  EXPECT_DOUBLE_EQ(p.y, 6);
  // The argument for the resolved name may be left out.
  EXPECT_FALSE(AC_GetTaskObjectPosition("nobody", geometry_, restrictions_, p));
}

TEST_F(DesignParameters, EveryFormulaOfTwoPoints) {
  const struct {
    const char* formula;
    double value;
  } cases[] = {{"DIST", 5},    {"DIST_X", 3},  {"DIST_Y", 4}, {"DIST_Z", 0},
               {"DIST_XY", 5}, {"DIST_XZ", 3}, {"DIST_YZ", 4}};
  // The list holds raw pointers, so the objects live behind unique_ptr: their addresses stay the
  // same when this vector grows.
  std::vector<std::unique_ptr<DesignParameter>> owned;
  std::vector<const DesignParameter*> list;
  for (const auto& c : cases) {
    owned.push_back(std::make_unique<DesignParameter>(c.formula, "first", "second", c.formula));
    list.push_back(owned.back().get());
  }
  // Formula names are case sensitive: "dist" is as unknown as "VOLUME".
  for (const char* other : {"dist", "VOLUME"}) {
    owned.push_back(std::make_unique<DesignParameter>(other, "first", "second", other));
    list.push_back(owned.back().get());
  }
  // A distance with an unresolved role stores no entry, unlike an angle, which stores 0.
  owned.push_back(std::make_unique<DesignParameter>("MISSING", "first", "nobody", "DIST"));
  list.push_back(owned.back().get());
  // The old entry must be gone afterwards; if it stayed, the size below would be 8 instead of 7.
  NSAnimCore::tDesignValues values{{"stale", 1.0}};
  AC_CalculateDesignParameters(values, geometry_, restrictions_, list);
  EXPECT_EQ(values.size(), 7u);  // built anew; "dist", "VOLUME" and "MISSING" store nothing
  for (const auto& c : cases) EXPECT_NEAR(values.at(c.formula), c.value, 1e-9) << c.formula;
  double value = -1;
  // The lookup goes by parameter name, which equals the formula here only because the loop above
  // passes the same string for both.
  EXPECT_TRUE(AC_GetDesignParameterValue("DIST_Y", geometry_, restrictions_, list, value));
  EXPECT_NEAR(value, 4, 1e-9);
  // "dist" is a parameter in the list whose formula yields nothing, "NONE" is no parameter at all;
  // both give false.
  EXPECT_FALSE(AC_GetDesignParameterValue("dist", geometry_, restrictions_, list, value));
  EXPECT_FALSE(AC_GetDesignParameterValue("NONE", geometry_, restrictions_, list, value));
}

TEST_F(DesignParameters, AnglesAlwaysStoreAndALaterNameOverwrites) {
  const DesignParameter lines("A", "lineA", "lineB", "ANGLE");
  const DesignParameter pointPlane("B", "first", "plane", "ANGLE");
  // The first role is in neither map, yet an entry with the value 0 is expected, so a 0 can mean
  // unresolved as well as parallel.
  const DesignParameter unbound("C", "nobody", "lineB", "ANGLE");
  const DesignParameter first("D", "first", "second", "DIST_X");
  // Same name as the one before: DIST_X gives 3, then DIST_Y gives 4, and the order of the list
  // decides that 4 remains.
  const DesignParameter later("D", "first", "second", "DIST_Y");
  NSAnimCore::tDesignValues values;
  AC_CalculateDesignParameters(values, geometry_, restrictions_,
                               {&lines, &pointPlane, &unbound, &first, &later});
  EXPECT_NEAR(values.at("A"), 30, 1e-9);
  EXPECT_EQ(values.at("B"), 0);
  EXPECT_EQ(values.at("C"), 0);
  EXPECT_NEAR(values.at("D"), 4, 1e-9);
}

TEST(DesignParameterReading, AttributesInOrderAndEachRequired) {
  motion_test::ModelXml xml(
      "<DESIGN_PARAMETER ParameterName=\"H\" ObjectName1=\"a\" ObjectName2=\"b\" "
      "Formula=\"DIST_Z\"/>");
  const DesignParameter p(xml.node());
  EXPECT_EQ(p.getParameterName(), "H");
  EXPECT_EQ(p.getObjectName1(), "a");
  EXPECT_EQ(p.getObjectName2(), "b");
  EXPECT_EQ(p.getFormula(), "DIST_Z");
  motion_test::ModelXml missing(
      "<DESIGN_PARAMETER ParameterName=\"H\" ObjectName1=\"a\" ObjectName2=\"b\"/>");
  // Without the Formula attribute the constructor throws the XML exception rather than leaving the
  // formula empty.
  EXPECT_THROW(DesignParameter{missing.node()}, NS_XMLInputOutput::XMLInputOutputException);
}

class JointGroups : public kvs_test::KvsSession {
 protected:
  void SetUp() override { JointGroupHandler::resetInstanceForTesting(); }
  void TearDown() override { JointGroupHandler::resetInstanceForTesting(); }
};

TEST_F(JointGroups, TheInstalledFileExpandsOnTheStandardMan) {
  // Set before the first use of the handler, since the group file is looked up below this
  // directory.
  korvel_test::ScopedEnv rt("KORVEL_RT", korvel_test::SourceDir() + "/runtime");
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  const std::set<std::string> neck = AC_GetJointsOfGroup("NECK");
  EXPECT_EQ(neck, (std::set<std::string>{"GHH", "GKH"}));
  EXPECT_TRUE(AC_GetJointsOfGroup("NO_GROUP").empty());
  // Every joint of every group is a joint of the standard Man.
  for (const char* group : {"SPINE", "NECK", "RIGHT_ARM", "LEFT_ARM", "RIGHT_LEG", "LEFT_LEG",
                            "RIGHT_FINGERS", "LEFT_FINGERS"}) {
    const std::set<std::string> joints = AC_GetJointsOfGroup(group);
    EXPECT_FALSE(joints.empty()) << group;
    // A misspelt joint in the installed file would show up here as a name the kernel cannot map.
    for (const std::string& joint : joints) {
      long id = 0;
      EXPECT_EQ(KVS_MapName2Id(man, MPM_JOINT, joint.c_str(), &id), KVSERR_OK) << joint;
    }
  }
  std::set<std::string> expected = neck;
  expected.insert("GELR");
  // NECK is replaced by its two joints, GELR is kept as a joint of the man, and NOJOINT, neither
  // group nor joint, is dropped, which leaves three names.
  EXPECT_EQ(AC_ExpandJointGroups(man, {"NECK", "GELR", "NOJOINT"}), expected);
  // The free function turns the invalid manikin id into an empty set, while the handler called
  // directly below raises error 44.
  EXPECT_TRUE(AC_ExpandJointGroups(0, {"NECK"}).empty());
  try {
    JointGroupHandler::getInstance().expandJointGroups(0, {"NECK"});
    ADD_FAILURE();
  } catch (const NSAnimCore::BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 44);
    EXPECT_EQ(e.getMessage(), "Invalid manikin ID");
  }
}

TEST_F(JointGroups, FirstGroupOfANameWinsAndAMissingFileIsRetried) {
  korvel_test::TempDir dir;
  korvel_test::ScopedEnv rt("KORVEL_RT", dir.path());
  EXPECT_THROW(JointGroupHandler::getInstance(), NS_XMLInputOutput::XMLInputOutputException);
  // The free function also hides the missing file behind an empty set.
  EXPECT_TRUE(AC_GetJointsOfGroup("G").empty());
  // The failed attempts leave no handler behind, so once the file exists the next call reads it
  // without a reset.
  std::filesystem::create_directories(dir.path() + "/dbbmotsim/misc");
  dir.write("dbbmotsim/misc/JointGroups.xml",
            "<?xml version=\"1.0\"?><R><VersionInfoNode VERSION=\"1\" REVISION=\"0\" "
            "PATCHLVL=\"0\"/><G><GROUP Name=\"G\"><JOINT Name=\"A\"/><JOINT Name=\"B\"/></GROUP>"
            "<GROUP Name=\"G\"><JOINT Name=\"C\"/></GROUP><GROUP Name=\"E\"/></G></R>");
  // The second group G is ignored, not merged: C does not appear.
  EXPECT_EQ(AC_GetJointsOfGroup("G"), (std::set<std::string>{"A", "B"}));
  EXPECT_TRUE(AC_GetJointsOfGroup("E").empty());
}

}  // namespace KORVEL_UNITY_ID
