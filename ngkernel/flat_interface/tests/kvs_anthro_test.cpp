// Body measures and anthropometry through the flat interface, on the
// standard manikins.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/anthropometry.h"
#include "testsupport/scoped_env.h"

namespace {

// Frees a result list through the list container of its type.
template <class List>
void Destroy(List& list, int type) {
  tListObject object{};
  std::memcpy(&object, &list, sizeof list);
  DestroyListObjectCont(&object, type);
  list = List{};
}

using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::Manikin;

class KvsAnthroTest : public kvs_test::KvsSession {
 protected:
  Manikin ManikinOf(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  double Value(long id, const std::string& name) {
    return ManikinOf(id).getBMAdmin().getBodyMeasureValues({name})[0];
  }
};

TEST_F(KvsAnthroTest, BodyMeasuresByGroup) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  IBodyMeasureAdmin admin = ManikinOf(man).getBMAdmin();
  const KvsBodyMeas table(admin);
  for (long group : {BMD_ALL_MEASURES, BMD_TYPOLOGY, BMD_SYSTEM, BMD_USERDEF}) {
    tAnthroIDList list{};
    ASSERT_EQ(KVS_CalcBodyMeasures(man, group, &list), KVSERR_OK);
    const std::vector<std::string> names = table.getListOfBodyMeas(group);
    const std::vector<double> values = admin.getBodyMeasureValues(names);
    ASSERT_EQ(list.count, static_cast<int>(names.size())) << group;
    std::set<long> seen;
    for (int i = 0; i < list.count; ++i) {
      EXPECT_EQ(table.getBodyMeasName(list.ids[i]), names[i]);
      EXPECT_EQ(list.values[i], values[i]) << names[i];
      EXPECT_TRUE(seen.insert(list.ids[i]).second);
      if (group == BMD_TYPOLOGY) {
        EXPECT_GE(list.ids[i], 101);
        EXPECT_LE(list.ids[i], 120);
      }
    }
    if (group != BMD_USERDEF) {
      EXPECT_GT(list.count, 3) << group;
    }
    Destroy(list, LT_BODYMEAS_W_IDS);
  }
  // A group value next to the valid ones gives an empty list and 0.
  tAnthroIDList list{};
  ASSERT_EQ(KVS_CalcBodyMeasures(man, 21244, &list), KVSERR_OK);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.ids, nullptr);

