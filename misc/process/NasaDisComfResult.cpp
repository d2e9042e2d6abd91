/*
 * Gives checked access to the rated values and copies them into a plain C record, whose array
 * belongs to the caller until clearResult releases it.
 */
#include "misc/process/NasaDisComfResult.h"

#include "base/memory.h"
#include "misc/process/errors.h"

NasaDisComfResultValue NasaDisComfResult::getAnalysisValue(int index) const {
  if (index < 0 || index >= static_cast<int>(values_.size())) {
    throw ProcessError(PROCERR_INVALID_VALUE, "NasaDisComfResult", __LINE__);
  }
  return values_[index];
}

// The record starts zeroed, so without values the array stays null and the count 0.
tNasaDiscomfResult NasaDisComfResult::getResult() const {
  tNasaDiscomfResult result{};
  result.manId = manId_;
  if (!values_.empty()) {
    result.values = static_cast<tNasaDiscomfResultValue*>(
        MemAllocF2(values_.size() * sizeof(tNasaDiscomfResultValue), __FILE__, __LINE__));
    if (result.values == nullptr) {
      throw ProcessError(PROCERR_OUT_OF_MEMORY, "NasaDisComfResult", __LINE__);
    }
    for (std::size_t i = 0; i < values_.size(); ++i) {
      result.values[i] = {values_[i].getJoint(), values_[i].getValue()};
    }
    // Set only once the array is filled, so count and contents agree.
    result.numValues = static_cast<int32_t>(values_.size());
  }
  return result;
}

void NasaDisComfResult::clearResult(tNasaDiscomfResult& result) {
  MemFreeF2(reinterpret_cast<void**>(&result.values), __FILE__, __LINE__);
  result.numValues = 0;
  result.manId = 0;
}
