// Statistical completion of body-measure lists on a manikin of the kernel,
// with the shipped statistics (runtime/anthrostat/) and private ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/memory.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "misc/anthro/statistik_list.h"
#include "misc/tests/anthro_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

constexpr int kGermany = 21401;

class Completion : public kvs_test::KvsSession {
 protected:
  Completion()
      : kfg_("ANTHROKFG", korvel_test::SourceDir() + "/runtime/anthrostat"),
        fehler_("FEHLER", dir_.path()),
        progfehl_("PROGFEHL", "errors.log") {}
  ~Completion() override {
    Free_Full_Mass_Info();
    Free_Korrel_Info();
    tModelDefaults* d = nullptr;
    KAE_ModellDataInit(&d);
  }

  // The shipped statistics of the nation loaded as the adjustment loads
  // them, and a man made active.
  void LoadNation(int nation) {
    ASSERT_EQ(Read_Mass_Nr_Name(), 0);
    tNationInfo info{};
    ASSERT_EQ(KAE_NationInfo_Read(nation, &info), 0);
    ASSERT_EQ(
        Read_Mass_Info(1, info.baseYear, info.menDistributionFile, info.womenDistributionFile), 0);
    tAccelerationInfo growth{};
    GetAccelInfoFromNationInfo(&growth, &info);
    ASSERT_EQ(KAE_CalculateAndSetAcceleration(2012, AGE_ALL, 0.1, 99.9, &growth), 0);
    ASSERT_EQ(Init_Korrel_Info(4), 0);
    for (int i = 0; i < info.correlationCount; ++i)
      ASSERT_EQ(Read_Korrel(1,
                            (std::string(info.correlationPrefix) +
                             std::to_string(info.correlationIndices[i]))
                                .c_str(),
                            info.correlationIndices[i]),
                0);
    tModelDefaults* d = nullptr;
    ASSERT_EQ(KAE_ModellDataInit(&d), 0);
    ASSERT_EQ(read_defaults((korvel_test::SourceDir() + "/runtime/anthrostat/KFGM0597").c_str(), d),
              0);
    d->ratioLow = info.ratioLow;
    d->ratioHigh = info.ratioHigh;
    KAE_NationInfo_Free(&info);
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }

  long Id(const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYMEAS, name, &id), KVSERR_OK) << name;
    return id;
  }

  static tAnthroIDList List(const std::vector<long>& ids, const std::vector<double>& values) {
    tAnthroIDList list{};
    list.count = static_cast<int>(ids.size());
    list.ids = static_cast<long*>(MemAlloc0F2(sizeof(long) * ids.size(), __FILE__, __LINE__));
    list.values =
        static_cast<double*>(MemAlloc0F2(sizeof(double) * ids.size(), __FILE__, __LINE__));
    for (size_t i = 0; i < ids.size(); ++i) {
      list.ids[i] = ids[i];
      list.values[i] = values[i];
    }
    return list;
  }
  static void Free(tAnthroIDList* list) {
    tListObject object{};
    object.bodyMeasIds = *list;
    DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
    *list = tAnthroIDList{};
  }

  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv kfg_;
  korvel_test::ScopedEnv fehler_;
  korvel_test::ScopedEnv progfehl_;
  long man_ = 0;
};

