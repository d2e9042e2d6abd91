// Task data sets of the 3.8 release read into the standard Man and Woman
// through the data-set functions (the fallback from the model file and the
// name-addressed loader), written by the fixture writer.
#include "ngkernel/kvs_c_emulation/kvs38_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/kernel_misc.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/task.h"
#include "ngkernel/kvs_c_emulation/tests/legacy_fixture.h"

namespace KORVEL_UNITY_ID {

using legacy_test::MakeFixture;
using NSKorvel::NSInterface::IBalanceRestriction;
using NSKorvel::NSInterface::IDirectionRestriction;
using NSKorvel::NSInterface::IExtendedGraspRestriction;
using NSKorvel::NSInterface::IHandPosture;
using NSKorvel::NSInterface::Manikin;
using NSKorvel::NSInterface::Task;

// Offset between the GSPR value in a task file and the joint value of the restriction: a stored 3
// is expected as 3 - 1.5708, about 1.4292.
const double kHalfPi = 1.5707963267948966;

bool Active(const NSKorvel::NSInterface::IRestriction& r) { return r.getObject()->isActive(); }

// The JSON list of an extended grasp entry for the grasp type of `mode`
// with its parameters in the definition's order; `shuffle` swaps the
// first two descriptions.
std::string ExtGraspEntry(long mode, bool shuffle, int active = 1) {
  // The grasp definition is taken from the kernel at run time, so the entry follows its parameters
  // instead of repeating them here.
  const KvsEnum& e = KvsEnum::getInstance();
  const auto definition = IExtendedGraspRestriction::getParameterInfo(e.mapExtGripMode(mode));
  std::ostringstream ints, doubles, names;
  // The integers begin with five fixed places, the last being the number of descriptions, followed
  // by three integers for each description. Two parameters would therefore give 5 + 2 * 3 = 11
  // integers.
  ints << "[1, " << HT_RIGHT << ", 1, " << mode << ", " << definition.size();
  std::vector<std::pair<long, long>> descriptions;
  for (const auto& entry : definition) {
    // Turns the pair round: the definition holds type and information, the file wants the
    // information first and the type second.
    descriptions.push_back(
        {e.mapExtParameterInfo(entry.second), e.mapExtParameterType(entry.first)});
  }
  // Swapping happens before the values are written, so doubles and names follow the swapped order
  // too. The entry stays consistent in itself and disagrees with the definition alone.
  if (shuffle && descriptions.size() > 1) std::swap(descriptions[0], descriptions[1]);
  // Numbers the doubles across all parameters. They run 10, 11, 12 and so on, so a reader that
  // takes one from the wrong place gets a visibly different value. Geometry names use the counter
  // without advancing it.
  int d = 0;
  for (const auto& [text, type] : descriptions) {
    ints << ", " << text << ", " << type << ", 77";
    // Type 1 takes a name and no double, type 2 is a direction with three doubles, and the
    // remaining types take a single one. The name is given trailing blanks.
    if (type == 1) {
      names << (names.tellp() > 0 ? ", " : "") << "\"Geo" << d << "  \"";
    } else {
      for (int i = 0; i < (type == 2 ? 3 : 1); ++i) {
        doubles << (doubles.tellp() > 0 ? ", " : "") << 10 + d++;
      }
    }
  }
  ints << "]";
  return "{\"type\": 21, \"active\": " + std::to_string(active) + ", \"ints\": " + ints.str() +
         ", \"doubles\": [" + doubles.str() + "], \"names\": [" + names.str() + "]}";
}

// Fixture with one standard man created for each test. Its helpers take an id and use that man
// when the id is 0. Load writes a task file and reads it through KVS_LoadDataSet, and task() then
// fetches the result afresh from the manikin, so a test sees the state after the latest load.
class Kvs38TaskTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
  }
  Manikin manikin(long id = 0) {
    return KvsInterf::getInstance().getKvsManikin(id ? id : man_).getManikin();
  }
  Task task(long id = 0) { return manikin(id).getTask(); }
  // Writes a task file with the options and loads it; the result code.
  long Load(const std::string& options, long id = 0, const std::string& name = "TASK.RES") {
    const std::string path = temp_.file(name);
    // EXPECT is needed because gtest's ASSERT macros return without a value and do not compile in
    // a function that returns long. The load still runs after a failed write and reports its own
    // code.
    EXPECT_TRUE(MakeFixture("task", path, options));
    return KVS_LoadDataSet(id ? id : man_, path.c_str(), DST_TASK);
  }
  long man_ = 0;
};

