/*
 * Records manikin motions as joint angles per frame and rates how closely a regular motion follows
 * a neutral one. Storing a motion samples it into a numbered slot of one shared state and marks
 * the state as new. The next request for a result stretches the regular motion onto the neutral
 * key frame positions, compares the two and keeps the outcome for later requests. The comparison
 * rates postures at key frames by the joint limits and whole curves by their correlation with
 * Legendre polynomials. Both slots have to be filled before a result is requested.
 */
#include "dbbmotsim/MotionAssessment.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"

// The largest double, so that std::min passes over an axis without rating. It survives as the
// minimum when no axis is rated, so readers must test for it before using a rating as a number.
const double AC_NO_RATING = std::numeric_limits<double>::max();

// ---------------------------------------------------------------- measures

double AC_TriangularWeight(const std::array<double, 2>& range, double middle, double value,
                           bool enabled) {
  // The weight is 1 at middle and falls linearly to 0 at either limit. With range -10 to 30 and
  // middle 10, the value 20 gives 1 - 10/20 = 0.5 and -5 gives 1 - 15/20 = 0.25, while 35 lies
  // outside and has no rating.
  if (!enabled) return AC_NO_RATING;
  const double lo = range[0], hi = range[1];
  if (middle <= value && value <= hi) {
    if (hi - middle <= 1e-9) return 0.0;
    return 1.0 - (value - middle) / (hi - middle);
  }
  if (lo <= value && value <= middle) {
    if (middle - lo <= 1e-9) return 0.0;
    return 1.0 - (middle - value) / (middle - lo);
  }
  return AC_NO_RATING;
}

// An empty set selects every axis. Otherwise the entry must match exactly: joint "J" with axis 'x'
// is looked up as "J-x".
bool AC_IsDOFSelected(const std::string& joint, const std::set<std::string>& dofs, char axis) {
  return dofs.empty() || dofs.count(joint + "-" + axis) != 0;
}

// Legendre polynomials shifted to 0..L and scaled so that the integral of the square over that
// range is 1. For L = 4, degree 1 gives 0 at x = 2 and sqrt(3)/2 at x = 4. A length near zero or a
// degree outside 1 to 4 gives 0, which also avoids dividing by zero.
double AC_OrthonormalLegendre(double x, double L, int degree) {
  static const double sqrt3 = std::sqrt(3.0), sqrt5 = std::sqrt(5.0), sqrt7 = std::sqrt(7.0);
  if (L < 1e-7 || degree < 1 || degree > 4) return 0.0;
  const double t = x / L;
  const double root = std::sqrt(L);
  switch (degree) {
    case 1:
      return sqrt3 / root * (2 * t - 1);
    case 2:
      return sqrt5 / root * (6 * t * t - 6 * t + 1);
    case 3:
      return sqrt7 / root * (((20 * t - 30) * t + 12) * t - 1);
    default:
      return 3.0 / root * ((((70 * t - 140) * t + 90) * t - 20) * t + 1);
  }
}

// The cosine between the two sequences, from -1 to 1. The mean is not subtracted, so a constant
// offset counts, but a positive scale factor does not: {1, 0} and {1, 1} give 0.707, and so do {1,
// 0} and {5, 5}.
double AC_NormalizedCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  // Over the common length: a shorter second sequence is not read past.
  const size_t n = std::min(a.size(), b.size());
  double aa = 0, bb = 0, ab = 0;
  for (size_t i = 0; i < n; ++i) {
    aa += a[i] * a[i];
    bb += b[i] * b[i];
    ab += a[i] * b[i];
  }
  const bool zeroA = aa < 1e-7, zeroB = bb < 1e-7;
  // Without this the division below would be by zero. Two vanishing sequences count as equal (1),
  // a single one as unrelated (0).
  if (zeroA || zeroB) return zeroA && zeroB ? 1.0 : 0.0;
  return ab / (std::sqrt(aa) * std::sqrt(bb));
}

