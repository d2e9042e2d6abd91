// The motion assessment: a manikin's regular motion (slot 0) compared with
// its neutral motion (slot 1), rated per joint and degree of freedom at every
// key frame and over the whole motion, with the small measures the ratings
// are made of.  Slots, the kept result and the new-data flag are
// process-wide: one motion simulation at a time.
#ifndef KORVEL_DBBMOTSIM_MOTIONASSESSMENT_H
#define KORVEL_DBBMOTSIM_MOTIONASSESSMENT_H

#include <array>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

// One joint of a stored motion: which degrees of freedom it has and their
// limits (degrees) as the kernel gives them.
struct tJointInformation {
  bool hasX = false, hasY = false, hasZ = false, hasAny = false;
  double lowerX = 0, upperX = 0, lowerY = 0, upperY = 0, lowerZ = 0, upperZ = 0;
};

using tJointTriple = std::array<double, 3>;
using tPosture = std::vector<tJointTriple>;  // one triple per joint

// The key-frame postures of an in-betweening, from its first to its last
// named key frame.
struct tStoredMotion {
  std::map<int, std::string> keyFrameNames;  // position (1 = first named frame) -> name
  std::list<std::string> jointNames;         // in the kernel's joint list order
  std::vector<tJointInformation> jointInformation;
  double frameRate = 0.0;
  double duration = 0.0;  // seconds
  std::vector<tPosture> postures;
};

// Four ratings: x, y, z and their minimum.
using tRating = std::array<double, 4>;

struct tAssessmentData {
  std::vector<std::string> jointNames;
  std::vector<std::array<bool, 4>> jointFlags;  // x, y, z, any
  std::vector<std::string> keyFrameNames;
  std::vector<int> keyFrameNumbers;
  std::vector<std::vector<tRating>> keyFrameRatings;  // per joint, per key frame
  std::vector<tRating> jointRatings;                  // per joint
  double totalRating = 0.0;
  // 0 computed; 1 not computed yet; 3 a stored motion has no postures; 4 the
  // motions differ in their number of key frames; 6 in their number of
  // joints; 7 they have no key frames.
  int status = 1;
};

// ---- Measures

// The "not rated" value: the largest double.
extern const double AC_NO_RATING;

// 1 at middle, falling linearly to 0 at either end of range; the right flank
// decides at value = middle; AC_NO_RATING outside the range or when not
// enabled.
double AC_TriangularWeight(const std::array<double, 2>& range, double middle, double value,
                           bool enabled);
// True when the set is empty or holds joint + "-" + axis.
bool AC_IsDOFSelected(const std::string& joint, const std::set<std::string>& dofs, char axis);
// The orthonormal shifted Legendre function of degree 1 to 4 on [0, L] at x;
// 0 for another degree or L below 1e-7.
double AC_OrthonormalLegendre(double x, double L, int degree);
// Cosine of the angle between the two sequences over their common length;
// 1 when both are (nearly) zero, 0 when only one is.
double AC_NormalizedCorrelation(const std::vector<double>& a, const std::vector<double>& b);
// The correlations of the curve's values with the Legendre functions of
// degree 1 to 4 over its length (its last position); four 1s for an empty
// curve.
std::vector<double> AC_LegendreShapeCoefficients(const std::map<double, double>& curve);
// Sum over rows and the first four columns of M1 · M2; throws a plain text
// when the row counts differ.
double AC_TraceOfProduct(const std::vector<std::vector<double>>& m1,
                         const std::vector<std::vector<double>>& m2);

// ---- Comparison and stored motions

// Rates the regular motion against the neutral one for the named degrees of
// freedom (all when empty).  Incomparable motions give status 4, 6 or 7.
tAssessmentData AC_CompareMotions(const tStoredMotion& neutral, const tStoredMotion& regular,
                                  const std::set<std::string>& dofs);

// The key-frame postures of the manikin's current in-betweening (hand joints
// left out).
tStoredMotion AC_ComputeMotionAssessmentData(long manikin);
// Stores them in slot (0 regular, 1 neutral); true when the motion has named
// key frames.
bool AC_StoreMotionForAssessment(long manikin, int slot);
// The kept result, computed anew after new motions were stored.
tAssessmentData AC_GetAssessmentResult(const std::set<std::string>& dofs);
// Whether the two motions can be compared (status 3 or 4 when not); on
// success the regular motion is resampled onto the neutral one's key-frame
// spacing.
bool AC_CheckStoredMotions(int& status, const tStoredMotion& neutral, tStoredMotion& regular);
// The motion stored in a slot (empty when none is).
const tStoredMotion& AC_GetStoredMotion(int slot);

#endif  // KORVEL_DBBMOTSIM_MOTIONASSESSMENT_H
