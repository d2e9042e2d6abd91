// Posture data sets through the flat interface: the whole file, or only (or
// all but) the named degrees of freedom, all or nothing, and the refusals
// of bad name lists before anything changes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace {

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

class KvsDataSetTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    file_ = korvel_test::SourceDir() + "/runtime/data/anthropometry/standing.posture";
  }
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  long Joint(const char* name) { return KvsId::getId(Facade().findJoint(name)); }
  std::array<double, 3> Angles(const char* joint) {
    t3DAngle a = {0, 0, 0};
    EXPECT_EQ(KVS_GetJointAngles(id_, Joint(joint), &a), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  void Bend(const char* joint) {
    const t3DAngle far = {40, 20, 10};
    ASSERT_EQ(KVS_MoveJoint(id_, Joint(joint), &far, AM_ABSOLUTE), KVSERR_OK);
  }
  std::vector<std::string> DofNames(const char* joint) {
    const IJoint j = Facade().findJoint(joint);
    std::vector<std::string> names;
    for (int i = 0; i < j.getNumDOFs(); ++i) names.push_back(j.getDOFName(i));
    return names;
  }
  long id_ = -1;
  std::string file_;
};

TEST_F(KvsDataSetTest, PostureFilesWholeOnlyTheNamedOrAllButThem) {
  Bend("GSBL");
  Bend("GSBR");
  const auto bent_left = Angles("GSBL");
  const auto bent_right = Angles("GSBR");
  ASSERT_EQ(KVS_LoadDataSet(id_, file_.c_str(), DST_POSTURE), KVSERR_OK);
  const auto standard_left = Angles("GSBL");
  const auto standard_right = Angles("GSBR");
  ASSERT_NE(standard_left, bent_left);
  ASSERT_NE(standard_right, bent_right);

  std::vector<std::string> left = DofNames("GSBL");
  std::vector<char*> names;
  for (std::string& n : left) names.push_back(n.data());
  const long count = static_cast<long>(names.size());

  Bend("GSBL");
  Bend("GSBR");
  ASSERT_EQ(KVS_LoadPostureDataSetWithDOFList(id_, file_.c_str(), names.data(), count, 0),
            KVSERR_OK);
  EXPECT_EQ(Angles("GSBL"), standard_left);  // only the named
  EXPECT_EQ(Angles("GSBR"), bent_right);

  Bend("GSBL");
  ASSERT_EQ(KVS_LoadPostureDataSetWithDOFList(id_, file_.c_str(), names.data(), count, 1),
            KVSERR_OK);
  EXPECT_EQ(Angles("GSBL"), bent_left);  // all but the named
  EXPECT_EQ(Angles("GSBR"), standard_right);

  // Refused before anything changes.
  Bend("GSBR");
  char* with_null[] = {names[0], nullptr};
  struct Case {
    const char* path;
    char** names;
    long count;
    long code;
  };
  for (const Case& c : {Case{nullptr, names.data(), count, KVSERR_NULL_POINTER},
                        Case{file_.c_str(), nullptr, 1, KVSERR_NULL_POINTER},
                        Case{file_.c_str(), with_null, 2, KVSERR_NULL_POINTER},
                        Case{file_.c_str(), names.data(), -1, KVSERR_INVALID_PARAMETER}}) {
    EXPECT_EQ(KVS_LoadPostureDataSetWithDOFList(id_, c.path, c.names, c.count, 1), c.code)
        << c.count;
    EXPECT_EQ(Angles("GSBL"), bent_left);
    EXPECT_EQ(Angles("GSBR"), bent_right);
  }
  // No names: all of the file, or none of it.
  EXPECT_EQ(KVS_LoadPostureDataSetWithDOFList(id_, file_.c_str(), nullptr, 0, 0), KVSERR_OK);
  EXPECT_EQ(Angles("GSBR"), bent_right);
  EXPECT_EQ(KVS_LoadPostureDataSetWithDOFList(id_, file_.c_str(), nullptr, 0, 1), KVSERR_OK);
  EXPECT_EQ(Angles("GSBR"), standard_right);

  // A file that cannot be read leaves the posture.
  Bend("GSBR");
  EXPECT_NE(KVS_LoadDataSet(id_, "/nonexistent/x.posture", DST_POSTURE), KVSERR_OK);
  EXPECT_NE(KVS_LoadPostureDataSetWithDOFList(id_, "/nonexistent/x.posture", nullptr, 0, 1),
            KVSERR_OK);
  EXPECT_EQ(Angles("GSBR"), bent_right);
  EXPECT_EQ(KVS_LoadDataSet(id_, file_.c_str(), DST_GEOMETRY), KVSERR_UNKNOWN_DATASET_TYPE);
}

TEST_F(KvsDataSetTest, DataSetExists) {
  long exists = -1;
  ASSERT_EQ(KVS_DataSetExists(file_.c_str(), &exists), KVSERR_OK);
  EXPECT_EQ(exists, 1);
  ASSERT_EQ(KVS_DataSetExists("/nonexistent/x.posture", &exists), KVSERR_OK);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(KVS_DataSetExists(nullptr, &exists), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DataSetExists(file_.c_str(), nullptr), KVSERR_NULL_POINTER);
}

}  // namespace