// Correlates the sampled curve with each of the four polynomials, so the result describes the
// shape of the curve and not its amplitude. Keys are times counted from 0, and the last one is
// taken as the length.
std::vector<double> AC_LegendreShapeCoefficients(const std::map<double, double>& curve) {
  if (curve.empty()) return {1.0, 1.0, 1.0, 1.0};
  const double L = curve.rbegin()->first;
  std::vector<double> values;
  values.reserve(curve.size());
  for (const auto& p : curve) values.push_back(p.second);
  std::vector<double> result(4);
  for (int degree = 1; degree <= 4; ++degree) {
    std::vector<double> basis;
    basis.reserve(curve.size());
    for (const auto& p : curve) basis.push_back(AC_OrthonormalLegendre(p.first, L, degree));
    result[degree - 1] = AC_NormalizedCorrelation(basis, values);
  }
  return result;
}

// Sums the products of equally placed elements over the first four columns, which is the trace of
// transposed m1 times m2. {{1, 2}} and {{3, 4}} give 3 + 8 = 11. Short rows count as filled with
// zeros. Differing row counts throw a string literal, so a handler must catch const char*.
double AC_TraceOfProduct(const std::vector<std::vector<double>>& m1,
                         const std::vector<std::vector<double>>& m2) {
  if (m1.size() != m2.size()) throw "*** Error calculating trace of M1 and M2, size differs";
  double sum = 0.0;
  for (size_t c = 0; c < 4; ++c)
    for (size_t r = 0; r < m1.size(); ++r) {
      const double x = c < m1[r].size() ? m1[r][c] : 0.0;
      const double y = c < m2[r].size() ? m2[r][c] : 0.0;
      sum += x * y;
    }
  return sum;
}

// ---------------------------------------------------------------- comparison

namespace {

bool HasAxis(const tJointInformation& j, int axis) {
  return axis == 0 ? j.hasX : axis == 1 ? j.hasY : j.hasZ;
}

std::array<double, 2> Limits(const tJointInformation& j, int axis) {
  if (axis == 0) return {j.lowerX, j.upperX};
  if (axis == 1) return {j.lowerY, j.upperY};
  return {j.lowerZ, j.upperZ};
}

// Joint j's triple in posture p of a motion; zeros where the motion has no
// such posture or joint.
tJointTriple TripleAt(const tStoredMotion& m, size_t posture, size_t joint) {
  if (posture >= m.postures.size() || joint >= m.postures[posture].size())
    return tJointTriple{0, 0, 0};
  return m.postures[posture][joint];
}

}  // namespace

