// The legacy model tables, the binary record reading of the 3.8 readers,
// and the model codes and directories of the old data trees.
#include "ngkernel/kvs_c_emulation/kvs38_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"
#include "ngkernel/kvs_c_emulation/kvs38_data_set.h"
#include "ngkernel/kvs_c_emulation/kvs38_name.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::InterfaceException;

// Runs the work and reduces its outcome to a number: the code of a thrown InterfaceException, or 0
// when it returns normally. An expected 0 therefore means that nothing was thrown. Exceptions of
// other types are not caught here and reach gtest.
long ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const InterfaceException& e) {
    return e.getErrorcode();
  }
  return 0;
}

// Sets exactly one flag in each of the three groups gender, hands and shoes, so the result passes
// the group checks that refuse an empty group. Shoes select shoeModel1 only. A test that needs an
// empty group has to fill a Kvs38ModFlag by hand.
Kvs38ModFlag Flags(bool woman, bool detailed, bool shoes) {
  Kvs38ModFlag f;
  f.woman = woman;
  f.man = !woman;
  f.detailedHands = detailed;
  f.simpleHands = !detailed;
  f.noShoes = !shoes;
  f.shoeModel1 = shoes;
  return f;
}

// Gives the one shared instance, so the tables bound by reference in the tests outlive the call.
Kvs38Model& Model() { return Kvs38Model::getInstance(); }

TEST(Kvs38ModelTest, BodyPartOrderAndCounts) {
  const auto& detailed = Model().getBodyParts(Flags(false, true, false));
  ASSERT_EQ(detailed.size(), 56u);
  EXPECT_EQ(detailed[0], "BEC");
  EXPECT_EQ(detailed[1], "ULW");
  // The size assertion above ends the test on a short list, so stepping back four entries stays
  // inside the vector.
  EXPECT_EQ(std::vector<std::string>(detailed.end() - 4, detailed.end()),
            (std::vector<std::string>{"OSL", "USL", "FUL", "FBL"}));
  const auto dg3r = std::find(detailed.begin(), detailed.end(), "DG3R");
  EXPECT_EQ(*(dg3r + 1), "ZG1R");
  const auto& simple = Model().getBodyParts(Flags(false, false, false));
  ASSERT_EQ(simple.size(), 38u);
  // The hand model decides what follows DG3R: the ZG parts with detailed hands, the combined FG
  // parts with simple ones.
  EXPECT_EQ(*(std::find(simple.begin(), simple.end(), "DG3R") + 1), "FG1R");
  EXPECT_EQ(Model().getCompoundBodyParts().front(), "BECKEN");
  EXPECT_EQ(Kvs38Name::nameCompoundBodyPartLeftFoot(), "LINKER FUSS");
  EXPECT_EQ(Kvs38Name::nameBodyPartDG2L(), "DG2L");

  // Cross-checks the tables for both hand models. The parts counted per compound part must add up
  // to the body part list, and the length parameters must give the same sum per part and per
  // compound part. The degrees of freedom add up to 104 with detailed hands and 80 with simple
  // ones, and the 4 added below makes 108 and 84.
  for (bool d : {false, true}) {
    const Kvs38ModFlag f = Flags(false, d, false);
    int parts = 0, compound_lengths = 0, lengths = 0, dofs = 0;
    for (const auto& c : Model().getCompoundBodyPartNumBodyParts(f)) parts += c.second;
    for (const auto& c : Model().getCompoundBodyPartNumLengthParams(f))
      compound_lengths += c.second;
    for (const auto& p : Model().getBodyParts(f)) {
      lengths += Model().getBodyPartNumLengthParams(f).at(p);
      dofs += Model().getBodyPartNumDegreesOfFreedom(f).at(p);
    }
    EXPECT_EQ(parts, static_cast<int>(Model().getBodyParts(f).size()));
    EXPECT_EQ(lengths, compound_lengths);
    EXPECT_EQ(lengths, d ? 77 : 59);
    EXPECT_EQ(dofs + 4, d ? 108 : 84);  // a legacy posture's value count
  }
}

