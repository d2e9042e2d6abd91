// Two measures of the upper body and their ranges.
//
// The torso angle is the inclination of the trunk: the angle between the z
// axis and the vector from the body point "GHZ" to "PTN" projected onto the
// x-z plane, positive when "PTN" lies on the +x side of "GHZ".
//
// The total lumbar curvature t is one number that stands for the bending
// of the lumbar spine: every lumbar degree of freedom of the manikin's
// gender's joint list follows it as k * t + c.
//
// Ranges and joint list come from definition files (model files) in the
// installation's "MODEL_DEFINITION" folder, named after the manikin's
// string attribute "Gender": <Gender>_torsoanglelimits.def and
// <Gender>_lumbarcurlimits.def (top node attributes MinimumDegrees and
// MaximumDegrees) and <Gender>_lumbarcurjoints.def (member nodes TLCJoint
// with DOFName, ConstantCoefficient in degrees and LinearCoefficient).
// Each file is cached for the gender it was last read for (process-wide,
// one thread) and read again only when another gender is asked about; a
// failed read leaves the cache as it was.  Without a file read for the
// gender asked about (an empty gender name) the defaults apply: torso angle
// -60..+60 degrees, total lumbar curvature -32..+47 degrees.
//
// Angles are radians here, degrees in the files.  Errors: KorvelException 1
// for a manikin without "Gender" (or a gender that is no plain file name
// part), 35 for a missing body point or degree of freedom, 86 for an empty
// curvature range; the path map's and model file's errors pass unchanged.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TORSO_ANGLE_LUMBAR_CURVATURE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TORSO_ANGLE_LUMBAR_CURVATURE_H

#include <map>
#include <set>
#include <string>

namespace NSModelFoundation {
class BasicManikin;
}  // namespace NSModelFoundation

namespace NSKorvel {

// One entry of the lumbar joint list: the degree of freedom's value is
// factor * t + offset (offset in radians).
struct TLCJoint {
  std::string dofName;
  double offset = 0.0;
  double factor = 0.0;
  bool operator<(const TLCJoint& other) const { return dofName < other.dofName; }
};
// Ordered by degree-of-freedom name; one entry per name.
using TLCJointList = std::set<TLCJoint>;

// The torso angle range of the manikin's gender.
void TorsoAngleGetLimits(NSModelFoundation::BasicManikin& manikin, double& lower, double& upper);
// The current torso angle.
void TorsoAngleCalcValue(NSModelFoundation::BasicManikin& manikin, double& angle);

// A copy of the lumbar joint list of the manikin's gender.
TLCJointList TotalLumbarCurvatureGetJoints(NSModelFoundation::BasicManikin& manikin);
// Each listed degree of freedom's value for the curvature t.
std::map<std::string, double> TotalLumbarCurvatureGetDOFValues(
    NSModelFoundation::BasicManikin& manikin, double t);
// Each listed degree of freedom's derivative by the curvature (its factor).
std::map<std::string, double> TotalLumbarCurvatureGetDOFDerivatives(
    NSModelFoundation::BasicManikin& manikin, double t);
// The curvature range of the gender narrowed to the limits of the listed
// degrees of freedom; KorvelException 86 when nothing is left.  Entries
// with factor 0 do not narrow.
void TotalLumbarCurvatureGetLimits(NSModelFoundation::BasicManikin& manikin, double& lower,
                                   double& upper);
// The mean of (value - offset) / factor over the listed degrees of freedom
// with a factor other than 0; 0 when there is none.
void TotalLumbarCurvatureCalcValue(NSModelFoundation::BasicManikin& manikin, double& t);

// Forgets the three cached files, as at the start of the process (for
// programs and tests that change the installation).
void TorsoAngleLumbarCurvatureResetCaches();

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TORSO_ANGLE_LUMBAR_CURVATURE_H