// Joints are paired by index, not by name, and both motions are read at the same posture index, so
// regular must already be resampled to the neutral positions. Status 4 means differing key frame
// counts, 6 differing joint counts, 7 no key frames; the other fields then keep their defaults.
tAssessmentData AC_CompareMotions(const tStoredMotion& neutral, const tStoredMotion& regular,
                                  const std::set<std::string>& dofs) {
  tAssessmentData result;
  if (neutral.keyFrameNames.size() != regular.keyFrameNames.size()) {
    result.status = 4;
    return result;
  }
  if (neutral.jointNames.size() != regular.jointNames.size()) {
    result.status = 6;
    return result;
  }
  if (neutral.keyFrameNames.empty()) {
    result.status = 7;
    return result;
  }
  const size_t joints = neutral.jointNames.size();
  result.jointNames.assign(neutral.jointNames.begin(), neutral.jointNames.end());
  for (size_t j = 0; j < joints; ++j) {
    const tJointInformation info =
        j < neutral.jointInformation.size() ? neutral.jointInformation[j] : tJointInformation{};
    result.jointFlags.push_back({info.hasX, info.hasY, info.hasZ, info.hasAny});
  }
  for (const auto& k : neutral.keyFrameNames) {
    result.keyFrameNumbers.push_back(k.first);
    result.keyFrameNames.push_back(k.second);
  }
  result.keyFrameRatings.assign(joints,
                                std::vector<tRating>(neutral.keyFrameNames.size(), tRating{}));

  const size_t U = neutral.postures.size();
  const double D = neutral.duration;
  // One row of four coefficients for each considered axis, W from the regular and V from the
  // neutral motion. Both are extended together, which keeps the row counts equal as
  // AC_TraceOfProduct demands.
  std::vector<std::vector<double>> W, V;
  for (size_t j = 0; j < joints; ++j) {
    const std::string& name = result.jointNames[j];
    const tJointInformation nInfo =
        j < neutral.jointInformation.size() ? neutral.jointInformation[j] : tJointInformation{};
    const tJointInformation rInfo =
        j < regular.jointInformation.size() ? regular.jointInformation[j] : tJointInformation{};
    static const char kAxes[3] = {'x', 'y', 'z'};
    bool considered[3];
    for (int a = 0; a < 3; ++a)
      considered[a] = HasAxis(nInfo, a) && AC_IsDOFSelected(name, dofs, kAxes[a]);

    size_t k = 0;
    for (const auto& key : neutral.keyFrameNames) {
      // Key frame numbers count from 1, postures from 0.
      const size_t frame = key.first > 0 ? static_cast<size_t>(key.first - 1) : 0;
      const tJointTriple N = TripleAt(neutral, frame, j);
      const tJointTriple R = TripleAt(regular, frame, j);
      tRating rating;
      double minimum = AC_NO_RATING;
      for (int a = 0; a < 3; ++a) {
        // The neutral angle is the peak of the weight and the regular angle is the value rated,
        // within the regular motion's limits. The selection in dofs has no influence here, only on
        // the curve ratings below.
        rating[a] = AC_TriangularWeight(Limits(rInfo, a), N[a], R[a], HasAxis(rInfo, a));
        minimum = std::min(minimum, rating[a]);
      }
      rating[3] = minimum;
      result.keyFrameRatings[j][k++] = rating;
    }

    tRating jointRating{0, 0, 0, 0};
    double minimum = std::numeric_limits<double>::infinity();
    bool any = false;
    for (int a = 0; a < 3; ++a) {
      if (!considered[a]) continue;
      std::map<double, double> regularCurve, neutralCurve;
      for (size_t s = 0; s < U; ++s) {
        // Spreads the samples evenly over 0..D: with U = 5 and D = 2, sample 1 lies at 0.5 and
        // sample 4 at 2. A single sample is put at 1 so that the curve length is not zero.
        const double t = U >= 2 ? static_cast<double>(s) / static_cast<double>(U - 1) * D : 1.0;
        regularCurve[t] = TripleAt(regular, s, j)[a];
        neutralCurve[t] = TripleAt(neutral, s, j)[a];
      }
      const std::vector<double> Dr = AC_LegendreShapeCoefficients(regularCurve);
      const std::vector<double> Dn = AC_LegendreShapeCoefficients(neutralCurve);
      // Maps the correlation from -1..1 to 0..1, so unrelated shapes rate 0.5 and opposite ones 0.
      jointRating[a] = (AC_NormalizedCorrelation(Dr, Dn) + 1.0) * 0.5;
      minimum = std::min(minimum, jointRating[a]);
      any = true;
      W.push_back(Dr);
      V.push_back(Dn);
    }
    // A joint without a considered axis gets 0 instead of the infinite start value.
    jointRating[3] = any ? minimum : 0.0;
    result.jointRatings.push_back(jointRating);
  }
  // The total is the cosine between the two whole coefficient tables, mapped to 0..1; it is not a
  // mean of the joint ratings. Without any considered axis both norms are 0 and the total is 0.
  const double nV = std::sqrt(AC_TraceOfProduct(V, V));
  const double nW = std::sqrt(AC_TraceOfProduct(W, W));
  if (std::fabs(nV * nW) < 1e-7)
    result.totalRating = 0.0;
  else
    result.totalRating = (AC_TraceOfProduct(V, W) / (nV * nW) + 1.0) * 0.5;
  result.status = 0;
  return result;
}

// ---------------------------------------------------------------- stored motions

namespace {

struct AssessmentState {
  // Keyed by slot number, not by manikin: storing another manikin's motion under the same number
  // replaces the earlier one.
  std::map<int, tStoredMotion> slots;
  tAssessmentData kept;
  // Set by each store and cleared once a comparison has run.
  bool newData = false;
};

AssessmentState& State() {
  static AssessmentState state;
  return state;
}

// Releases the kernel's joint list at the end of each frame's pass, also when the pass is left
// early by continue. The object starts zeroed because the destructor runs even if the list could
// not be read.
struct JointList {
  tListObject object{};
  ~JointList() { DestroyListObjectCont(&object, LT_JOINTS); }
};

}  // namespace

