// The life of manikins through the flat interface: opening and closing,
// creation, the active manikin, identifiers, lists, attributes, conditions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/tests/interface_error.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using kvs_test::KvsSession;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

// The tests drive manikins through the C-style KVS_ functions, which return a code and write their
// results through pointers, and look behind them through the KvsInterf registry. The registry is a
// single instance: it issues the identifiers, knows the active manikin and reports deletions to
// hooks. Calls are expected to work between KVS_Init and KVS_End. As the numbering goes on after
// closing, identifiers are compared with one issued earlier in the same test, not with fixed
// numbers. The last groups cover the list helpers and a process that exits with manikins open.
class KvsManikinTest : public KvsSession {
 protected:
  // Folds both outcomes into one number, so that one comparison covers them: the identifier on
  // success, the negated code on failure. A result of -7 would mean success was reported without
  // an identifier being written.
  static long Active() {
    long id = -7;
    const long code = KVS_GetActiveManikin(&id);
    return code == KVSERR_OK ? id : -code;
  }
  static std::vector<long> Ids() { return KvsInterf::getInstance().getAllManikinIds(); }
  // The height of the manikin's skeleton: highest minus lowest point.
  static double Extent(Manikin& manikin) {
    std::vector<IBodyPoint> points;
    manikin.getListOfSkeletonPoints({}, points);
    // The start values lie outside every real coordinate, so the first point replaces both.
    // Without points the result is -2e300, which fails the comparisons made with it.
    double low = 1e300;
    double high = -1e300;
    for (IBodyPoint& p : points) {
      low = std::min(low, p.getWorldCoordinates().z());
      high = std::max(high, p.getWorldCoordinates().z());
    }
    return high - low;
  }
};

TEST_F(KvsManikinTest, ActiveManikinFollowsCreationAndDeletion) {
  const long a = Create("a");
  const long b = Create("b");
  const long c = Create("c");
  ASSERT_GT(a, 0);
  // Identifiers are issued one after the other, which the later expectations on `d` and "e" build
  // on.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(KVS_DeleteManikin(c), KVSERR_OK);  // two remain: none is active
  EXPECT_EQ(Active(), -KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_DeleteManikin(b), KVSERR_OK);  // one remains: it becomes active
  EXPECT_EQ(Active(), a);
  // The same deleted identifier gives different codes: deleting it reports that there is no active
  // manikin, activating it that the identifier is invalid.
  EXPECT_EQ(KVS_DeleteManikin(b), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_SetActiveManikin(b), KVSERR_INVALID_MANIKIN_ID);
  EXPECT_EQ(KVS_SetActiveManikin(a), KVSERR_OK);
  const long d = Create("d");
  // The count goes on from the highest number issued, not from the highest still open: with a = 1,
  // b = 2 and c = 3, the next is 4 although 2 and 3 are gone.
  EXPECT_EQ(d, c + 1);  // never reissued
  // Deleting a manikin that is not active keeps the active one.
  EXPECT_EQ(KVS_SetActiveManikin(a), KVSERR_OK);
  EXPECT_EQ(KVS_DeleteManikin(d), KVSERR_OK);
  EXPECT_EQ(Active(), a);
  // Closing deletes everything; the numbers go on after reopening.
  EXPECT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(Active(), -KVSERR_NOT_INITIALIZED);
  // The check for an open interface comes before the lookup: `a` is gone too, but the code tells
  // that the interface is closed.
  EXPECT_EQ(KVS_DeleteManikin(a), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_End(), KVSERR_OK);  // closing a closed interface
  EXPECT_EQ(KVS_Init(), KVSERR_OK);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Create("e"), d + 1);
}