TEST_F(Completion, BodyHeightAloneCompletesEveryBaseMeasureAsNumpyPredicts) {
  LoadNation(kGermany);
  tAnthroIDList input = List({Id("KPH")}, {1840.0});
  tAnthroIDList result{};
  double ratio = 0.0;
  ASSERT_EQ(BuildStatistikMeasureListFromData(kGermany, AGE_ALL, 2012, GENDER_MAN, &input, &ratio,
                                              &result),
            0);
  int total = 0;
  tBaseMeasure* base = nullptr;
  ASSERT_EQ(GetBaseMeasuresForNationAndSex(kGermany, GENDER_MAN, &total, &base), 0);
  ASSERT_EQ(result.count, total);
  EXPECT_EQ(result.ids[0], Id("KPH"));
  EXPECT_EQ(result.values[0], 1840.0);
  // numpy from the shipped files, decoded by the oracle's own reader.
  const std::string dir = korvel_test::SourceDir() + "/runtime/anthrostat";
  const std::vector<double> ref = anthro_test::Python(
      dir_,
      "import sys, numpy as np\n"
      "def dec(y):\n"
      "    return (y - 2.0) / 0.5 if y < -1 else ((y - 7.0) / 0.5 if y > 3 else (1 / y - 2.0) / "
      "0.5)\n"
      "d = sys.argv[1]\n"
      "names = [l.split()[1] for l in open(d + '/MASSNR').read().split('\\n')[2:] if l]\n"
      "lines = [l for l in open(d + '/germany_men.dist').read().split('\\n') if l and l[0] != "
      "'!']\n"
      "mu = {}; sd = {}\n"
      "for b in range(int(lines[2].split()[2])):\n"
      "    num = int(lines[3 + 2 * b]); v = [dec(float(w)) for w in lines[4 + 2 * b].split()]\n"
      "    mu[num], sd[num] = v[0], v[1]\n"
      "k = [l for l in open(d + '/korrel0').read().split('\\n') if l and l[0] != '!']\n"
      "n = int(k[0]); t = np.array([[dec(float(w)) for w in k[2 + 2 * i].split()] for i in "
      "range(n)])\n"
      "low = np.tril(t, -1); R = low + low.T + np.eye(n)\n"
      "z = (1840.0 - mu[0]) / sd[0]\n"
      "print(' '.join(repr(mu[j] + sd[j] * R[j, 0] * z) for j in range(n)))\n",
      {dir});
  ASSERT_EQ(ref.size(), 21u);
  for (int k = 1; k < result.count; ++k) {
    // The base measure of the identifier; numbers are MASSNR positions.
    const tBaseMeasure* m = nullptr;
    for (int b = 0; b < total; ++b)
      if (base[b].id == result.ids[k]) m = &base[b];
    ASSERT_NE(m, nullptr);
    ASSERT_GE(m->number, 1);
    EXPECT_NEAR(result.values[k], ref[m->number], 1e-6) << m->name;
  }
  MemFreeF2(reinterpret_cast<void**>(&base), __FILE__, __LINE__);
  Free(&input);
  Free(&result);
}

TEST_F(Completion, GivenMeasuresAreKeptAndOthersAppended) {
  LoadNation(kGermany);
  int total = 0;
  tBaseMeasure* base = nullptr;
  ASSERT_EQ(GetBaseMeasuresForNationAndSex(kGermany, GENDER_WOMAN, &total, &base), 0);
  // Every base measure, in reverse file order, with a value of its own.
  std::vector<long> ids;
  std::vector<double> values;
  for (int b = total - 1; b >= 0; --b) {
    ids.push_back(base[b].id);
    values.push_back(base[b].number == 0 ? 1700.0 : base[b].number == 2 ? 900.0 : 100.0 + b);
  }
  // A kernel measure that is not a base measure.
  tListObject all{};
  ASSERT_EQ(KVS_CalcBodyMeasures(man_, BMD_ALL_MEASURES, &all.bodyMeasIds), KVSERR_OK);
  long other = -1;
  for (int i = 0; i < all.bodyMeasIds.count && other < 0; ++i)
    if (std::find(ids.begin(), ids.end(), all.bodyMeasIds.ids[i]) == ids.end())
      other = all.bodyMeasIds.ids[i];
  DestroyListObjectCont(&all, LT_BODYMEAS_W_IDS);
  ASSERT_GE(other, 0);
  ids.insert(ids.begin() + 3, other);
  values.insert(values.begin() + 3, 42.5);
  tAnthroIDList input = List(ids, values);
  tAnthroIDList result{};
  double ratio = 0.0;
  ASSERT_EQ(BuildStatistikMeasureListFromData(kGermany, AGE_ALL, 2012, GENDER_WOMAN, &input, &ratio,
                                              &result),
            0);
  ASSERT_EQ(result.count, total + 1);
  int k = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == other) continue;
    EXPECT_EQ(result.ids[k], ids[i]);
    EXPECT_EQ(result.values[k], values[i]);
    ++k;
  }
  EXPECT_EQ(result.ids[total], other);
  EXPECT_EQ(result.values[total], 42.5);
  MemFreeF2(reinterpret_cast<void**>(&base), __FILE__, __LINE__);
  Free(&input);
  Free(&result);
}

