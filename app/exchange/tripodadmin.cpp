// The tripod list (empty: no import defines tripods yet).
#include "app/exchange/tripodadmin.h"

extern "C" {

int TripodAdmin_ListIsInit(void) { return 0; }

int TripodAdmin_SearchTripodName(const char* name, const tTripod** tripod) {
  if (tripod) *tripod = nullptr;
  if (!name || !*name) return 2;
  return 7;
}

}  // extern "C"
