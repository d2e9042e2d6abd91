// The info file of VORDAX anthropometric data sets through the flat
// interface's state query.
#include "ngkernel/kvs_c_emulation/kvs_vordax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/interface/interface_exception.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// Each piece the tests replace or cut at occurs exactly once here, because they look it up with
// find and change the first match. The blank after Mann and the two before 940.25 are deliberate
// input: the reader has to ignore them.
const char* const kInfo =
    "* VORDAX data set 7\n"
    "KPH\n1755.5\nTU\n  940.25\nSTL\n917.75\nBZJ\n1998\nBSH\n3\n"
    "GSL\nMann \nAG\n1829\nGEW\n80\nHPKT\n0\nEND\n";

std::vector<std::string> Shoes(const tVordaxAnthroInfo& info) {
  std::vector<std::string> names;
  // Only the first numShoeModels entries are read. They are copied into strings of their own, so
  // the result stays usable after Free.
  for (long i = 0; i < info.numShoeModels; ++i) names.push_back(info.shoeModels[i]);
  return names;
}

void Free(tVordaxAnthroInfo& info) {
  // Has to run before the struct is reset for the next call, since the reset drops the count and
  // the pointers this loop needs.
  for (long i = 0; i < info.numShoeModels; ++i) kvsFreeString(&info.shoeModels[i]);
}

TEST(KvsVordaxTest, ReadsTheInfoFileAndTheShoeModels) {
  korvel_test::TempDir dir;
  // The number is padded to three digits in the file name, so data set 7 is looked up as info007.
  dir.write("info007.ant", kInfo);
  tVordaxAnthroInfo info{};
  ASSERT_EQ(KVS_GetManStateFromVordaxAnthroData(7, dir.path().c_str(), &info), KVSERR_OK);
  EXPECT_EQ(info.model, MODEL_M0597);
  EXPECT_EQ(info.gender, GENDER_MAN);  // trailing blank removed
  EXPECT_EQ(info.ageGroup, AGE_YOUNG);
  EXPECT_EQ(info.year, 1998);
  EXPECT_DOUBLE_EQ(info.bodyHeight, 1755.5);
  EXPECT_DOUBLE_EQ(info.waistCircumference, 940.25);
  EXPECT_DOUBLE_EQ(info.sittingHeight, 917.75);
  // The directory holds no foot files yet, so an info file alone reads successfully with zero shoe
  // models.
  EXPECT_EQ(info.numShoeModels, 0);

  // Foot files for "DIN" in lower case, barefoot ones in capitals; one of
  // the four "Pelko" files is missing.
  for (const char* code : {"ird", "hrd", "ild", "hld", "irg", "hrg", "ilg"})
    dir.write(std::string(code) + "007.ant", "END\n");
  for (const char* code : {"IRF", "HRF", "ILF", "HLF"})
    dir.write(std::string(code) + "007.ANT", "END\n");
  info = tVordaxAnthroInfo{};
  ASSERT_EQ(KVS_GetManStateFromVordaxAnthroData(7, dir.path().c_str(), &info), KVSERR_OK);
  // The f and d sets have all four files and are listed, barefoot first. The g set lacks hlg, and
  // three files of four are not enough.
  EXPECT_EQ(Shoes(info), (std::vector<std::string>{"", "DIN"}));
  Free(info);

  // The upper-case info file of another number.
  std::string text = kInfo;
  // The replaced text includes the trailing blank, so this file also covers a gender without one.
  text.replace(text.find("Mann "), 5, "Kind");
  text.replace(text.find("1829"), 4, "2030");
  dir.write("INFO1234.ANT", text);
  info = tVordaxAnthroInfo{};
  ASSERT_EQ(KVS_GetManStateFromVordaxAnthroData(1234, dir.path().c_str(), &info), KVSERR_OK);
  EXPECT_EQ(info.gender, GENDER_CHILD);
  EXPECT_EQ(info.ageGroup, AGE_UNKNOWN);
  // The foot files in the directory carry the number 007, so none of them counts for data set
  // 1234.
  EXPECT_EQ(info.numShoeModels, 0);
}