TEST_F(Kvs38TaskTest, EveryRecordTypeCreatesItsRestriction) {
  // The reader prints a message for the record it skips; capturing keeps it out of the test log
  // and lets the text be checked.
  testing::internal::CaptureStdout();
  // Records of types 2 and 9 create nothing: they set the tangential flag of the target read just
  // before them, so the order of the entries matters. The first target gets a 1, the second only
  // ignored numbers, the third an inactive record.
  const std::string entries =
      "[{\"type\": 1, \"object\": \"PHPT\", \"geometry\": \"Goal\"},"
      " {\"type\": 2, \"number\": 1},"
      " {\"type\": 1, \"active\": 0, \"object\": \"GM1R\", \"geometry\": \"Goal2\"},"
      " {\"type\": 2, \"number\": 0}, {\"type\": 2, \"number\": -1}, {\"type\": 2, \"number\": 3},"
      " {\"type\": 8, \"object\": \"ATTACHED\", \"geometry\": \"Box\"},"
      " {\"type\": 9, \"number\": 1, \"active\": 0},"
      " {\"type\": 3, \"object\": \"PHPT\", \"geometry\": \"Floor\", \"direction\": [0, 0, 1],"
      "  \"distance\": 12.5},"
      " {\"type\": 10, \"active\": 0, \"object\": \"ATTACHED\", \"geometry\": \"Wall\","
      "  \"direction\": [1, 0, 0], \"distance\": 3},"
      " {\"type\": 4, \"keyword\": \"GAGRFEST\", \"hand\": 2},"
      " {\"type\": 5, \"joint\": \"STE\", \"flags\": [1, 0, 1], \"values\": [1, 2, 3]},"
      " {\"type\": 5, \"joint\": \"GHZ\", \"flags\": [0, 1, 0], \"values\": [0.1, 0.2, 0.3]},"
      " {\"type\": 5, \"joint\": \"GSPR\", \"flags\": [0, 0, 3], \"values\": [5, 6, 3]},"
      " {\"type\": 6, \"point\": \"PHPT\", \"position\": [100, 200, 300]},"
      " {\"type\": 7, \"payload\": \"0102030405\"},"
      " {\"type\": 18}, {\"type\": 18},"
      " {\"type\": 20, \"axis\": 2, \"direction\": [0, 1, 0], \"part\": \"HAR\"},"
      " {\"type\": 24, \"angle\": 1000.0}," +
      ExtGraspEntry(25001, false) + "]";
  ASSERT_EQ(Load("{\"version\": \"2.4\", \"point\": \"GM1R\", \"entries\": " + entries + "}"),
            KVSERR_OK);
  const std::string out = testing::internal::GetCapturedStdout();
  // The type 7 record is passed over with a message, and the records after it must still be read,
  // as the checks below show.
  EXPECT_NE(out.find("Daten zum Restriktionstyp 7 ueberlesen"), std::string::npos);
  EXPECT_EQ(manikin().getPreadjustmentPoint(), "GM1R");

  const Task t = task();
  const auto targets = t.getListOfTargetRestriction(Task::ALL);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0].getBodyObjectName(), "PHPT");
  EXPECT_EQ(targets[0].getGeomObjName(), "Goal");
  EXPECT_TRUE(targets[0].getTangentialRestriction());
  EXPECT_TRUE(Active(targets[0]));
  // An inactive record still creates its restriction, which is then switched off, so it counts in
  // the list.
  EXPECT_FALSE(Active(targets[1]));
  EXPECT_FALSE(targets[1].getTangentialRestriction());  // 0, -1 and 3 are ignored
  EXPECT_EQ(targets[2].getGeomObjName(), "Box");
  EXPECT_FALSE(targets[2].getTangentialRestriction());  // an inactive flag entry

  const auto limits = t.getListOfLimitSurfaceRestriction(Task::ALL);
  // Types 3 and 10 both end up as limit surfaces, in file order.
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_EQ(limits[0].getGeomObjName(), "Floor");
  EXPECT_DOUBLE_EQ(limits[0].getMinDist(), 12.5);
  EXPECT_FALSE(Active(limits[1]));

  const auto grasps = t.getListOfGraspRestriction();
  ASSERT_EQ(grasps.size(), 1u);
  // Hand 2 in the file is the left hand, and the keyword becomes grasp type 1.
  EXPECT_EQ(grasps[0].getHandType(), IHandPosture::LEFT_HAND);
  EXPECT_EQ(grasps[0].getGraspType(), IHandPosture::GraspType(1));

  // The three joint records go to three kinds of restriction, chosen by the joint name: STE
  // becomes a pelvis translation, GHZ a pelvis rotation, and GSPR a stiff joint.
  ASSERT_EQ(t.getListOfPelvisTranslationRestriction().size(), 1u);
  ASSERT_EQ(t.getListOfPelvisRotationRestriction().size(), 1u);
  const auto stiff = t.getListOfStiffJointRestriction();
  ASSERT_EQ(stiff.size(), 1u);
  EXPECT_EQ(stiff[0].getBodyObjectName(), "GSPR");
  // Of the values 5, 6 and 3 only the last has a nonzero flag, so a single joint value remains.
  // The flag is 3, not 1, so anything but 0 counts as set.
  ASSERT_EQ(stiff[0].getJointValues().size(), 1u);
  EXPECT_DOUBLE_EQ(stiff[0].getJointValues()[0], 3 - kHalfPi);

  const auto fixed = t.getListOfFixedPointRestriction(Task::ALL);
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_EQ(fixed[0].getFixedPoint().z(), 300);

  const auto balance = t.getListOfBalanceRestriction();
  // The two type 18 records, one for each foot, are merged into a single restriction for both
  // feet.
  ASSERT_EQ(balance.size(), 1u);
  EXPECT_EQ(balance[0].getFootType(), IBalanceRestriction::BOTH_FEET);
  EXPECT_TRUE(Active(balance[0]));

  const auto directions = t.getListOfDirectionRestriction(Task::ALL);
  ASSERT_EQ(directions.size(), 1u);
  EXPECT_EQ(directions[0].getBodyObjectName(), "HAR");
  EXPECT_EQ(directions[0].getAxisType(), IDirectionRestriction::NORMAL);

  // The file asks for an angle of 1000, far outside the range, and the upper limit is stored
  // instead. The limit is queried from this manikin because it need not be the same for another.
  double lower = 0, upper = 0;
  NSKorvel::NSInterface::TorsoAngleGetRange(manikin(), lower, upper);
  const auto torso = t.getListOfTorsoAngleRestriction();
  ASSERT_EQ(torso.size(), 1u);
  EXPECT_DOUBLE_EQ(torso[0].getTorsoAngle(), upper);

  auto ext = t.getListOfExtendedGraspRestriction();
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_EQ(ext[0].getHandType(), IExtendedGraspRestriction::RIGHT_HAND);
  const auto definition = IExtendedGraspRestriction::getParameterInfo(ext[0].getGraspType());
  // Repeats the counting of ExtGraspEntry: a value uses one number and a direction three. If a
  // direction came first and a value second, the vector would start at 10 and the value would be
  // 13.
  int d = 0;
  for (std::size_t i = 0; i < definition.size(); ++i) {
    const int k = static_cast<int>(i);
    switch (definition[i].first) {
      case IExtendedGraspRestriction::VALUE:
        EXPECT_EQ(ext[0].getTargetValue(k), 10 + d++);
        break;
      case IExtendedGraspRestriction::DIRECTION:
        // Only x is compared, but the step of 3 makes the next parameter fail if the vector did
        // not use up three doubles.
        EXPECT_EQ(ext[0].getTargetVector(k).x(), 10 + d);
        d += 3;
        break;
      case IExtendedGraspRestriction::GEOMETRY:
        // Compares just the first three characters, leaving out the number and whatever becomes of
        // the trailing blanks.
        EXPECT_EQ(ext[0].getTargetGeometry(k).substr(0, 3), "Geo");
        break;
    }
  }
}