TEST(Kvs38ModelTest, SlicesByGenderHandsAndShoes) {
  const Kvs38ModFlag man_shoes = Flags(false, true, true);
  EXPECT_EQ(Model().getBodyPartNumSkinSlices(man_shoes).at("FUR"), 7);
  // Skin slices are numbered from 1 here, so the loop covers all 7 slices of the part.
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(Model().isPlanarSkinSlice("FUR", k, man_shoes)) << k;
  const Kvs38ModFlag woman_barefoot = Flags(true, true, false);
  EXPECT_EQ(Model().getBodyPartNumSkinSlices(woman_barefoot).at("FUR"), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(Model().isPlanarSkinSlice("FUR", k, woman_barefoot));
  EXPECT_EQ(Model().getBodyPartNumSkinSlices(woman_barefoot).at("FBR"), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(Model().isPlanarSkinSlice("FBR", k, woman_barefoot));
  // Only the shoes differ from the barefoot woman above, and they raise the count from 4 to 6.
  EXPECT_EQ(Model().getBodyPartNumSkinSlices(Flags(true, true, true)).at("FUR"), 6);
  EXPECT_EQ(Model().getBodyPartNumSkinSlices(woman_barefoot).at("OBW"), 4);
  EXPECT_TRUE(Model().isPlanarSkinSlice("BEC", 4, woman_barefoot));
  EXPECT_FALSE(Model().isPlanarSkinSlice("BEC", 3, woman_barefoot));
  EXPECT_TRUE(Model().isPlanarSkinSlice("HAR", 1, woman_barefoot));
  EXPECT_FALSE(Model().isPlanarSkinSlice("ZG1L", 2, woman_barefoot));
  EXPECT_EQ(Model().getBodyPartFirstSkinSlice(man_shoes).at("FBR"), 1);
  // These two flag sets differ in gender as well as in shoes, so the pair shows that the first
  // slice depends on the flags, not on which of them.
  EXPECT_EQ(Model().getBodyPartFirstSkinSlice(woman_barefoot).at("FBR"), 0);
  EXPECT_TRUE(Model().getBodyPartSkinSlice1AtJoint(man_shoes).at("USL"));
  EXPECT_FALSE(Model().getBodyPartSkinSlice1AtJoint(man_shoes).at("OSL"));
}

TEST(Kvs38ModelTest, FingersAndChildTables) {
  // One FG part of the simple hand expands to its four single-finger counterparts. A name that
  // already belongs to the detailed hand gives an empty list, not an error.
  EXPECT_EQ(Model().get5FingerBodyParts("FG2L"),
            (std::vector<std::string>{"ZG2L", "MG2L", "RG2L", "KG2L"}));
  EXPECT_TRUE(Model().get5FingerBodyParts("ZG2L").empty());
  // Finger names of both hand models count as fingers, while the DG parts do not.
  EXPECT_TRUE(Model().isFingerBodyPart("KG3R"));
  EXPECT_TRUE(Model().isFingerBodyPart("FG1L"));
  EXPECT_FALSE(Model().isFingerBodyPart("DG1R"));
  EXPECT_TRUE(Model().isLineOfSightBodyPart("SEH"));
  EXPECT_DOUBLE_EQ(Model().getFingerLengthFactors()[1], 1.0505458956732714);
  // The child tables are keyed by age in months, the same number that findChildAgeInMonth returns.
  // Shoes choose another table: at 36 months the heights differ by about 15.1.
  EXPECT_DOUBLE_EQ(Model().getChildBodyHeights(Flags(false, true, false)).at(36), 935.341248);
  EXPECT_DOUBLE_EQ(Model().getChildBodyHeights(Flags(false, true, true)).at(36), 920.2409378013007);
}

TEST(Kvs38ModelTest, EmptyFlagGroupsAreRefused) {
  // Leaves the shoe group empty on purpose, so that just one of the three checks fails.
  Kvs38ModFlag f;
  f.man = true;
  f.detailedHands = true;
  EXPECT_EQ(ErrorOf([&] { f.checkGender(); }), 0);
  EXPECT_EQ(ErrorOf([&] { f.checkHandModel(); }), 0);
  EXPECT_EQ(ErrorOf([&] { f.checkShoeModel(); }), 90070);
  // A table query runs the group checks itself, so a caller gets the same code without calling
  // them first.
  EXPECT_EQ(ErrorOf([&] { Model().getBodyPartNumSkinSlices(f); }), 90070);
  EXPECT_EQ(ErrorOf([&] { Model().getBodyParts(Kvs38ModFlag()); }), 90070);
}

TEST(Kvs38ModelTest, ChildAgeFromTheTables) {
  const Kvs38ModFlag barefoot = Flags(false, true, false);
  const Kvs38BodyMeas reader;
  // The measures may each miss the table a little: 0.001 too much and 0.0009 too little still give
  // month 36. In the next call 0.0011 on the height alone is enough for 0, which stands for no
  // match.
  EXPECT_EQ(reader.findChildAgeInMonth(barefoot, 935.341248 + 0.001, 492.6710720950989 - 0.0009,
                                       565.2906819857365),
            36);
  EXPECT_EQ(reader.findChildAgeInMonth(barefoot, 935.341248 + 0.0011, 492.6710720950989,
                                       565.2906819857365),
            0);
  // Each comparison with NaN is false, so a search that only rejects differences above the
  // tolerance would take it for a match. The expected 0 guards against that.
  EXPECT_EQ(reader.findChildAgeInMonth(barefoot, NAN, 492.6710720950989, 565.2906819857365), 0);
}

// ------------------------------------------------------- binary records

TEST(Kvs38BaseTest, RecordsAreBigEndian) {
  // The length is passed because a string built from the bare literal would end at the first zero
  // byte. Most significant byte first, 0x00000050 is 80.
  std::istringstream eighty(std::string("\x00\x00\x00\x50", 4));
  EXPECT_EQ(ErrorOf([&] { Kvs38Base::expectInt(eighty, 80); }), 0);
  std::istringstream swapped(std::string("\x50\x00\x00\x00", 4));
  EXPECT_EQ(ErrorOf([&] { Kvs38Base::expectInt(swapped, 80); }), 90060);
  // A record that ends too early has its own code, 90059, apart from 90060 for a wrong value.
  std::istringstream short_read(std::string("\x00\x00", 2));
  EXPECT_EQ(ErrorOf([&] { Kvs38Base::expectTrailingInt(short_read, 80); }), 90059);
  const unsigned char minus_two[4] = {0xff, 0xff, 0xff, 0xfe};
  EXPECT_EQ(Kvs38Base::swapInt(minus_two), -2);
  const unsigned char pi[8] = {0x40, 0x09, 0x21, 0xfb, 0x54, 0x44, 0x2d, 0x18};
  EXPECT_EQ(Kvs38Base::swapDouble(pi), 3.141592653589793);
  // Sign bit set, exponent field 0x400 and an empty mantissa give -2 to the power of 1024 - 1023,
  // that is -2.0.
  std::istringstream two(std::string("\xc0\x00\x00\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(Kvs38Base::readDouble(two), -2.0);
}

TEST(Kvs38BaseTest, LinesLongerThanAPiece) {
  // The 200 characters must come back as one line, so the reader has to join its pieces, and both
  // the carriage return and the line feed must be gone.
  const std::string long_line(200, 'x');
  std::istringstream in(long_line + "\r\nEND");
  EXPECT_EQ(Kvs38Base::readLine(in), long_line);
  EXPECT_EQ(Kvs38Base::readLine(in), "");  // a last line without line end
  // A comment line, a line of blanks and an empty line hold no data. The reader skips all three
  // and reports the end by a return value instead of throwing.
  std::istringstream comments("* one\n   \n\n");
  EXPECT_EQ(Kvs38Base::readDataLine(comments), Kvs38Base::kAtEndOfFile);
}

// ------------------------------------------------ model codes, directories

TEST(Kvs38DataSetTest, ModelCodes) {
  // The gender picks the letter after the model number: k for a child, m for a man, f for a woman.
  EXPECT_EQ(Kvs38DataSet::buildModelCode(MODEL_M0597, GENDER_CHILD, ""), "m0597k5u");
  EXPECT_EQ(Kvs38DataSet::buildModelCode(MODEL_M0597, GENDER_MAN, "DIN"), "m0597m5g");
  EXPECT_EQ(Kvs38DataSet::buildModelCode(MODEL_M0597, GENDER_WOMAN, ""), "m0597f5u");
  // An unsupported model or gender is refused with 90017, so no code is built that would name a
  // directory of no known model.
  EXPECT_EQ(ErrorOf([] { Kvs38DataSet::buildModelCode(MODEL_M1292, GENDER_MAN, ""); }), 90017);
  EXPECT_EQ(ErrorOf([] { Kvs38DataSet::buildModelCode(MODEL_M0597, GENDER_UNKNOWN, ""); }), 90017);
}

TEST(Kvs38DataSetTest, DirectoriesOfTheOldTrees) {
  // The guards need names: an unnamed temporary would be destroyed at the end of its own
  // statement, before the paths are mapped.
  korvel_test::ScopedEnv a("MSSPDAT", std::string("/g/ms")), b("MSSPDATP", std::string("/p/ms")),
      c("RESTRI", std::string("/g/re")), d("RESTRIP", std::string("/p/re")),
      e("RFDATEN", std::string("/g/rf")), f("RFDATENP", std::string("/p/rf")),
      g("MODKV", std::string("/kv")), h("MSPOSIT", std::string("posit"));
  // Measures, postures and skin points lie in a subdirectory named by the model code. Tasks and
  // reference points lie directly in their directory and ignore the code. Geometry puts the code
  // between the values of two variables.
  const struct {
    long type, dir;
    const char* path;
  } rows[] = {{DST_BODYMEAS, DT_GLOBAL, "/g/ms/m0597m5u"},
              {DST_POSTURE, DT_PRIVATE, "/p/ms/m0597m5u"},
              {DST_SKINPOINTS, DT_GLOBAL, "/g/ms/m0597m5u"},
              {DST_TASK, DT_GLOBAL, "/g/re"},
              {DST_TASK, DT_PRIVATE, "/p/re"},
              {DST_REFPOINTS, DT_GLOBAL, "/g/rf"},
              {DST_REFPOINTS, DT_PRIVATE, "/p/rf"},
              {DST_GEOMETRY, DT_POSIT, "/kv/m0597m5u/posit"}};
  for (const auto& row : rows) {
    EXPECT_EQ(Kvs38DataSet::mapDirType2Path(row.type, row.dir, "m0597m5u"), row.path) << row.type;
  }
  EXPECT_EQ(ErrorOf([] { Kvs38DataSet::mapDirType2Path(DST_GEOMETRY, DT_GLOBAL, "x"); }), 90017);
  EXPECT_EQ(ErrorOf([] { Kvs38DataSet::mapDirType2Path(DST_TASK, DT_ABSOLUTE, "x"); }), 90017);
  // Overrides the value that c has set for the same variable. Being declared last, it is destroyed
  // first, so the two unwind in the right order.
  korvel_test::ScopedEnv unset("RESTRI", std::nullopt);
  EXPECT_EQ(ErrorOf([] { Kvs38DataSet::mapDirType2Path(DST_TASK, DT_GLOBAL, ""); }), 90057);
}

}  // namespace KORVEL_UNITY_ID
