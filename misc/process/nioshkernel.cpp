/*
 * Exposes one active lifting job through guarded C functions and two unguarded C++ accessors.
 * Setting or reading a file replaces the job, and the calculation evaluates whatever is active at
 * that moment and keeps a copy of the result in the singleton.
 */
#include "misc/process/nioshkernel.h"

#include <cmath>

#include "misc/process/NioshLiftCalc.h"
#include "misc/process/NioshLiftParam.h"
#include "misc/process/NioshLiftResult.h"
#include "misc/process/NioshManUtil.h"
#include "misc/process/errors.h"

namespace {
const char kModule[] = "nioshkernel";

template <typename Body>
int Guarded(Body body) {
  return GuardedAssessmentCall<NioshError>(body);
}

void Require(const void* pointer) {
  if (pointer == nullptr) throw ProcessError(PROCERR_NULL_POINTER, kModule, __LINE__);
}

NioshLiftParam& Active() { return NioshDataLift::getInstance().getParam(); }
}  // namespace

// The reference is to the live set, so later changes show through it; copy it to keep a snapshot.
const NioshLiftParam& NIOSH_GetActiveLiftingParameter() { return Active(); }

void NIOSH_SetActiveLiftingParameter(const NioshLiftParam& param) { Active() = param; }

extern "C" {

int NIOSH_GetLiftingParameter(tNioshLiftParam* param) {
  return Guarded([&] {
    Require(param);
    Active().getParameters(*param);
  });
}

int NIOSH_SetLiftingParameter(tNioshLiftParam* param) {
  return Guarded([&] {
    Require(param);
    Active().setParameters(*param);
  });
}

int NIOSH_DestroyLiftingParameterContent(tNioshLiftParam* param) {
  return Guarded([&] {
    Require(param);
    NioshLiftParam::clearParameters(*param);
  });
}

int NIOSH_ReadLiftingParameter(char* fileName) {
  return Guarded([&] {
    Require(fileName);
    // Parsing fills a local set, because a file that fails halfway would otherwise leave the
    // active job partly overwritten.
    NioshLiftParam read;
    read.readParameters(fileName);
    Active() = read;
  });
}

int NIOSH_WriteLiftingParameter(char* fileName) {
  return Guarded([&] {
    Require(fileName);
    Active().writeParameters(fileName);
  });
}

int NIOSH_CalculateLiftingResult(tNioshLiftResult* result) {
  return Guarded([&] {
    Require(result);
    const NioshLiftCalc calc(Active());
    const NioshLiftResult computed = calc.calcResult();
    NioshDataLift::getInstance().setAnalysisResult(computed);
    *result = computed.getResult();
    // Must follow the assignment to the caller's record: a throw skips the rest of the body, so an
    // earlier check would withhold values already computed.
    if (computed.getAccumFreqError() != 0) {
      throw NioshError(computed.getAccumFreqError(), kModule, __LINE__);
    }
  });
}

int NIOSH_DestroyLiftingResultContent(tNioshLiftResult* result) {
  return Guarded([&] {
    Require(result);
    NioshLiftResult::clearResult(*result);
  });
}

int NIOSH_UtilCalcManLocationAndAsymmetryAngle(long manId, double* horizontal, double* vertical,
                                               double* asymmetry) {
  return Guarded([&] {
    Require(horizontal);
    Require(vertical);
    Require(asymmetry);
    // Locals take the helper's output, so a throw leaves the three outputs untouched. Millimetres
    // and radians then become centimetres and degrees: 450, 700 and 0.5236 are returned as 45, 70
    // and about 30.
    double h = 0, v = 0, a = 0;
    NioshManUtil::getInstance().calcLocationAndAsymmetryAngle(manId, h, v, a);
    *horizontal = h / 10.0;
    *vertical = v / 10.0;
    *asymmetry = a * 180.0 / M_PI;
  });
}

}  // extern "C"
