// The motion database file: the load results and their texts, the model
// parts and their order, joined actions, the frozen posture, deep clones;
// the manikin task backup with the reference skin points; a selection on
// the shipped database, and its reaches played.
#include "dbbmotsim/MotionDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlRestrictionRule.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/KeyFrameInterpretation.h"
#include "dbbmotsim/LimitRestrictionRule.h"
#include "dbbmotsim/ManikinTaskBackup.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/MotionSelectionExtraction.h"
#include "dbbmotsim/MotionSelectionKern.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/PelvisRestriction.h"
#include "dbbmotsim/PostureRestriction.h"
#include "dbbmotsim/TargetRestrictionRule.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_fixtures.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSAnimCore;

// Checks the motion database from hand-built XML up to the shipped files and motions. Model and
// Database assemble XML text, Load turns a path into a Loaded, and the load tests compare its
// code, error text and contents. The selection tests place a seat and a target point, turn the
// model's rules into restrictions with the task, and hand both to AC_SelectReferenceMotion through
// an extraction. Their fixtures call KGS_Init before anything else and drop the database before
// KGS_End. The reach tests need no database object: they take motion files and pose them frame by
// frame on a manikin.
std::string Model(const std::string& description, const std::string& extra = "",
                  const std::string& omit = "") {
  std::string m = "<MOTION_MODEL Description='" + description + "'>";
  // ModelPartsAndOrder relies on details of this table: RIGHT_HAND is listed twice and so is the
  // SPEED range, and the task definition writes the control rule before the target and limit
  // rules. Changing a part here changes what that test has to expect.
  const std::pair<const char*, const char*> parts[] = {
      {"MOTION_SELECTION",
       "<MOTION_SELECTION><DATABASE_ACCESS Path='reach' FileExtension='csv' "
       "FrameDuration='0.04'/><OBJECTIVE Table='trials' Name='X' Optimum='MIN'/>"
       "</MOTION_SELECTION>"},
      {"SPECIFICATION_CALCULATION_PROCESS",
       "<SPECIFICATION_CALCULATION_PROCESS><REFERENCE_MOTION_GENERATION "
       "SelectionKernel='MOTION_SELECTION' PercentageProgress='40'/>"
       "</SPECIFICATION_CALCULATION_PROCESS>"},
      {"STRATEGY_RANGE",
       "<STRATEGY_RANGE><STRATEGY Name='RIGHT_HAND'/><STRATEGY Name='RIGHT_HAND'/>"
       "</STRATEGY_RANGE>"},
      {"SUBSTRATEGY_RANGE",
       "<SUBSTRATEGY_RANGE Type='SPEED'><SUBSTRATEGY Name='NORMAL'/></SUBSTRATEGY_RANGE>"
       "<SUBSTRATEGY_RANGE Type='SPEED'><SUBSTRATEGY Name='NORMAL'/></SUBSTRATEGY_RANGE>"},
      {"ENVIRONMENTAL_DEFINITION",
       "<ENVIRONMENTAL_DEFINITION><GEOMETRY ObjectDescription='Target' ObjectName='TARGET'/>"
       "<GEOMETRY ObjectDescription='Seat' ObjectName='SEAT'/></ENVIRONMENTAL_DEFINITION>"},
      {"TASK_DEFINITION",
       "<TASK_DEFINITION>"
       "<CONTROL_RESTRICTION KeyFrameName='END' BodyPointName='B'>"
       "<COMPONENT Constant='1' Coordinate='X'/></CONTROL_RESTRICTION>"
       "<TARGET_RESTRICTION KeyFrameName='END' RestrictionName='reach' BodyPointName='HAND_R' "
       "ObjectDescription='o' TaskDescription='t'/>"
       "<LIMIT_RESTRICTION KeyFrameName='K' BodyPointName='P' ObjectDescription='o' "
       "TaskDescription='t' LimitDistance='12.5' LimitDirection='0, 1, 0'/>"
       "</TASK_DEFINITION>"},
      {"ADDITIONAL_RESTRICTIONS", "<ADDITIONAL_RESTRICTIONS/>"},
      {"DESIGN_PARAMETER_CALCULATION",
       "<DESIGN_PARAMETER_CALCULATION><DESIGN_PARAMETER ParameterName='D' ObjectName1='TARGET' "
       "ObjectName2='SEAT' Formula='DIST'/></DESIGN_PARAMETER_CALCULATION>"},
  };
  // The comparison is with the whole element name, so "TASK_DEFINITION" drops just that part, and
  // a name that is not in the table drops none. The remaining parts keep the order of the table.
  for (const auto& part : parts)
    if (omit != part.first) m += part.second;
  // The extra text lands inside the model element, behind the standard parts, so a test can add a
  // further part such as CONTROL_POINT_DEFINITION.
  return m + extra + "</MOTION_MODEL>";
}

// Puts the same root, version node and MOTION_DATABASE element around the actions of each case. As
// good.xml loads with this frame, a case that fails with it fails because of its actions.
std::string Database(const std::string& actions) {
  return "<?xml version='1.0'?>\n<KORVELMotionDatabase>"
         "<VersionInfoNode VERSION='1' REVISION='0' PATCHLVL='0'/>"
         "<MOTION_DATABASE>" +
         actions + "</MOTION_DATABASE></KORVELMotionDatabase>";
}

// Outcome of one load. The result starts at -1, a value none of the load cases expects, and the
// unique_ptr deletes the database together with this object, so references taken from it must not
// outlive it.
struct Loaded {
  int result = -1;
  std::unique_ptr<MotionDatabase> database;
  std::string error;
};

Loaded Load(const std::string& path) {
  Loaded l;
  // Starting from a non-null pointer shows whether a failing load clears it. With a null start, a
  // load that never touched the pointer would look the same as one that sets it to null.
  MotionDatabase* database = reinterpret_cast<MotionDatabase*>(&l);  // must be reset
  l.result = LoadMotionDatabase(path, database, l.error);
  // Takes over ownership of what the load returned, or stays empty when the load failed and set
  // the pointer to null.
  l.database.reset(database);
  return l;
}

class MotionDatabases : public kvs_test::KvsSession {
 protected:
  korvel_test::TempDir temp_;
};

