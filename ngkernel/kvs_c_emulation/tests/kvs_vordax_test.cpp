// The info file of VORDAX anthropometric data sets through the flat
// interface's state query.
#include "ngkernel/kvs_c_emulation/kvs_vordax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"

namespace {

const char* const kInfo =
    "* VORDAX data set 7\n"
    "KPH\n1755.5\nTU\n  940.25\nSTL\n917.75\nBZJ\n1998\nBSH\n3\n"
    "GSL\nMann \nAG\n1829\nGEW\n80\nHPKT\n0\nEND\n";

std::vector<std::string> Shoes(const tVordaxAnthroInfo& info) {
  std::vector<std::string> names;
  for (long i = 0; i < info.numShoeModels; ++i) names.push_back(info.shoeModels[i]);
  return names;
}

void Free(tVordaxAnthroInfo& info) {
  for (long i = 0; i < info.numShoeModels; ++i) kvsFreeString(&info.shoeModels[i]);
}

TEST(KvsVordaxTest, ReadsTheInfoFileAndTheShoeModels) {
  korvel_test::TempDir dir;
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
  EXPECT_EQ(info.numShoeModels, 0);

  // Foot files for "DIN" in lower case, barefoot ones in capitals; one of
  // the four "Pelko" files is missing.
  for (const char* code : {"ird", "hrd", "ild", "hld", "irg", "hrg", "ilg"})
    dir.write(std::string(code) + "007.ant", "END\n");
  for (const char* code : {"IRF", "HRF", "ILF", "HLF"})
    dir.write(std::string(code) + "007.ANT", "END\n");
  info = tVordaxAnthroInfo{};
  ASSERT_EQ(KVS_GetManStateFromVordaxAnthroData(7, dir.path().c_str(), &info), KVSERR_OK);
  EXPECT_EQ(Shoes(info), (std::vector<std::string>{"", "DIN"}));
  Free(info);

  // The upper-case info file of another number.
  std::string text = kInfo;
  text.replace(text.find("Mann "), 5, "Kind");
  text.replace(text.find("1829"), 4, "2030");
  dir.write("INFO1234.ANT", text);
  info = tVordaxAnthroInfo{};
  ASSERT_EQ(KVS_GetManStateFromVordaxAnthroData(1234, dir.path().c_str(), &info), KVSERR_OK);
  EXPECT_EQ(info.gender, GENDER_CHILD);
  EXPECT_EQ(info.ageGroup, AGE_UNKNOWN);
  EXPECT_EQ(info.numShoeModels, 0);
}

TEST(KvsVordaxTest, RefusesMalformedInfoFiles) {
  korvel_test::TempDir dir;
  const std::string info = kInfo;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = info;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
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
  for (const auto& row : rows) {
    dir.write("info001.ant", row.text);
    tVordaxAnthroInfo read{};
    EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(1, dir.path().c_str(), &read), row.code)
        << row.text;
    EXPECT_EQ(read.numShoeModels, 0);
  }
  tVordaxAnthroInfo read{};
  read.gender = 5;
  EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(2, dir.path().c_str(), &read),
            KVSERR_UNSPECIFIED_ERROR);     // no info file
  EXPECT_EQ(read.gender, GENDER_UNKNOWN);  // preset
  EXPECT_EQ(read.model, MODEL_UNKNOWN);
  EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(1, nullptr, &read), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetManStateFromVordaxAnthroData(1, dir.path().c_str(), nullptr),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KvsVordax::buildDataFileName("d", "ibe", 7, "ant"), "d/ibe007.ant");
  EXPECT_EQ(KvsVordax::buildDataFileName("d", "IBE", 1234, "ANT"), "d/IBE1234.ANT");
}

}  // namespace