TEST_F(Kvs38TaskTest, VersionsBalancesAndEmptyFiles) {
  // A file without entries is valid. It leaves no restriction, and the preadjustment point is PHPT
  // when the options name none.
  ASSERT_EQ(Load("{\"version\": \"2.2\", \"header\": \"20\"}"), KVSERR_OK);
  EXPECT_EQ(manikin().getPreadjustmentPoint(), "PHPT");
  EXPECT_EQ(task().getNumOfRestrictions(), 0);

  // The place of a type 18 record decides the foot: the first stands for the left, the second for
  // the right. With the first inactive, only the right foot stays restricted.
  ASSERT_EQ(Load("{\"entries\": [{\"type\": 18, \"active\": 0}, {\"type\": 18}]}"), KVSERR_OK);
  ASSERT_EQ(task().getListOfBalanceRestriction().size(), 1u);
  EXPECT_EQ(task().getListOfBalanceRestriction()[0].getFootType(), IBalanceRestriction::RIGHT_FOOT);

  // There is no third foot, so one more record of this type makes the load fail.
  EXPECT_EQ(Load("{\"entries\": [{\"type\": 18}, {\"type\": 18}, {\"type\": 18}]}"),
            KVSERR_UNSPECIFIED_ERROR);

  // A task is not tied to a gender: the same kind of file loads into a woman, here with the other
  // header.
  const long woman = Create("Woman", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  ASSERT_EQ(Load("{\"header\": \"20\", \"entries\": [{\"type\": 1, \"object\": \"PHPT\","
                 " \"geometry\": \"Goal\"}]}",
                 woman),
            KVSERR_OK);
  EXPECT_EQ(task(woman).getListOfTargetRestriction(Task::ALL).size(), 1u);
}

TEST_F(Kvs38TaskTest, AFailingFilePutsThePreviousTaskBack) {
  // The task that has to survive: one fixed point, recognisable by its y of 2.
  ASSERT_EQ(Load("{\"entries\": [{\"type\": 6, \"point\": \"PHPT\", \"position\": [1, 2, 3]}]}"),
            KVSERR_OK);
  // The first row has a good target ahead of the failing record, so the file breaks off with part
  // of its task already read. Nothing of that part may remain.
  const struct {
    const char* options;
    long code;
  } rows[] = {
      // A body-part target under the short-name header.
      {"{\"header\": \"20\", \"entries\": [{\"type\": 1, \"object\": \"A\", \"geometry\": \"B\"},"
       " {\"type\": 25, \"object\": \"HAR\", \"geometry\": \"G\"}]}",
       KVSERR_NOT_KVS_38_FORMAT},
      // An unknown type whose record length is negative, or runs past the end.
      {"{\"entries\": [{\"type\": 7, \"raw\": \"00000008000000070000000100000008ffffffff\"}]}",
       KVSERR_NOT_KVS_38_FORMAT},
      {"{\"entries\": [{\"raw\": \"00000008000000070000000100000008000010000102\"}]}",
       KVSERR_READ_FILE_FAILED},
      {"{\"entries\": [{\"type\": 4, \"keyword\": \"GANICHTS\", \"hand\": 1}]}",
       KVSERR_UNSPECIFIED_ERROR},
      {"{\"entries\": [{\"type\": 4, \"keyword\": \"GALANG\", \"hand\": 3}]}",
       KVSERR_UNSPECIFIED_ERROR},
      {"{\"entries\": [{\"type\": 20, \"axis\": 4, \"direction\": [0, 1, 0], \"part\": \"HAR\"}]}",
       KVSERR_UNSPECIFIED_ERROR},
      {"{\"version\": \"2.6\"}", KVSERR_NOT_KVS_38_FORMAT},
  };
  // The first task is not loaded again between rows, so each row relies on the one before having
  // put it back.
  for (const auto& row : rows) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(row.options), row.code) << row.options;
    // gtest allows one capture at a time, so it must be closed before the next pass opens another.
    testing::internal::GetCapturedStdout();
    const auto fixed = task().getListOfFixedPointRestriction(Task::ALL);
    ASSERT_EQ(fixed.size(), 1u) << row.options;
    // The total count rules out leftovers of other kinds beside the old fixed point.
    EXPECT_EQ(task().getNumOfRestrictions(), 1);
    EXPECT_EQ(fixed[0].getFixedPoint().y(), 2);
  }
}

