#include "misc/report/joint_capacity.h"

#include "base/memory.h"
#include "misc/process/NasaDisComfCalc.h"
#include "misc/process/errors.h"

namespace {

// The module's body regions, empty at load.
tJointCapacityParam& Module() {
  static tJointCapacityParam param{0, nullptr};
  return param;
}

template <typename Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (const NasaError& error) {
    return static_cast<int>(error.getErrorNumber());
  } catch (...) {
    return 1;
  }
}

}  // namespace

extern "C" {

int JC_SetParameter(const tJointCapacityParam* param) {
  if (param == nullptr || (param->numBodyRegions > 0 && param->bodyRegions == nullptr)) return 304;
  tJointCapacityParam& module = Module();
  if (param->numBodyRegions != module.numBodyRegions) {
    MemFreeF2(reinterpret_cast<void**>(&module.bodyRegions), __FILE__, __LINE__);
    module.numBodyRegions = 0;
    if (param->numBodyRegions > 0) {
      module.bodyRegions = static_cast<int32_t*>(MemAllocF2(
          sizeof(int32_t) * static_cast<std::size_t>(param->numBodyRegions), __FILE__, __LINE__));
      if (module.bodyRegions == nullptr) return 305;
    }
    module.numBodyRegions = param->numBodyRegions > 0 ? param->numBodyRegions : 0;
  }
  for (int32_t i = 0; i < module.numBodyRegions; ++i) module.bodyRegions[i] = param->bodyRegions[i];
  return 0;
}

int JC_GetParameter(tJointCapacityParam* param) {
  if (param == nullptr) return 304;
  const tJointCapacityParam& module = Module();
  param->numBodyRegions = module.numBodyRegions;
  param->bodyRegions = nullptr;
  if (module.numBodyRegions <= 0) return 0;
  param->bodyRegions = static_cast<int32_t*>(MemAllocF2(
      sizeof(int32_t) * static_cast<std::size_t>(module.numBodyRegions), __FILE__, __LINE__));
  if (param->bodyRegions == nullptr) {
    param->numBodyRegions = 0;
    return 305;
  }
  for (int32_t i = 0; i < module.numBodyRegions; ++i) param->bodyRegions[i] = module.bodyRegions[i];
  return 0;
}

int JC_DestroyParameterContent(tJointCapacityParam* param) {
  if (param == nullptr) return 304;
  param->numBodyRegions = 0;
  MemFreeF2(reinterpret_cast<void**>(&param->bodyRegions), __FILE__, __LINE__);
  return 0;
}

int JC_CalculateResult(long manId, tNasaDiscomfResult* result) {
  if (result == nullptr) return 304;
  return Guarded([&] {
    const tJointCapacityParam& module = Module();
    tNasaDiscomfParam record{};
    record.analysis = NDA_POSTURE;
    record.numBodyRegions = module.numBodyRegions;
    record.bodyRegions = module.bodyRegions;
    const NasaDisComfCalc calc(manId, NasaDisComfParam(record));
    *result = calc.calcResult().getResult();
    return 0;
  });
}

int JC_DestroyResultContent(tNasaDiscomfResult* result) {
  if (result == nullptr) return 304;
  return Guarded([&] {
    NasaDisComfResult::clearResult(*result);
    return 0;
  });
}

}  // extern "C"