// Runs a table of files through Load. Code 25 stands for an empty path, 26 for a file that is not
// there and 27 for content that cannot be used. Only 27 comes in two forms: without a text when
// the XML itself is broken, and with the model reading text when the XML parses but an action or
// model in it is incomplete. In bad_model.xml the first action is complete and the second is not,
// and still no database comes back: one faulty model fails the whole load.
TEST_F(MotionDatabases, LoadResults) {
  const std::string faulty = "Exception occurred while motion model reading nodes!";
  const struct {
    const char* name;
    std::string content;  // "" for no file
    int result;
    std::string error;
  } cases[] = {
      {"", "", 25, ""},
      {"missing.xml", "", 26, std::strerror(ENOENT)},
      {"broken.xml", "<not xml", 27, ""},
      {"no_actions.xml", Database(""), 27, faulty},
      {"no_models.xml", Database("<ACTION Name='REACH'/>"), 27, faulty},
      {"no_task.xml",
       Database("<ACTION Name='R'>" + Model("m", "", "TASK_DEFINITION") + "</ACTION>"), 27, faulty},
      {"no_strategies.xml",
       Database("<ACTION Name='R'>" + Model("m", "", "STRATEGY_RANGE") + "</ACTION>"), 27, faulty},
      {"bad_model.xml",
       Database("<ACTION Name='R'>" + Model("m") + "</ACTION><ACTION Name='S'>" +
                Model("m", "", "DESIGN_PARAMETER_CALCULATION") + "</ACTION>"),
       27, faulty},
      {"good.xml", Database("<ACTION Name='R'>" + Model("m") + "</ACTION>"), 0, ""},
  };
  for (const auto& c : cases) {
    std::string path;
    // A case with a name but without content gets a path in the temporary directory at which
    // nothing is written, which produces the missing file. The unnamed case keeps the path empty.
    if (*c.name) path = c.content.empty() ? temp_.file(c.name) : temp_.write(c.name, c.content);
    const Loaded l = Load(path);
    EXPECT_EQ(l.result, c.result) << c.name;
    EXPECT_EQ(l.error, c.error) << c.name;
    // A database exists exactly when the result is 0, so a failed load must not leave a
    // half-filled one behind.
    EXPECT_EQ(l.database != nullptr, c.result == 0) << c.name;
  }
}

// The REACH action appears twice with GRASP between them, and its second occurrence holds two
// models. The load has to join them under one key, which gives two actions in the map and three
// REACH models.
TEST_F(MotionDatabases, ModelPartsAndOrder) {
  const std::string path = temp_.write(
      "db/MotionDatabase.xml",
      Database("<ACTION Name='REACH'>" + Model("first") + "</ACTION><ACTION Name='GRASP'>" +
               Model("other") + "</ACTION><ACTION Name='REACH'>" + Model("second") +
               Model("third",
                     "<CONTROL_POINT_DEFINITION><CONTROL_POINT BodyPointName='B'>"
                     "<C Coordinate='W'/></CONTROL_POINT></CONTROL_POINT_DEFINITION>") +
               "</ACTION>"));
  const Loaded l = Load(path);
  ASSERT_EQ(l.result, 0) << l.error;
  const auto& actions = l.database->getActions();
  ASSERT_EQ(actions.size(), 2u);
  const auto& reach = actions.at("REACH");
  ASSERT_EQ(reach.size(), 3u);
  // Document order across the joined actions.
  EXPECT_EQ(reach[0]->getDescription(), "first");
  EXPECT_EQ(reach[1]->getDescription(), "second");
  EXPECT_EQ(reach[2]->getDescription(), "third");
  // The control point's only component has Coordinate 'W' and no other attribute. The point is
  // left out, but the load still returns 0 and keeps the model, unlike a missing standard part,
  // which fails the load.
  EXPECT_TRUE(reach[2]->getControlPointDefinition().empty());  // the faulty point dropped

  const MotionModel& m = *reach[0];
  // The base directory is the directory of the database file and keeps its trailing slash, so
  // relative paths can be appended to it directly.
  EXPECT_EQ(m.getBaseDirectory(), temp_.path() + "/db/");
  // The two equal strategies collapse into one because the range is a set. The two equal SPEED
  // ranges below both survive, since sub-strategies are kept in a multimap. Strategy names are
  // compared with case.
  EXPECT_EQ(m.getStrategyRange(), (std::set<std::string>{"RIGHT_HAND"}));
  EXPECT_TRUE(m.hasStrategy("RIGHT_HAND"));
  EXPECT_FALSE(m.hasStrategy("right_hand"));
  EXPECT_EQ(m.getSubStrategyRanges().count("SPEED"), 2u);
  EXPECT_TRUE(m.hasSubStrategyRange("SPEED"));
  EXPECT_FALSE(m.hasSubStrategyRange("HAND"));
  ASSERT_EQ(m.getEnvironmentalDefinition().size(), 2u);
  EXPECT_EQ(m.getEnvironmentalDefinition()[1].objectName, "SEAT");
  EXPECT_EQ(m.getModelKernel(), "MOTION_SELECTION");
  EXPECT_EQ(m.getMotionSelection().getDatabaseAccess()->getPath(), "reach");
  ASSERT_EQ(m.getDesignParameter().size(), 1u);
  ASSERT_EQ(m.getRestrictionRules().size(), 3u);
  // The rules are ordered by kind and not by their place in the document: target, limit, control,
  // although the XML has the control rule first. Code that addresses rules by index depends on
  // this.
  EXPECT_NE(dynamic_cast<const TargetRestrictionRule*>(m.getRestrictionRules()[0]), nullptr);
  EXPECT_NE(dynamic_cast<const LimitRestrictionRule*>(m.getRestrictionRules()[1]), nullptr);
  EXPECT_NE(dynamic_cast<const ControlRestrictionRule*>(m.getRestrictionRules()[2]), nullptr);

  // A clone owns copies of every part.
  std::unique_ptr<MotionModel> copy(m.clone());
  EXPECT_EQ(copy->getRestrictionRules().size(), 3u);
  // A clone that merely copied the pointers would pass the size check above, so the addresses are
  // compared as well. The values read afterwards show that the copies carry the content too.
  EXPECT_NE(copy->getRestrictionRules()[0], m.getRestrictionRules()[0]);
  EXPECT_NE(copy->getDesignParameter()[0], m.getDesignParameter()[0]);
  EXPECT_EQ(copy->getDesignParameter()[0]->getFormula(), "DIST");
  EXPECT_EQ(copy->getMotionSelection().getObjective()->getTable(), "trials");
}

