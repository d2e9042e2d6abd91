// Pieces of the seat interaction's stages that stand on their own.
#ifndef KORVEL_APP_VEHICLE_AUTMOV_SEATSTAGES_H
#define KORVEL_APP_VEHICLE_AUTMOV_SEATSTAGES_H

#include "base/geomtypes.h"

// The mechanism angle (degrees) that puts a four-joint (pivot s1) or
// cushion lift (pivot w2, `cushionLift`) seat at `percent` of its height
// between the limits e and f (degrees), with q = s2 and r = w1; 0 for
// limits outside [0, 180], e ≥ f or a percentage above 100.
double KV_SeatMechanismHeight(t3DPoint pivot, t3DPoint q, t3DPoint r, double e, double f,
                              double percent, bool cushionLift);

// The search for the pelvis depth x in [lower, upper]: a scan of
// ⌊(upper − lower)/increment⌋ + 1 candidates keeping the smallest |result|,
// or (nesting) a bisection of at most maxIterations steps on the result's
// sign; both stop before a further candidate once the interval is narrower
// than stopEps.  The evaluation gives 0 with its result, 118 for a cancel
// (which the search returns) or another code (which ends the search).
struct SeatOriginSearch {
  double lower = 0, upper = 0;
  bool nesting = false;
  int maxIterations = 1;
  double stopEps = 0, increment = 1;
};
typedef int (*SeatOriginEval)(double x, void* user, double* result);
int KV_SeatOriginSearch(const SeatOriginSearch& search, SeatOriginEval eval, void* user,
                        double* best);

// A golden-section search for the minimum of eval over [lower, upper] until
// the two inner points lie within `tolerance`: *best the inner point of the
// smaller value, *value that value.  0 or the evaluation's code.
typedef int (*SeatGoldenEval)(double x, void* user, double* value);
int KV_SeatGoldenSection(double lower, double upper, double tolerance, SeatGoldenEval eval,
                         void* user, double* best, double* value);

// The angle (degrees) by which the skin point turns about `centre` in the
// plane y = planeY until it meets the back middle line: the circle about
// centre through the skin point against the line.  0 with *angle (negative
// when the skin point's x is smaller than the contact's), 1 when the line
// passes the circle farther than 1, 23 when it cannot be computed.
int KV_SeatContactAngle(t3DPoint skin, t3DPoint centre, double planeY, unsigned long backLine,
                        double* angle);

#endif  // KORVEL_APP_VEHICLE_AUTMOV_SEATSTAGES_H
