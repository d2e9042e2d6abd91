// The constants of the flat interface: their names, the nations of the
// nation table, and the conversions to and from the object interface.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/tests/interface_error.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using namespace NSKorvel::NSInterface;

// A function instead of a namespace-scope reference, so the instance is fetched while a test runs
// and not during static initialisation.
const KvsEnum& E() { return KvsEnum::getInstance(); }

// The named constants and the nations of the list files.
std::map<long, std::string> NamedInLists(std::map<long, std::string>* nations) {
  // The two list files are expanded with local macros. emplace keeps the first entry, so if a
  // value occurs twice, the name met first stays.
  std::map<long, std::string> named;
#define KVS_BASE_ERROR(name, value)
#define KVS_BASE_CONST(type, name, value, named_flag) \
  if (named_flag) named.emplace(value, #name);
#include "base/kvs_base_constants.def"
#define KVS_TYPED_BEGIN(type)
#define KVS_TYPED_END(type)
#define KVS_PLAIN_BEGIN(prefix)
#define KVS_PLAIN_END(prefix)
// The two tests are independent: a nation goes into nations whatever its flag says, and into named
// only if the flag is set. rfind with position 0 is a prefix test. The value 21400 carries the
// prefix check but is kept out of nations.
#define KVS_CONST(name, value, named_flag)     \
  if (named_flag) named.emplace(value, #name); \
  if (std::string(#name).rfind("NATION_", 0) == 0 && value != 21400) nations->emplace(value, #name);
#include "ngkernel/flat_interface/kvs_constants.def"
  return named;
}

TEST(KvsEnumTest, NameTableHoldsTheListedConstantsAndTheNationTable) {
  std::map<long, std::string> list_nations;
  const std::map<long, std::string> named = NamedInLists(&list_nations);
  // Counts distinct values, since the map folds equal ones together.
  EXPECT_EQ(named.size(), 381u);
  std::vector<tNation> nations;
  std::vector<std::string> names;
  IfUtil::getAllNationEnumStrings(nations, names);
  ASSERT_EQ(nations.size(), names.size());
  std::map<long, std::string> table;
  for (std::size_t i = 0; i < nations.size(); ++i) table.emplace(nations[i], names[i]);
  EXPECT_EQ(table, list_nations);
  std::map<long, std::string> expected = named;
  // insert leaves keys that are already there untouched, so a name from the lists wins over the
  // one from the nation table.
  expected.insert(table.begin(), table.end());
  EXPECT_EQ(E().paramNameMap(), expected);
  const struct {
    long value;
    const char* text;
  } cases[] = {{0, "TLS_OK"},
               {1, "TLS_UNDEF_DIST_POINTS"},
               {20002, "DST_BODYMEAS"},
               {20446, "20446"},
               {20858, "20858"},
               {21661, "TDM_DEFINE_ADDITIONAL"},
               {20911, "ST_PRESET_20911"},
               {20315, "20315"},
               {30026, "30026"},
               {21401, "NATION_GERMANY"},
               {20879, "RT_ALL"}};
  // EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two addresses.
  for (const auto& c : cases) EXPECT_STREQ(kvsParamString(c.value), c.text) << c.value;
}

TEST(KvsEnumTest, ConversionsFollowTheirTables) {
  // The argument type picks the direction: an enumerator gives the flat constant, a long gives the
  // enumerator. 20446 has no name and prints as digits above, yet it converts to State(5) here.
  EXPECT_EQ(E().mapRestrictionState(IRestriction::State(2)), RESTR_MAN_INCONSISTENT);
  EXPECT_EQ(E().mapRestrictionState(IRestriction::State(3)), RESTR_GEOM_INCONSISTENT);
  EXPECT_EQ(E().mapRestrictionState(20446L), IRestriction::State(5));
  EXPECT_EQ(E().mapTypologyHeight(Manikin::TypologyHeight(6)), TH_UNKNOWN_BODY_HEIGHT);
  EXPECT_EQ(E().mapTypologyCorpulence(Manikin::NO_TYPE_WAIST), TC_UNKNOWN_WAIST);
  EXPECT_EQ(E().mapTypologyHeight(20383L), Manikin::MEDIUM_BODY_HEIGHT);
  EXPECT_EQ(E().mapRotationAxis(IInnerModel::AxisType(0)), AOR_GLOBAL_X);
  EXPECT_EQ(E().mapRotationAxis(IInnerModel::AxisType(3)), AOR_LOCAL_LONGITUDINAL);
  EXPECT_EQ(E().mapRotationAxis(20483L), IInnerModel::AxisType(5));
  EXPECT_EQ(E().mapGraspType(IHandPosture::GraspType(0)), GRIP_MITTEN_LIKE_LONG);
  EXPECT_EQ(E().mapGraspType(IHandPosture::GraspType(23)), GRIP_5F_GRASP_W_HAND);
  EXPECT_EQ(E().mapGraspType(21331L), IHandPosture::GraspType(24));
  EXPECT_EQ(E().mapHandType(20510L), IHandPosture::RIGHT_HAND);
  EXPECT_EQ(E().mapExtParameterType(IExtendedGraspRestriction::ParameterType(1)), 2);
  EXPECT_EQ(E().mapMoveDiagnostic(IPosturePrediction::Result(4)), MD_SELF_PENETRATION);
  EXPECT_EQ(E().mapExtGripMode("LENS_HOOD"), 25007);
  EXPECT_EQ(E().mapExtGripMode(25022L), "DRAWER_HANDLE");
  EXPECT_EQ(E().mapExtParameterInfo("LENSHOOD"), 12);
  // The flag depends on the pair, not on the text alone: text 16 gives -2, 1 or -1 for three
  // modes. A result of -1 is an ordinary value; a missing pair raises instead, as text 21 does for
  // mode 25001 below.
  const struct {
    long mode, text, flag;
  } flags[] = {{25013, 16, -2}, {25014, 16, 1}, {25001, 16, -1}, {25001, 2, 0},
               {25001, 0, 0},   {25001, 1, -1}, {25001, 15, 0},  {25001, 20, -1}};
  for (const auto& f : flags) EXPECT_EQ(E().mapExtParameterFlag(f.mode, f.text), f.flag);
}

TEST(KvsEnumTest, ValuesWithoutPairRaiseNoMapping) {
  const int no_mapping = InterfaceException::NO_MAPPING;
  // long{} selects the overload that takes a flat constant.
  EXPECT_EQ(ErrorOf([] { E().mapGraspType(long{GRIP_FREE}); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { E().mapGraspType(21330L); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { E().mapTypologyHeight(20387L); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { E().mapExtParameterFlag(25001, 21); }), no_mapping);
  // The two tables spell the name differently: LENS_HOOD is a grip mode, while the parameter info
  // knows LENSHOOD.
  EXPECT_EQ(ErrorOf([] { E().mapExtParameterInfo("LENS_HOOD"); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { E().mapExtParameterInfo(2L); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { E().mapMoveDiagnostic(IPosturePrediction::Result(5)); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { KvsEnum::mapGender(20560L); }), no_mapping);
  // A far too large or negative number must end in the same exception as a near miss.
  EXPECT_EQ(ErrorOf([] { KvsEnum::mapGender(1646660545L); }), no_mapping);
  EXPECT_EQ(ErrorOf([] { KvsEnum::mapSeatType(-5L); }), no_mapping);
  // Number and prefix must both fit: GENDER_MAN is a constant, but not one with this prefix.
  EXPECT_TRUE(E().isConstantOf(NATION_USA, "NATION_"));
  EXPECT_FALSE(E().isConstantOf(21419, "NATION_"));
  EXPECT_FALSE(E().isConstantOf(GENDER_MAN, "NATION_"));
  EXPECT_EQ(ErrorOf([] { E().mapRestrictionState(20440L); }), no_mapping);
}

}  // namespace KORVEL_UNITY_ID