// The XML names just a key frame and no angles. The load fills in the posture of the active
// manikin and turns the one element into a restriction for each joint of the snapshot.
TEST_F(MotionDatabases, PostureRestrictionFreezesTheActiveManikin) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  // This has to come before Load, because the posture is taken while the file is read. The
  // snapshot below is read from the same manikin so that its size can be compared with the number
  // of restrictions.
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  tVector3 position{};
  PostureRestriction::tJointAngleMap joints;
  ASSERT_EQ(AC_ReadPostureSnapshot(man, position, joints), 0);
  ASSERT_TRUE(joints.count("GHZ"));
  std::string model = Model("m");
  // 26 is the length of the empty ADDITIONAL_RESTRICTIONS element searched for, so the replacement
  // covers it exactly. If the text in Model changes, this number has to follow.
  model.replace(model.find("<ADDITIONAL_RESTRICTIONS/>"), 26,
                "<ADDITIONAL_RESTRICTIONS><POSTURE_RESTRICTION KeyFrameName='START'/>"
                "</ADDITIONAL_RESTRICTIONS>");
  const Loaded l = Load(temp_.write("p.xml", Database("<ACTION Name='R'>" + model + "</ACTION>")));
  ASSERT_EQ(l.result, 0) << l.error;
  const auto& restrictions = l.database->getActions().at("R")[0]->getAdditionalRestrictions();
  // The total equals the number of joints in the snapshot although the first entry is a pelvis
  // restriction and the others are joint angle restrictions. The pelvis therefore stands in place
  // of one joint entry and is not an extra one.
  ASSERT_EQ(restrictions.size(), joints.size());
  EXPECT_NE(dynamic_cast<const PelvisRestriction*>(restrictions[0]), nullptr);
  for (size_t i = 1; i < restrictions.size(); ++i) {
    EXPECT_NE(dynamic_cast<const JointAngleRestriction*>(restrictions[i]), nullptr);
    EXPECT_EQ(restrictions[i]->getKeyFrameName(), "START");
  }
}

class TaskBackups : public kvs_test::KvsSession {};

// Returns the number of active skin points and writes the number of named ones through the
// pointer. A failing kernel call is reported as a test failure, but the caller still goes on with
// the values it has.
long SkinPointCount(long manikin, long* named) {
  long active = 0;
  EXPECT_EQ(KVS_GetNumSkinPoints(manikin, &active, named), KVSERR_OK);
  return active;
}

