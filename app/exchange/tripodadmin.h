// The tripod list: named coordinate tripods that correct the orientation a
// trajectory prescribes for a body point.  The program keeps no tripods yet
// (they come with the imports that define them), so the list is never
// initialised and every correction is the identity.
//
// The least of the tripod list: no import defines tripods yet, so
// `TripodAdmin_ListIsInit` answers 0 and `TripodAdmin_SearchTripodName` 2 for
// an empty name and 7 for any other; every tripod correction of a frame is the
// identity and the orientation check lists every name as one without a tripod.
#ifndef KORVEL_APP_EXCHANGE_TRIPODADMIN_H
#define KORVEL_APP_EXCHANGE_TRIPODADMIN_H

extern "C" {

// A named tripod: its kind (3 a body point's tripod) and rotation matrix
// (rows).
typedef struct tTripod {
  const char* name;
  int kind;
  double rotation[3][3];
} tTripod;

// 1 when a tripod list exists, else 0.
int TripodAdmin_ListIsInit(void);
// The tripod of that name: 0 found (*tripod set); 2 an empty or missing
// name; 7 no tripod of that name.  *tripod (may be null) is cleared first.
int TripodAdmin_SearchTripodName(const char* name, const tTripod** tripod);

}  // extern "C"

#endif  // KORVEL_APP_EXCHANGE_TRIPODADMIN_H