TEST(KvsVordaxTest, RefusesMalformedInfoFiles) {
  korvel_test::TempDir dir;
  const std::string info = kInfo;
  // Works on a copy, so each row differs from the good file in one place only. The searched text
  // must occur in it: otherwise find returns npos and replace throws std::out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = info;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The rows separate two kinds of failure. A wrong key, a missing or unterminated END, or text
  // after END is a format error, while a value that is no number, or is absent after its key, is a
  // read error.
  const struct {
    std::string text;
    long code;
  } rows[] = {
      {info + "* a comment after the end\n\n", KVSERR_OK},
      {info + "more\n", KVSERR_NOT_VORDAX_FORMAT},
      {info.substr(0, info.size() - 1), KVSERR_NOT_VORDAX_FORMAT},  // END without line end
      {info.substr(0, info.find("END")), KVSERR_NOT_VORDAX_FORMAT},
      {replaced("TU\n", "TX\n"), KVSERR_NOT_VORDAX_FORMAT},
      {replaced("HPKT", "GEW"), KVSERR_NOT_VORDAX_FORMAT},
      {replaced("1755.5", "tall"), KVSERR_READ_VORDAX_INFO_FILE_FAILED},
      {replaced("1998", "year"), KVSERR_READ_VORDAX_INFO_FILE_FAILED},
      {"KPH\n", KVSERR_READ_VORDAX_INFO_FILE_FAILED},
      {"", KVSERR_NOT_VORDAX_FORMAT},
  };
  // All rows use data set 1, so each write replaces the text of the row before.
  for (const auto& row : rows) {
    dir.write("info001.ant", row.text);
    tVordaxAnthroInfo read{};
    EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(1, dir.path().c_str(), &read), row.code)
        << row.text;
    EXPECT_EQ(read.numShoeModels, 0);
  }
  tVordaxAnthroInfo read{};
  // A value other than the preset, so that the check after the failed call shows the struct was
  // reset even though no file was found.
  read.gender = 5;
  EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(2, dir.path().c_str(), &read),
            KVSERR_UNSPECIFIED_ERROR);     // no info file
  EXPECT_EQ(read.gender, GENDER_UNKNOWN);  // preset
  EXPECT_EQ(read.model, MODEL_UNKNOWN);
  // Data set 1 has a file from the loop above, so the null argument alone decides the result.
  EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(1, nullptr, &read), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(1, dir.path().c_str(), nullptr),
            KVSERR_NULL_POINTER);
  // Three digits are a minimum width: 7 becomes 007 while 1234 stays whole. The case of code and
  // extension is kept.
  EXPECT_EQ(KvsVordax::buildDataFileName("d", "ibe", 7, "ant"), "d/ibe007.ant");
  EXPECT_EQ(KvsVordax::buildDataFileName("d", "IBE", 1234, "ANT"), "d/IBE1234.ANT");
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::InterfaceException;

Kvs38ModFlag DetailedMan() {
  Kvs38ModFlag f;
  f.man = f.detailedHands = f.noShoes = true;
  return f;
}

// Returns 0 when nothing was thrown, so comparing with a non-zero code also proves that the call
// failed. Exceptions of other types pass through and fail the test.
long ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const InterfaceException& e) {
    return e.getErrorcode();
  }
  return 0;
}

TEST(KvsVordaxBlocksTest, LengthsAreRoundedAfterScaling) {
  std::istringstream in("* pelvis\nBEC \nL1\n12.3456\nL2\n12.3449\nL3\n-0.004\nL4\n1\nL5\n2\n");
  std::vector<double> lengths;
  std::size_t index = 0;
  // The index goes in as the body part to start at and comes back as the one after the last part
  // read, here 0 to 1. Values are rounded to two decimals: 12.3456 gives 12.35, 12.3449 gives
  // 12.34 and -0.004 gives zero.
  KvsVordax().readLengthBlock(in, "BECKEN", DetailedMan(), index, lengths, 1.0);
  EXPECT_EQ(index, 1u);
  ASSERT_EQ(lengths.size(), 5u);
  EXPECT_EQ(lengths[0], 12.35);
  EXPECT_EQ(lengths[1], 12.34);
  EXPECT_EQ(lengths[2], 0.0);
  std::istringstream feet("GNR\nL\n10\nL\n20\nL\n30\nDBR\nL\n40\n");
  // The whole vector is compared below, so the pelvis lengths must be gone.
  lengths.clear();
  index = 50;  // FUR: the format's own foot names
  KvsVordax().readLengthBlock(feet, "RECHTER FUSS", DetailedMan(), index, lengths, 1.5);
  EXPECT_EQ(lengths, (std::vector<double>{15, 30, 45, 60}));
  std::istringstream wrong("XYZ\nL\n10\n");
  index = 50;
  EXPECT_EQ(ErrorOf([&] {
              KvsVordax().readLengthBlock(wrong, "RECHTER FUSS", DetailedMan(), index, lengths, 1);
            }),
            90098);
}

