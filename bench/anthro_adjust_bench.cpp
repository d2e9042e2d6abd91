// The tracker-based anthropometry adjustment on the shipped statistics of
// Germany: one pass of the adjustment (the working manikin made again, its
// eight measures completed by the statistics and set, the zero posture and
// the reference points loaded) beside the bare kernel calls of the same
// pass (KVS_CreateManikin, KVS_SetMeasures of the completed list,
// KVS_LoadDataSet of the reference points); and the load of a trajectory
// export of 10 trackers x 20,000 frames beside a plain getline/strtod
// parse of the same file.  Run with KORVEL_ROOT set to the repository.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvel_source_dir.h"
#include "misc/anthro/adjust/anthro_adjust.h"
#include "misc/anthro/adjust/tracker_info.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Compares two operations with a plainer equivalent: an adjustment pass with its bare kernel
// calls, and a trajectory import with a simple text parse. A Pass prepares the kernel, the
// reference point file and the target measures outside the timing, and its ready flag must be
// checked before use. The import pair shares one generated file, written on the first request.
// Manikins made in a timed loop are deleted in the same iteration, so deletion counts on both
// sides.
const char* const kMeasures[] = {"STL", "LUALHD", "LBEB", "LKNGSL", "LKNHS", "LOAL", "LSBD", "KPH"};

// The id stays -1 if the call does not set it. The caller has to delete the manikin.
long Working() {
  long id = -1;
  ANTHROADJUST_GenerateManikin(GENDER_MAN, MODEL_M0597, NATION_GERMANY, AGE_ALL, 2012,
                               TH_MEDIUM_BODY_HEIGHT, TC_MEDIUM_WAIST, TP_MEDIUM_TORSO, &id);
  return id;
}

// Ten reference points on a Man, saved as a data set.
std::string RefPoints(const korvel_test::TempDir& dir) {
  // This manikin only carries the points until they are saved; the file is what later passes load.
  const long man = Working();
  const char* elements[] = {"BEC", "USL", "USR", "FUL", "FUR", "KO", "UAL", "UAR", "HAL", "HAR"};
  const char* names[] = {"BECKENMITTE",      "KNIELINKS",        "KNIERECHTS",
                         "FUSSLINKS",        "FUSSRECHTS",       "STIRN",
                         "ELLENBOGENLINKS",  "ELLENBOGENRECHTS", "HANDRUECKENLINKS",
                         "HANDRUECKENRECHTS"};
  // Elements and names pair by index, so both arrays must keep ten entries in matching order.
  for (int i = 0; i < 10; ++i) {
    long element = -1, id = -1, state = 0;
    KVS_MapName2Id(man, MPM_ELEMENT, elements[i], &element);
    t3DPoint p{0.0, 0.0, 1000.0};
    // The call takes a writable character pointer, hence a local copy instead of the literal.
    std::string name = names[i];
    KVS_CreateRefPoint(man, FM_FORCE, MPM_ELEMENT, element, &p, &name[0], 1, &id, &state);
  }
  const std::string path = dir.file("trackers.refpoints");
  KVS_SaveDataSet(man, path.c_str(), DST_REFPOINTS);
  KVS_DeleteManikin(man);
  return path;
}

// The members are set up before the constructor body starts the kernel, and the destructor body
// ends the kernel before they are torn down. The reference file lies in dir, so refs is usable
// only while the Pass lives.
struct Pass {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir dir;
  korvel_test::ScopedEnv kfg{"ANTHROKFG", std::string(KORVEL_SOURCE_DIR) + "/runtime/anthrostat"};
  korvel_test::ScopedEnv fehler{"FEHLER", std::nullopt};
  std::string refs;
  std::vector<long> ids;
  std::vector<double> values;
  bool ready = false;
  Pass() {
    if (KVS_Init() != KVSERR_OK) return;
    if (anthroadjust::initAnthroStatistics(NATION_GERMANY, AGE_ALL, 2012) != 0) return;
    refs = RefPoints(dir);
    const long man = Working();
    for (const char* name : kMeasures) {
      const long id = anthroadjust::findBodyMeasureId(man, name);
      ids.push_back(id);
      tAnthroIDList all{};
      KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, &all);
      // Picks the value belonging to this id and raises it by 2 percent, so 1000 becomes 1020.
      for (int i = 0; i < all.count; ++i)
        if (all.ids[i] == id) values.push_back(all.values[i] * 1.02);
      tListObject o{};
      // The destroy call takes the general list object, so the measure list is wrapped in one to
      // release its arrays.
      o.bodyMeasIds = all;
      DestroyListObjectCont(&o, LT_BODYMEAS_W_IDS);
    }
    KVS_DeleteManikin(man);
    // A measure without a value leaves the lists uneven, say 8 ids and 7 values. The Pass is then
    // not ready, because both arrays are handed over under one count.
    ready = values.size() == ids.size();
  }
  ~Pass() { KVS_End(); }
};