// Gives the manikin a fixation, an active skin point and a renamed one, lets a backup remove all
// three, and leaves the backup's scope by an exception. Two different points are used so that the
// active state and the user's name are checked independently of each other.
TEST_F(TaskBackups, StateComesBackAlsoAfterAnException) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  long id = 0;
  ASSERT_EQ(KVS_DefineFixRestri(man, "GHZ", 0, 0, 900, 0, "", 0, &id), KVSERR_OK);
  // One skin point active and another renamed by the user.
  tIDPointList list{};
  ASSERT_EQ(KVS_GetSkinPoints(man, &list), KVSERR_OK);
  ASSERT_GT(list.count, 2);
  // The ids are copied out first because the next call releases the list they stand in.
  const long firstId = list.ids[0], secondId = list.ids[1];
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_POINTS_AND_IDS);
  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(KVS_MapId2Name(man, MPM_SKINPOINT, firstId, OF_GENERIC, &first), KVSERR_OK);
  ASSERT_EQ(KVS_MapId2Name(man, MPM_SKINPOINT, secondId, OF_GENERIC, &second), KVSERR_OK);
  // The kernel's names are copied into strings before they are freed, as they are needed until the
  // end of the test.
  const std::string activePoint = first, renamedPoint = second;
  StrFreeF2(&first, __FILE__, __LINE__);
  StrFreeF2(&second, __FILE__, __LINE__);
  ASSERT_EQ(KVS_SetSkinPointState(man, SPAM_SPECIFIED, activePoint.c_str(), SPS_ACTIVE), KVSERR_OK);
  // The renaming call takes pointers to non-const characters, so both names are held in writable
  // strings.
  std::string oldName = renamedPoint, newName = "MYPOINT";
  ASSERT_EQ(KVS_ChgSkinPointNames(man, SPAM_SPECIFIED, SPO_SET, &oldName[0], &newName[0]),
            KVSERR_OK);
  long named = 0, count = 0, plus = 0;
  const long active = SkinPointCount(man, &named);
  ASSERT_EQ(active, 1);
  ASSERT_EQ(named, 1);
  ASSERT_EQ(KVS_GetNumRestrictions(man, RT_POINT_FIXATION, &count, &plus), KVSERR_OK);
  // Without at least one fixation before the backup, finding the same count afterwards would prove
  // nothing.
  ASSERT_GT(count, 0);
  try {
    // The constructor saves the state and clears it, which the zero counts below show. The
    // destructor puts it back: it runs while the exception unwinds this block, so everything
    // behind the catch already sees the restored manikin.
    ManikinTaskBackup backup(static_cast<int>(man));
    long n = 0, c = 0, p = 0;
    EXPECT_EQ(SkinPointCount(man, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(KVS_GetNumRestrictions(man, RT_POINT_FIXATION, &c, &p), KVSERR_OK);
    EXPECT_EQ(c, 0);
    throw std::runtime_error("part failed");
  } catch (const std::runtime_error&) {
  }
  long after = 0, c = 0, p = 0;
  // Equal counts alone could also come from other points, so the lines below look up the two
  // points by their generic names and check the state of one and the user's name of the other.
  EXPECT_EQ(SkinPointCount(man, &after), active);
  EXPECT_EQ(after, named);
  long state = 0, nameState = 0;
  char* individual = nullptr;
  ASSERT_EQ(KVS_GetSkinPointState(man, activePoint.c_str(), &state, &nameState, &individual),
            KVSERR_OK);
  StrFreeF2(&individual, __FILE__, __LINE__);
  EXPECT_EQ(state, SPS_ACTIVE);
  ASSERT_EQ(KVS_GetSkinPointState(man, renamedPoint.c_str(), &state, &nameState, &individual),
            KVSERR_OK);
  EXPECT_EQ(std::string(individual ? individual : ""), "MYPOINT");
  StrFreeF2(&individual, __FILE__, __LINE__);
  EXPECT_EQ(KVS_GetNumRestrictions(man, RT_POINT_FIXATION, &c, &p), KVSERR_OK);
  EXPECT_EQ(c, count);
}

// Three different refusals: 3 for a manikin that is neither man nor woman, 4 for a woman whose
// shoes do not fit the data set, and 2 for an id that does not belong to a manikin created here.
TEST_F(TaskBackups, ReferenceSkinPointsNeedManOrWomanWithPelko) {
  const long child = Create("Child", GENDER_CHILD, 0, AGE_CHILD, 2012, nullptr, 72);
  const long woman = Create("Woman", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  ASSERT_GT(child, 0);
  EXPECT_EQ(AC_LoadSkinPointDataSet(static_cast<int>(child)), 3);
  EXPECT_EQ(AC_LoadSkinPointDataSet(static_cast<int>(woman)), 4);
  EXPECT_EQ(AC_LoadSkinPointDataSet(987654), 2);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST_F(MotionDatabases, TheInstallationDatabaseLoads) {
  // The database is looked up below KORVEL_ROOT, so that variable has to be set before this test
  // runs.
  const std::string path =
      std::string(std::getenv("KORVEL_ROOT")) + "/runtime/dbbmotsim/database/MotionDatabase.xml";
  const Loaded l = Load(path);
  ASSERT_EQ(l.result, 0) << l.error;
  const auto& actions = l.database->getActions();
  ASSERT_EQ(actions.size(), 1u);
  ASSERT_EQ(actions.at("REACH").size(), 1u);
  const MotionModel& m = *actions.at("REACH")[0];
  EXPECT_EQ(m.getStrategyRange(), (std::set<std::string>{"RIGHT_HAND"}));
  // Comparing the whole multimap also rules out a second SPEED entry, which a lookup by key would
  // let through.
  EXPECT_EQ(m.getSubStrategyRanges(),
            (std::multimap<std::string, std::string>{{"SPEED", "NORMAL"}}));
  const auto roles = m.getEnvironmentalDefinition();
  ASSERT_EQ(roles.size(), 2u);
  EXPECT_EQ(roles[0].objectName, "TARGET");
  EXPECT_EQ(roles[1].objectName, "SEAT");
  // The installation model has no limit rule, so the control rule follows the target rule
  // directly, in the same order by kind as in the hand-built model.
  ASSERT_EQ(m.getRestrictionRules().size(), 2u);
  EXPECT_NE(dynamic_cast<const TargetRestrictionRule*>(m.getRestrictionRules()[0]), nullptr);
  EXPECT_NE(dynamic_cast<const ControlRestrictionRule*>(m.getRestrictionRules()[1]), nullptr);
  EXPECT_EQ(m.getDesignParameter().size(), 2u);
  EXPECT_EQ(m.getModelKernel(), "MOTION_SELECTION");
  EXPECT_EQ(m.getMotionSelection().getNeutralPrefix(), "N_");
  EXPECT_EQ(m.getBaseDirectory(), path.substr(0, path.rfind('/') + 1));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The installation's motion model over a small database of its format: six
// subjects, three targets each, one neutral motion per subject.
class InstallationSelection : public kvs_test::KvsSession {
 protected:
  // Builds the tables the model selects from, then the task that asks for a reach. KGS_Init comes
  // first, and the manikin must exist before the tables, because the subjects' measures are
  // derived from its own.
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    double height = 0, sitting = 0;
    ASSERT_EQ(AC_GetBodyMeasure(man_, "BODY_HEIGHT", height), 0);
    ASSERT_EQ(AC_GetBodyMeasure(man_, "SITTING_HEIGHT", sitting), 0);
    std::ostringstream subjects, trials, neutral;
    subjects << "Subject,Gender,BodyHeight,SittingHeight\n";
    trials << "Trial,Subject,TargetX,TargetY,TargetZ,Path,MotionFile\n";
    neutral << "Trial,Subject,Path,MotionFile\n";
    // dh is a subject's difference in body height from the manikin, and half of it is applied to
    // the sitting height. M05 is thus 110 shorter and sits 55 lower, while M50 has the manikin's
    // exact measures and its gender, which makes him the closest subject.
    const struct {
      const char* id;
      const char* gender;
      double dh;
    } people[] = {{"M05", "MALE", -110},   {"M50", "MALE", 0},      {"M95", "MALE", 110},
                  {"W05", "FEMALE", -230}, {"W50", "FEMALE", -130}, {"W95", "FEMALE", -20}};
    for (const auto& s : people) {
      subjects << s.id << "," << s.gender << "," << height + s.dh << "," << sitting + s.dh / 2
               << "\n";
      // For M50 and t = 1 the row reads M50_T1,M50,500,-200,450,M50,T1.xml. The subject's id
      // serves as the directory of his motions as well.
      for (int t = 0; t < 3; ++t)
        trials << s.id << "_T" << t << "," << s.id << "," << kTargets[t][0] << "," << kTargets[t][1]
               << "," << kTargets[t][2] << "," << s.id << ",T" << t << ".xml\n";
      neutral << "N_" << s.id << "," << s.id << "," << s.id << ",N.xml\n";
    }
    temp_.write("db/reach/subjects.csv", subjects.str());
    temp_.write("db/reach/trials.csv", trials.str());
    temp_.write("db/reach/N_trials.csv", neutral.str());
    // This placeholder brings the M50 directory into being before the motions are written into it.
    temp_.write("db/reach/M50/.keep", "");
    // Motion files exist for M50 alone. The other five subjects have table rows but no files, so
    // choosing one of them would lead to a motion that is not there.
    for (int t = 0; t < 3; ++t)
      korvel_test::WriteFixtureMotion(
          man_, temp_.file("db/reach/M50/T" + std::to_string(t) + ".xml"), 3, true);
    korvel_test::WriteFixtureMotion(man_, temp_.file("db/reach/M50/N.xml"), 2, true);
    const std::string root = std::getenv("KORVEL_ROOT");
    std::ifstream in(root + "/runtime/dbbmotsim/database/MotionDatabase.xml");
    std::ostringstream text;
    text << in.rdbuf();
    // The installation's XML is loaded from a copy in the temporary directory. The model's base
    // directory follows the place of the loaded file, so its relative path leads to the small
    // tables written above and not to the shipped ones.
    const Loaded l = Load(temp_.write("db/MotionDatabase.xml", text.str()));
    ASSERT_EQ(l.result, 0) << l.error;
    database_ = std::move(const_cast<Loaded&>(l).database);
    seat_ = korvel_test::MotionStore::Make(GT_POINT, "S");
    target_ = korvel_test::MotionStore::Make(GT_POINT, "T");
    ASSERT_EQ(set_point(seat_, 1000, 200, 300), 0);
    task_.action = "REACH";
    task_.strategy = "RIGHT_HAND";
    task_.subStrategies = {{"SPEED", "NORMAL"}};
    // The model's roles are tied to the stored points by name: TARGET is the point "T" and SEAT
    // the point "S". These names must match those given to MotionStore::Make.
    task_.environment = {{"TARGET", "T"}, {"SEAT", "S"}};
    task_.restrictions = {{"TARGET", {"T", true}}};
  }
  // Test data of the manikin goes first, then the database, and KGS_End closes last. This also
  // runs when SetUp stopped early, in which case the database pointer may still be empty, and
  // resetting it does nothing.
  void TearDown() override {
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
    database_.reset();
    EXPECT_EQ(KGS_End(), 0);
  }

  // Target positions relative to the seat point. The test adds the seat's coordinates to them,
  // whereas the trials table holds them as they are.
  static constexpr double kTargets[3][3] = {{400, -300, 200}, {500, -200, 450}, {300, -450, 100}};
  korvel_test::TempDir temp_;
  long man_ = 0;
  unsigned long seat_ = 0, target_ = 0;
  std::unique_ptr<MotionDatabase> database_;
  MotionSimulationTask task_;
};

constexpr double InstallationSelection::kTargets[3][3];

// Puts the target point on each recorded position in turn and expects M50's trial of that very
// target, then his neutral motion from the same extraction.
TEST_F(InstallationSelection, TheMansTrialOfTheTargetAndHisNeutralMotion) {
  const MotionModel& model = *database_->getActions().at("REACH").at(0);
  for (int t = 0; t < 3; ++t) {
    // The offsets are the seat coordinates set in SetUp. For t = 1 the target lies at (1500, 0,
    // 750), which is (500, -200, 450) as seen from the seat and so matches the row M50_T1.
    ASSERT_EQ(set_point(target_, 1000 + kTargets[t][0], 200 + kTargets[t][1], 300 + kTargets[t][2]),
              0);
    // The owned list keeps the restrictions alive while the second list passes plain pointers to
    // the extraction, so it must stay in scope until the selections are done. A rule may give no
    // restriction for the task; its null result is not passed on.
    std::vector<std::unique_ptr<Restriction>> owned;
    MotionSelection::tRestrictions restrictions;
    for (const RestrictionRule* rule : model.getRestrictionRules()) {
      owned.emplace_back(rule->interpretation(task_));
      if (owned.back()) restrictions.push_back(owned.back().get());
    }
    const MotionSelectionExtraction extraction(
        task_, model.getBaseDirectory(), model.getEnvironmentalDefinition(),
        model.getDesignParameter(), model.getMotionSelection(), restrictions);
    for (bool neutral : {false, true}) {
      std::ostringstream report;
      const tReferenceMotion motion = AC_SelectReferenceMotion(man_, extraction, neutral, report);
      ASSERT_EQ(motion.information.at("ERROR CODE"), "success") << report.str();
      // The neutral selection answers with N_M50 for all three targets, while the other follows
      // the target, for example M50_T2 for t = 2. The report is printed with a failure because it
      // tells how the choice came about.
      EXPECT_EQ(motion.information.at("TRIAL"),
                neutral ? std::string("N_M50") : "M50_T" + std::to_string(t))
          << report.str();
      EXPECT_EQ(motion.information.at("SUBJECT"), "M50");
      if (!neutral) {
        EXPECT_FALSE(motion.movement.jointTrajectories.empty());
      }
    }
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The named skin points of a reference data set, read from the file with a
// pattern of its own: generic name (without the "Skin." prefix) to name.
std::map<std::string, std::string> NamedSkinPoints(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  // An entry with GenericName "Skin.A" and UserdefName "B" becomes names["A"] = "B". The pattern
  // wants both attributes in this order, one blank apart and not empty; entries written in another
  // way are not counted. If a generic name occurs twice, the later entry wins.
  const std::regex entry("<MNameEntry GenericName=\"Skin\\.([^\"]+)\" UserdefName=\"([^\"]+)\"/>");
  std::map<std::string, std::string> names;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), entry); it != std::sregex_iterator();
       ++it)
    names[(*it)[1]] = (*it)[2];
  return names;
}

// The shipped reference skin points: a man or woman wearing "Pelko" gets
// the file's points, active and named, and no other active point; any other
// shoe is refused before anything is loaded.
TEST_F(TaskBackups, ShippedReferenceSkinPointsForPelko) {
  const std::string runtime = korvel_test::SourceDir() + "/runtime";
  korvel_test::ScopedEnv rt("KORVEL_RT", runtime);
  const struct {
    const char* name;
    long gender;
    const char* shoe;
    int result;
    const char* file;
  } cases[] = {{"Man", GENDER_MAN, "Pelko", 0, "ManPelko.bpt"},
               {"Woman", GENDER_WOMAN, "Pelko", 0, "WomanPelko.bpt"},
               {"Woman", GENDER_WOMAN, "Standard", 4, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.shoe);
    const long id = Create(c.name, c.gender);
    ASSERT_GT(id, 0);
    ASSERT_EQ(KVS_AttachShoes(id, c.shoe), KVSERR_OK);
    // The backup clears the skin points before the load, so what is counted afterwards comes from
    // the data set alone. Its scope is one pass of the loop, which means the state is restored
    // before the next manikin is created.
    ManikinTaskBackup backup(static_cast<int>(id));
    EXPECT_EQ(AC_LoadSkinPointDataSet(static_cast<int>(id)), c.result);
    long named = 0;
    const long active = SkinPointCount(id, &named);
    // Shoes without a data set must leave the manikin untouched: the counts are still the zeros
    // that the backup produced.
    if (!c.file) {
      EXPECT_EQ(active, 0);  // as the backup left them
      EXPECT_EQ(named, 0);
      continue;
    }
    const auto points = NamedSkinPoints(runtime + "/dbbmotsim/manikin_data/skin_points/" + c.file);
    ASSERT_FALSE(points.empty());
    // The totals match the file and each point of the file is checked below, which together leaves
    // no room for an active point that is not in the file.
    EXPECT_EQ(active, static_cast<long>(points.size()));
    EXPECT_EQ(named, static_cast<long>(points.size()));
    for (const auto& [point, name] : points) {
      long state = 0, nameState = 0;
      char* individual = nullptr;
      ASSERT_EQ(KVS_GetSkinPointState(id, point.c_str(), &state, &nameState, &individual),
                KVSERR_OK)
          << point;
      EXPECT_EQ(state, SPS_ACTIVE) << point;
      EXPECT_EQ(std::string(individual ? individual : ""), name) << point;
      StrFreeF2(&individual, __FILE__, __LINE__);
    }
  }
}

// The shipped installation database with its generated tables and motions:
// for the 50th-percentile Man reaching to each recorded target, the rules,
// extraction and selection choose his trial of that target, load its motion
// and give its key-frame table (START the first frame, END the last); the
// neutral selection chooses his neutral motion.
class ShippedSelection : public kvs_test::KvsSession {
 protected:
  // Takes the targets from the shipped table itself, so the test follows when the motions are
  // generated anew. Only the rows of M50 are kept, as the manikin created here is the medium Man.
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    const std::string path = korvel_test::SourceDir() + "/runtime/dbbmotsim/database/";
    Loaded l = Load(path + "MotionDatabase.xml");
    ASSERT_EQ(l.result, 0) << l.error;
    database_ = std::move(l.database);
    std::ifstream trials(path + "reach/trials.csv");
    std::string line;
    std::getline(trials, line);
    while (std::getline(trials, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      // Splitting with getline yields no field behind a trailing comma, so a row whose last column
      // is empty counts seven fields and is reported by the check below. So is a blank line, which
      // has none.
      for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
      ASSERT_EQ(f.size(), 8u) << line;
      if (f[1] == "M50")
        targets_.push_back({f[0], {std::stod(f[2]), std::stod(f[3]), std::stod(f[4])}});
    }
    seat_ = korvel_test::MotionStore::Make(GT_POINT, "S");
    target_ = korvel_test::MotionStore::Make(GT_POINT, "T");
    ASSERT_EQ(set_point(seat_, 1200, -150, 420), 0);
    task_.action = "REACH";
    task_.strategy = "RIGHT_HAND";
    task_.subStrategies = {{"SPEED", "NORMAL"}};
    task_.environment = {{"TARGET", "T"}, {"SEAT", "S"}};
    task_.restrictions = {{"TARGET", {"T", true}}};
  }
  void TearDown() override {
    // The key-frame table is read back by name alone and so lives outside this fixture.
    // Interpreting an empty identification with 0 frames replaces what the test left there.
    AC_InterpretKeyFrames(NSAnimCore::KeyFrameIdentification(), 0, "");
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
    database_.reset();
    EXPECT_EQ(KGS_End(), 0);
  }

  // A row of the trials table: the trial's name and its target position relative to the seat.
  struct Target {
    std::string trial;
    std::array<double, 3> at;
  };
  std::vector<Target> targets_;
  long man_ = 0;
  unsigned long seat_ = 0, target_ = 0;
  std::unique_ptr<MotionDatabase> database_;
  MotionSimulationTask task_;
};

TEST_F(ShippedSelection, TheMansTrialOfEachTargetAndHisNeutralMotion) {
  ASSERT_EQ(targets_.size(), 3u);
  const MotionModel& model = *database_->getActions().at("REACH").at(0);
  for (const Target& t : targets_) {
    SCOPED_TRACE(t.trial);
    // The added numbers are the seat position from SetUp, and both places have to change together.
    // The selection sees the target relative to the seat, as the table records it.
    ASSERT_EQ(set_point(target_, 1200 + t.at[0], -150 + t.at[1], 420 + t.at[2]), 0);
    std::vector<std::unique_ptr<Restriction>> owned;
    MotionSelection::tRestrictions restrictions;
    for (const RestrictionRule* rule : model.getRestrictionRules()) {
      owned.emplace_back(rule->interpretation(task_));
      if (owned.back()) restrictions.push_back(owned.back().get());
    }
    const MotionSelectionExtraction extraction(
        task_, model.getBaseDirectory(), model.getEnvironmentalDefinition(),
        model.getDesignParameter(), model.getMotionSelection(), restrictions);
    for (bool neutral : {false, true}) {
      std::ostringstream report;
      const tReferenceMotion motion = AC_SelectReferenceMotion(man_, extraction, neutral, report);
      ASSERT_EQ(motion.information.at("ERROR CODE"), "success") << report.str();
      EXPECT_EQ(motion.information.at("TRIAL"), neutral ? std::string("N_M50") : t.trial)
          << report.str();
      EXPECT_EQ(motion.information.at("SUBJECT"), "M50");
      // The frame and key-frame checks below apply to the reach; for the neutral motion the choice
      // of trial and subject is enough.
      if (neutral) continue;
      ASSERT_FALSE(motion.movement.jointTrajectories.empty());
      // The length of the first joint trajectory is taken as the number of frames of the motion.
      const int frames = static_cast<int>(motion.movement.jointTrajectories.front().size());
      EXPECT_GT(frames, 2);
      AC_InterpretKeyFrames(model.getCalcSettings().getKeyFrameIdentification(), frames,
                            AC_EvaluatePath(motion.information.at("PATH") + "\\" +
                                            motion.information.at("COMMAND_FILE")));
      // Key-frame numbers count from 0, so in a motion of 30 frames END is 29. The in-betweening
      // calls in ShippedReaches count their frames from 1.
      EXPECT_EQ(AC_GetKeyFrameNumber("START"), 0);
      EXPECT_EQ(AC_GetKeyFrameNumber("END"), frames - 1);
    }
  }
}

// The shipped reaches played as a user plays them, through the
// in-betweening frame by frame, on the medium Man (a motion holds joint
// angles, which any body takes; the shape of the hand's path hardly depends
// on the body's size).  A reach's hand path is
// nearly straight (Flash and Hogan 1985, whose profile the motions follow);
// the joint-space profile bends it a little, and an arm swung through a half
// turn on the way makes it several times the straight distance.
class ShippedReaches : public kvs_test::KvsSession {};

// Adds up the hand's way from frame to frame and compares it with the distance between its first
// and last position. One manikin plays all the trials, so in-betweening is set up once before the
// loops and taken down after them.
TEST_F(ShippedReaches, EveryHandPathStaysNearTheStraightLine) {
  const std::string reach = korvel_test::SourceDir() + "/runtime/dbbmotsim/database/reach/";
  int played = 0;
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  long hand = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, "PMSR", &hand), KVSERR_OK);
  ASSERT_EQ(TW_InitInBetweening(man), 0);
  for (const char* sex : {"M", "W"}) {
    for (const char* size : {"05", "50", "95"}) {
      for (const char* target : {"T1", "T2", "T3"}) {
        const std::string subject = sex + std::string(size);
        const std::string trial = subject + "_" + target;
        SCOPED_TRACE(trial);
        const std::string file = reach + subject + "/" + trial + ".xml";
        ASSERT_EQ(TW_LoadKeyFrames(man, file.c_str(), -2), 0);
        const long frames = TW_GetNumOfFrames(man);
        ASSERT_GT(frames, 2);
        double path = 0;
        t3DPoint first{}, last{};
        // Frames run from 1 up to and including the count. The first one only fixes the start
        // point, so n frames add n - 1 pieces to the path.
        for (long f = 1; f <= frames; ++f) {
          ASSERT_EQ(TW_CalcPosture(man, f), 0);
          t3DPoint p{};
          ASSERT_EQ(KVS_GetBodyPointCoords(man, hand, &p), KVSERR_OK);
          if (f == 1)
            first = p;
          else
            path += std::hypot(p.x - last.x, p.y - last.y, p.z - last.z);
          last = p;
        }
        const double straight = std::hypot(last.x - first.x, last.y - first.y, last.z - first.z);
        // Makes sure that the hand really travels before the ratio is judged. With a straight
        // distance of 600 mm, the path may then be up to 900 mm long.
        EXPECT_GT(straight, 500.0);
        EXPECT_LT(path, 1.5 * straight) << "hand path " << path << " mm, straight " << straight;
        ++played;
      }
    }
  }
  TW_DeleteAllKeyFrames(man);
  TW_DeInitInBetweening(man);
  TW_ClearMapContainer(man);
  // Two sexes, three sizes and three targets make 18 trials.
  EXPECT_EQ(played, 18);
}