TEST(KvsVordaxBlocksTest, CircumferencePairsAndTheSlicesAtTheJoint) {
  // UAR: slice 1 lies at the joint; its entry fills two rows.
  std::ostringstream text;
  text << "UAR\n";
  // The first pair has unequal values and a minus sign, which makes both the swap and the absolute
  // value visible in the rows.
  for (int s = 1; s <= 5; ++s) text << "1\n-3.0 4.5 " << s << " -" << s << "\n";
  KvsVordax::Rows rows;
  const Kvs38ModFlag flags = DetailedMan();
  // The right arm (body parts 8 to 10): SBR, OAR, then UAR.
  std::ostringstream whole;
  whole << "SBR\n1\n1 2 3 4\n1\n1 2 3 4\nOAR\n";
  for (int s = 1; s <= 6; ++s) whole << "1\n1 1 1 1\n";
  whole << text.str();
  std::istringstream all(whole.str());
  std::size_t index = 8;
  KvsVordax().readCircumferenceBlock(all, "RECHTER ARM", flags, index, rows, 2.0);
  EXPECT_EQ(index, 11u);
  // SBR gives 2 rows and OAR 6; the 5 entries of UAR give 6, because the first is doubled. UAR
  // therefore starts at row 8, and row 10 holds its second entry, 2 times 2.
  ASSERT_EQ(rows.size(), 2u + 6u + 6u);
  EXPECT_EQ(rows[8], (std::vector<double>{9.0, 6.0, 2.0, 2.0}));  // |b|, |a| times 2
  EXPECT_EQ(rows[9], rows[8]);
  EXPECT_EQ(rows[10][2], 4.0);
  // The same layout as above with 0 instead of 1 on the line before the values, which is refused.
  std::istringstream flag("SBR\n0\n1 2 3 4\n");
  index = 8;
  EXPECT_EQ(ErrorOf([&] {
              KvsVordax().readCircumferenceBlock(flag, "RECHTER ARM", flags, index, rows, 1);
            }),
            90099);
}

TEST(KvsVordaxBlocksTest, TheHandFactor) {
  korvel_test::TempDir rt;
  // Set before the read, which finds the reference file through this variable. Declared after the
  // directory, so the variable is restored before the directory object is destroyed.
  korvel_test::ScopedEnv env("KORVEL_RT", rt.path());
  std::filesystem::create_directories(rt.path() + "/vordax");
  std::ostringstream reference;
  reference << "250\n";
  for (const char* part : {"HAR", "DG1R", "DG2R", "DG3R", "ZG1R", "ZG2R", "ZG3R", "MG1R", "MG2R",
                           "MG3R", "RG1R", "RG2R", "RG3R", "KG1R", "KG2R", "KG3R"}) {
    reference << part << "\n";
    for (int i = 0; i < (std::string(part) == "HAR" ? 3 : 1); ++i) reference << "L\n10.0\n";
  }
  reference << "END\n";
  rt.write("vordax/RightHand_Length.refer", reference.str());
  // The third and sixth lines carry the two measures: (100 + 400) / 250 gives the factor 2, which
  // turns each reference length of 10 into 20.
  std::istringstream data("x\nx\n100\nx\nx\n400\n");
  std::vector<double> lengths;
  std::size_t index = 11;
  double factor = 0;
  KvsVordax().readHandLengthData(data, "RightHand", "RECHTE HAND", DetailedMan(), index, factor,
                                 lengths);
  EXPECT_EQ(factor, 2.0);  // (A + B) / R
  // Three lengths for HAR and one for each of the 15 finger segments.
  ASSERT_EQ(lengths.size(), 18u);
  EXPECT_EQ(lengths[0], 20.0);
  // A reference measure of zero or below cannot serve as divisor and must raise the error.
  for (const char* r : {"0", "-250"}) {
    rt.write("vordax/RightHand_Length.refer", std::string(r) + "\nHAR\n");
    std::istringstream again("x\nx\n100\nx\nx\n400\n");
    index = 11;
    EXPECT_EQ(ErrorOf([&] {
                KvsVordax().readHandLengthData(again, "RightHand", "RECHTE HAND", DetailedMan(),
                                               index, factor, lengths);
              }),
              90070)
        << r;
  }
}

}  // namespace KORVEL_UNITY_ID
