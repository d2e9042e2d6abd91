// RULA (rapid upper limb assessment) of one body side of a manikin in its
// current posture, and the yes/no posture checks of the OCRA index that
// step through the frames of a task.
//
// The detail scores that depend on the posture come from the kernel's joint
// angles, body points, element frames and torso angle; the observed ones
// (supports, muscle use, force) are arguments.  Table lookups combine them
// (McAtamney and Corlett 1993, Tables A, B and C).  No operation changes
// the manikin, except that the first finger check of a grip has the kernel
// produce the grip's reference posture, under a posture guard.  Failures
// are thrown MirthError (codes of misc/process/errors.h); the object stays
// usable and keeps the identifiers it looked up.
#ifndef KORVEL_MISC_PROCESS_MIRTH_RULACALC_H
#define KORVEL_MISC_PROCESS_MIRTH_RULACALC_H

#include <map>
#include <string>

#include "base/geomtypes.h"
#include "misc/process/mirth/MirthFingerPos.h"
#include "misc/process/mirth/MirthManName.h"

// How often a force acts (rows of the force table).
enum tMirthFrequency : int { MIRTH_FREQUENCY_0 = 0, MIRTH_FREQUENCY_1 = 1, MIRTH_FREQUENCY_2 = 2 };
// How large it is (columns of the force table).
enum tMirthAmplitude : int {
  MIRTH_AMPLITUDE_0 = 0,
  MIRTH_AMPLITUDE_1 = 1,
  MIRTH_AMPLITUDE_2 = 2,
  MIRTH_AMPLITUDE_3 = 3,
  MIRTH_AMPLITUDE_4 = 4
};

class RulaCalc {
 public:
  // MirthError 7 for a side other than 0 or 1.
  RulaCalc(long manikin, tMirthBodySide side);
  RulaCalc(const RulaCalc&) = default;
  RulaCalc& operator=(const RulaCalc&) = default;
  ~RulaCalc() = default;

  // ---- detail scores from the posture
  int calcResultDetailUpperArm(bool armSupported) const;  // 0..6
  int calcResultDetailLowerArm() const;                   // 1..3
  int calcResultDetailWrist() const;                      // 1..4
  int calcResultDetailWristTwist() const;                 // 1..2
  int calcResultDetailNeck() const;                       // 1..6
  int calcResultDetailTrunk(bool trunkSupported) const;   // 1..6

  // ---- detail scores from the caller's observations
  int calcResultDetailLegs(bool legsSupported) const;  // 1 supported, else 2
  // The number of true arguments.
  int calcResultDetailUpperLimbsMuscle(bool staticPosture, bool repeated) const;
  int calcResultDetailNeckTrunkLegsMuscle(bool staticPosture, bool repeated) const;
  // The force table; MirthError 6 outside 0..2 and 0..4.
  int calcResultDetailUpperLimbsForce(tMirthFrequency frequency, tMirthAmplitude amplitude) const;
  int calcResultDetailNeckTrunkLegsForce(tMirthFrequency frequency,
                                         tMirthAmplitude amplitude) const;

  // ---- combination (MirthError 5 outside the tables; see the source)
  int calcResultDetailUpperLimbsPosture(const int& upperArm, const int& lowerArm, const int& wrist,
                                        const int& wristTwist) const;  // Table A
  int calcTotalResultDetailUpperLimbs(const int& posture, const int& muscle,
                                      const int& force) const;
  int calcResultDetailNeckTrunkLegsPosture(const int& neck, const int& trunk,
                                           const int& legs) const;  // Table B
  int calcTotalResultDetailNeckTrunkLegs(const int& posture, const int& muscle,
                                         const int& force) const;
  int calcGrandScoreResult(const int& upperLimbs, const int& neckTrunkLegs) const;  // Table C

  // ---- OCRA posture checks of the current frame: true when critical
  bool calcOcraUpperArm() const;
  bool calcOcraLowerArm(int type) const;    // 1 elbow flexion, 2 and 3 forearm rotation
  bool calcOcraHand(int type) const;        // 1 flexion, 2 extension, 3 deviation
  bool calcOcraFinger(int type) const;      // 1..5: the grips of MirthFingerPos
  static long getGripMode(int fingerType);  // the grip of a finger check type; MirthError 6

  static double getVectorEpsilon() { return 1e-10; }
  static double getAngleEpsilon() { return 0.0001; }

  // Calls of the kernel's grasp function made for reference postures (for
  // the benchmark and the tests).
  static long getGraspCalls();

 private:
  static t3DVector sum(const t3DVector& a, const t3DVector& b);
  static tMirthAngles sum(const tMirthAngles& a, const tMirthAngles& b);
  static double scalar_prod(const t3DVector& a, const t3DVector& b);
  static t3DVector vector_prod(const t3DVector& a, const t3DVector& b);
  static t3DVector vector_diff(const t3DPoint& a, const t3DPoint& b);
  static double euklid_norm(const t3DVector& a);
  static t3DVector scale(const t3DVector& a, double f);
  static void normalize(t3DVector& a);
  static int signum(double value);
  static double angleDeg(const t3DVector& a, const t3DVector& b);

  int sideSign(int code) const;
  long lookup(const std::string& name, long mapType, int code) const;
  t3DPoint getBodyPointCoords(const std::string& name) const;
  tMirthAngles getJointAngles(const std::string& name) const;
  void getElementCoordSys(const std::string& name, t3DVector& x, t3DVector& y, t3DVector& z) const;
  double getTorsoAngle() const;
  // T along the trunk, Q towards the hip in the trunk's plane, N = T x Q;
  // true when the hip lies on the trunk line (no plane).
  bool calcBodyPlane(t3DVector& T, t3DVector& Q, t3DVector& N) const;

  int calcResultDetailForce(tMirthFrequency frequency, tMirthAmplitude amplitude) const;
  int calcResultDetailMuscle(bool a, bool b) const;
  int calcTotalResultDetail(const int& posture, const int& muscle, const int& force) const;

  tMirthAngleList getFingerJointAngles() const;
  const tMirthAngleList& getFingerJointAngles(long gripMode) const;

  long manikin_;
  tMirthBodySide side_;
  mutable std::map<std::string, long> ids_;
};

#endif  // KORVEL_MISC_PROCESS_MIRTH_RULACALC_H