TEST_F(Kvs38TaskTest, ExtendedGraspsThatDoNotFitAreDropped) {
  // Follows each grasp record. If the reader skipped too much or too little, this fixed point
  // would be lost or misread, so finding it proves that the reading went on at the right place.
  const std::string tail = "{\"type\": 6, \"point\": \"PHPT\", \"position\": [1, 2, 3]}";
  const struct {
    std::string entry;
    size_t grasps;
  } rows[] = {
      // Counts beyond the limits, negative ones too: the data are skipped.
      {"{\"type\": 21, \"ints\": [1], \"dims\": [15, 0, 0, 20]}", 0},
      {"{\"type\": 21, \"ints\": [], \"dims\": [-3, 0, 0, 20]}", 0},
      {"{\"type\": 21, \"ints\": [1], \"doubles\": [1, 2], \"dims\": [1, -2, 0, 20]}", 0},
      {"{\"type\": 21, \"ints\": [1, 1, 1, 1, 1], \"dims\": [5, 0, 0, 8]}", 0},
      // Inconsistent integers: nothing created.
      {"{\"type\": 21, \"ints\": [2, 20510, 1, 25001, 0]}", 0},
      {"{\"type\": 21, \"ints\": [1, 20510, 1, 25001, 1]}", 0},
      // A definition the descriptions do not follow: created, then deleted.
      {ExtGraspEntry(25001, true), 0},
      // No descriptions: deleted unless the definition is empty.
      {"{\"type\": 21, \"ints\": [1, 20510, 1, 25001, 0]}", 0},
      {ExtGraspEntry(25001, false, 0), 1},
  };
  // Dropping a grasp is no error: the load reports success. The last row is inactive but matches
  // its definition and is kept, so being inactive is not a reason to drop it.
  for (const auto& row : rows) {
    ASSERT_EQ(Load("{\"entries\": [" + row.entry + ", " + tail + "]}"), KVSERR_OK) << row.entry;
    EXPECT_EQ(task().getListOfExtendedGraspRestriction().size(), row.grasps) << row.entry;
    EXPECT_EQ(task().getListOfFixedPointRestriction(Task::ALL).size(), 1u) << row.entry;
  }
  // An unknown grip mode or hand ends the read.
  EXPECT_EQ(Load("{\"entries\": [{\"type\": 21, \"ints\": [1, 20510, 1, 1, 0]}]}"),
            KVSERR_UNSPECIFIED_ERROR);
  // The second integer is the hand, and 7 names none. Unlike a description that does not fit, this
  // stops the whole load.
  EXPECT_EQ(Load("{\"entries\": [{\"type\": 21, \"ints\": [1, 7, 1, 25001, 0]}]}"),
            KVSERR_UNSPECIFIED_ERROR);
}

