// Bytes as one of the lifting assessments' tables in a private run-time
// directory (the shipped tables beside it), then one calculation.  The
// first byte chooses the table: 0 and 1 the NIOSH frequency and coupling
// tables, 2 to 7 the six REFA tables.  The calculation answers a result
// code of its method and reads nothing outside a table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/process/NioshLiftCalc.h"
#include "misc/process/NioshLiftParam.h"
#include "misc/process/RefaLiftCalc.h"
#include "misc/process/RefaLiftParam.h"
#include "misc/process/nioshkernel.h"
#include "misc/process/refakernel.h"

namespace {

const char* const kTables[] = {"niosh/frequency.dat",       "niosh/coupling.dat",
                               "refa/StartHeightSmall.dat", "refa/StartHeightTall.dat",
                               "refa/GraspHeights.dat",     "refa/FrequencyForces.dat",
                               "refa/TorsoWeightIndex.dat", "refa/TorsoWeights.dat"};

// A copy of the shipped tables, made before anything reads the run-time
// directory (which is read once per process), which then points to it.
const std::string& Runtime() {
  static const std::string dir = [] {
    const char* shipped = std::getenv("KORVEL_RT");
    if (shipped == nullptr) std::abort();
    const std::string copy = fuzz_support::TempDir("lifting_table") + "/rt";
    std::filesystem::create_directories(copy + "/niosh");
    std::filesystem::create_directories(copy + "/refa");
    for (const char* t : kTables) {
      std::filesystem::copy_file(std::string(shipped) + "/" + t, copy + "/" + t + ".shipped");
    }
    setenv("KORVEL_RT", copy.c_str(), 1);
    return copy;
  }();
  return dir;
}

void Install(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(Runtime() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int table = data[0] % 8;
  for (int i = 0; i < 8; ++i) {
    std::filesystem::copy_file(Runtime() + "/" + kTables[i] + ".shipped",
                               Runtime() + "/" + kTables[i],
                               std::filesystem::copy_options::overwrite_existing);
  }
  Install(kTables[table], data + 1, size - 1);
  NioshLiftCalc::resetTables();
  RefaLiftCalc::resetTables();
  if (table < 2) {
    tNioshLiftTaskParam task{};
    task.averageWeight = 10;
    task.maxWeight = 12;
    task.frequency = 3;
    task.liftDuration = NLD_MODERATE;
    task.control = NLC_YES;
    task.couplingClass = NLCP_FAIR;
    task.horizontalStartLocation = 40;
    task.verticalStartLocation = 30;
    task.horizontalEndLocation = 50;
    task.verticalEndLocation = 120;
    std::list<NioshLiftTaskParam> tasks = {NioshLiftTaskParam(task), NioshLiftTaskParam(task)};
    NioshLiftParam job;
    job.setTasks(tasks);
    NIOSH_SetActiveLiftingParameter(job);
    tNioshLiftResult result{};
    const int code = NIOSH_CalculateLiftingResult(&result);
    if (code != 0 && code != 1 && code != 300 && code != 301 && code != 306 && code != 308 &&
        code != 309 && code != 310) {
      std::abort();
    }
    if ((code == 0 || code == 310) && result.numValues != 2) std::abort();
    NIOSH_DestroyLiftingResultContent(&result);
  } else {
    RefaLiftParam task;
    task.setAge(30);
    task.setFrequency(100);
    task.setPeriod(60);
    task.setNumHands(2);
    task.setConstDistance(false);
    task.setFirstInitPos({20, 10, 40});
    task.setFirstEndPos({60, 0, 150});
    task.setSecondInitPos({5, 0, 90});
    task.setSecondEndPos({75, 30, 10});
    REFA_SetActiveLiftingParameter(task);
    const tRefaManData man{data[0] & 8 ? 20562L : 20561L, data[0] & 16 ? 1600.0 : 1800.0};
    tRefaLiftResult result{};
    const int code = REFA_CalculateLiftingResult(&man, &result);
    if (code != 0 && code != 1 && code != 121 && code != 127 && code != 129 && code != 133) {
      std::abort();
    }
  }
  fuzz_floor::Reached();
  return 0;
}
