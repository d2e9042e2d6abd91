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
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// Frees a result list through the list container of its type.
template <class List>
void Destroy(List& list, int type) {
  // The bytes of the list are copied to the start of the container, so this holds only for list
  // types that lie at its beginning. The compiler cannot check that type fits List; the caller has
  // to pass the matching LT_ constant.
  tListObject object{};
  std::memcpy(&object, &list, sizeof list);
  DestroyListObjectCont(&object, type);
  // The caller's pointers refer to released arrays by now. Emptying the list keeps them from being
  // used or released again and lets the variable serve for another call.
  list = List{};
}

using NSKorvel::NSInterface::IBodyMeasureAdmin;
using NSKorvel::NSInterface::Manikin;

// Expected values are read through the kernel's C++ interface, while the calls under test go
// through the KVS_ functions, so the two routes check each other.
class KvsAnthroTest : public kvs_test::KvsSession {
 protected:
  Manikin ManikinOf(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  // Asks for a one-name list and takes its only value. The manikin is looked up anew on each call,
  // so a value read after a KVS_ change shows the changed body.
  double Value(long id, const std::string& name) {
    return ManikinOf(id).getBMAdmin().getBodyMeasureValues({name})[0];
  }
};

TEST_F(KvsAnthroTest, BodyMeasuresByGroup) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  IBodyMeasureAdmin admin = ManikinOf(man).getBMAdmin();
  const KvsBodyMeas table(admin);
  // For each group the flat list must have the names and values of the C++ tables in the same
  // order, entry i against entry i.
  for (long group : {BMD_ALL_MEASURES, BMD_TYPOLOGY, BMD_SYSTEM, BMD_USERDEF}) {
    tAnthroIDList list{};
    ASSERT_EQ(KVS_CalcBodyMeasures(man, group, &list), KVSERR_OK);
    const std::vector<std::string> names = table.getListOfBodyMeas(group);
    const std::vector<double> values = admin.getBodyMeasureValues(names);
    // Has to be an ASSERT: the loop below indexes names and values with list.count, and a longer
    // list would run past their ends.
    ASSERT_EQ(list.count, static_cast<int>(names.size())) << group;
    std::set<long> seen;
    for (int i = 0; i < list.count; ++i) {
      EXPECT_EQ(table.getBodyMeasName(list.ids[i]), names[i]);
      // Compared exactly, because both sides should be the same stored double with no conversion
      // between them.
      EXPECT_EQ(list.values[i], values[i]) << names[i];
      // insert reports false for an identifier already in the set, so this line finds duplicates
      // within a group.
      EXPECT_TRUE(seen.insert(list.ids[i]).second);
      if (group == BMD_TYPOLOGY) {
        EXPECT_GE(list.ids[i], 101);
        EXPECT_LE(list.ids[i], 120);
      }
    }
    // The user-defined group is left out since it may have no entries.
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
  // No manikin has the number man + 100. The list must stay empty on this error, so that a caller
  // who releases it regardless finds nothing in it.
  EXPECT_EQ(KVS_CalcBodyMeasures(man + 100, BMD_ALL_MEASURES, &list), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(list.count, 0);
}

TEST_F(KvsAnthroTest, LeadMeasureIdentifiers) {
  const long woman = Create("woman", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  tIDList ids{};
  ASSERT_EQ(KVS_GetLeadMeasIds(woman, &ids), KVSERR_OK);
  ASSERT_EQ(ids.count, 3);
  // Compares the order as well as the members: 113 stands between 101 and 102, so a sorted list
  // would fail.
  EXPECT_EQ(std::vector<long>(ids.ids, ids.ids + 3), (std::vector<long>{101, 113, 102}));
  Destroy(ids, LT_IDS);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  // The list is emptied before the initialisation check.
  ids.count = 5;
  EXPECT_EQ(KVS_GetLeadMeasIds(woman, &ids), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(ids.count, 0);
  // The interface has to be open again, or the next call would meet the closed state and not show
  // the null check.
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
  EXPECT_EQ(KVS_GetLeadMeasIds(woman, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsAnthroTest, SetMeasuresAdjustsTheManikin) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  IBodyMeasureAdmin admin = ManikinOf(man).getBMAdmin();
  const KvsBodyMeas table(admin);
  // Both values are taken before the change, as they are the base for the entries and for the
  // comparison afterwards.
  const double kph = Value(man, "KPH");
  const double foot = Value(man, "LFUL");
  // The foot 12 mm longer; an identifier that names nothing passes too, and
  // of two entries of one measure the later one holds.
  long ids[3] = {table.getBodyMeasId("LFUL"), 999, table.getBodyMeasId("LFUL")};
  // LFUL is given twice, first 40 mm shorter and then 12 mm longer, with the unknown identifier
  // 999 between them. Only foot + 12 may remain; a result of foot - 40 would mean the first entry
  // won.
  double values[3] = {foot - 40, 1.0, foot + 12};
  const tAnthroIDList list{3, ids, values};
  ASSERT_EQ(KVS_SetMeasures(man, &list), KVSERR_OK);
  EXPECT_NEAR(Value(man, "LFUL"), foot + 12, 0.5);
  // The body height must stay as it was although the foot grew.
  EXPECT_NEAR(Value(man, "KPH"), kph, 0.5);

  EXPECT_EQ(KVS_SetMeasures(man, nullptr), KVSERR_NULL_POINTER);
  // A count of 2 without identifiers: the pointers inside the list are checked too, not just the
  // list itself.
  const tAnthroIDList broken{2, nullptr, values};
  EXPECT_EQ(KVS_SetMeasures(man, &broken), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SetMeasures(man + 100, &list), KVSERR_NO_ACTIVE_MANIKIN);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A reference library in a private run-time tree.
class KvsAnthroReferenceTest : public KvsAnthroTest {
 protected:
  // temp_ belongs to a base class and so exists before rt_ is built from its path. On the way out
  // rt_ goes first, while the directory is still there.
  KvsAnthroReferenceTest() : rt_("KORVEL_RT", temp_.path()) {}
  // Saves the body measures of a new typology manikin as the file of the
  // Crew, NorthAmerica, 2010 selection; the manikin is deleted again.
  std::string SaveSelection(const std::string& file, long gender, long height) {
    const long id = Create("source", gender, height);
    // An EXPECT, because the ASSERT macros return without a value and do not compile in a function
    // that returns a string.
    EXPECT_GT(id, 0);
    const std::string dir = temp_.path() +
                            "/ngmodel/definition/anthropometric_reference/Crew/"
                            "NorthAmerica/2010";
    std::filesystem::create_directories(dir);
    ManikinOf(id).saveBodyMeasure(dir + "/" + file);
    // Must be read before the manikin is deleted. Tests compare it with the body built from the
    // file.
    kph_ = Value(id, "KPH");
    // Leaves the session without the source manikin, so that a test can count from zero.
    EXPECT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
    return dir + "/" + file;
  }
  static long Count() { return KvsInterf::getInstance().getNumOfManikins(); }
  korvel_test::ScopedEnv rt_;
  double kph_ = 0;
};

// Crew, NorthAmerica and 2010 as numbers, matching the directory that SaveSelection fills.
const tAnthroRefSource kCrew{2, 1, 2};

TEST_F(KvsAnthroReferenceTest, ManikinOfASelection) {
  // The file is named Medium but holds a tall woman. The equal KPH below can therefore only come
  // from reading the file, not from building a medium manikin by its typology.
  SaveSelection("Medium-Woman.bdl", GENDER_WOMAN, TH_TALL_BODY_HEIGHT);
  const tAnthroRefSelection medium{1, GENDER_WOMAN, 0};
  long id = -1;
  ASSERT_EQ(KVS_CreateManikinFromAnthroReference("ref", &kCrew, &medium, nullptr, &id), KVSERR_OK);
  EXPECT_EQ(ManikinOf(id).getGender(), "Woman");
  EXPECT_DOUBLE_EQ(Value(id, "KPH"), kph_);
  // The new manikin must also become the active one, without a separate call.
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
  // The counts below mean something only if the source manikin is really gone at this point.
  ASSERT_EQ(Count(), 0);
  // The selection and its file are good here, so the failure comes from the shoe alone, and no
  // manikin may remain from the attempt.
  EXPECT_NE(KVS_CreateManikinFromAnthroReference("x", &kCrew, &man, "NoSuchShoe", &id), KVSERR_OK);
  EXPECT_EQ(Count(), 0);
  // The selection the library refuses, and a file that is not there.
  const tAnthroRefSelection maxcorp{3, 5, 0};
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("x", &kCrew, &maxcorp, nullptr, &id),
            KVSERR_UNSPECIFIED_ERROR);
  // Only Medium-Man.bdl was saved, so this selection is valid but has no file.
  const tAnthroRefSelection woman{1, GENDER_WOMAN, 0};
  EXPECT_NE(KVS_CreateManikinFromAnthroReference("x", &kCrew, &woman, nullptr, &id), KVSERR_OK);
  // A file whose body measures cannot be read.
  const std::string text = korvel_test::TempDir::read(file);
  // The unnamed stream closes at the end of this statement, so the shortened text is on disk
  // before the next call reads it. The second half is cut off.
  std::ofstream(file) << text.substr(0, text.size() / 2);
  EXPECT_NE(KVS_CreateManikinFromAnthroReference("x", &kCrew, &man, nullptr, &id), KVSERR_OK);
  EXPECT_EQ(Count(), 0);
  {
    // The variable is missing only inside this block. The file is still cut in half, so the
    // expected code also shows that the environment is looked at before the file.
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
  // Passenger, Europe, 1984, the source for which the library has children.
  const tAnthroRefSource passenger{1, 2, 1};
  for (const auto& [age, months] : {std::pair<long, int>{1, 24}, {2, 72}}) {
    const tAnthroRefSelection child{5, age, 0};
    long id = -1;
    // The test saves no file into the private tree, and the call must succeed all the same: the
    // child's measures do not come from a library file there.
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
  // The two children from the loop are still there; the two refused calls added none.
  EXPECT_EQ(KvsInterf::getInstance().getNumOfManikins(), 2);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A state of the USA's all-ages group in 2012 with classes and values.
tManState UsaState(long gender, long height, double kph, double tu, double stl) {
  // Zero-filled first, so fields not set below, such as the shoe model, hold zero or null. A child
  // age of -1 marks an adult.
  tManState state{};
  state.model = MODEL_M0597;
  state.gender = gender;
  state.typologyHeight = height;
  state.typologyCorpulence = TC_MEDIUM_WAIST;
  state.typologyProportion = TP_MEDIUM_TORSO;
  state.ageGroup = AGE_ALL;
  state.nation = NATION_USA;
  state.childAgeMonths = -1;
  state.accelerationYear = 2012;
  // The order is fixed: body height, then TU, then STL. Tests that read leadMeasures back or
  // overwrite one by index rely on it.
  state.leadMeasures[0] = kph;
  state.leadMeasures[1] = tu;
  state.leadMeasures[2] = stl;
  return state;
}

TEST_F(KvsAnthroTest, LeadMeasuresSetTheTypology) {
  const long man = Create("man");
  // The yardstick for the first part: a manikin created as tall, which man must equal after being
  // switched to the same classes.
  const long tall = Create("tall", GENDER_MAN, TH_TALL_BODY_HEIGHT);
  ASSERT_GT(man, 0);
  ASSERT_GT(tall, 0);
  // By classes: the same body as the typology manikin of those classes.
  tManState state = UsaState(GENDER_MAN, TH_TALL_BODY_HEIGHT, 0, 0, 0);
  const tTypologyChoice classes{TCT_TYPOLOGY, TCT_TYPOLOGY, TCT_TYPOLOGY};
  ASSERT_EQ(KVS_SetLeadMeas(man, &state, &classes), KVSERR_OK);
  for (const char* m : {"KPH", "TU", "STL", "LFUL"})
    EXPECT_NEAR(Value(man, m), Value(tall, m), 1e-6) << m;
  // By values.
  state = UsaState(GENDER_MAN, TH_UNKNOWN_BODY_HEIGHT, 1812.0, 905.0, 941.0);
  // The third choice is 0, neither of the named constants used here, and STL must still arrive at
  // the 941 given in the state.
  const tTypologyChoice values{TCT_VALUES, TCT_VALUES, 0};
  ASSERT_EQ(KVS_SetLeadMeas(man, &state, &values), KVSERR_OK);
  EXPECT_NEAR(Value(man, "KPH"), 1812.0, 0.5);
  EXPECT_NEAR(Value(man, "TU"), 905.0, 0.5);
  EXPECT_NEAR(Value(man, "STL"), 941.0, 0.5);

  state.accelerationYear = 2011;
  EXPECT_EQ(KVS_SetLeadMeas(man, &state, &values), KVSERR_INVALID_ACCELERATION_YEAR);
  double ratio = -1;
  EXPECT_EQ(KVS_CheckSTL2KPHProportion(man, &state, &values, &ratio),
            KVSERR_INVALID_ACCELERATION_YEAR);
  // Each wrong field is put right before the next one is spoiled, so that every expected code has
  // one cause.
  state.accelerationYear = 2012;
  state.typologyHeight = 12345;
  EXPECT_EQ(KVS_SetLeadMeas(man, &state, &classes), KVSERR_UNSPECIFIED_ERROR);
  // 1812 was set by the values step above. Had the refused call applied anything of the tall
  // class, the height would have moved.
  EXPECT_NEAR(Value(man, "KPH"), 1812.0, 0.5);  // unchanged
  state.typologyHeight = TH_TALL_BODY_HEIGHT;
  state.gender = 99;  // no GENDER_ constant
  EXPECT_EQ(KVS_SetLeadMeas(man, &state, &classes), KVSERR_INVALID_GENDER);
  EXPECT_EQ(KVS_SetLeadMeas(man, nullptr, &values), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_SetLeadMeas(man, &state, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsAnthroTest, SittingHeightRatio) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  const double kph = Value(man, "KPH");
  const tTypologyChoice values{TCT_VALUES, TCT_VALUES, TCT_VALUES};
  // The men's limits are 0.4840 and 0.5553.
  tManState state = UsaState(GENDER_MAN, TH_UNKNOWN_BODY_HEIGHT, 1800.0, 900.0, 945.0);
  double ratio = -1;
  // 945 / 1800 is 0.525, between the two limits, so the check passes.
  EXPECT_EQ(KVS_CheckSTL2KPHProportion(man, &state, &values, &ratio), KVSERR_OK);
  EXPECT_NEAR(ratio, 945.0 / 1800.0, 1e-9);
  // 800 / 1800 is about 0.444, under the lower limit. The ratio is reset to -1 first, to prove
  // that it is delivered along with the error code as well.
  state.leadMeasures[2] = 800.0;
  ratio = -1;
  EXPECT_EQ(KVS_CheckSTL2KPHProportion(man, &state, &values, &ratio), 2205);
  EXPECT_NEAR(ratio, 800.0 / 1800.0, 1e-9);
  // 1010 / 1800 is about 0.561, just over the upper limit; it gives the same code as a ratio that
  // is too low.
  state.leadMeasures[2] = 1010.0;
  EXPECT_EQ(KVS_CheckSTL2KPHProportion(man, &state, &values, &ratio), 2205);
  EXPECT_NEAR(ratio, 1010.0 / 1800.0, 1e-9);
  EXPECT_EQ(Value(man, "KPH"), kph);  // the manikin is not changed
  EXPECT_EQ(KVS_CheckSTL2KPHProportion(man, &state, &values, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CheckSTL2KPHProportion(man, &state, nullptr, &ratio), KVSERR_NULL_POINTER);
}

TEST_F(KvsAnthroTest, StateOfABodyDimensionDataSet) {
  const long tall = Create("tall", GENDER_WOMAN, TH_TALL_BODY_HEIGHT);
  // The last argument is the age in months; 72 must come back from the file as childAgeMonths.
  const long child =
      Create("child", GENDER_CHILD, TH_MEDIUM_BODY_HEIGHT, AGE_CHILD, 2012, nullptr, 72);
  ASSERT_GT(tall, 0);
  ASSERT_GT(child, 0);
  const std::string adult_file = temp_.path() + "/tall.bdm";
  const std::string child_file = temp_.path() + "/child.bdm";
  ManikinOf(tall).saveBodyMeasure(adult_file);
  ManikinOf(child).saveBodyMeasure(child_file);

  tManState state{};
  ASSERT_EQ(KVS_GetManStateFromBodyDimDataSet(adult_file.c_str(), &state), KVSERR_OK);
  EXPECT_EQ(state.model, MODEL_M0597);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  EXPECT_STREQ(state.shoeModel, "");
  EXPECT_EQ(state.typologyHeight, TH_TALL_BODY_HEIGHT);
  EXPECT_EQ(state.typologyCorpulence, TC_MEDIUM_WAIST);
  EXPECT_EQ(state.typologyProportion, TP_MEDIUM_TORSO);
  EXPECT_EQ(state.nation, NATION_USA);
  EXPECT_EQ(state.ageGroup, AGE_ALL);
  EXPECT_EQ(state.childAgeMonths, -1);
  EXPECT_EQ(state.accelerationYear, 2012);
  // Looser than an exact comparison because the height has been through a file.
  EXPECT_NEAR(state.leadMeasures[0], Value(tall, "KPH"), 0.01);
  // The shoe text belongs to the caller after each successful call, even when it is empty. It has
  // to be released before state is filled again, or the pointer would be overwritten and the text
  // lost.
  kvsFreeString(&state.shoeModel);

  ASSERT_EQ(KVS_GetManStateFromBodyDimDataSet(child_file.c_str(), &state), KVSERR_OK);
  EXPECT_EQ(state.gender, GENDER_CHILD);
  // A child's data set has no typology classes, so the three fields must say unknown although the
  // manikin was created with a medium height.
  EXPECT_EQ(state.typologyHeight, TH_UNKNOWN_BODY_HEIGHT);
  EXPECT_EQ(state.typologyCorpulence, TC_UNKNOWN_WAIST);
  EXPECT_EQ(state.typologyProportion, TP_UNKNOWN_TORSO);
  EXPECT_EQ(state.childAgeMonths, 72);
  EXPECT_EQ(state.model, MODEL_M0597);
  kvsFreeString(&state.shoeModel);

  // A summary file of the old format, named by any of its extensions.
  const char* const old_lines[] = {"KMASZGES 2.2        ",
                                   "m0597 ",
                                   " 1 1 1 1 1 1 1 1 1 1 1 1 1",
                                   " 00 00 00    ",
                                   " 30 00 10 0 F",
                                   " 30 00 10 0 F",
                                   " 30 00 10 0 N",
                                   " 30 00 10 0 F",
                                   " 31 00 01 0 N",
                                   " 30 00 10 0 F",
                                   " 31 00 01 0 N",
                                   " 30 01 10 1 N",
                                   " 30 00 10 0 F",
                                   " 30 00 11 1 F",
                                   " 30 00 10 0 F",
                                   " 30 00 11 1 F",
                                   "  1",
                                   "  4",
                                   " Frau  ",
                                   "1626.0",
                                   "860.0",
                                   "855.7",
                                   "2012",
                                   "-",
                                   "-",
                                   " seat"};
  std::string text;
  for (const char* line : old_lines) text += std::string(line) + "\n";
  temp_.write("OLD.GES", text);
  // The text was written as OLD.GES, but the call is given OLD.UMF, which does not exist. The
  // reader has to get from one extension to the other by itself.
  const std::string old_file = temp_.path() + "/OLD.UMF";
  ASSERT_EQ(KVS_GetManStateFromBodyDimDataSet(old_file.c_str(), &state), KVSERR_OK);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  EXPECT_STREQ(state.shoeModel, "Pelko");
  EXPECT_EQ(state.typologyHeight, TH_UNKNOWN_BODY_HEIGHT);
  EXPECT_EQ(state.typologyCorpulence, TC_UNKNOWN_WAIST);
  EXPECT_EQ(state.nation, NATION_USA);
  EXPECT_EQ(state.ageGroup, AGE_ALL);
  EXPECT_EQ(state.childAgeMonths, -1);
  // The three numbers after the "Frau" line, taken over in their order: 1626.0, 860.0 and 855.7.
  EXPECT_DOUBLE_EQ(state.leadMeasures[0], 1626.0);
  EXPECT_DOUBLE_EQ(state.leadMeasures[1], 860.0);
  EXPECT_DOUBLE_EQ(state.leadMeasures[2], 855.7);
  kvsFreeString(&state.shoeModel);

  // Without an old extension the first error stands; with one, the old
  // reader's.
  const std::string missing = temp_.path() + "/missing.bdm";
  EXPECT_NE(KVS_GetManStateFromBodyDimDataSet(missing.c_str(), &state), KVSERR_OK);
  const std::string missing_old = temp_.path() + "/missing.GES";
  EXPECT_EQ(KVS_GetManStateFromBodyDimDataSet(missing_old.c_str(), &state),
            KVSERR_OPEN_FILE_FAILED);
  // Half of the valid text: the file opens, so the expected code is that of reading and differs
  // from the one for the missing file above.
  temp_.write("BAD.GES", text.substr(0, text.size() / 2));
  const std::string bad = temp_.path() + "/BAD.GES";
  EXPECT_EQ(KVS_GetManStateFromBodyDimDataSet(bad.c_str(), &state), KVSERR_READ_FILE_FAILED);
  // After a failure the pointer must be null and not the one released above, so a caller may
  // release state without a second release of the same text.
  EXPECT_EQ(state.shoeModel, nullptr);
  EXPECT_EQ(KVS_GetManStateFromBodyDimDataSet(nullptr, &state), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetManStateFromBodyDimDataSet(bad.c_str(), nullptr), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The shipped library of the installation.
class KvsShippedReferenceTest : public KvsAnthroTest {
 protected:
  // Points the kernel at the run-time tree in the source directory. Tests here only read from it.
  KvsShippedReferenceTest() : rt_("KORVEL_RT", korvel_test::SourceDir() + "/runtime") {}
  korvel_test::ScopedEnv rt_;
};

TEST_F(KvsShippedReferenceTest, CrewSelectionsOfAnsur) {
  const tAnthroRefSource crew{2, 1, 2};
  // In the numbering of the library, {2, 3, 0} is Absolute with MinLegLength, and {4, 5, 6} is
  // Length with MaxBodyHeight and MaxSittingHeight.
  const struct {
    tAnthroRefSelection selection;
    const char* gender;
    double kph, stl;  // the lead values the library's README lists
  } rows[] = {
      {{1, GENDER_MAN, 0}, "Man", 1755, 918},
      {{1, GENDER_WOMAN, 0}, "Woman", 1626, 857},
      {{2, 3, 0}, "Woman", 1559, 857},
      {{4, 5, 6}, "Man", 1870, 977},
  };
  for (const auto& row : rows) {
    long id = -1;
    ASSERT_EQ(KVS_CreateManikinFromAnthroReference("crew", &crew, &row.selection, nullptr, &id),
              KVSERR_OK)
        << row.selection.typeSelection << " " << row.selection.value1;
    EXPECT_EQ(ManikinOf(id).getGender(), row.gender);
    // The expected values are whole millimetres, hence the tolerance of 1.
    EXPECT_NEAR(Value(id, "KPH"), row.kph, 1.0);
    EXPECT_NEAR(Value(id, "STL"), row.stl, 1.0);
    // Deleted in every round, so that the count at the end of the test shows only what the failing
    // calls left behind.
    ASSERT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
  }
  // A selection refused for its ratio is not shipped; another region is
  // not either.
  long id = -1;
  // Absolute with MinBodyHeight has a valid file name for this source, so the call gets as far as
  // opening the file. The expected code is therefore not that of a refused selection.
  const tAnthroRefSelection min_height{2, 1, 0};
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("x", &crew, &min_height, nullptr, &id),
            KVSERR_OPEN_FILE_FAILED);
  const tAnthroRefSource europe{2, 2, 2};
  const tAnthroRefSelection medium{1, GENDER_MAN, 0};
  EXPECT_EQ(KVS_CreateManikinFromAnthroReference("x", &europe, &medium, nullptr, &id),
            KVSERR_OPEN_FILE_FAILED);
  EXPECT_EQ(KvsInterf::getInstance().getNumOfManikins(), 0);
}

}  // namespace KORVEL_UNITY_ID