TEST_F(KvsManikinTest, RegistryLookupsAndActivation) {
  KvsInterf& r = KvsInterf::getInstance();
  const long a = Create("a");
  // The registry itself reports errors by exceptions, whose codes ErrorOf extracts; 0 means that
  // nothing was thrown.
  EXPECT_EQ(ErrorOf([&] { r.getKvsManikin(a + 100); }), InterfaceException::NO_ACTIVE_MANIKIN);
  EXPECT_EQ(ErrorOf([&] { r.setActiveManikinId(a + 100); }),
            InterfaceException::INVALID_MANIKIN_ID);
  // Activating the active manikin does nothing, even while closed.
  r.setInitFlag(false);
  EXPECT_EQ(ErrorOf([&] { r.setActiveManikinId(a); }), 0);
  // Has to be set back before the KVS_ calls below, which expect an open interface.
  r.setInitFlag(true);
  // Each lookup gives the same object, not a copy, so a reference to it can be kept while the
  // manikin exists.
  EXPECT_EQ(&r.getKvsManikin(a), &r.getKvsManikin(a));
  EXPECT_EQ(r.getKvsManikin(a).getName(), "a");
  // A manikin being computed is not deleted under the computation.
  r.setBusyManikin(a);
  EXPECT_EQ(KVS_DeleteManikin(a), KVSERR_UNSPECIFIED_ERROR);
  // 0 stands for no manikin being computed. Without this reset the deletion below would be refused
  // as well.
  r.setBusyManikin(0);
  // Clean-up hooks hear of every deletion and of the end.
  std::vector<long> heard;
  // The hook holds a reference to the local `heard`, so it must be removed before the test
  // returns.
  const int hook = r.addCleanupHook([&](long id) { heard.push_back(id); });
  EXPECT_EQ(KVS_DeleteManikin(a), KVSERR_OK);
  EXPECT_EQ(KVS_End(), KVSERR_OK);
  r.removeCleanupHook(hook);
  // A deletion reports its identifier, the end reports 0. As `a` was deleted before the end, it is
  // heard once.
  EXPECT_EQ(heard, (std::vector<long>{a, 0}));
  EXPECT_EQ(KVS_Init(), KVSERR_OK);
}