TEST_F(Kvs38TaskTest, ByNameFromTheTaskDirectory) {
  // The private directory is never created, so the file exists only on the global side.
  korvel_test::ScopedEnv global("RESTRI", temp_.path()), own("RESTRIP", temp_.path() + "/p");
  ASSERT_TRUE(
      MakeFixture("task", temp_.file("ARBEIT.RES"),
                  "{\"entries\": [{\"type\": 1, \"object\": \"PHPT\", \"geometry\": \"G\"}]}"));
  ASSERT_EQ(KVS_LoadRestrictionDataSet(man_, "ARBEIT", DT_GLOBAL), KVSERR_OK);
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL).size(), 1u);
  // A file that cannot be opened leaves the task of the previous load in place, as the next line
  // checks.
  EXPECT_EQ(KVS_LoadRestrictionDataSet(man_, "ARBEIT", DT_PRIVATE), KVSERR_OPEN_FILE_FAILED);
  EXPECT_EQ(task().getListOfTargetRestriction(Task::ALL).size(), 1u);
  EXPECT_EQ(KVS_LoadRestrictionDataSet(man_, "ARBEIT", DT_POSIT), KVSERR_UNKNOWN_DIR_TYPE);
  // Names are checked before a path is built from them: separators, blanks and lower case are
  // refused as a parameter. A lower-case name therefore does not come back as a missing file.
  for (const char* bad : {"../ARBEIT", "A/B", "", " ", "arbeit"}) {
    EXPECT_EQ(KVS_LoadRestrictionDataSet(man_, bad, DT_GLOBAL), KVSERR_INVALID_PARAMETER) << bad;
  }
  EXPECT_EQ(KVS_LoadRestrictionDataSet(man_, nullptr, DT_GLOBAL), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