  EXPECT_EQ(KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcBodyMeasures(man + 100, BMD_ALL_MEASURES, &list), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(list.count, 0);
}

TEST_F(KvsAnthroTest, LeadMeasureIdentifiers) {
  const long woman = Create("woman", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  tIDList ids{};
  ASSERT_EQ(KVS_GetLeadMeasIds(woman, &ids), KVSERR_OK);
  ASSERT_EQ(ids.count, 3);
  EXPECT_EQ(std::vector<long>(ids.ids, ids.ids + 3), (std::vector<long>{101, 113, 102}));
  Destroy(ids, LT_IDS);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  // The list is emptied before the initialisation check.
  ids.count = 5;
  EXPECT_EQ(KVS_GetLeadMeasIds(woman, &ids), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(ids.count, 0);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  EXPECT_EQ(KVS_GetLeadMeasIds(woman, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsAnthroTest, SetMeasuresAdjustsTheManikin) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  IBodyMeasureAdmin admin = ManikinOf(man).getBMAdmin();
  const KvsBodyMeas table(admin);
  const double kph = Value(man, "KPH");
  const double foot = Value(man, "LFUL");
  // The foot 12 mm longer; an identifier that names nothing passes too, and
  // of two entries of one measure the later one holds.
  long ids[3] = {table.getBodyMeasId("LFUL"), 999, table.getBodyMeasId("LFUL")};
  double values[3] = {foot - 40, 1.0, foot + 12};
  const tAnthroIDList list{3, ids, values};
  ASSERT_EQ(KVS_SetMeasures(man, &list), KVSERR_OK);
  EXPECT_NEAR(Value(man, "LFUL"), foot + 12, 0.5);
  EXPECT_NEAR(Value(man, "KPH"), kph, 0.5);

  EXPECT_EQ(KVS_SetMeasures(man, nullptr), KVSERR_NULL_POINTER);
  const tAnthroIDList broken{2, nullptr, values};
  EXPECT_EQ(KVS_SetMeasures(man, &broken), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SetMeasures(man + 100, &list), KVSERR_NO_ACTIVE_MANIKIN);
}

}  // namespace

namespace {

// A reference library in a private run-time tree.
class KvsAnthroReferenceTest : public KvsAnthroTest {
 protected:
  KvsAnthroReferenceTest() : rt_("KORVEL_RT", temp_.path()) {}
  // Saves the body measures of a new typology manikin as the file of the
  // Crew, NorthAmerica, 2010 selection; the manikin is deleted again.
  std::string SaveSelection(const std::string& file, long gender, long height) {
    const long id = Create("source", gender, height);
    EXPECT_GT(id, 0);
    const std::string dir = temp_.path() +
                            "/ngmodel/definition/anthropometric_reference/Crew/"
                            "NorthAmerica/2010";
    std::filesystem::create_directories(dir);
    ManikinOf(id).saveBodyMeasure(dir + "/" + file);
    kph_ = Value(id, "KPH");
    EXPECT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
    return dir + "/" + file;
  }
  static long Count() { return KvsInterf::getInstance().getNumOfManikins(); }
  korvel_test::ScopedEnv rt_;
  double kph_ = 0;
};

const tAnthroRefSource kCrew{2, 1, 2};

TEST_F(KvsAnthroReferenceTest, ManikinOfASelection) {
  SaveSelection("Medium-Woman.bdl", GENDER_WOMAN, TH_TALL_BODY_HEIGHT);
  const tAnthroRefSelection medium{1, GENDER_WOMAN, 0};
  long id = -1;
  ASSERT_EQ(KVS_CreateManikinFromAnthroReference("ref", &kCrew, &medium, nullptr, &id), KVSERR_OK);
  EXPECT_EQ(ManikinOf(id).getGender(), "Woman");
  EXPECT_DOUBLE_EQ(Value(id, "KPH"), kph_);
  long active = 0;
  EXPECT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_EQ(active, id);
  // With shoes the gender lists.
  long shod = -1;
  ASSERT_EQ(KVS_CreateManikinFromAnthroReference("shod", &kCrew, &medium, "Standard", &shod),
            KVSERR_OK);
  EXPECT_EQ(ManikinOf(shod).getShoeModel(), "Standard");
}

TEST_F(KvsAnthroReferenceTest, FailuresLeaveNoManikin) {
  const std::string file = SaveSelection("Medium-Man.bdl", GENDER_MAN, TH_MEDIUM_BODY_HEIGHT);
  const tAnthroRefSelection man{1, GENDER_MAN, 0};
  long id = -1;
  ASSERT_EQ(Count(), 0);
  EXPECT_NE(KVS_CreateManikinFromAnthroReference("x", &kCrew, &man, "NoSuchShoe", &id), KVSERR_OK);
  EXPECT_EQ(Count(), 0);
  // The selection the library refuses, and a file that is not there.
  const tAnthroRefSelection maxcorp{3, 5, 0};
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("x", &kCrew, &maxcorp, nullptr, &id),
            KVSERR_UNSPECIFIED_ERROR);
  const tAnthroRefSelection woman{1, GENDER_WOMAN, 0};
  EXPECT_NE(KVS_CreateManikinFromAnthroReference("x", &kCrew, &woman, nullptr, &id), KVSERR_OK);
  // A file whose body measures cannot be read.
  const std::string text = korvel_test::TempDir::read(file);
  std::ofstream(file) << text.substr(0, text.size() / 2);
  EXPECT_NE(KVS_CreateManikinFromAnthroReference("x", &kCrew, &man, nullptr, &id), KVSERR_OK);
  EXPECT_EQ(Count(), 0);
  {
    korvel_test::ScopedEnv no_rt("KORVEL_RT", std::nullopt);
    EXPECT_EQ(KVS_CreateManikinFromAnthroReference("x", &kCrew, &man, nullptr, &id),
              KVSERR_ENVIRONMENT_NOT_FOUND);
  }
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference(nullptr, &kCrew, &man, nullptr, &id),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("x", &kCrew, &man, nullptr, nullptr),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(Count(), 0);
}

TEST_F(KvsAnthroReferenceTest, ChildrenOfTwoAndSixYears) {
  const tAnthroRefSource passenger{1, 2, 1};
  for (const auto& [age, months] : {std::pair<long, int>{1, 24}, {2, 72}}) {
    const tAnthroRefSelection child{5, age, 0};
    long id = -1;
    ASSERT_EQ(KVS_CreateManikinFromAnthroReference("child", &passenger, &child, nullptr, &id),
              KVSERR_OK)
        << age;
    EXPECT_EQ(ManikinOf(id).getGender(), "Child");
    EXPECT_EQ(ManikinOf(id).getChildAgeInMonth(), months);
    // The stored data set of that age brings its own year.
    EXPECT_EQ(ManikinOf(id).getAccelerationYear(), 2012);
  }
  // Children only for Europe in 1984, and never for the crews.
  const tAnthroRefSource asia{1, 3, 1};
  const tAnthroRefSelection child{5, 1, 0};
  long id = -1;
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("child", &asia, &child, nullptr, &id),
            KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("child", &kCrew, &child, nullptr, &id),
            KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KvsInterf::getInstance().getNumOfManikins(), 2);
}

}  // namespace
