/*
 * Scores the posture a manikin has at the moment of the call, for one body side, with the RULA
 * detail scores and tables and with the yes-or-no posture checks used for OCRA. Points, joint
 * angles and element axes are read through the kernel interface, and calcBodyPlane turns three
 * trunk points into the axes the arm methods measure against. Detail scores, table lookups and the
 * grand score are separate steps: the caller passes the result of one on to the next. The finger
 * check compares the hand with reference grips kept in the shared MirthFingerPos. Failures are
 * thrown as exceptions.
 */
#include "misc/process/mirth/RulaCalc.h"

#include <cmath>

#include "misc/man_name.h"
#include "misc/process/errors.h"
#include "misc/process/mirth/MirthSave.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Table A (McAtamney and Corlett 1993): upper arm 1..6, lower arm 1..3 in
// rows; wrist 1..4 with wrist twist 1..2 in columns (w1t1, w1t2, w2t1 ...).
const int kTableA[6][3][8] = {
    {{1, 2, 2, 2, 2, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 3, 3}, {2, 3, 3, 3, 3, 3, 4, 4}},
    {{2, 3, 3, 3, 3, 4, 4, 4}, {3, 3, 3, 3, 3, 4, 4, 4}, {3, 4, 4, 4, 4, 4, 5, 5}},
    {{3, 3, 4, 4, 4, 4, 5, 5}, {3, 4, 4, 4, 4, 4, 5, 5}, {4, 4, 4, 4, 4, 5, 5, 5}},
    {{4, 4, 4, 4, 4, 5, 5, 5}, {4, 4, 4, 4, 4, 5, 5, 5}, {4, 4, 4, 5, 5, 5, 6, 6}},
    {{5, 5, 5, 5, 5, 6, 6, 7}, {5, 6, 6, 6, 6, 7, 7, 7}, {6, 6, 6, 7, 7, 7, 7, 8}},
    {{7, 7, 7, 7, 7, 8, 8, 9}, {8, 8, 8, 8, 8, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9}}};

// Table B: neck 1..6 in rows; trunk 1..6 with legs 1..2 in columns.
const int kTableB[6][12] = {
    {1, 3, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7}, {2, 3, 2, 3, 4, 5, 5, 5, 6, 7, 7, 7},
    {3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7}, {5, 5, 5, 6, 6, 7, 7, 7, 7, 7, 8, 8},
    {7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9}};

// Table C: upper-limb total 1..8 (8 = 8 and more) in rows, neck-trunk-leg
// total 1..7 (7 = 7 and more) in columns.
const int kTableC[8][7] = {{1, 2, 3, 3, 4, 5, 5}, {2, 2, 3, 4, 4, 5, 5}, {3, 3, 3, 4, 4, 5, 6},
                           {3, 3, 3, 4, 5, 6, 6}, {4, 4, 4, 5, 6, 7, 7}, {4, 4, 5, 6, 6, 7, 7},
                           {5, 5, 6, 6, 7, 7, 7}, {5, 5, 6, 7, 7, 7, 7}};

// The force score by frequency (rows) and amplitude (columns).
const int kForce[3][5] = {{0, 0, 1, 2, 3}, {0, 0, 2, 3, 3}, {0, 0, 2, 3, 3}};

constexpr double kPi = 3.14159265358979323846;

// A function-local static, so the count covers the whole process and not a single RulaCalc.
long& graspCalls() {
  static long calls = 0;
  return calls;
}

[[noreturn]] void fail(int code, int line) {
  throw MirthError(static_cast<tMirthError>(code), __FILE__, line);
}

}  // namespace

// Any other side is refused at construction, so the later methods can choose between mirrored
// limits with a plain right-or-left test.
RulaCalc::RulaCalc(long manikin, tMirthBodySide side) : manikin_(manikin), side_(side) {
  if (side != MIRTH_LEFT_SIDE && side != MIRTH_RIGHT_SIDE) fail(MIRTH_INVALID_BODY_SIDE, __LINE__);
}

long RulaCalc::getGraspCalls() { return graspCalls(); }

// ------------------------------------------------------------ vectors

