// The force model's class blends and time factors, for its tests.
#ifndef KORVEL_MISC_TOOLS_FORCE_MODEL_INTERNAL_H
#define KORVEL_MISC_TOOLS_FORCE_MODEL_INTERNAL_H

namespace NSKorvelMisc {
namespace ForceModel {

// Two classes of one dimension and their weights (summing to 1).
struct ClassPair {
  int cls[2];
  double weight[2];
  double weightOf(int c) const {
    return (cls[0] == c ? weight[0] : 0.0) + (cls[1] == c ? weight[1] : 0.0);
  }
};

// Height classes of the finger-base height h among the levels L0..L5
// (descending: above the head, eye, shoulder, elbow, wrist, finger base).
ClassPair heightClasses(const double levels[6], double h);
// Shoulder classes from alpha, elbow classes from beta, rotation classes
// from gamma (degrees).
ClassPair shoulderClasses(double alpha);
ClassPair elbowClasses(double beta);
ClassPair rotationClasses(double gamma);
// The time factor D before the age limit (e), for a static job (v duration,
// w holding time) or a repeated one (v minutes, w frequency, complexity);
// and the age limit.
double staticJobFactor(double v, double w);
double repeatedJobFactor(double v, double w, int complexity);
double ageLimit(double age);
// The arm-weight term from the angles (radians) of upper arm and forearm
// against the horizontal.
double armWeightTerm(double phi_upper, double phi_fore, int sex);

}  // namespace ForceModel
}  // namespace NSKorvelMisc

#endif