// Every shipped reach read from its file here (its frames' joint angles)
// and posed frame by frame on its subject's body through the kernel's joint
// angles, the seat reference point "PHPT" on the origin (the mockup frame of
// trials.csv).  A reach of the right hand moves the spine and the right arm
// only: every other joint, the pelvis included, keeps its start angles in
// every frame.  The hand point "PMSR" ends on the trial's target, and its
// path stays within 10 % of its chord of the straight line from start to
// end: measured hand paths of reaches are nearly straight (Morasso 1981;
// Flash and Hogan 1985 find deviations of a few per cent).  On its own
// subject every shipped path keeps to its line within 0.01 mm, the figure
// the generator prints and the README gives.
TEST_F(ShippedReaches, OnlyTheSpineAndTheRightArmMoveAndTheHandKeepsToItsChord) {
  const std::string reach = korvel_test::SourceDir() + "/runtime/dbbmotsim/database/reach/";
  // The joints that may move during a reach. Any other joint found in a file is held to its start
  // angles below.
  const std::set<std::string> reaching = {"GLK",  "GLL",  "GBL", "GBB",  "GHB",
                                          "GBRK", "GSBR", "GSR", "GELR", "GHAR"};
  // Subject id to gender and height class for Create. A subject in the table without an entry here
  // stops the test.
  const std::map<std::string, std::pair<long, long>> bodies = {
      {"M05", {GENDER_MAN, TH_VERY_SHORT_BODY_HEIGHT}},
      {"M50", {GENDER_MAN, TH_MEDIUM_BODY_HEIGHT}},
      {"M95", {GENDER_MAN, TH_VERY_TALL_BODY_HEIGHT}},
      {"W05", {GENDER_WOMAN, TH_VERY_SHORT_BODY_HEIGHT}},
      {"W50", {GENDER_WOMAN, TH_MEDIUM_BODY_HEIGHT}},
      {"W95", {GENDER_WOMAN, TH_VERY_TALL_BODY_HEIGHT}}};
  // Group 1 is the joint's name and group 2 the text of its attributes, which may not contain a
  // slash, because the pattern ends at the first one.
  const std::regex joint_re("<JointInfo Name=\"(\\w+)\"([^/]*)/>");
  const std::regex angle_re("([xyz])=\"([^\"]+)\"");
  const std::regex position_re("<Position [^/]*/>");
  std::ifstream table(reach + "trials.csv");
  std::string line;
  // Skips the header row. Should the table not open, no row is read at all and the count at the
  // end of the test catches it.
  std::getline(table, line);
  int checked = 0;
  while (std::getline(table, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    ASSERT_EQ(f.size(), 8u) << line;
    SCOPED_TRACE(f[0]);
    const t3DPoint target{std::stod(f[2]), std::stod(f[3]), std::stod(f[4])};
    // Column 5 is the directory and column 6 the file name of the motion, both below the reach
    // directory.
    std::ifstream in(reach + f[5] + "/" + f[6]);
    ASSERT_TRUE(in) << f[6];
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The frames: joint name -> its angles (NaN for a dof the file omits).
    using Frame = std::map<std::string, std::array<double, 3>>;
    std::vector<Frame> frames;
    std::vector<std::string> positions;
    // The blank after the element name keeps longer names that start the same way from matching.
    // Each search resumes one character behind the last hit.
    for (std::size_t at = text.find("<KeyFrame "); at != std::string::npos;
         at = text.find("<KeyFrame ", at + 1)) {
      const std::size_t end = text.find("</KeyFrame>", at);
      ASSERT_NE(end, std::string::npos);
      const std::string body = text.substr(at, end - at);
      Frame frame;
      for (auto j = std::sregex_iterator(body.begin(), body.end(), joint_re);
           j != std::sregex_iterator(); ++j) {
        std::array<double, 3> a{NAN, NAN, NAN};
        const std::string attributes = (*j)[2];
        // The attribute's letter gives the index: 'x' is 0, 'y' is 1 and 'z' is 2. Entries not
        // named in the file keep their NaN, which tells them apart from an angle of 0.
        for (auto v = std::sregex_iterator(attributes.begin(), attributes.end(), angle_re);
             v != std::sregex_iterator(); ++v)
          a[(*v)[1].str()[0] - 'x'] = std::stod((*v)[2]);
        frame[(*j)[1]] = a;
      }
      std::smatch position;
      if (std::regex_search(body, position, position_re)) positions.push_back(position[0]);
      frames.push_back(frame);
    }
    ASSERT_GT(frames.size(), 2u);
    ASSERT_GT(frames.front().size(), 50u);
    // The position elements are compared as text, so even the same value written differently would
    // fail. A file without such elements passes here.
    for (const std::string& p : positions) EXPECT_EQ(p, positions.front());
    // Every frame must list as many joints as the first, since the comparison below looks each
    // joint up by name in all frames.
    for (const Frame& frame : frames) ASSERT_EQ(frame.size(), frames.front().size());
    // The joints that take no part: the largest change of each from its start.
    for (const auto& [joint, angles] : frames.front()) {
      if (reaching.count(joint)) continue;
      double moved = 0;
      for (const Frame& frame : frames)
        for (int k = 0; k < 3; ++k)
          if (!std::isnan(angles[k]))
            moved = std::max(moved, std::abs(frame.at(joint)[k] - angles[k]));
      // An exact zero is fair here: the angles are parsed from text and not computed, so an
      // unchanged angle gives the same number in each frame.
      EXPECT_EQ(moved, 0.0) << joint;
    }
    // The hand path on the subject's body.
    const auto body = bodies.find(f[1]);
    ASSERT_NE(body, bodies.end()) << f[1];
    // Each trial gets a manikin of its subject's build, which is deleted after the last frame, so
    // no pose carries over to the next trial.
    const long man = Create(f[1].c_str(), body->second.first, body->second.second);
    ASSERT_GT(man, 0);
    long hand = 0, seat = 0;
    ASSERT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, "PMSR", &hand), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, "PHPT", &seat), KVSERR_OK);
    std::vector<std::array<double, 3>> path;
    for (const Frame& frame : frames) {
      tListObject list{};
      // The kernel supplies the list with its own joints in its own order, and only the angles are
      // overwritten. The file's joints are therefore found by generic name and not by position.
      ASSERT_EQ(KVS_GetJointAngleList(man, &list.joints), KVSERR_OK);
      for (int i = 0; i < list.joints.count; ++i) {
        char* name = nullptr;
        ASSERT_EQ(KVS_MapId2Name(man, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name), KVSERR_OK);
        const auto angles = frame.find(name);
        kvsFreeString(&name);
        // Each joint of the kernel must occur in the file. Otherwise it would silently keep the
        // angles of an earlier pose. The name has been freed by now, so it cannot appear in the
        // message.
        ASSERT_NE(angles, frame.end());
        // A dof the file omits is set to 0, because a NaN must not reach the kernel.
        for (int k = 0; k < 3; ++k)
          list.joints.angles[i][k] = std::isnan(angles->second[k]) ? 0.0 : angles->second[k];
      }
      const long set = KVS_SetJointAngles(man, &list.joints, 0, nullptr);
      // The list is released before the result is checked, since a failing ASSERT leaves the
      // function at once.
      DestroyListObjectCont(&list, LT_JOINTS);
      ASSERT_EQ(set, KVSERR_OK);
      const t3DPoint origin{0, 0, 0};
      // Done after the angles are set and anew for each frame, because a change of pose can shift
      // the seat point. With it on the origin, the hand's coordinates compare directly with the
      // targets of the table.
      ASSERT_EQ(KVS_TranslateManikin(man, AM_ABSOLUTE, &origin, seat), KVSERR_OK);
      t3DPoint p{};
      ASSERT_EQ(KVS_GetBodyPointCoords(man, hand, &p), KVSERR_OK);
      path.push_back({p.x, p.y, p.z});
    }
    ASSERT_EQ(KVS_DeleteManikin(man), KVSERR_OK);
    const auto& a = path.front();
    const auto& b = path.back();
    EXPECT_LT(std::hypot(b[0] - target.x, b[1] - target.y, b[2] - target.z), 1.0);
    const double chord = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    // Besides asking for a real reach, this keeps the division by the chord below away from zero.
    ASSERT_GT(chord, 300.0);
    const std::array<double, 3> unit{(b[0] - a[0]) / chord, (b[1] - a[1]) / chord,
                                     (b[2] - a[2]) / chord};
    double deviation = 0;
    for (const auto& p : path) {
      const std::array<double, 3> u{p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      // Splits the way from the start into a part along the chord and a rest at right angles to
      // it; the length of the rest is the distance from the line. With the chord along x and u =
      // (100, 3, 4), along is 100, the rest is (0, 3, 4) and the deviation 5.
      const double along = u[0] * unit[0] + u[1] * unit[1] + u[2] * unit[2];
      deviation = std::max(deviation, std::hypot(u[0] - along * unit[0], u[1] - along * unit[1],
                                                 u[2] - along * unit[2]));
    }
    EXPECT_LE(deviation, 0.10 * chord) << "chord " << chord << " mm";
    // For the chords admitted here, longer than 300 mm, the bound above allows at least 30 mm, so
    // this one is by far the tighter of the two.
    EXPECT_LT(deviation, 0.01) << "chord " << chord << " mm";
    ++checked;
  }
  // Guards against a table that is missing or has lost rows, for which the loop would otherwise
  // pass with few checks or none.
  EXPECT_EQ(checked, 18);
}

}  // namespace KORVEL_UNITY_ID
