/*
 * Offers the lifting assessment as C functions over one process-wide parameter set, with a guard
 * that turns exceptions into result codes. The calculation combines that set with manikin data
 * passed in by the caller, which REFA_UtilGetManData can supply beforehand. The C++ accessors
 * reach the same set without the guard, so an exception there passes to their caller.
 */
#include "misc/process/refakernel.h"

#include "misc/process/RefaLiftCalc.h"
#include "misc/process/RefaLiftParam.h"
#include "misc/process/RefaManUtil.h"
#include "misc/process/errors.h"

namespace {
const char kModule[] = "refakernel";

template <typename Body>
int Guarded(Body body) {
  return GuardedAssessmentCall<RefaError>(body);
}

void Require(const void* pointer) {
  if (pointer == nullptr) throw ProcessError(PROCERR_NULL_POINTER, kModule, __LINE__);
}

RefaLiftParam& Active() {
  // Function-local, so it is built on first use, even when that happens during another file's
  // static initialisation.
  static RefaLiftParam active;
  return active;
}
}  // namespace

const RefaLiftParam& REFA_GetActiveLiftingParameter() { return Active(); }

void REFA_SetActiveLiftingParameter(const RefaLiftParam& param) { Active() = param; }

extern "C" {

int REFA_UtilGetManData(long manId, tRefaManData* manData) {
  return Guarded([&] {
    Require(manData);
    *manData = RefaManUtil::getInstance()->getManData(manId);
  });
}

int REFA_UtilCalcManDepthHeight(long manId, int handMode, double* depth, double* height) {
  return Guarded([&] {
    Require(depth);
    Require(height);
    // Neither output is written until the helper has returned. A depth of 385 from it reaches the
    // caller as 38.5.
    double d = 0, h = 0;
    RefaManUtil::getInstance()->calcDepthHeight(manId, handMode, d, h);
    *depth = d / 10.0;
    *height = h / 10.0;
  });
}

int REFA_GetLiftingParameter(tRefaParam* param) {
  return Guarded([&] {
    Require(param);
    Active().getParameters(*param);
  });
}

int REFA_SetLiftingParameter(const tRefaParam* param) {
  return Guarded([&] {
    Require(param);
    Active().setParameters(*param);
  });
}

int REFA_DestroyLiftingParameterContent(tRefaParam* param) {
  return Guarded([&] {
    Require(param);
    RefaLiftParam::clearParameters(*param);
  });
}

int REFA_ReadLiftingParameter(const char* fileName) {
  return Guarded([&] {
    Require(fileName);
    // The active set is replaced only after the whole file has been read.
    RefaLiftParam read;
    read.readParameters(fileName);
    Active() = read;
  });
}

int REFA_WriteLiftingParameter(const char* fileName) {
  return Guarded([&] {
    Require(fileName);
    Active().writeParameters(fileName);
  });
}

int REFA_CalculateLiftingResult(const tRefaManData* manData, tRefaLiftResult* result) {
  return Guarded([&] {
    Require(manData);
    Require(result);
    // Declared before the calculator, so the copy outlives it even if the calculator keeps a
    // reference.
    const RefaLiftParam copy = Active();
    const RefaLiftCalc calc(copy, *manData);
    *result = calc.calcResult();
  });
}

}  // extern "C"