TEST_F(Completion, ImplausibleRatioAndMissingTables) {
  LoadNation(kGermany);
  tModelDefaults* d = nullptr;
  ASSERT_EQ(KAE_GetModellDataAdress(&d), 0);
  d->ratioLow = 0.45;
  d->ratioHigh = 0.6;
  tAnthroIDList input = List({Id("KPH"), Id("STL")}, {1800.0, 1200.0});
  tAnthroIDList result{};
  double ratio = 0.0;
  EXPECT_EQ(BuildStatistikMeasureListFromData(kGermany, AGE_ALL, 2012, GENDER_MAN, &input, &ratio,
                                              &result),
            5000);
  EXPECT_NEAR(ratio, 1200.0 / 1800.0, 1e-15);
  EXPECT_EQ(result.count, 0);
  // An unusable percentile range.
  d->ratioLow = 0.45;
  input.values[1] = 950.0;
  d->lowPercentile = 0.05;
  EXPECT_EQ(BuildStatistikMeasureListFromData(kGermany, AGE_ALL, 2012, GENDER_MAN, &input, &ratio,
                                              &result),
            5036);
  d->lowPercentile = 0.1;
  // No correlation table for the age group: before any prediction.
  EXPECT_EQ(
      BuildStatistikMeasureListFromData(kGermany, 21045, 2012, GENDER_MAN, &input, &ratio, &result),
      5018);
  EXPECT_EQ(result.count, 0);
  EXPECT_NE(korvel_test::TempDir::read(dir_.file("errors.log")).find("Get_Korrel_Age_Info"),
            std::string::npos);
  // A nation the index lacks.
  EXPECT_EQ(
      BuildStatistikMeasureListFromData(21418, AGE_ALL, 2012, GENDER_MAN, &input, &ratio, &result),
      1);
  // The argument checks of the list function.
  const int n[] = {0};
  const long id[] = {Id("KPH")};
  const double v[] = {1800.0};
  double out[1];
  EXPECT_EQ(Get_Statistik_MeasureList(kGermany, 0, AGE_ALL, 2012, 0, n, id, v, 0, n, id, out,
                                      &ratio, &result),
            1);
  EXPECT_EQ(Get_Statistik_MeasureList(kGermany, 0, AGE_ALL, 2012, 1, n, id, v, 0, nullptr, id, out,
                                      &ratio, &result),
            3);
  // A singular known set: the same measure twice.
  const int twice[] = {0, 0};
  const long twiceIds[] = {Id("KPH"), Id("KPH")};
  const double twiceValues[] = {1800.0, 1810.0};
  const int unknown[] = {1};
  const long unknownId[] = {Id("TU")};
  EXPECT_EQ(Get_Statistik_MeasureList(kGermany, 0, AGE_ALL, 2012, 2, twice, twiceIds, twiceValues,
                                      1, unknown, unknownId, out, &ratio, &result),
            5115);
  // A measure without distribution: any other failure.
  const int missing[] = {99};
  EXPECT_EQ(Get_Statistik_MeasureList(kGermany, 0, AGE_ALL, 2012, 1, n, id, v, 1, missing,
                                      unknownId, out, &ratio, &result),
            5009);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(Get_Statistik_MeasureList(kGermany, 0, AGE_ALL, 2012, 1, n, id, v, 1, unknown,
                                      unknownId, out, &ratio, &result),
            10);
  Free(&input);
}

TEST_F(Completion, MoreThanFortyBaseMeasuresAreRefused) {
  korvel_test::TempDir kfg;
  korvel_test::ScopedEnv private_kfg("ANTHROKFG", kfg.path());
  std::string base = "41 0\n";
  for (int i = 0; i < 41; ++i) base += "ESt KPH L\n- - 0\n";
  kfg.write("b.base", base);
  kfg.write("NATIONSCOD", "1\n21401\n1 2012 b.base b.base 0 0 k m w 0.4 0.6 0 0\n");
  man_ = Create("Man");
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  int total = 0;
  tBaseMeasure* records = nullptr;
  EXPECT_EQ(GetBaseMeasuresForNationAndSex(kGermany, GENDER_MAN, &total, &records), 1);
  MemFreeF2(reinterpret_cast<void**>(&records), __FILE__, __LINE__);
}

}  // namespace KORVEL_UNITY_ID
