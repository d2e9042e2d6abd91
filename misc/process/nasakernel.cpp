/*
 * Runs each C function's body as a lambda under one exception guard, so a failure comes back as a
 * result code. Parameters set by the caller live in a process-wide singleton, and both
 * calculations read them from there, so they must be set first unless the defaults will do. The
 * result calculation also stores its outcome in that singleton.
 */
#include "misc/process/nasakernel.h"

#include "misc/process/NasaDataDisComf.h"
#include "misc/process/NasaDisComfCalc.h"
#include "misc/process/NasaDisComfParam.h"
#include "misc/process/NasaDisComfResult.h"
#include "misc/process/errors.h"

namespace {
const char kModule[] = "nasakernel";

template <typename Body>
int Guarded(Body body) {
  return GuardedAssessmentCall<NasaError>(body);
}

void Require(const void* pointer) {
  if (pointer == nullptr) throw ProcessError(PROCERR_NULL_POINTER, kModule, __LINE__);
}
}  // namespace

NasaDataDisComf& NasaDataDisComf::getInstance() {
  static NasaDataDisComf instance;
  return instance;
}

extern "C" {

int NASA_GetDiscomfParameter(tNasaDiscomfParam* param) {
  return Guarded([&] {
    Require(param);
    *param = NasaDataDisComf::getInstance().getAnalysisParam().getParam();
  });
}

int NASA_SetDiscomfParameter(const tNasaDiscomfParam* param) {
  return Guarded([&] {
    Require(param);
    // The converted temporary is built before the setter is entered, so a record its constructor
    // rejects leaves the current parameters alone.
    NasaDataDisComf::getInstance().setAnalysisParam(NasaDisComfParam(*param));
  });
}

int NASA_DestroyDiscomfParameterContent(tNasaDiscomfParam* param) {
  return Guarded([&] {
    Require(param);
    NasaDisComfParam::clearParam(*param);
  });
}

int NASA_CalculateDiscomfMaxValue(long manId, double* value) {
  return Guarded([&] {
    Require(value);
    const NasaDisComfCalc calc(manId, NasaDataDisComf::getInstance().getAnalysisParam());
    *value = calc.calcMaxValue();
  });
}

int NASA_CalculateDiscomfResult(long manId, tNasaDiscomfResult* result) {
  return Guarded([&] {
    Require(result);
    NasaDataDisComf& data = NasaDataDisComf::getInstance();
    const NasaDisComfCalc calc(manId, data.getAnalysisParam());
    const NasaDisComfResult computed = calc.calcResult();
    // The C record is made before anything is stored: if getResult throws, neither the singleton
    // nor the caller's record has changed.
    const tNasaDiscomfResult record = computed.getResult();
    data.setAnalysisResult(computed);
    *result = record;
  });
}

int NASA_DestroyDiscomfResultContent(tNasaDiscomfResult* result) {
  return Guarded([&] {
    Require(result);
    NasaDisComfResult::clearResult(*result);
  });
}

}  // extern "C"
