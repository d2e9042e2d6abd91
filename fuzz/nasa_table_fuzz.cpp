// Bytes through the NASA assessment's inputs.  The first byte chooses:
// even, the rest is a table of a name and three numbers per row read from
// memory (a table, or NasaError 301 with nothing kept); odd, the rest
// becomes parameter records (flags, counts, analysis, load and region
// arrays that lie inside the input, or null) handed to
// NASA_SetDiscomfParameter and JC_SetParameter, which answer a result code
// and read nothing outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "misc/process/NasaDisComfCalc.h"
#include "misc/process/errors.h"
#include "misc/process/nasakernel.h"
#include "misc/report/joint_capacity.h"

namespace {

void Table(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  NasaDisComfCalc::NameTable table;
  try {
    NasaDisComfCalc::getJointValues(in, 3, table);
  } catch (const NasaError& error) {
    if (error.getErrorCode() != NASAERR_READ_FILE || !table.empty()) std::abort();
    return;
  }
  for (const auto& row : table) {
    if (row.first.empty() || row.second.size() != 3) std::abort();
  }
  fuzz_floor::Reached();
}

// Reads a value of type T from the input, 0 past its end.
template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  if (size >= sizeof(T)) {
    std::memcpy(&value, data, sizeof(T));
    data += sizeof(T);
    size -= sizeof(T);
  }
  return value;
}

void Records(const uint8_t* data, size_t size) {
  tNasaDiscomfParam param{};
  for (int32_t& flag : param.suppPart) flag = Take<uint8_t>(data, size) & 1;
  param.analysis = Take<int8_t>(data, size);
  param.numAddLoads = Take<int8_t>(data, size);
  param.numBodyRegions = Take<int8_t>(data, size);
  // The arrays are copies of the rest of the input, only as long as it is;
  // a count beyond them goes with a null array.
  std::vector<tNasaDiscomfAddLoad> loads;
  if (param.numAddLoads > 0 &&
      size >= static_cast<size_t>(param.numAddLoads) * (sizeof(int32_t) + sizeof(double))) {
    for (int32_t i = 0; i < param.numAddLoads; ++i) {
      tNasaDiscomfAddLoad load{};
      load.part = Take<int32_t>(data, size);
      load.load = Take<double>(data, size);
      loads.push_back(load);
    }
    param.addLoads = loads.data();
  }
  std::vector<int32_t> regions;
  if (param.numBodyRegions > 0 &&
      size >= static_cast<size_t>(param.numBodyRegions) * sizeof(int32_t)) {
    for (int32_t i = 0; i < param.numBodyRegions; ++i) regions.push_back(Take<int32_t>(data, size));
    param.bodyRegions = regions.data();
  }
  const int set = NASA_SetDiscomfParameter(&param);
  if (set != 0 && set != 1 && set != 302) std::abort();
  const bool null_array = (param.numAddLoads > 0 && !param.addLoads) ||
                          (param.numBodyRegions > 0 && !param.bodyRegions);
  if (null_array && set != 1) std::abort();
  tNasaDiscomfParam got{};
  if (NASA_GetDiscomfParameter(&got) != 0) std::abort();
  if (set == 0 && got.analysis != param.analysis) std::abort();
  NASA_DestroyDiscomfParameterContent(&got);

  const tJointCapacityParam capacity{param.numBodyRegions, param.bodyRegions};
  const int jc = JC_SetParameter(&capacity);
  if (jc != 0 && jc != 304) std::abort();
  if ((param.numBodyRegions > 0 && !param.bodyRegions) != (jc == 304)) std::abort();
  tJointCapacityParam back{};
  if (JC_GetParameter(&back) != 0) std::abort();
  if (jc == 0) {
    const int32_t expected = param.numBodyRegions > 0 ? param.numBodyRegions : 0;
    if (back.numBodyRegions != expected) std::abort();
    for (int32_t i = 0; i < expected; ++i) {
      if (back.bodyRegions[i] != param.bodyRegions[i]) std::abort();
    }
  }
  JC_DestroyParameterContent(&back);
  fuzz_floor::Reached();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    Table(data + 1, size - 1);
  } else {
    Records(data + 1, size - 1);
  }
  return 0;
}