TEST_F(KvsManikinTest, FailedCreationsLeaveNoManikin) {
  tManDefinition definition{GENDER_MAN, MODEL_M1292};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  long id = 0;
  // The failing call prints its report to standard output, so the capture has to begin before the
  // call and end right after it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(KVS_CreateManikin("m", &definition, &params, &id), KVSERR_NOT_YET_IMPLEMENTED);
  const std::string printed = testing::internal::GetCapturedStdout();
  // rfind with position 0 can match only at the very start, so this tests a prefix; what follows
  // "kvsfunc" in the file name is left open.
  EXPECT_EQ(printed.rfind("  Func : KVS_CreateManikin\n  Code : 90052\n  Info : file : kvsfunc", 0),
            0u)
      << printed;
  EXPECT_NE(printed.find("  Comm : KVSERR_NOT_YET_IMPLEMENTED\n"), std::string::npos);
  // The output was 0 before the call: a failed creation writes -1 over it.
  EXPECT_EQ(id, -1);
  EXPECT_TRUE(Ids().empty());

  const long first = Create("first");
  long code = 0;
  // An adult with the children's age group: the identifier it took is
  // not given again.
  EXPECT_EQ(Create("adult", GENDER_MAN, TH_MEDIUM_BODY_HEIGHT, AGE_CHILD, 2012, &code), -1);
  EXPECT_EQ(code, KVSERR_INVALID_AGEGROUP);
  // The check on age groups works in both directions: a child with the group for all ages is
  // refused just as an adult with the children's group.
  EXPECT_EQ(Create("child", GENDER_CHILD, TH_MEDIUM_BODY_HEIGHT, AGE_ALL, 2012, &code), -1);
  EXPECT_EQ(code, KVSERR_INVALID_AGEGROUP);
  EXPECT_EQ(Create("year", GENDER_MAN, TH_MEDIUM_BODY_HEIGHT, AGE_ALL, 2013, &code), -1);
  EXPECT_EQ(code, KVSERR_INVALID_ACCELERATION_YEAR);
  EXPECT_EQ(Create("class", GENDER_MAN, 20387, AGE_ALL, 2012, &code), -1);
  EXPECT_EQ(code, KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(Create("unisex", GENDER_UNISEX, TH_MEDIUM_BODY_HEIGHT, AGE_ALL, 2012, &code), -1);
  EXPECT_EQ(code, KVSERR_UNSPECIFIED_ERROR);  // no kernel gender of that value
  // Numbers outside the nation and age-group families are refused before
  // they are taken as values of those types.
  tManDefinition man{GENDER_MAN, MODEL_M0597};
  tManCreationParams odd{};
  // The remaining fields get ordinary values, so that the nation is the one thing that can be
  // refused in the first call.
  odd.mode = MDT_TYPOLOGY;
  odd.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  odd.typologyCorpulence = TC_MEDIUM_WAIST;
  odd.typologyProportion = TP_MEDIUM_TORSO;
  odd.accelerationYear = 2012;
  odd.ageGroup = AGE_ALL;
  odd.nation = 1646660545;
  EXPECT_EQ(KVS_CreateManikin("odd", &man, &odd, &id), KVSERR_INVALID_ACCELERATION_YEAR);
  // The nation is put right before the age group is spoilt; otherwise the first error would hide
  // the second.
  odd.nation = NATION_USA;
  odd.ageGroup = -99;
  EXPECT_EQ(KVS_CreateManikin("odd", &man, &odd, &id), KVSERR_INVALID_AGEGROUP);
  EXPECT_EQ(Ids(), std::vector<long>{first});
  // Seven creations have failed since `first`, but only six numbers are used up: with first = 1,
  // the next is 8 and 2 to 7 are spent. So not every refusal takes an identifier.
  EXPECT_EQ(Create("next"), first + 7);

  // A body-measure file that cannot be read: its code, and no manikin.
  definition.model = MODEL_M0597;
  params.mode = MDT_FILE;
  params.height.bodyMeasFile = "/nonexistent/measures.bmd";
  id = 0;
  EXPECT_NE(KVS_CreateManikin("file", &definition, &params, &id), KVSERR_OK);
  EXPECT_EQ(id, -1);
  // With a mode that is not known the call is refused for its parameters, although the file name
  // is still set.
  params.mode = 20363;
  EXPECT_EQ(KVS_CreateManikin("mode", &definition, &params, &id), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(Ids(), (std::vector<long>{first, first + 7}));
}

TEST_F(KvsManikinTest, TypologyManikinsDifferAndFileManikinTakesTheMeasures) {
  const long tall = Create("tall", GENDER_MAN, TH_VERY_TALL_BODY_HEIGHT);
  const long small = Create("small", GENDER_MAN, TH_VERY_SHORT_BODY_HEIGHT);
  ASSERT_GT(tall, 0);
  ASSERT_GT(small, 0);
  KvsInterf& r = KvsInterf::getInstance();
  Manikin t = r.getKvsManikin(tall).getManikin();
  Manikin s = r.getKvsManikin(small).getManikin();
  // Kept for two comparisons: with the small manikin here and with the one made from the file
  // below.
  const double tall_eye = Extent(t);
  EXPECT_GT(tall_eye - Extent(s), 50.0);
  // Saved body measures make a manikin of the same body through MDT_FILE.
  const std::string file = temp_.path() + "/tall.bmd";
  t.saveBodyMeasure(file);
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_FILE;
  // Only the pointer is stored, so the string `file` must live until the creation has returned.
  params.height.bodyMeasFile = file.c_str();
  long id = -5;
  ASSERT_EQ(KVS_CreateManikin("copy", &definition, &params, &id), KVSERR_OK);
  Manikin c = r.getKvsManikin(id).getManikin();
  // The tolerance allows for rounding on the way through the file; the extent must otherwise be
  // that of the saved manikin.
  EXPECT_NEAR(Extent(c), tall_eye, 1e-6);
}

TEST_F(KvsManikinTest, ChildrenFromTheChildrensDataSets) {
  // The data sets are optional, so without the file the test is skipped instead of failing.
  if (!std::filesystem::exists(korvel_test::SourceDir() +
                               "/runtime/data/anthropometry/typology/USA/Child0-12.anthromaster")) {
    GTEST_SKIP() << "the children's data sets are not installed";
  }
  long code = 0;
  // The last argument is the age, and it has to match a data set: 24 and 144 do, while 25 at the
  // end of the test is refused and not rounded to 24.
  const long small = Create("small", GENDER_CHILD, 0, AGE_CHILD, 2012, &code, 24);
  ASSERT_GT(small, 0) << kvsErrorString(code);
  const long big = Create("big", GENDER_CHILD, 0, AGE_CHILD, 2012, &code, 144);
  ASSERT_GT(big, 0) << kvsErrorString(code);
  Manikin s = KvsInterf::getInstance().getKvsManikin(small).getManikin();
  Manikin b = KvsInterf::getInstance().getKvsManikin(big).getManikin();
  EXPECT_EQ(s.getGender(), "Child");
  EXPECT_GT(Extent(b) - Extent(s), 100.0);
  // An age without data set: no manikin.
  EXPECT_EQ(Create("none", GENDER_CHILD, 0, AGE_CHILD, 2012, &code, 25), -1);
  EXPECT_NE(code, KVSERR_OK);
}

TEST_F(KvsManikinTest, ListNamesAndAttributes) {
  tManikinList list{};
  EXPECT_EQ(KVS_GetAllManikins(&list), KVSERR_OK);
  EXPECT_EQ(list.count, 0);
  // An empty list has a null array, so there is nothing to release after this call.
  EXPECT_EQ(list.ids, nullptr);
  const long a = Create("Anna");
  const long b = Create("Bert");
  EXPECT_EQ(KVS_SetManikinName(b, "Berta"), KVSERR_OK);
  EXPECT_EQ(KVS_SetManikinName(b, nullptr), KVSERR_NULL_POINTER);
  ASSERT_EQ(KVS_GetAllManikins(&list), KVSERR_OK);
  ASSERT_EQ(list.count, 2);
  // `ids` and `names` run in parallel, in the order of creation: index 1 is Bert in both, already
  // under the new name.
  EXPECT_EQ(list.ids[0], a);
  EXPECT_EQ(list.ids[1], b);
  EXPECT_STREQ(list.names[0], "Anna");
  EXPECT_STREQ(list.names[1], "Berta");
  tListObject object{};
  // This copies the pointers, not the arrays. The release through `object` frees what `list`
  // points to as well, so `list` must not be read afterwards.
  object.manikins = list;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_MANIKINS), 0);

  EXPECT_EQ(KVS_SetStringAttribute(a, "colour", "green"), KVSERR_OK);
  char* value = nullptr;
  ASSERT_EQ(KVS_GetStringAttribute(a, "colour", &value), KVSERR_OK);
  EXPECT_STREQ(value, "green");
  // Takes the address of the pointer so that it can set it to null after freeing the text.
  kvsFreeString(&value);
  EXPECT_EQ(value, nullptr);
  // Stored under the interface's prefix, inside the facade's.
  EXPECT_EQ(KvsInterf::getInstance().getKvsManikin(a).getManikin().getStringAttribute("KVS-colour"),
            "green");
  // The address 1 belongs to no text. It shows that a failed read overwrites the output with null,
  // so a caller does not go on to free what was there before.
  value = reinterpret_cast<char*>(1);
  EXPECT_NE(KVS_GetStringAttribute(b, "colour", &value), KVSERR_OK);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(KVS_SetStringAttribute(b + 9, "colour", "red"), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsManikinTest, IdentifiersAreCheckedBeforeUse) {
  const long a = Create("a");
  const long b = Create("b");
  KvsMan& man_a = KvsInterf::getInstance().getKvsManikin(a);
  Manikin facade = man_a.getManikin();
  std::vector<IBodyPoint> points;
  facade.getListOfSkeletonPoints(man_a.getElementNames(KvsMan::EC_SLICED_SKIN), points);
  long skin_id = 0;
  long joint_id = 0;
  for (const IBodyPoint& p : points) {
    // The conversion gives an invalid object when the point is of another kind, so the first point
    // of each kind is taken. 0 serves as "not found yet", which the assertions below rely on.
    if (!skin_id && NSKorvel::NSInterface::ISkinPoint(p).isValid()) skin_id = KvsId::getId(p);
    if (!joint_id && NSKorvel::NSInterface::IJoint(p).isValid()) joint_id = KvsId::getId(p);
  }
  ASSERT_NE(skin_id, 0);
  ASSERT_NE(joint_id, 0);
  long out = 0;
  EXPECT_EQ(KVS_MapManId(a, MPM_SKINPOINT, skin_id, MPM_BODYPOINT, &out), KVSERR_OK);
  EXPECT_EQ(out, skin_id);
  EXPECT_EQ(KVS_MapManId(a, MPM_BODYPOINT, skin_id, MPM_SKINPOINT, &out), KVSERR_OK);
  // A joint is not mapped to a body point, yet the output still receives the identifier.
  EXPECT_EQ(KVS_MapManId(a, MPM_JOINT, joint_id, MPM_BODYPOINT, &out), KVSERR_INVALID_MAP_MODE);
  EXPECT_EQ(out, joint_id);
  EXPECT_EQ(KVS_MapManId(a, MPM_JOINT, joint_id, MPM_JOINT, &out), KVSERR_OK);
  // Another kind, another manikin's point, random numbers, and a deleted
  // manikin's point: codes, never a dereference.
  const struct {
    // The object stands second here but third in the call, where the source kind comes before it;
    // mind this when adding a row.
    long manikin, object, from, to, code;
  } cases[] = {
      {a, joint_id, MPM_BODYPOINT, MPM_SKINPOINT, KVSERR_INVALID_BODYPOINT},
      {a, joint_id, MPM_SKINPOINT, MPM_BODYPOINT, KVSERR_INVALID_SKINPOINT},
      {b, skin_id, MPM_SKINPOINT, MPM_BODYPOINT, KVSERR_INVALID_SKINPOINT},
      {a, 12345, MPM_SKINPOINT, MPM_BODYPOINT, KVSERR_INVALID_SKINPOINT},
      {a, -1, MPM_BODYPOINT, MPM_SKINPOINT, KVSERR_INVALID_BODYPOINT},
      {a, skin_id + 8, MPM_SKINPOINT, MPM_BODYPOINT, KVSERR_INVALID_SKINPOINT},
      {a + 50, skin_id, MPM_SKINPOINT, MPM_BODYPOINT, KVSERR_NO_ACTIVE_MANIKIN},
  };
  // The output repeats the given identifier in every one of these refusals, so only the returned
  // code tells whether the mapping holds.
  for (const auto& c : cases) {
    EXPECT_EQ(KVS_MapManId(c.manikin, c.from, c.object, c.to, &out), c.code) << c.object;
    EXPECT_EQ(out, c.object);
  }
  EXPECT_EQ(KVS_DeleteManikin(a), KVSERR_OK);
  const long c = Create("c");
  // Whether the old number happens to name a point of the new manikin is not fixed. The test
  // therefore asks only that the mapping and getSkinPoint give the same answer.
  EXPECT_EQ(KVS_MapManId(c, MPM_SKINPOINT, skin_id, MPM_BODYPOINT, &out) == KVSERR_OK,
            KvsId::getSkinPoint(KvsInterf::getInstance().getKvsManikin(c), skin_id).isValid());
  EXPECT_EQ(KVS_MapManId(b, MPM_SKINPOINT, skin_id, MPM_BODYPOINT, &out), KVSERR_INVALID_SKINPOINT);
  EXPECT_FALSE(KvsId::getBodyPart(KvsInterf::getInstance().getKvsManikin(b), joint_id).isValid());
}

TEST_F(KvsManikinTest, ConditionsAreEvaluatedForTheManikin) {
  const long a = Create("a");
  long result = 7;
  EXPECT_EQ(KVS_EvalConditionString(a, "((", &result), KVSERR_INVALID_PARAMETER);
  // A condition that cannot be parsed leaves the output untouched, unlike a false one, which
  // writes 0.
  EXPECT_EQ(result, 7);
  EXPECT_EQ(KVS_EvalConditionString(a, "Gender() = \"male\"", &result), KVSERR_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(KVS_EvalConditionString(a, "Gender() = \"female\"", &result), KVSERR_OK);
  EXPECT_EQ(result, 0);
  // The output may be null: the condition is then judged by its code alone.
  EXPECT_EQ(KVS_EvalConditionString(a, "Gender() = \"male\"", nullptr), KVSERR_OK);
  EXPECT_EQ(KVS_EvalConditionString(a + 1, "Gender() = \"male\"", &result),
            KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsManikinTest, SetUpFunctionsWithoutManikin) {
  // Static, because a lambda can become a plain function pointer only without captures, and a
  // static variable can be used without one.
  static int calls = 0;
  // The first call raises the counter to 1 and answers no, the second raises it to 2 and answers
  // yes, which also shows that each query asks the function again.
  EXPECT_EQ(KVS_SetAnimateCheckAbortFunc([]() -> int { return ++calls > 1; }), KVSERR_OK);
  EXPECT_FALSE(KvsInterf::getInstance().shouldAbort());
  EXPECT_TRUE(KvsInterf::getInstance().shouldAbort());
  EXPECT_EQ(KVS_SetAnimateCheckAbortFunc(nullptr), KVSERR_OK);
  // Without a function the answer is no, although the counter would by now say yes.
  EXPECT_FALSE(KvsInterf::getInstance().shouldAbort());
  EXPECT_EQ(KVS_EnableLogLevel("NoSuchLevelAtAll", 1), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_EnableLogLevel("FileAccess", 1), KVSERR_OK);
  // Switches the level off again, so that it does not stay on for the tests that follow in this
  // process.
  EXPECT_EQ(KVS_EnableLogLevel("FileAccess", 0), KVSERR_OK);
  const std::string log = temp_.path() + "/kvs.log";
  EXPECT_EQ(KVS_SetLogTarget(log.c_str()), KVSERR_OK);
  EXPECT_EQ(KVS_SetLogTarget(nullptr), KVSERR_NULL_POINTER);
}

TEST(KvsListTest, EmptyCountsAndRestrictionTypes) {
  // The pointer is not from any allocation, so allocContent has to overwrite the old content
  // without freeing it. A list that still owns memory must be released before it is passed in.
  tIDList ids{5, reinterpret_cast<long*>(8)};
  for (long count : {0L, -3L}) {
    KvsList::allocContent(ids, count);
    EXPECT_EQ(ids.count, 0);
    EXPECT_EQ(ids.ids, nullptr);
  }
  EXPECT_TRUE(KvsList::isEmptyList(&ids));
  // A null pointer is not an empty list: the answer is false, so it does not tell that the list
  // may be read.
  EXPECT_FALSE(KvsList::isEmptyList(nullptr));
  tIDPointList points{};
  KvsList::allocContent(points, 3);
  ASSERT_EQ(points.count, 3);
  // New entries are zeroed, here seen at the last index in both parallel arrays.
  EXPECT_EQ(points.ids[2], 0);
  EXPECT_EQ(points.points[2].z, 0.0);
  tListObject object{};
  object.idPoints = points;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_POINTS_AND_IDS), 0);

  tRestrictionList restrictions{4, RT_BALANCE, reinterpret_cast<void*>(8)};
  // The braces turn the enumerators into long, since all elements of the list must have one type.
  for (long type : {long{RT_GRIP_MODE}, long{RT_PELVIS}, 20854L, 0L}) {
    EXPECT_EQ(ErrorOf([&] { KvsList::allocRestrictionContent(restrictions, type, 2); }),
              InterfaceException::INVALID_RESTRICTION_TYPE);
    // The list is emptied even though the call throws, so neither the old count of 4 nor the
    // pointer remains for a later release.
    EXPECT_EQ(restrictions.count, 0);
    EXPECT_EQ(restrictions.type, 0);
    EXPECT_EQ(restrictions.entries, nullptr);
  }
  KvsList::allocRestrictionContent(restrictions, RT_TORSO_ANGLE, 2);
  ASSERT_EQ(restrictions.count, 2);
  EXPECT_EQ(restrictions.type, RT_TORSO_ANGLE);
  // The entries are untyped; `type` decides the struct to cast to, and RT_TORSO_ANGLE goes with
  // tTorsoAngleRestri.
  EXPECT_EQ(static_cast<tTorsoAngleRestri*>(restrictions.entries)[1].condition, nullptr);
  object.restrictions = restrictions;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_RESTRICTIONS), 0);
  KvsList::allocRestrictionContent(restrictions, RT_BALANCE, 0);
  // A count of 0 is valid for a known type: the type is still recorded, unlike after a refusal,
  // which sets it to 0.
  EXPECT_EQ(restrictions.type, RT_BALANCE);
  EXPECT_EQ(restrictions.count, 0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A program that ends with manikins still open, without closing the
// interface, must still exit cleanly: the registry outlives the kernel's
// own objects that its manikins use.
TEST_F(KvsManikinTest, AProgramMayEndWithManikinsOpen) {
  // A fresh process, in which the interface starts before the kernel's
  // objects that manikins create on first use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process. std::exit destroys the static objects, which is the step
  // under test; the restriction and the reference point give the open manikins more to take down.
  // If the exit hangs, the alarm kills the child by a signal, which is not an exit with code 0, so
  // the test fails after 60 seconds. The empty pattern accepts whatever is printed.
  EXPECT_EXIT(
      {
        const long id = Create("left open");
        Create("also open", GENDER_WOMAN);
        Manikin m = KvsInterf::getInstance().getKvsManikin(id).getManikin();
        m.createFixedPointRestriction("FUR_3_6", m.getWorldCoordinates("FUR_3_6"), "", 0);
        IBodyPoint hand = m.findBodyPoint("RG1R_0_6");
        m.createRefPoint(hand, "Mark");
        alarm(60);  // a corrupted heap may hang the exit instead of aborting it
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace KORVEL_UNITY_ID
