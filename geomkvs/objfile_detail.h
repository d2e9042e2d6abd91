// Helpers shared by the OBJ reader and writer (not part of the library's
// interface): file names, the C locale for numbers, progress reports.
#ifndef KORVEL_GEOMKVS_OBJFILE_DETAIL_H
#define KORVEL_GEOMKVS_OBJFILE_DETAIL_H

#include <cstdint>
#include <string>

#include "geomkvs/objfile.h"

namespace objfile_detail {

// The directory of a file name with its trailing separator ("/" or "\"), or
// "" for a name without one.  Kept whole, whatever its length.
std::string DirectoryOf(const std::string& path);
// The last component of a file name (base name and extension).
std::string BaseNameOf(const std::string& path);

// Reports a percentage to the callback when it differs from the previous
// report (the first comparison is against 0).  True when the callback asks
// for an abort.
class Progress {
 public:
  explicit Progress(tObjProgressCallback callback) : callback_(callback) {}
  bool Report(int32_t percent) {
    if (!callback_ || percent == last_) return false;
    last_ = percent;
    int32_t abortFlag = 0;
    callback_(percent, &abortFlag, 1);
    return abortFlag != 0;
  }

 private:
  tObjProgressCallback callback_;
  int32_t last_ = 0;
};

}  // namespace objfile_detail

#endif  // KORVEL_GEOMKVS_OBJFILE_DETAIL_H
