// Small helpers of the ZEFTA study: file checks, value lists for the flat
// interface and the result code of a foreign error.
#ifndef KORVEL_MISC_PROCESS_ZEFTAUTIL_H
#define KORVEL_MISC_PROCESS_ZEFTAUTIL_H

#include <string>
#include <vector>

#include "base/baseutils.h"
#include "misc/process/errors.h"

class ZeftaUtil {
 public:
  ZeftaUtil() = delete;

  static bool fileExist(const std::string& path);
  static bool fileIsReadable(const std::string& path);
  // The values in a new tracked array (count 0 and null for none).  On an
  // allocation failure the list is emptied and ProcessError 3 thrown.
  static void fillList(tDoubleValList& list, const std::vector<double>& values);
  // ProcessError 2 -> 11, 3 -> 12, 5 -> 10; anything else 1.
  static tZeftaError baseErrorToCode(const BaseError& error);
};

#endif  // KORVEL_MISC_PROCESS_ZEFTAUTIL_H