t3DVector RulaCalc::sum(const t3DVector& a, const t3DVector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

tMirthAngles RulaCalc::sum(const tMirthAngles& a, const tMirthAngles& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

double RulaCalc::scalar_prod(const t3DVector& a, const t3DVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

t3DVector RulaCalc::vector_prod(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The result points from b to a: elbow minus shoulder runs along the upper arm towards the elbow.
t3DVector RulaCalc::vector_diff(const t3DPoint& a, const t3DPoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double RulaCalc::euklid_norm(const t3DVector& a) { return std::sqrt(scalar_prod(a, a)); }

t3DVector RulaCalc::scale(const t3DVector& a, double f) { return {a.x * f, a.y * f, a.z * f}; }

// A vector no longer than the epsilon is left as it is rather than divided by almost nothing, so
// unit length is not guaranteed afterwards.
void RulaCalc::normalize(t3DVector& a) {
  const double n = euklid_norm(a);
  if (n > getVectorEpsilon()) a = scale(a, 1.0 / n);
}

int RulaCalc::signum(double value) { return value > 0.0 ? 1 : value < 0.0 ? -1 : 0; }

// The angle between two vectors in degrees; rounding cannot take the
// cosine outside [-1, 1].
double RulaCalc::angleDeg(const t3DVector& a, const t3DVector& b) {
  // Both lengths are divisors, so neither vector may be zero. The arm methods test the length of a
  // projection before they pass it here.
  double c = scalar_prod(a, b) / (euklid_norm(a) * euklid_norm(b));
  c = c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
  return std::acos(c) * 180.0 / kPi;
}

// Gives 1 for the right side and -1 for the left. Multiplied onto the sign of a component, it lets
// one comparison serve both mirrored sides. The argument is the error to throw for any other side.
int RulaCalc::sideSign(int code) const {
  if (side_ == MIRTH_RIGHT_SIDE) return 1;
  if (side_ == MIRTH_LEFT_SIDE) return -1;
  fail(code, __LINE__);
}

// ------------------------------------------------------------ kernel access

long RulaCalc::lookup(const std::string& name, long mapType, int code) const {
  const auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  long id = -1;
  // A failed lookup throws the caller's code before anything is stored, so a later call asks the
  // kernel again.
  if (KVS_MapName2Id(manikin_, mapType, name.c_str(), &id) != KVSERR_OK) fail(code, __LINE__);
  ids_.emplace(name, id);
  return id;
}

// The coordinates are fetched anew on each call, so they follow a posture changed between two
// calls.
t3DPoint RulaCalc::getBodyPointCoords(const std::string& name) const {
  const long id = lookup(name, MPM_BODYPOINT, MIRTH_NO_POINT_ID);
  t3DPoint p{};
  if (KVS_GetBodyPointCoords(manikin_, id, &p) != KVSERR_OK)
    fail(MIRTH_POINT_COORDS_FAILED, __LINE__);
  return p;
}

tMirthAngles RulaCalc::getJointAngles(const std::string& name) const {
  const long id = lookup(name, MPM_JOINT, MIRTH_NO_POINT_ID);
  t3DAngle a = {0.0, 0.0, 0.0};
  if (KVS_GetJointAngles(manikin_, id, &a) != KVSERR_OK) fail(MIRTH_JOINT_ANGLES_FAILED, __LINE__);
  return {a[0], a[1], a[2]};
}

void RulaCalc::getElementCoordSys(const std::string& name, t3DVector& x, t3DVector& y,
                                  t3DVector& z) const {
  const long id = lookup(name, MPM_ELEMENT, MIRTH_NO_ELEMENT_ID);
  t3DPoint origin{};
  if (KVS_GetElementCoordSys(manikin_, id, &origin, &x, &y, &z) != KVSERR_OK)
    fail(MIRTH_ELEMENT_COORDSYS_FAILED, __LINE__);
}

// The kernel delivers limits and state together with the value; only the value is used.
double RulaCalc::getTorsoAngle() const {
  double min = 0.0, max = 0.0, value = 0.0;
  long state = 0;
  if (KVS_GetTorsoAngleData(manikin_, &min, &max, &value, &state) != KVSERR_OK)
    fail(MIRTH_TORSO_ANGLE_FAILED, __LINE__);
  return value;
}

// Builds three axes from the trunk: T from the chest joint to the end of the chest, Q the part of
// the way to the hip centre that is perpendicular to T, and N perpendicular to both. Note the
// result: true means that no plane exists, and Q and N are then not set. With C = (0,0,0), O =
// (1,0,0) and H = (0.2,0,-1), T is (1,0,0), Q is (0,0,-1) and N is (0,1,0).
bool RulaCalc::calcBodyPlane(t3DVector& T, t3DVector& Q, t3DVector& N) const {
  const t3DPoint C = getBodyPointCoords(ManName::getChestJointName());
  const t3DPoint O = getBodyPointCoords(ManName::getEndOfChestName());
  const t3DPoint H = getBodyPointCoords(ManName::getHipCenterName());
  T = vector_diff(O, C);
  normalize(T);
  const t3DVector W = vector_diff(H, C);
  // Taking the share along T out of W leaves the perpendicular rest. It vanishes when the three
  // points lie on one line, and then there is no direction to normalize.
  const t3DVector R = sum(W, scale(T, -scalar_prod(W, T)));
  if (euklid_norm(R) <= getVectorEpsilon()) return true;
  Q = R;
  normalize(Q);
  N = vector_prod(T, Q);
  return false;
}

// ------------------------------------------------------------ detail scores

int RulaCalc::calcResultDetailUpperArm(bool armSupported) const {
  const int s = sideSign(MIRTH_INVALID_ARGUMENT);
  // This value stands when no body plane can be built; the clavicle and support terms below still
  // apply.
  int score = 1;
  t3DVector T{}, Q{}, N{};
  if (!calcBodyPlane(T, Q, N)) {
    const t3DVector D = vector_diff(getBodyPointCoords(MirthManName::getEllbowJointName(side_)),
                                    getBodyPointCoords(MirthManName::getShoulderJointName(side_)));
    // The upper arm without its share along N, that is, its projection into the plane of T and Q.
    // The angle to Q is then free of sideways movement.
    const t3DVector P = sum(scale(T, scalar_prod(D, T)), scale(Q, scalar_prod(D, Q)));
    if (euklid_norm(P) > getVectorEpsilon()) {
      const double alpha = angleDeg(P, Q);
      // No component along T counts as the flexion side.
      const int e = s * signum(scalar_prod(D, T)) == -1 ? -1 : 1;
      // The extra 0.0001 keeps an angle of exactly 20, 45 or 90 in the lower band despite
      // rounding. An alpha of 60 scores 3 with e = 1 but 2 with e = -1, where everything above 20
      // degrees scores 2.
      if (alpha <= 20.0001)
        score = 1;
      else if (e == -1 || alpha <= 45.0001)
        score = 2;
      else if (alpha <= 90.0001)
        score = 3;
      else
        score = 4;
      if (s * signum(scalar_prod(D, N)) == -1) score += 1;  // abducted
    }
  }
  const double y = getJointAngles(MirthManName::getClavicleJointName(side_))[1];
  // The limits are mirrored between the sides: 10 on the right and -10 on the left both add 1,
  // while 15 on the right and -15 on the left do not.
  if (side_ == MIRTH_RIGHT_SIDE ? y <= 10.0001 : y >= -10.0001) score += 1;  // shoulder raised
  if (armSupported) score -= 1;
  return score;
}

int RulaCalc::calcResultDetailLowerArm() const {
  const int s = sideSign(MIRTH_INVALID_ARGUMENT);
  const double y = getJointAngles(MirthManName::getEllbowJointName(side_))[1];
  // Elbow angles are negative here: -80 lies within -100 to -60 and gives 1, while -30 and -120
  // give 2.
  const int base = -100.0001 <= y && y <= -59.9999 ? 1 : 2;
  t3DVector T{}, Q{}, N{};
  if (calcBodyPlane(T, Q, N)) return base;
  const t3DVector F = vector_diff(getBodyPointCoords(MirthManName::getHandJointName(side_)),
                                  getBodyPointCoords(MirthManName::getEllbowJointName(side_)));
  // Working across the midline or out to the side adds 1.
  if (scalar_prod(F, T) > 0.0 && s * signum(scalar_prod(F, N)) == -1) return base;
  // The highest result is 3, the last lower-arm row of table A. An elbow at -80 with the forearm
  // across the midline gives 1 + 1 = 2.
  return base + 1;
}

int RulaCalc::calcResultDetailWrist() const {
  const tMirthAngles a = getJointAngles(MirthManName::getHandJointName(side_));
  // Only a wrist at 0 in the second angle scores 1; up to 15 degrees either way gives 2, more
  // gives 3. Any deviation in the third angle adds 1, so angles of 10 and 5 give 2 + 1 = 3 and the
  // result stays within 1 to 4.
  int score = std::fabs(a[1]) <= 0.0001 ? 1 : (-15.0001 <= a[1] && a[1] <= 15.0001) ? 2 : 3;
  if (std::fabs(a[2]) > 0.0001) score += 1;
  return score;
}

int RulaCalc::calcResultDetailWristTwist() const {
  // Called only for its exception; the sign is not needed because the ranges below are written out
  // for each side.
  sideSign(MIRTH_INVALID_ARGUMENT);
  const double x = getJointAngles(MirthManName::getEllbowJointName(side_))[0];
  // The range is mirrored: x = 40 is in the middle range on the left and gives 1, but outside it
  // on the right and gives 2.
  const bool mid =
      side_ == MIRTH_RIGHT_SIDE ? (-50.0001 <= x && x <= 23.0001) : (-23.0001 <= x && x <= 50.0001);
  return mid ? 1 : 2;
}

int RulaCalc::calcResultDetailNeck() const {
  // The neck's posture is spread over two joints, so their angles are added before they are
  // judged: 8 in the head joint and 7 in the cervical joint make 15, which scores 2.
  const tMirthAngles a = sum(getJointAngles(ManName::getHeadJointName()),
                             getJointAngles(ManName::getCervicalJointName()));
  const double Z = a[2];
  // A negative sum scores highest, 4. With both additions below the result reaches at most 6, the
  // number of rows in table B.
  int score = Z < -0.0001 ? 4 : Z <= 10.0001 ? 1 : Z <= 20.0001 ? 2 : 3;
  if (std::fabs(a[0]) > 3.0001) score += 1;
  if (std::fabs(a[1]) > 3.0001) score += 1;
  return score;
}

int RulaCalc::calcResultDetailTrunk(bool trunkSupported) const {
  int score = 1;
  // A supported trunk skips only the score for the torso angle; twist and side bend still count.
  if (!trunkSupported) {
    // The bands apply to the shifted value: a torso angle of -10 becomes -16.1 and scores 2. More
    // negative means a higher score.
    const double t = getTorsoAngle() - 6.1;
    if (t >= -0.0001)
      score = 1;
    else if (t >= -20.0001)
      score = 2;
    else if (t >= -60.0001)
      score = 3;
    else
      score = 4;
  }
  t3DVector ux{}, uy{}, uz{}, lx{}, ly{}, lz{};
  getElementCoordSys(ManName::getLowerCervicalSpineElementName(), ux, uy, uz);
  getElementCoordSys(ManName::getLowerLumbarSpineElementName(), lx, ly, lz);
  // Compares the same axis of the lowest cervical and the lowest lumbar element, so the result
  // depends on how they stand to each other and not on how the whole body is turned.
  if (angleDeg(uy, ly) > 5.0001) score += 1;  // twisted
  if (angleDeg(uz, lz) > 5.0001) score += 1;  // bent to the side
  return score;
}

int RulaCalc::calcResultDetailLegs(bool legsSupported) const { return legsSupported ? 1 : 2; }

int RulaCalc::calcResultDetailMuscle(bool a, bool b) const { return (a ? 1 : 0) + (b ? 1 : 0); }

int RulaCalc::calcResultDetailUpperLimbsMuscle(bool staticPosture, bool repeated) const {
  return calcResultDetailMuscle(staticPosture, repeated);
}

int RulaCalc::calcResultDetailNeckTrunkLegsMuscle(bool staticPosture, bool repeated) const {
  return calcResultDetailMuscle(staticPosture, repeated);
}

int RulaCalc::calcResultDetailForce(tMirthFrequency frequency, tMirthAmplitude amplitude) const {
  const int f = static_cast<int>(frequency), m = static_cast<int>(amplitude);
  // An enumeration can hold a number outside its named values, so both are tested before they
  // index the table. Frequency 1 with amplitude 2 gives 2.
  if (f < 0 || f > 2 || m < 0 || m > 4) fail(MIRTH_INVALID_ARGUMENT, __LINE__);
  return kForce[f][m];
}

int RulaCalc::calcResultDetailUpperLimbsForce(tMirthFrequency frequency,
                                              tMirthAmplitude amplitude) const {
  return calcResultDetailForce(frequency, amplitude);
}

int RulaCalc::calcResultDetailNeckTrunkLegsForce(tMirthFrequency frequency,
                                                 tMirthAmplitude amplitude) const {
  return calcResultDetailForce(frequency, amplitude);
}

// ------------------------------------------------------------ tables

int RulaCalc::calcResultDetailUpperLimbsPosture(const int& upperArm, const int& lowerArm,
                                                const int& wrist, const int& wristTwist) const {
  // Of the four scores only the upper arm may exceed its table and is then read as 6; the others
  // throw when too high, and all four throw below 1.
  if (upperArm < 1 || lowerArm < 1 || lowerArm > 3 || wrist < 1 || wrist > 4 || wristTwist < 1 ||
      wristTwist > 2)
    fail(MIRTH_SCORE_OUT_OF_RANGE, __LINE__);
  const int u = upperArm > 6 ? 6 : upperArm;
  // Wrist and twist share the column index: wrist 3 with twist 2 is column (3 - 1) * 2 + 2 - 1 =
  // 5. With upper arm 2 and lower arm 1 the result is 4.
  return kTableA[u - 1][lowerArm - 1][(wrist - 1) * 2 + wristTwist - 1];
}

int RulaCalc::calcTotalResultDetail(const int& posture, const int& muscle, const int& force) const {
  return posture + muscle + force;
}

int RulaCalc::calcTotalResultDetailUpperLimbs(const int& posture, const int& muscle,
                                              const int& force) const {
  return calcTotalResultDetail(posture, muscle, force);
}

int RulaCalc::calcTotalResultDetailNeckTrunkLegs(const int& posture, const int& muscle,
                                                 const int& force) const {
  return calcTotalResultDetail(posture, muscle, force);
}

int RulaCalc::calcResultDetailNeckTrunkLegsPosture(const int& neck, const int& trunk,
                                                   const int& legs) const {
  if (neck < 1 || neck > 6 || trunk < 1 || trunk > 6 || legs < 1 || legs > 2)
    fail(MIRTH_SCORE_OUT_OF_RANGE, __LINE__);
  // Nothing is capped here, unlike the upper arm in table A. Trunk 3 with legs 2 is column 5,
  // which for neck 2 gives 5.
  return kTableB[neck - 1][(trunk - 1) * 2 + legs - 1];
}

int RulaCalc::calcGrandScoreResult(const int& upperLimbs, const int& neckTrunkLegs) const {
  if (upperLimbs < 1 || neckTrunkLegs < 1) fail(MIRTH_SCORE_OUT_OF_RANGE, __LINE__);
  // Totals grow with muscle and force scores, so the last row and column stand for everything
  // above them: 10 and 3 are read as 8 and 3 and give 6.
  const int a = upperLimbs > 8 ? 8 : upperLimbs;
  const int b = neckTrunkLegs > 7 ? 7 : neckTrunkLegs;
  return kTableC[a - 1][b - 1];
}

// ------------------------------------------------------------ OCRA checks

bool RulaCalc::calcOcraUpperArm() const {
  const int s = sideSign(MIRTH_INVALID_ARGUMENT);
  t3DVector T{}, Q{}, N{};
  // Without a body plane the check cannot be made and the frame does not count.
  if (calcBodyPlane(T, Q, N)) return false;
  const t3DVector D = vector_diff(getBodyPointCoords(MirthManName::getEllbowJointName(side_)),
                                  getBodyPointCoords(MirthManName::getShoulderJointName(side_)));
  const t3DVector P = sum(scale(T, scalar_prod(D, T)), scale(Q, scalar_prod(D, Q)));
  if (euklid_norm(P) <= getVectorEpsilon()) return true;  // straight out to the side
  const double alpha = angleDeg(P, Q);
  const int e = s * signum(scalar_prod(D, T));
  // The tolerance is subtracted, so exactly 20 or 80 degrees already counts; in the RULA bands the
  // limit still belongs to the lower score.
  if ((alpha > 19.9999 && e == -1) || (alpha > 79.9999 && e == 1)) return true;
  // The angle between the arm and its own projection tells how far it leaves the plane of T and Q:
  // 0 within it, 45 when the shares along N and in the plane are equal.
  const double beta = angleDeg(D, P);
  return beta > 44.9999 && s * signum(scalar_prod(D, N)) == 1;
}

bool RulaCalc::calcOcraLowerArm(int type) const {
  // Type 1 needs only the elbow angle and returns before the side and the body plane are looked
  // at.
  if (type == 1) {
    const double y = getJointAngles(MirthManName::getEllbowJointName(side_))[1];
    return -60.0001 <= y && y <= 0.0001;
  }
  if (type != 2 && type != 3) fail(MIRTH_INVALID_ARGUMENT, __LINE__);
  // Types 2 and 3 run through the same tests and differ only in this sign, which the last
  // comparison uses.
  const int b = type == 2 ? -1 : 1;
  const int s = sideSign(MIRTH_INVALID_BODY_SIDE);
  t3DVector T{}, Q{}, N{};
  if (calcBodyPlane(T, Q, N)) return false;
  const t3DVector F = vector_diff(getBodyPointCoords(MirthManName::getHandJointName(side_)),
                                  getBodyPointCoords(MirthManName::getEllbowJointName(side_)));
  const double f1 = scalar_prod(F, T), f3 = scalar_prod(F, N);
  // Drops the forearm's share along Q, which leaves its direction in the plane of T and N. A
  // forearm parallel to Q has no such direction and does not count.
  const t3DVector R = sum(scale(T, f1), scale(N, f3));
  if (euklid_norm(R) <= getVectorEpsilon()) return false;
  if (angleDeg(R, N) <= 59.9999) return true;
  if (f1 <= 0.0) return true;
  return s * signum(f3) != b;
}

// Each type tests one direction of the hand joint, with limits that count as reached: -45 for type
// 1, 45 for type 2, and for type 3 either -20 or 15 in the third angle. The limits are the same
// for both sides.
bool RulaCalc::calcOcraHand(int type) const {
  const tMirthAngles a = getJointAngles(MirthManName::getHandJointName(side_));
  switch (type) {
    case 1:
      return a[1] <= -44.9999;
    case 2:
      return a[1] >= 44.9999;
    case 3:
      return a[2] <= -19.9999 || a[2] >= 14.9999;
    default:
      fail(MIRTH_INVALID_ARGUMENT, __LINE__);
  }
}

long RulaCalc::getGripMode(int fingerType) {
  switch (fingerType) {
    case 1:
      return GRIP_MITTEN_LIKE_SOFTLY;
    case 2:
      return GRIP_MITTEN_LIKE_FIRMLY;
    case 3:
      return GRIP_MITTEN_LIKE_PULL;
    case 4:
      return GRIP_5F_SURROUND_W_5_FINGERS;
    case 5:
      return GRIP_5F_SURROUND_W_HAND;
    default:
      fail(MIRTH_INVALID_ARGUMENT, __LINE__);
  }
}

// The order of the joint names fixes the order of the list. Current and reference angles both come
// from here, which is why they can be compared by position.
tMirthAngleList RulaCalc::getFingerJointAngles() const {
  tMirthAngleList angles;
  for (const std::string& joint : MirthManName::getFingerJointNames(side_))
    angles.push_back(getJointAngles(joint));
  return angles;
}

// The reference angles of a grip, kept in MirthFingerPos under side and grip mode. Only when they
// are not there yet is the grip put on the hand, read and stored; later requests leave the manikin
// alone.
const tMirthAngleList& RulaCalc::getFingerJointAngles(long gripMode) const {
  MirthFingerPos& cache = MirthFingerPos::getInstance();
  if (cache.postureExists(side_, gripMode)) return cache.getPosture(side_, gripMode);
  if (side_ != MIRTH_RIGHT_SIDE && side_ != MIRTH_LEFT_SIDE)
    fail(MIRTH_INVALID_BODY_SIDE, __LINE__);
  const long hand =
      side_ == MIRTH_RIGHT_SIDE ? static_cast<long>(HT_RIGHT) : static_cast<long>(HT_LEFT);
  // The grip is put on the hand only to be read: the hand's own posture is
  // back before the checks go on.
  MirthSave guard(TAC_POSTURE, manikin_);
  // Counted before the call, so a grasp that the kernel refuses is included.
  ++graspCalls();
  if (KVS_SetGraspingMode2(manikin_, hand, gripMode) != KVSERR_OK)
    throw ProcessError(PROCERR_CALCULATION_FAILED, __FILE__, __LINE__);
  // Must be read between setting the grip and restore(): afterwards the hand has its own posture
  // again and the reference would be wrong.
  const tMirthAngleList reference = getFingerJointAngles();
  guard.restore();
  cache.savePosture(side_, gripMode, reference);
  // The method returns a reference, so it has to hand out the stored list and not the local one,
  // which ends here.
  return cache.getPosture(side_, gripMode);
}

bool RulaCalc::calcOcraFinger(int type) const {
  // The hand's own angles are taken first, because fetching the reference may put another grip on
  // the hand for a moment.
  const tMirthAngleList current = getFingerJointAngles();
  const long grip = getGripMode(type);
  const tMirthAngleList& reference = getFingerJointAngles(grip);
  // True only if no angle of any finger joint is 10 degrees or more from the reference. Against a
  // reference of 30, a current 39 still matches and 40 does not; one such angle decides the
  // result.
  for (std::size_t j = 0; j < reference.size() && j < current.size(); ++j)
    for (int k = 0; k < 3; ++k)
      if (std::fabs(reference[j][k] - current[j][k]) >= 10.0) return false;
  return true;
}
