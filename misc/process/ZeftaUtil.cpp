/*
 * Wraps the base library's file checks and tracked allocation, and maps foreign errors to this
 * study's codes.
 */
#include "misc/process/ZeftaUtil.h"

#include "base/filestat.h"
#include "base/memory.h"

bool ZeftaUtil::fileExist(const std::string& path) { return FileExists(path.c_str()) == 1; }

bool ZeftaUtil::fileIsReadable(const std::string& path) {
  return FileAccess(path.c_str(), FILE_ACC_READ) == 1;
}

void ZeftaUtil::fillList(tDoubleValList& list, const std::vector<double>& values) {
  // The list is emptied before the allocation, so a throw leaves it valid. An array it already
  // holds is not released here.
  list.count = 0;
  list.values = nullptr;
  if (values.empty()) return;
  auto* array =
      static_cast<double*>(MemAllocF2(sizeof(double) * values.size(), __FILE__, __LINE__));
  if (!array) throw ProcessError(PROCERR_OUT_OF_MEMORY, __FILE__, __LINE__);
  for (std::size_t i = 0; i < values.size(); ++i) array[i] = values[i];
  list.values = array;
  list.count = static_cast<int>(values.size());
}

tZeftaError ZeftaUtil::baseErrorToCode(const BaseError& error) {
  // The dynamic type decides, not the number: a ZeftaError is no ProcessError and gives 1,
  // whatever code it carries.
  if (const auto* process = dynamic_cast<const ProcessError*>(&error)) {
    switch (process->getErrorCode()) {
      case PROCERR_NULL_POINTER:
        return ZEFTAERR_NULL_POINTER;
      case PROCERR_OUT_OF_MEMORY:
        return ZEFTAERR_OUT_OF_MEMORY;
      case PROCERR_INVALID_VALUE:
        return ZEFTAERR_PROCESS_FAILED;
      default:
        break;
    }
  }
  return ZEFTAERR_UNSPECIFIED;
}
