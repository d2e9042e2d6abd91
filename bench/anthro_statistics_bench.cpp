// The conditional statistics on the shipped statistics of Germany (men, all
// ages): Statistik with 5 known and 16 unknown measures, beside Eigen's LDLT
// solve of the same system (distributions and correlations taken once,
// before the loop), and the completion of a list holding body height alone
// to every base measure on a manikin of the kernel.  Run with KORVEL_ROOT
// set to the repository (the library reads korvel.ini at load).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <Eigen/Dense>
#include <string>
#include <vector>

#include "base/memory.h"
#include "korvel_source_dir.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "misc/anthro/statistik.h"
#include "misc/anthro/statistik_list.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

// The same key goes to KAE_NationInfo_Read in the setup and to the list completion, so both work
// on one nation.
constexpr int kGermany = 21401;

// Loads the statistics into the library's global state, each step building on the one before. An
// early return leaves ready false, and the benchmarks then skip instead of timing an empty system.
struct Setup {
  Setup() {
    // The last argument lets the repository's path replace a value the caller's environment
    // already holds.
    setenv("ANTHROKFG", (std::string(KORVEL_SOURCE_DIR) + "/runtime/anthrostat").c_str(), 1);
    unsetenv("FEHLER");
    if (Read_Mass_Nr_Name() != 0) return;
    tNationInfo info{};
    if (KAE_NationInfo_Read(kGermany, &info) != 0) return;
    Read_Mass_Info(1, info.baseYear, info.menDistributionFile, info.womenDistributionFile);
    tAccelerationInfo growth{};
    GetAccelInfoFromNationInfo(&growth, &info);
    KAE_CalculateAndSetAcceleration(2012, AGE_ALL, 0.1, 99.9, &growth);
    Init_Korrel_Info(4);
    // Each correlation file is named by the prefix followed by its index, and the same index is
    // handed over as the key. The arrays belong to info, so KAE_NationInfo_Free has to wait until
    // this loop and the ratio copies below are done.
    for (int i = 0; i < info.correlationCount; ++i)
      Read_Korrel(1,
                  (std::string(info.correlationPrefix) + std::to_string(info.correlationIndices[i]))
                      .c_str(),
                  info.correlationIndices[i]);
    tModelDefaults* d = nullptr;
    KAE_ModellDataInit(&d);
    read_defaults((std::string(KORVEL_SOURCE_DIR) + "/runtime/anthrostat/KFGM0597").c_str(), d);
    d->ratioLow = info.ratioLow;
    d->ratioHigh = info.ratioHigh;
    KAE_NationInfo_Free(&info);
    // Measures 0 to 4 become known and 5 to 20 unknown. The benchmarks repeat these sizes as the
    // literals 5, 16 and 21, so a different split must be changed there too.
    for (int i = 0; i < 21; ++i) (i < 5 ? known : unknown).push_back(i);
    // Values run parallel to known: values[i] belongs to measure i.
    values = {1790.0, 960.0, 930.0, 155.0, 200.0};
    ready = true;
  }
  bool ready = false;
  std::vector<int> known, unknown;
  std::vector<double> values;
};

// Built on the first call and then shared, so the files are read once, before any timed loop
// starts.
Setup& S() {
  static Setup setup;
  return setup;
}

void BM_Statistik_5_Known_16_Unknown(benchmark::State& state) {
  Setup& s = S();
  if (!s.ready) {
    state.SkipWithError("statistics not loaded");
    return;
  }
  std::vector<double> y(s.unknown.size());
  for (auto _ : state) {
    const int r = Statistik(0.1, 99.9, 0, AGE_ALL, 2012, 5, s.known.data(), s.values.data(), 16,
                            s.unknown.data(), y.data());
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Statistik_5_Known_16_Unknown);

void BM_EigenLDLT_SameSystem(benchmark::State& state) {
  Setup& s = S();
  if (!s.ready) {
    state.SkipWithError("statistics not loaded");
    return;
  }
  // Means, deviations and the correlations of the 21 measures, once.
  std::vector<int> all(21);
  for (int i = 0; i < 21; ++i) all[i] = i;
  // The returned matrix is copied into R and released with FreeDoubleMatrix before the timing
  // starts.
  double** r = Get_Korrel_Info(0, 0, AGE_ALL, 21, all.data(), 0, nullptr);
  Eigen::MatrixXd R(21, 21);
  Eigen::VectorXd mu(21), sd(21);
  for (int i = 0; i < 21; ++i) {
    for (int j = 0; j < 21; ++j) R(i, j) = r[i][j];
    tMeasureInfo info{};
    info.number = i;
    info.ageKey = AGE_ALL;
    info.year = 2012;
    Get_Mass_Info(&info, 0.1, 99.9);
    mu[i] = info.parameters[0];
    sd[i] = info.parameters[1];
    Free_Mass_Info(&info);
  }
  FreeDoubleMatrix(21, &r);
  Eigen::VectorXd x(5);
  for (int i = 0; i < 5; ++i) x[i] = s.values[i];
  Eigen::VectorXd y(16);
  for (auto _ : state) {
    // The known measures come first, so the top left 5 x 5 block correlates known with known and
    // the bottom left 16 x 5 block unknown with known.
    const Eigen::MatrixXd rxx = R.topLeftCorner(5, 5);
    const Eigen::MatrixXd ryx = R.bottomLeftCorner(16, 5);
    // The correlations apply to standardised values, so the inputs are reduced to deviations from
    // the mean in units of sd and the result is scaled back. With all five inputs at their means,
    // z is zero and y equals the means of the other 16.
    const Eigen::VectorXd z = (x - mu.head(5)).cwiseQuotient(sd.head(5));
    y = mu.tail(16) + sd.tail(16).cwiseProduct(ryx * rxx.ldlt().solve(z));
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_EigenLDLT_SameSystem);

void BM_CompleteBodyHeightOnly(benchmark::State& state) {
  Setup& s = S();
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  // The chain stops at the first failure: the manikin is created only after KVS_Init succeeds, and
  // activated only once id has been filled.
  if (!s.ready || KVS_Init() != KVSERR_OK ||
      korvel_test::CreateTypologyManikin("Bench", &id) != KVSERR_OK ||
      KVS_SetActiveManikin(id) != KVSERR_OK) {
    state.SkipWithError("no manikin");
    return;
  }
  long kph = -1;
  KVS_MapName2Id(id, MPM_BODYMEAS, "KPH", &kph);
  long ids[1] = {kph};
  double values[1] = {1790.0};
  // The list points at the local arrays ids and values, which must therefore outlive the loop.
  const tAnthroIDList input{1, ids, values};
  for (auto _ : state) {
    // Each pass starts from an empty result and destroys it again, so the timing includes
    // releasing the list.
    tListObject result{};
    double ratio = 0;
    const int r = BuildStatistikMeasureListFromData(kGermany, AGE_ALL, 2012, GENDER_MAN, &input,
                                                    &ratio, &result.bodyMeasIds);
    benchmark::DoNotOptimize(r);
    DestroyListObjectCont(&result, LT_BODYMEAS_W_IDS);
  }
  KVS_End();
}
BENCHMARK(BM_CompleteBodyHeightOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
