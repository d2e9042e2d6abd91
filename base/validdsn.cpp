/*
 * Hands a C string to tprdsn with its length and turns the resulting status into 1 or 0.
 */
#include "base/validdsn.h"

#include <cstring>

#include "base/ftnfile.h"

int ValidDataSetName(const char* name) {
  if (!name) return 0;
  int ierr = 0;
  tprdsn(name, static_cast<ftnlen>(std::strlen(name)), &ierr);
  return ierr == 0 ? 1 : 0;
}
