// The kind of a stored seat stiffness choice.
#include "app/core/kfmsrecords.h"

#include <cstring>

extern "C" int KV_SeatStiffnessNameKind(const char* name) {
  if (!name || std::strcmp(name, "undefined") == 0) return 1;
  if (std::strcmp(name, "user defined") == 0) return 0;
  return 2;
}
