// A manikin's posture as named values: every existing degree of freedom of
// every joint as "<generic joint name>-x", "-y" or "-z" (radians), the line
// of vision's length "LFIX" and the position of "GHZ" as "Translation-x",
// "-y", "-z".  The key-frame motion simulation's key postures and the
// posture preference rating's reference postures are kept in this form.
#ifndef KORVEL_APP_POSTURE_POSTUREVALUES_H
#define KORVEL_APP_POSTURE_POSTUREVALUES_H

#include <map>
#include <string>

using KV_PostureValues = std::map<std::string, double>;

// The manikin's current posture into *values (replaced); false, with
// *values untouched, when its joint angles cannot be read.
bool KV_CapturePostureValues(long manikin, KV_PostureValues* values);

// Sets the angles the values name (joints the manikin lacks are skipped;
// an axis not named is set to 0 where another axis of its joint is
// named), the line of vision's length and the position of "GHZ".
void KV_ApplyPostureValues(long manikin, const KV_PostureValues& values);

#endif  // KORVEL_APP_POSTURE_POSTUREVALUES_H
