// Tolerance comparisons and snapping of numbers, shared by the motion
// mathematics and the actions of the autonomous manikin.
#ifndef KORVEL_MISC_AUTONOM_ROUNDINGFUNCTIONS_H
#define KORVEL_MISC_AUTONOM_ROUNDINGFUNCTIONS_H

class CBase3D;

// True when b - tolerance < a < b + tolerance (open interval).
bool gCirca(const double& a, const double& b, const double& tolerance);
// The same for each of the three components.
bool gCirca(const CBase3D& a, const CBase3D& b, const double& tolerance);
// Sets value to target and returns true when it lies strictly within the
// tolerance of the target; otherwise leaves it and returns false.
bool gRoundTo(double& value, const double& target, const double& tolerance);
// Rounds the magnitude to `decimals` digits after the decimal point (a
// fixed-point decimal conversion and back) and restores the sign.  A
// negative number of decimals counts as 0.
void gRoundToDecimals(double& value, int decimals);
// Snaps a sine or cosine value onto -1, 0 or 1 when it lies strictly
// within the tolerance of one of them (tested in that order) and returns
// true; otherwise leaves it and returns false.
bool gRoundSinCos(double& value, const double& tolerance);

#endif  // KORVEL_MISC_AUTONOM_ROUNDINGFUNCTIONS_H