void BM_AdjustmentPass(benchmark::State& state) {
  Pass p;
  if (!p.ready) return state.SkipWithError("no statistics or manikin");
  for (auto _ : state) {
    const long id = Working();
    // The list only borrows the vectors' storage, so it must not be destroyed like a kernel list.
    tAnthroIDList list{static_cast<int>(p.ids.size()), p.ids.data(), p.values.data()};
    const long a = ANTHROADJUST_AdjustManikin(id, NATION_GERMANY, AGE_ALL, 2012, GENDER_MAN, list);
    const long b = ANTHROADJUST_InitManikin(id, p.refs.c_str());
    if (a != 0 || b != 0) state.SkipWithError("the pass failed");
    KVS_DeleteManikin(id);
  }
}
BENCHMARK(BM_AdjustmentPass)->Unit(benchmark::kMillisecond);

void BM_BareKernelCallsOfAPass(benchmark::State& state) {
  Pass p;
  if (!p.ready) return state.SkipWithError("no statistics or manikin");
  // The completed list, taken once.
  long id = Working();
  tAnthroIDList list{static_cast<int>(p.ids.size()), p.ids.data(), p.values.data()};
  // Run outside the timing, so the bare loop can set the finished measures without the cost of
  // completing them.
  ANTHROADJUST_AdjustManikin(id, NATION_GERMANY, AGE_ALL, 2012, GENDER_MAN, list);
  tListObject completed{};
  KVS_CalcBodyMeasures(id, BMD_ALL_MEASURES, &completed.bodyMeasIds);
  KVS_DeleteManikin(id);
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  // The same typology as in Working(); a change there has to be repeated here to keep the
  // comparison fair.
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_GERMANY;
  params.childAge = -1;
  params.accelerationYear = 2012;
  for (auto _ : state) {
    long m = -1;
    KVS_CreateManikin("TMPMAN", &definition, &params, &m);
    KVS_SetMeasures(m, &completed.bodyMeasIds);
    if (KVS_LoadDataSet(m, p.refs.c_str(), DST_REFPOINTS) != KVSERR_OK)
      state.SkipWithError("the load failed");
    KVS_DeleteManikin(m);
  }
  DestroyListObjectCont(&completed, LT_BODYMEAS_W_IDS);
}
BENCHMARK(BM_BareKernelCallsOfAPass)->Unit(benchmark::kMillisecond);

const std::string& TrajectoryFile() {
  static korvel_test::TempDir dir;
  static std::string path;
  // An empty path marks the first call; later calls return the file already written.
  if (path.empty()) {
    const char* labels[] = {"pelvis", "ltibia",  "rtibia",  "lfoot", "rfoot",
                            "head",   "lradius", "rradius", "lhand", "rhand"};
    std::ostringstream out;
    out << "Trajectories\nFrame";
    // Ten labels with three axes give 30 columns, the count the number loop below must match.
    for (const char* l : labels)
      for (const char* a : {"<T-X>", "<T-Y>", "<T-Z>"}) out << ",Subject:" << l << " " << a;
    out << "\n";
    char number[32];
    for (int f = 0; f < 20000; ++f) {
      out << f;
      for (int c = 0; c < 30; ++c) {
        // Column 3 of frame 250 holds 300 + 2.5, written as ",302.500". The largest value,
        // 3099.990, fits the buffer easily.
        std::snprintf(number, sizeof number, ",%.3f", c * 100.0 + f * 0.01);
        out << number;
      }
      out << "\r\n";
    }
    path = dir.write("export.csv", out.str());
  }
  return path;
}

void BM_LoadTrajectories(benchmark::State& state) {
  const std::string& path = TrajectoryFile();
  for (auto _ : state)
    if (ANTHROADJUST_LoadTrajectories(path.c_str()) != 0) state.SkipWithError("not loaded");
  // Empties the shared tracker set so the last load does not stay in memory.
  anthroadjust::trackerSet().clear();
}
BENCHMARK(BM_LoadTrajectories)->Unit(benchmark::kMillisecond);

// The peer: lines read with getline, every field after the first taken
// with strtod into one array per line.
void BM_PlainGetlineStrtod(benchmark::State& state) {
  const std::string& path = TrajectoryFile();
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    // The two reads skip the title and the column header.
    std::getline(in, line);
    std::getline(in, line);
    std::vector<std::vector<double>> frames;
    while (std::getline(in, line)) {
      std::vector<double> row;
      const char* s = line.c_str();
      // Starting at the first comma leaves out the frame number.
      s = std::strchr(s, ',');
      while (s) {
        char* end = nullptr;
        // strtod leaves end at the first character it did not use. An empty field yields 0 with
        // end on the next comma, so the scan still moves on.
        row.push_back(std::strtod(s + 1, &end));
        // After the last field end stands on the carriage return that getline keeps; no comma
        // follows, so the loop stops.
        s = std::strchr(end, ',');
      }
      frames.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(frames.data());
  }
}
BENCHMARK(BM_PlainGetlineStrtod)->Unit(benchmark::kMillisecond);

}  // namespace