tStoredMotion AC_ComputeMotionAssessmentData(long manikin) {
  tStoredMotion motion;
  const long n = TW_GetNumOfFrames(manikin);
  double start = 0.0, rate = 0.0;
  long mode = -1;
  if (TW_GetTimeInformation(manikin, &start, &rate, &mode) != 0) {
    motion.duration = 1.0;
  } else {
    motion.frameRate = rate;
    if (mode == 0 || mode == 1) {
      // A frame rate that is not a positive number gives no duration (the
      // comparison then handles a motion of duration 0).
      motion.duration = std::isfinite(rate) && rate > 0 ? static_cast<double>(n - 1) / rate : 0.0;
      // A tiny positive rate can overflow the quotient to infinity.
      if (!std::isfinite(motion.duration)) motion.duration = 0.0;
    } else {
      motion.duration = 0.0;
    }
  }

  // Frame numbers of the named key frames.
  std::map<long, std::string> named;
  const long keyFrames = TW_GetNumOfKeyFrames(manikin);
  for (long k = 1; k <= keyFrames; ++k) {
    char* name = nullptr;
    if (TW_GetKeyFrameName(manikin, k, &name) == 0 && name) {
      const long frame = TW_MapKeyFrameNumToFrameNum(manikin, k);
      // When several key frames fall on one frame, the first name stays.
      if (frame >= 1 && frame <= n && named.count(frame) == 0) named[frame] = name;
    }
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  if (named.empty()) return motion;
  const long first = named.begin()->first, last = named.rbegin()->first;
  // Renumbers from the first named frame: frames 5, 9 and 20 become 1, 5 and 16, matching postures
  // that are recorded from that frame on.
  for (const auto& e : named)
    motion.keyFrameNames[static_cast<int>(e.first - first + 1)] = e.second;

  bool namesTaken = false;
  for (long i = first; i <= last; ++i) {
    // The joint list call takes no frame number, so the posture of frame i must be computed before
    // the angles are read.
    if (TW_CalcPosture(manikin, i) != 0) continue;
    JointList joints;
    tJointAngleList& list = joints.object.joints;
    if (KVS_GetJointAngleList(manikin, &list) != KVSERR_OK) continue;
    tPosture posture;
    for (int j = 0; j < list.count; ++j) {
      t3DDof limits{};
      if (KVS_GetJointAngleLimits(manikin, list.ids[j], &limits) != KVSERR_OK) continue;
      char* name = nullptr;
      if (KVS_MapId2Name(manikin, MPM_JOINT, list.ids[j], OF_GENERIC, &name) != KVSERR_OK ||
          !name) {
        StrFreeF2(&name, __FILE__, __LINE__);
        continue;
      }
      const std::string joint = name;
      StrFreeF2(&name, __FILE__, __LINE__);
      // Skipped before anything is recorded, so that angles, names and limits leave out the same
      // joints and share one index.
      if (JointBelongsToElement(manikin, joint.c_str(), "HAL") ||
          JointBelongsToElement(manikin, joint.c_str(), "HAR"))
        continue;
      posture.push_back({list.angles[j][0], list.angles[j][1], list.angles[j][2]});
      // Names and limits come from the first recorded posture only; later frames must deliver the
      // joints in the same order.
      if (!namesTaken) {
        tJointInformation info;
        info.hasX = limits.dofExists[0] != 0;
        info.hasY = limits.dofExists[1] != 0;
        info.hasZ = limits.dofExists[2] != 0;
        info.hasAny = info.hasX || info.hasY || info.hasZ;
        info.lowerX = limits.dofLimits[0][0];
        info.upperX = limits.dofLimits[0][1];
        info.lowerY = limits.dofLimits[1][0];
        info.upperY = limits.dofLimits[1][1];
        info.lowerZ = limits.dofLimits[2][0];
        info.upperZ = limits.dofLimits[2][1];
        motion.jointNames.push_back(joint);
        motion.jointInformation.push_back(info);
      }
    }
    namesTaken = true;
    motion.postures.push_back(posture);
  }
  return motion;
}

// The return value tells whether the motion has named key frames. The slot is replaced and marked
// new even when it has none.
bool AC_StoreMotionForAssessment(long manikin, int slot) {
  AssessmentState& state = State();
  state.slots[slot] = AC_ComputeMotionAssessmentData(manikin);
  state.newData = true;
  return !state.slots[slot].keyFrameNames.empty();
}

// Stretches each stretch between two key frames of regular to the length of its neutral
// counterpart. Status 3 means a motion without postures, 4 differing key frame counts; regular is
// then unchanged. On success status is not written.
bool AC_CheckStoredMotions(int& status, const tStoredMotion& neutral, tStoredMotion& regular) {
  if (neutral.postures.empty() || regular.postures.empty()) {
    status = 3;
    return false;
  }
  if (neutral.keyFrameNames.size() != regular.keyFrameNames.size()) {
    status = 4;
    return false;
  }
  std::vector<tPosture> resampled;
  const std::vector<tPosture>& G = regular.postures;
  // Interpolates linearly at a fractional posture index: 2.25 takes three quarters of posture 2
  // and one quarter of posture 3. Indices beyond the end yield the last posture.
  auto blend = [&G](double x) {
    const double whole = std::floor(x);
    size_t g = whole <= 0 ? 0 : static_cast<size_t>(whole);
    if (g >= G.size()) g = G.size() - 1;
    const double f = x - whole;
    const tPosture& a = G[g];
    if (g + 1 >= G.size()) return a;
    const tPosture& b = G[g + 1];
    tPosture p(a.size());
    for (size_t j = 0; j < a.size(); ++j)
      for (int k = 0; k < 3; ++k) {
        // A joint absent from the following posture keeps its present angle.
        const double bv = j < b.size() ? b[j][k] : a[j][k];
        p[j][k] = a[j][k] + (bv - a[j][k]) * f;
      }
    return p;
  };
  auto n = neutral.keyFrameNames.begin();
  auto r = regular.keyFrameNames.begin();
  while (n != neutral.keyFrameNames.end() && std::next(n) != neutral.keyFrameNames.end()) {
    const int b = n->first, l = std::next(n)->first;
    const int c = r->first, m = std::next(r)->first;
    for (int i = b; i < l; ++i) {
      // With neutral key frames 1 and 5 and regular ones 1 and 4, position 2 maps to 1/4 * 3 + 1 =
      // 1.75, hence index 0.75.
      const double x = static_cast<double>(i - b) / static_cast<double>(l - b) * (m - c) + c;
      // Positions count from 1, postures from 0.
      resampled.push_back(blend(x - 1.0));
    }
    ++n;
    ++r;
  }
  // The segments above exclude their end, so the final key frame is added here. G refers to
  // regular.postures, which may therefore be replaced only after this read.
  resampled.push_back(G.back());
  regular.postures = resampled;
  return true;
}

tAssessmentData AC_GetAssessmentResult(const std::set<std::string>& dofs) {
  AssessmentState& state = State();
  if (state.newData) {
    // Clears the earlier result first, so a failed check returns nothing but its status.
    state.kept = tAssessmentData();
    // Slot 1 is the neutral and slot 0 the regular motion. A slot never stored is created empty
    // here and leads to status 3.
    tStoredMotion& neutral = state.slots[1];
    tStoredMotion& regular = state.slots[0];
    if (AC_CheckStoredMotions(state.kept.status, neutral, regular)) {
      state.kept = AC_CompareMotions(neutral, regular, dofs);
      // Keeps later requests from resampling the regular motion, which was changed in place, once
      // more. After a failed check the flag stays set and the next request checks again.
      state.newData = false;
    }
  }
  return state.kept;
}

// The reference points into the shared state, so its contents change with the next store to that
// slot and, for slot 0, with the resampling. An unknown slot is created empty.
const tStoredMotion& AC_GetStoredMotion(int slot) { return State().slots[slot]; }
