#include "misc/process/zeftakernel.h"

#include "misc/process/ZeftaCalc.h"
#include "misc/process/ZeftaParam.h"
#include "misc/process/ZeftaUtil.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The active set: made while the library loads, before any function can
// run, and destroyed when it unloads.
ZeftaParam theActiveParameter;

// The body of a code-returning function: its own code, the mapped code of
// another BaseError, or 1.
template <class Body>
int guarded(Body body) {
  try {
    body();
    return 0;
  } catch (const ZeftaError& error) {
    return static_cast<int>(error.getErrorCode());
  } catch (const BaseError& error) {
    return static_cast<int>(ZeftaUtil::baseErrorToCode(error));
  } catch (...) {
    return ZEFTAERR_UNSPECIFIED;
  }
}

[[noreturn]] void nullArgument(int line) {
  throw ProcessError(PROCERR_NULL_POINTER, __FILE__, line);
}

}  // namespace

extern "C" int ZEFTA_LoadFile(const char* path) {
  return guarded([&] {
    if (!path) nullArgument(__LINE__);
    if (!ZeftaUtil::fileExist(path)) throw ZeftaError(ZEFTAERR_FILE_NOT_FOUND, __FILE__, __LINE__);
    if (!ZeftaUtil::fileIsReadable(path))
      throw ZeftaError(ZEFTAERR_FILE_NOT_READABLE, __FILE__, __LINE__);
    ZeftaParam loaded;
    loaded.readFromFile(path);
    theActiveParameter = loaded;
  });
}

extern "C" int ZEFTA_ClearAll(void) {
  return guarded([] { theActiveParameter.clear(); });
}

extern "C" int ZEFTA_GetListOfPercentile(tDoubleValList* list) {
  return guarded([&] {
    if (!list) nullArgument(__LINE__);
    ZeftaUtil::fillList(*list, theActiveParameter.getFullDefPerc());
  });
}

extern "C" int ZEFTA_Animate(int32_t manikin, double percentile, long mode) {
  return guarded([&] {
    if (mode != RESTR_ACTIVE && mode != RESTR_INACTIVE)
      throw ZeftaError(ZEFTAERR_INVALID_MODE, __FILE__, __LINE__);
    const ZeftaPercParam& record = theActiveParameter.getPositionData(percentile);
    if (!record.isFullDefined()) throw ZeftaError(ZEFTAERR_PERCENTILE, __FILE__, __LINE__);
    const ZeftaCalc calc(manikin);
    calc.calcPosition(record, mode == RESTR_ACTIVE);
  });
}

void ZEFTA_CheckManModel(int32_t manikin) {
  const ZeftaCalc calc(manikin);
  calc.checkManModel();
}

const ZeftaParam& ZEFTA_GetActiveParameter() { return theActiveParameter; }

void ZEFTA_SetActiveParameter(const ZeftaParam& param) { theActiveParameter = param; }
