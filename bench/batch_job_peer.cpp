// The peer of bench/batch_job_bench.sh: the seated reach study of
// examples/seated_reach.tcl done in one process through the kernel's C
// interface (no program start-up, dialog, macro interpreter, reports or
// picture), timed by phase.  A plain timed program: the job it stands
// beside is a whole process, measured by hyperfine.
//
//   batch_job_peer [repetitions]      (default 1)
#include "korvel_source_dir.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/seated_reach_study.h"

namespace {

double Ms(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 1;
  bench_support::UseRepositoryInstallation(KORVEL_SOURCE_DIR "/bench/batch_job_peer.cpp");
  // Cipher settings of this run only, unless the caller has the installation's.
  setenv("KORVEL_MODEL_KEY", "BenchKey456", 0);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 0);
  const std::string repository = KORVEL_SOURCE_DIR;
  const std::string temp = std::getenv("TEMP");
  for (int r = 0; r < std::max(repetitions, 1); ++r) {
    auto start = std::chrono::steady_clock::now();
    if (KVS_Init() != KVSERR_OK) {
      std::fprintf(stderr, "KVS_Init failed\n");
      return 1;
    }
    const double init = Ms(start);
    start = std::chrono::steady_clock::now();
    korvel_test::SeatedReachResult result;
    const std::string error = korvel_test::RunSeatedReachStudy(repository, &result);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const double study = Ms(start);
    start = std::chrono::steady_clock::now();
    const struct {
      long type;
      const char* name;
    } sets[] = {{DST_TASK, "/SeatedReach.tsk"},
                {DST_POSTURE, "/SeatedReach.pos"},
                {DST_BODYMEAS, "/SeatedReach.bodydims"}};
    for (const auto& s : sets) {
      const std::string path = temp + s.name;
      if (KVS_SaveDataSet(result.manikin, path.c_str(), s.type) != KVSERR_OK) {
        std::fprintf(stderr, "saving %s failed\n", path.c_str());
        return 1;
      }
      std::remove(path.c_str());
    }
    const double save = Ms(start);
    start = std::chrono::steady_clock::now();
    KVS_End();
    const double end = Ms(start);
    std::printf(
        "kernel start %.1f ms, manikin + task + posture + head + values %.1f ms, data sets "
        "%.1f ms, kernel end %.1f ms\n",
        init, study, save, end);
  }
  return 0;
}
