// Body-dimension files written from a manikin of the kernel, and the names
// shown for their measures.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "misc/anthro/adf_file.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

class AdfFileKernel : public kvs_test::KvsSession {
 protected:
  // The system measures of the manikin by generic name, read directly.
  std::map<std::string, double> SystemMeasures(long id) {
    std::map<std::string, double> by_name;
    tListObject list{};
    EXPECT_EQ(KVS_CalcBodyMeasures(id, BMD_SYSTEM, &list.bodyMeasIds), KVSERR_OK);
    for (int i = 0; i < list.bodyMeasIds.count; ++i) {
      char* name = nullptr;
      EXPECT_EQ(KVS_MapId2Name(id, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_GENERIC, &name),
                KVSERR_OK);
      by_name[name != nullptr ? name : "?"] = list.bodyMeasIds.values[i];
      kvsFreeString(&name);
    }
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return by_name;
  }
};

TEST_F(AdfFileKernel, SaveWritesTheActiveManikinsStateAndSystemMeasures) {
  const std::string data_set = temp_.file("probe.bodymeas");
  EXPECT_EQ(KV_ADFFileSave(data_set.c_str()), 1) << "no active manikin";

  const long woman = Create("Woman", GENDER_WOMAN, TH_TALL_BODY_HEIGHT);
  ASSERT_GT(woman, 0);
  ASSERT_EQ(KVS_SetActiveManikin(woman), KVSERR_OK);
  ASSERT_EQ(KV_ADFFileSave(data_set.c_str()), 0);

  tManState state{};
  ASSERT_EQ(KVS_GetManState(woman, &state), KVSERR_OK);
  kvsFreeString(&state.shoeModel);
  tADFFileData data{};
  ASSERT_EQ(KV_ADFFileRead(temp_.file("probe.ADF").c_str(), &data), 0);
  EXPECT_EQ(data.version, 2);
  EXPECT_EQ(data.sex, 1);
  EXPECT_EQ(data.ageGroup, state.ageGroup);
  EXPECT_EQ(data.accelerationYear, state.accelerationYear);
  EXPECT_EQ(data.creationType, -1);
  // Kept because the file says it was made here.
  EXPECT_EQ(data.typologyHeight, TH_TALL_BODY_HEIGHT);
  EXPECT_EQ(data.typologyCorpulence, state.typologyCorpulence);
  EXPECT_EQ(data.typologyProportion, state.typologyProportion);
  EXPECT_EQ(data.listCount, 0);

  const std::map<std::string, double> expected = SystemMeasures(woman);
  ASSERT_FALSE(expected.empty());
  std::map<std::string, double> read;
  for (int i = 0; i < data.measureCount; ++i) {
    read[data.measures[i].name] = data.measures[i].value;
    EXPECT_EQ(data.measures[i].shown, 1);
    EXPECT_EQ(data.measures[i].percentile, -1.0);
  }
  ASSERT_EQ(read.size(), expected.size());
  for (const auto& [name, value] : expected) {
    ASSERT_EQ(read.count(name), 1u) << name;
    // The file holds the values as written text.
    EXPECT_NEAR(read[name], value, 0.01) << name;
  }
  MemFreeF2(reinterpret_cast<void**>(&data.measures), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(&data.list), __FILE__, __LINE__);

  // A child is sex 2.
  const long child = Create("Child", GENDER_CHILD, TH_MEDIUM_BODY_HEIGHT, AGE_CHILD);
  ASSERT_GT(child, 0);
  ASSERT_EQ(KVS_SetActiveManikin(child), KVSERR_OK);
  ASSERT_EQ(KV_ADFFileSave(data_set.c_str()), 0);
  tADFFileData child_data{};
  ASSERT_EQ(KV_ADFFileRead(temp_.file("probe.ADF").c_str(), &child_data), 0);
  EXPECT_EQ(child_data.sex, 2);
  EXPECT_EQ(child_data.ageGroup, AGE_CHILD);
  MemFreeF2(reinterpret_cast<void**>(&child_data.measures), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(&child_data.list), __FILE__, __LINE__);

  // A directory that does not exist: the write fails.
  EXPECT_EQ(KV_ADFFileSave(temp_.file("missing/probe.bodymeas").c_str()), 1);
  EXPECT_EQ(KV_ADFFileSave(nullptr), 1);
}

TEST_F(AdfFileKernel, MeasureNamesShownByTheManikinsOtherName) {
  char out[81] = "unchanged";
  EXPECT_EQ(KV_ADFFileMeasNameStr(2, "KPH", out), 1) << "no active manikin";
  EXPECT_STREQ(out, "unchanged");

  const long man = Create("Man");
  ASSERT_GT(man, 0);
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  // The measures' individual names, read directly.
  std::map<std::string, std::string> individual;
  for (const auto& [generic, value] : SystemMeasures(man)) {
    long kind = 0;
    char* other = nullptr;
    if (GenOrIndName(man, generic.c_str(), MPM_BODYMEAS, &kind, &other) == 0 && other != nullptr)
      individual[generic] = other;
    StrFreeF2(&other, __FILE__, __LINE__);
  }
  ASSERT_EQ(individual.count("KPH"), 1u);

  // Version 0 "Koerperhoehe" is today's "KPH"; the buffer may be the name.
  char name[81] = "Koerperhoehe";
  EXPECT_EQ(KV_ADFFileMeasNameStr(0, name, name), 0);
  EXPECT_EQ(std::string(name), individual["KPH"]);
  for (const auto& [generic, shown] : individual) {
    EXPECT_EQ(KV_ADFFileMeasNameStr(2, generic.c_str(), out), 0) << generic;
    EXPECT_EQ(std::string(out), shown) << generic;
    // An individual name leads back to the generic one.
    if (!shown.empty() && shown != generic) {
      EXPECT_EQ(KV_ADFFileMeasNameStr(2, shown.c_str(), out), 0) << shown;
      EXPECT_EQ(std::string(out), generic);
    }
  }
  std::strcpy(out, "unchanged");
  EXPECT_EQ(KV_ADFFileMeasNameStr(2, "NOSUCHMEASURE", out), 1);
  EXPECT_EQ(KV_ADFFileMeasNameStr(7, "KPH", out), 1);
  EXPECT_STREQ(out, "unchanged");
}

}  // namespace KORVEL_UNITY_ID
