// Body measures and limb placement of the animation manager.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "misc/autonom/ObjectAnimationManager.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

std::string Point(bool left, const char* part) {
  return std::string("AUTONOM_RP_") + (left ? "LEFT_" : "RIGHT_") + part;
}

double Distance(const CVector3D& a, const CVector3D& b) { return (a - b).length(); }

bool Finite(const CAngle3D& a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

tDragLinkChainElement Element(long point, long axes) {
  tDragLinkChainElement e{};
  e.bodyPointId = point;
  e.usePosition = 1;
  e.orientationAxes = axes;
  e.reserved = 0;
  e.orientationTolerance = 1.0;
  e.positionTolerance = 0.1;
  return e;
}

tDragLinkChainTarget Target(const CVector3D& p) {
  tDragLinkChainTarget t{};
  t.position = {p.x, p.y, p.z};
  return t;
}

// Three calculations toward the targets and the end of the chain.
bool RunChain(long manikin, const tDragLinkChainTarget* targets, long count) {
  for (int i = 0; i < 3; ++i)
    if (KVS_DragLinkChainCalc(manikin, targets, count) != KVSERR_OK) {
      KVS_EndDragLinkChain(manikin, AS_END);
      return false;
    }
  return KVS_EndDragLinkChain(manikin, AS_END) == KVSERR_OK;
}

// A movable degree of freedom of a chain's joint, with its limits.
struct Dof {
  long joint;
  int axis;
  double lower, upper;
};

std::vector<Dof> ChainDofs(long manikin, const std::vector<long>& joints) {
  std::vector<Dof> dofs;
  for (long joint : joints) {
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(manikin, joint, &limits) != KVSERR_OK) continue;
    for (int k = 0; k < 3; ++k)
      if (limits.dofExists[k] && limits.dofMovable[k] &&
          limits.dofLimits[k][1] > limits.dofLimits[k][0])
        dofs.push_back({joint, k, limits.dofLimits[k][0], limits.dofLimits[k][1]});
  }
  return dofs;
}

// Numerical placement of one body point by a chain's joints: the point's
// position as a function of the chain's degrees of freedom, read from the
// kernel, and moved onto its target by damped least squares within the
// joints' limits.  The kernel's drag, a local optimisation from the posture
// it is given, stops short of targets well within reach where a joint
// stands at a limit or the arm hangs straight (its first and third
// shoulder angles then turn it about its own length); this search starts
// from that posture and, failing there, from starts spread evenly over the
// joints' ranges.
class PointPlacement {
 public:
  PointPlacement(long manikin, const std::vector<long>& joints, long point)
      : manikin_(manikin), point_(point), dofs_(ChainDofs(manikin, joints)) {}

  // Sets the posture that brings the point nearest the target, trying
  // until it lies within `tolerance`; its distance from the target then
  // (HUGE_VAL when the kernel does not answer).
  double place(const CVector3D& target, double tolerance) {
    if (dofs_.empty() || !std::isfinite(target.x) || !std::isfinite(target.y) ||
        !std::isfinite(target.z))
      return HUGE_VAL;
    std::vector<double> best = current();
    double best_miss = miss(best, target);
    if (!(best_miss > tolerance)) return best_miss;
    // The starts: the posture as given, then points of a Halton sequence
    // over the joints' ranges, nearest the target first.
    std::vector<std::pair<double, std::vector<double>>> starts;
    starts.emplace_back(-1.0, best);
    static const int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    const size_t n = dofs_.size();
    for (int i = 1; i <= kSpread; ++i) {
      std::vector<double> x(n);
      for (size_t k = 0; k < n; ++k) {
        const double h = Halton(i, kPrimes[k % (sizeof kPrimes / sizeof *kPrimes)]);
        x[k] = dofs_[k].lower + h * (dofs_[k].upper - dofs_[k].lower);
      }
      starts.emplace_back(miss(x, target), x);
    }
    std::stable_sort(starts.begin() + 1, starts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int s = 0; s < kRefined && s < static_cast<int>(starts.size()); ++s) {
      std::vector<double> x = starts[s].second;
      const double m = refine(x, target, tolerance);
      if (m < best_miss) {
        best_miss = m;
        best = x;
      }
      if (!(best_miss > tolerance)) break;
    }
    set(best);
    return best_miss;
  }

 private:
  static constexpr int kSpread = 64;
  static constexpr int kRefined = 8;

  static double Halton(int i, int base) {
    double f = 1.0, r = 0.0;
    for (; i > 0; i /= base) {
      f /= base;
      r += f * (i % base);
    }
    return r;
  }

  std::vector<double> current() const {
    std::vector<double> x;
    for (const Dof& d : dofs_) {
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(manikin_, d.joint, &a);
      x.push_back(std::clamp(a[d.axis], d.lower, d.upper));
    }
    return x;
  }

  void set(const std::vector<double>& x) const {
    for (size_t k = 0; k < dofs_.size();) {
      const long joint = dofs_[k].joint;
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(manikin_, joint, &a);
      for (; k < dofs_.size() && dofs_[k].joint == joint; ++k) a[dofs_[k].axis] = x[k];
      KVS_MoveJoint(manikin_, joint, &a, AM_ABSOLUTE);
    }
  }

  bool at(const std::vector<double>& x, CVector3D& p) const {
    set(x);
    t3DPoint c{};
    if (KVS_GetBodyPointCoords(manikin_, point_, &c) != KVSERR_OK) return false;
    p = CVector3D(c.x, c.y, c.z);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  }

  double miss(const std::vector<double>& x, const CVector3D& target) const {
    CVector3D p;
    return at(x, p) ? Distance(p, target) : HUGE_VAL;
  }

  // Levenberg-Marquardt steps on the point's difference from its target
  // (the derivatives by differences of 0.01 degree), each step clamped to
  // the limits and kept only when it brings the point nearer.
  double refine(std::vector<double>& x, const CVector3D& target, double tolerance) const {
    const size_t n = dofs_.size();
    CVector3D p;
    if (!at(x, p)) return HUGE_VAL;
    double error = Distance(p, target);
    double damping = 1.0;  // (mm per degree) squared
    std::vector<CVector3D> jacobian(n);
    for (int iteration = 0; iteration < 200 && error > tolerance * 0.5; ++iteration) {
      const CVector3D e = target - p;
      for (size_t k = 0; k < n; ++k) {
        std::vector<double> y = x;
        const double h = y[k] + 0.01 > dofs_[k].upper ? -0.01 : 0.01;
        y[k] += h;
        CVector3D q;
        if (!at(y, q)) return HUGE_VAL;
        jacobian[k] = (q - p) * (1.0 / h);
        // A degree of freedom at a limit that the step would push beyond
        // takes no part.
        const double g = jacobian[k] * e;
        if ((x[k] <= dofs_[k].lower && g < 0) || (x[k] >= dofs_[k].upper && g > 0))
          jacobian[k] = CVector3D();
      }
      bool improved = false;
      while (!improved && damping < 1e8) {
        // (J J^T + damping I) w = e, the step J^T w.
        double a[3][4] = {{damping, 0, 0, e.x}, {0, damping, 0, e.y}, {0, 0, damping, e.z}};
        for (const CVector3D& c : jacobian) {
          const double v[3] = {c.x, c.y, c.z};
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] += v[i] * v[j];
        }
        double w[3];
        if (!Solve3(a, w)) break;
        std::vector<double> y = x;
        double largest = 0.0;
        std::vector<double> step(n);
        for (size_t k = 0; k < n; ++k) {
          step[k] = jacobian[k].x * w[0] + jacobian[k].y * w[1] + jacobian[k].z * w[2];
          largest = std::max(largest, std::fabs(step[k]));
        }
        const double scale = largest > 20.0 ? 20.0 / largest : 1.0;
        for (size_t k = 0; k < n; ++k)
          y[k] = std::clamp(x[k] + scale * step[k], dofs_[k].lower, dofs_[k].upper);
        CVector3D q;
        if (at(y, q) && Distance(q, target) < error) {
          x = y;
          p = q;
          error = Distance(q, target);
          damping = std::max(damping / 3.0, 1e-4);
          improved = true;
        } else {
          damping *= 4.0;
        }
      }
      if (!improved) break;
    }
    set(x);
    return error;
  }

  // Gaussian elimination with partial pivoting of the 3 x 3 system whose
  // right-hand side is the fourth column.
  static bool Solve3(double a[3][4], double w[3]) {
    for (int c = 0; c < 3; ++c) {
      int pivot = c;
      for (int r = c + 1; r < 3; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
      if (!(std::fabs(a[pivot][c]) > 1e-300)) return false;
      for (int k = 0; k < 4; ++k) std::swap(a[c][k], a[pivot][k]);
      for (int r = c + 1; r < 3; ++r) {
        const double f = a[r][c] / a[c][c];
        for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
      }
    }
    for (int r = 2; r >= 0; --r) {
      double v = a[r][3];
      for (int k = r + 1; k < 3; ++k) v -= a[r][k] * w[k];
      w[r] = v / a[r][r];
    }
    return std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]);
  }

  long manikin_;
  long point_;
  std::vector<Dof> dofs_;
};

}  // namespace

ErrorData CObjectAnimationManager::restoreWith(ErrorData result, ErrorData failed) {
  return restorePosture() == ED_OK ? result : failed;
}

ErrorData CObjectAnimationManager::footLength(bool left, double& value) {
  value = 0.0;
  if (storePosture() != ED_OK) return ED_FAILED;
  CVector3D ball, heel;
  if (getKorvelRefPointPos(Point(left, "BOF"), ball) != ED_OK ||
      getKorvelRefPointPos(Point(left, "HEEL"), heel) != ED_OK) {
    restorePosture();
    return ED_FAILED;
  }
  ball.z = heel.z;
  value = Distance(ball, heel);
  return restoreWith(ED_OK, ED_FAILED);
}

ErrorData CObjectAnimationManager::zeroMeasure(bool left, Measure measure, double& value) {
  value = 0.0;
  static const struct {
    const char* a;
    const char* b;
    bool height;
  } kPoints[] = {{"SHOULDER_JOINT", "HAND_JOINT", false},
                 {"HIP_JOINT", "HEEL", true},
                 {"HIP_JOINT", "KNEE_JOINT", false},
                 {"KNEE_JOINT", "ANKLE_JOINT", false},
                 {"ANKLE_JOINT", "HEEL", true}};
  const auto& m = kPoints[measure];
  if (storePosture() != ED_OK) return ED_FAILED;
  if (setNullPosture() != ED_OK) {
    restorePosture();
    return ED_FAILED;
  }
  CVector3D a, b;
  if (getKorvelRefPointPos(Point(left, m.a), a) != ED_OK ||
      getKorvelRefPointPos(Point(left, m.b), b) != ED_OK) {
    restorePosture();
    return ED_FAILED;
  }
  double v = m.height ? std::fabs(a.z - b.z) : Distance(a, b);
  if (measure == kLeg || measure == kFootHeight) {
    // Heights down to the heel are those of a foot standing flat: the zero
    // posture's ankle stops at its limit with the toes down, the heel lifted
    // off the sole.  Turned until the line from heel to ball is level, the
    // ankle stands above the heel by its offset across that line in the
    // vertical plane through it; the straight leg adds the hip's height
    // above the ankle.
    CVector3D ankle, ball;
    if (getKorvelRefPointPos(Point(left, "ANKLE_JOINT"), ankle) != ED_OK ||
        getKorvelRefPointPos(Point(left, "BOF"), ball) != ED_OK) {
      restorePosture();
      return ED_FAILED;
    }
    CVector3D sole = ball - b;
    const double length = sole.length();
    if (!(length > 0.0)) {
      restorePosture();
      return ED_FAILED;
    }
    sole = sole * (1.0 / length);
    const CVector3D up(0, 0, 1);
    CVector3D across = up - sole * (up * sole);
    const double across_length = across.length();
    if (!(across_length > 1e-9)) {
      restorePosture();
      return ED_FAILED;
    }
    across = across * (1.0 / across_length);
    v = std::fabs((ankle - b) * across);
    if (measure == kLeg) v += std::fabs(a.z - ankle.z);
  }
  if (restorePosture() != ED_OK) return ED_FAILED;
  value = v;
  return ED_OK;
}

ErrorData CObjectAnimationManager::getKorvelFootInfos(double& heel, double& ball, double& hip) {
  heel = ball = hip = 0.0;
  if (storePosture() != ED_OK) return ED_FAILED;
  if (setNullPosture() == ED_OK && setKorvelRotation(CAngle3D()) == ED_TRUE) {
    CVector3D a, k, h, b;
    if (getKorvelRefPointPos(Point(true, "HIP_JOINT"), a) == ED_OK &&
        getKorvelRefPointPos(Point(true, "ANKLE_JOINT"), k) == ED_OK &&
        getKorvelRefPointPos(Point(true, "HEEL"), h) == ED_OK &&
        getKorvelRefPointPos(Point(true, "BOF"), b) == ED_OK) {
      // The foot as it stands flat: the zero posture's ankle points the
      // toes down, which brings heel and ball nearer the hip and would
      // plan steps a foot shorter than the one that lands on them.  Turned
      // about the ankle until the line from heel to ball is level, the
      // points keep their distances along that line; the straight leg
      // puts the ankle ahead of the hip by its own offset.
      CVector3D sole = b - h, level = b - h;
      level.z = 0.0;
      const double length = sole.length(), level_length = level.length();
      if (length > 0.0 && level_length > 1e-9 * length) {
        sole = sole * (1.0 / length);
        level = level * (1.0 / level_length);
        const double ankle = (k - a) * level;
        heel = -(ankle + (h - k) * sole);
        ball = ankle + (b - k) * sole;
        CVector3D p = getKorvelPosition();
        p.z = a.z;
        hip = Distance(p, a);
      }
    }
  }
  return restoreWith(ED_OK, ED_FAILED);
}

ErrorData CObjectAnimationManager::getKorvelHPointGHZOffset(CVector3D& offset) {
  offset = CVector3D();
  if (storePosture() != ED_OK) return ED_FAILED;
  if (setNullPosture() == ED_OK && setKorvelRotation(CAngle3D()) == ED_TRUE) {
    CVector3D h;
    const CVector3D p = getKorvelPosition();
    if (getKorvelHPointPos(h) == ED_OK)
      offset = CVector3D(std::fabs(h.x - p.x), 0.0, std::fabs(p.z - h.z));
  }
  return restoreWith(ED_OK, ED_FAILED);
}

ErrorData CObjectAnimationManager::calcReachForJointData(const std::string& start_joint,
                                                         const std::string& end_point,
                                                         const CVector3D& target,
                                                         std::vector<CKeyFrameJointData*>* joints) {
  const long start = jointId(start_joint);
  const long end = pointId(end_point);
  if (joints == nullptr || start < 0 || end < 0 || storePosture() != ED_OK) return ED_FALSE;
  // The joints of the elements from the start joint's element to the end
  // point's, in the kernel's order.
  struct Joint {
    long id;
    std::string name;
  };
  std::vector<Joint> chain;
  {
    char* first = nullptr;
    char* last = nullptr;
    long type = 0;
    tListObject names{};
    if (KVS_MapElement2Type(manikin_, start_joint.c_str(), &first, &type) == KVSERR_OK &&
        KVS_MapElement2Type(manikin_, end_point.c_str(), &last, &type) == KVSERR_OK &&
        KVS_CalcChainElements(manikin_, ECT_2_ELEM_CHAIN, first, last, &names.names) == KVSERR_OK) {
      for (int i = 0; i < names.names.count; ++i) {
        long joint = -1;
        char* name = nullptr;
        if (KVS_GetStartJoint(manikin_, names.names.names[i], &joint) == KVSERR_OK &&
            KVS_MapId2Name(manikin_, MPM_JOINT, joint, OF_GENERIC, &name) == KVSERR_OK &&
            name != nullptr)
          chain.push_back({joint, name});
        kvsFreeString(&name);
      }
    }
    DestroyListObjectCont(&names, LT_NAMES);
    kvsFreeString(&first);
    kvsFreeString(&last);
  }
  const tDragLinkChainElement element = Element(end, 0);
  const tDragLinkChainTarget t = Target(target);
  // The end point's distance from the target after a drag from the
  // current posture; HUGE_VAL when the chain could not run.
  const auto drag = [&]() {
    if (KVS_DragLinkChainInit(manikin_, start, &element, 1, 0, 0) != KVSERR_OK ||
        !RunChain(manikin_, &t, 1))
      return HUGE_VAL;
    t3DPoint reached{};
    if (KVS_GetBodyPointCoords(manikin_, end, &reached) != KVSERR_OK) return HUGE_VAL;
    const double d = Distance(CVector3D(reached.x, reached.y, reached.z), target);
    return std::isfinite(d) ? d : HUGE_VAL;
  };
  // Success is the end point on its target within the element's tolerance;
  // a target out of reach leaves the arm stretched towards it.
  bool reached = drag() <= element.positionTolerance + 1e-9;
  if (!reached) {
    // A chain that starts from the hanging arm cannot leave it: there the
    // shoulder's first and third angles both turn the arm about its own
    // length, and the straight elbow bends neither way, so the drag finds
    // no direction to move.  Once more from a start off both, as the leg
    // solution bends the leg first: the shoulder raised 15 degrees out to
    // the side and 15 forward, the elbow bent as the arm solution starts it.
    bool bent = false;
    const bool restarted = restorePosture() == ED_OK && storePosture() == ED_OK;
    for (const Joint& j : chain) {
      if (!restarted) break;
      if (j.name == "GSR" || j.name == "GSL") {
        setKorvelJointAngles(j.name, CAngle3D(0, j.name == "GSR" ? 75 : -75, 15));
        bent = true;
      } else if (j.name == "GELR" || j.name == "GELL") {
        setKorvelJointAngles(j.name, CAngle3D(0, -70, 0));
        bent = true;
      }
    }
    if (bent) reached = drag() <= element.positionTolerance + 1e-9;
  }
  if (!reached) {
    // Where the drag stops short, the chain's joints placed by the
    // numerical search from the posture as given.
    std::vector<long> ids;
    for (const Joint& j : chain) ids.push_back(j.id);
    reached = restorePosture() == ED_OK && storePosture() == ED_OK &&
              PointPlacement(manikin_, ids, end).place(target, element.positionTolerance) <=
                  element.positionTolerance + 1e-9;
  }
  if (!reached) {
    restorePosture();
    return ED_FALSE;
  }
  for (const Joint& j : chain) {
    t3DAngle a = {0, 0, 0};
    if (KVS_GetJointAngles(manikin_, j.id, &a) != KVSERR_OK) continue;
    auto* record = new CKeyFrameJointData;
    record->name = j.name;
    record->angles.setG(a[0], a[1], a[2]);
    record->priority = PY_HIGH;
    joints->push_back(record);
  }
  return restoreWith(ED_TRUE, ED_FALSE);
}

void CObjectAnimationManager::outsideBallTargets(const CVector3D& ball, const CVector3D& heel,
                                                 double dL, double dR, CVector3D& left,
                                                 CVector3D& right) {
  CVector3D d = ball - heel;
  d.normalize();
  CVector3D s = CVector3D(0, 0, 1) | d;
  s.normalize();
  left = ball + s * dL;
  right = ball - s * dR;
}

ErrorData CObjectAnimationManager::calcKorvelLegValues(
    bool left, const CVector3D& ball, const CVector3D& heel, const CAngle3D& pelvis_rotation,
    const CVector3D& pelvis_position, CAngle3D& hip, CAngle3D& knee, CAngle3D& ankle,
    bool bend_first, bool absolute, bool use_hpoint, double* ball_miss, bool* flat) {
  if (ball_miss != nullptr) *ball_miss = 0.0;
  if (flat != nullptr) *flat = false;
  const std::string hip_joint = left ? "GHUL" : "GHUR";
  const std::string knee_joint = left ? "GKNL" : "GKNR";
  const std::string ankle_joint = left ? "GSPL" : "GSPR";
  const long outer_left = pointId(Point(left, "BOF_LEFT_OUTSIDE"));
  const long outer_right = pointId(Point(left, "BOF_RIGHT_OUTSIDE"));
  const long heel_point = pointId(Point(left, "HEEL"));
  const long hip_id = jointId(hip_joint);
  if (hip_id < 0 || jointId(left ? "GFBL" : "GFBR") < 0 || heel_point < 0 || outer_left < 0 ||
      outer_right < 0 || storePosture() != ED_OK)
    return ED_FALSE;
  if (setNullPosture() != ED_OK) {
    restorePosture();
    return ED_FAILED;
  }
  CVector3D b, bl, br;
  if (getKorvelRefPointPos(Point(left, "BOF"), b) != ED_OK ||
      getKorvelRefPointPos(Point(left, "BOF_LEFT_OUTSIDE"), bl) != ED_OK ||
      getKorvelRefPointPos(Point(left, "BOF_RIGHT_OUTSIDE"), br) != ED_OK) {
    restorePosture();
    return ED_FAILED;
  }
  b.z = bl.z = br.z = heel.z;
  CVector3D left_target, right_target;
  outsideBallTargets(ball, heel, Distance(b, bl), Distance(b, br), left_target, right_target);
  if (restorePosture() != ED_OK) return ED_FAILED;
  if (storePosture() != ED_OK) return ED_FALSE;
  if (absolute)
    moveKorvelJoint(use_hpoint ? "PHPT" : "GHZ", pelvis_position);
  else
    moveKorvelJointRel("GHZ", pelvis_position);
  setKorvelRotation(pelvis_rotation);
  if (bend_first) {
    setKorvelJointAngles(hip_joint, CAngle3D(0, 0, 15));
    setKorvelJointAngles(knee_joint, CAngle3D(0, 15, 0));
  }
  const tDragLinkChainElement elements[3] = {Element(outer_left, 0), Element(outer_right, 0),
                                             Element(heel_point, 0)};
  if (KVS_DragLinkChainInit(manikin_, hip_id, elements, 3, 0, 0) != KVSERR_OK) {
    restorePosture();
    return ED_FALSE;
  }
  const tDragLinkChainTarget targets[3] = {Target(left_target), Target(right_target), Target(heel)};
  if (!RunChain(manikin_, targets, 3)) {
    restorePosture();
    return ED_FALSE;
  }
  // Each point about within its tolerance (the chain stops as it reaches
  // it, a little beyond): the foot stands flat on its step.
  const CVector3D wanted[3] = {left_target, right_target, heel};
  const std::string points[3] = {Point(left, "BOF_LEFT_OUTSIDE"), Point(left, "BOF_RIGHT_OUTSIDE"),
                                 Point(left, "HEEL")};
  const auto reached = [&](int count) {
    for (int i = 0; i < count; ++i) {
      CVector3D at;
      if (getKorvelRefPointPos(points[i], at) != ED_OK ||
          !(Distance(at, wanted[i]) <= 2.0 * elements[i].positionTolerance))
        return false;
    }
    return true;
  };
  // The larger distance of the ball's two points from their targets.
  const auto miss = [&]() {
    double m = 0.0;
    for (int i = 0; i < 2; ++i) {
      CVector3D at;
      if (getKorvelRefPointPos(points[i], at) != ED_OK) return HUGE_VAL;
      m = std::max(m, Distance(at, wanted[i]));
    }
    return m;
  };
  bool on_target = reached(3);
  const bool flat_on_target = on_target;
  double missed = miss();
  if (!on_target) {
    // Out of reach within the joints' limits the three points settle
    // between their targets, the foot tilted past its ball: a foot on a
    // rung or a step set down that way stands below it.  The ball goes
    // onto its target and the heel stays lifted, as on tiptoe.  Where the
    // ball cannot get there either, the target is out of reach: the foot
    // whose ball came nearer is handed back with a failure and that miss.
    const CAngle3D settled[3] = {getKorvelJointAngles(hip_joint), getKorvelJointAngles(knee_joint),
                                 getKorvelJointAngles(ankle_joint)};
    const bool ran = KVS_DragLinkChainInit(manikin_, hip_id, elements, 2, 0, 0) == KVSERR_OK &&
                     RunChain(manikin_, targets, 2);
    on_target = ran && reached(2);
    const double tiptoe = ran ? miss() : HUGE_VAL;
    if (!on_target && !(tiptoe < missed)) {
      setKorvelJointAngles(hip_joint, settled[0]);
      setKorvelJointAngles(knee_joint, settled[1]);
      setKorvelJointAngles(ankle_joint, settled[2]);
    } else {
      missed = tiptoe;
    }
  }
  if (ball_miss != nullptr) *ball_miss = missed;
  if (flat != nullptr) *flat = flat_on_target;
  hip = getKorvelJointAngles(hip_joint);
  knee = getKorvelJointAngles(knee_joint);
  ankle = getKorvelJointAngles(ankle_joint);
  // A target that is not finite drags the chain to NaN angles: no solution.
  if (!Finite(hip) || !Finite(knee) || !Finite(ankle)) {
    restorePosture();
    return ED_FALSE;
  }
  return restoreWith(on_target ? ED_TRUE : ED_FALSE, ED_FALSE);
}

ErrorData CObjectAnimationManager::calcKorvelArmValues(
    bool left, const CVector3D& hand, const CVector3D&, const CVector3D& hand_direction,
    const CAngle3D& pelvis_rotation, const CVector3D& pelvis_offset,
    const std::vector<CKeyFrameJointData*>& posture, CAngle3D& shoulder, CAngle3D& elbow,
    CAngle3D& wrist, double* hand_miss, const std::vector<CKeyFrameJointData*>* reference) {
  if (hand_miss != nullptr) *hand_miss = 0.0;
  const long girdle = jointId(left ? "GSBL" : "GSBR");
  const long shoulder_joint = jointId(left ? "GSL" : "GSR");
  const long hand_joint = jointId(left ? "GM1L" : "GM1R");
  if (girdle < 0 || shoulder_joint < 0 || hand_joint < 0 || storePosture() != ED_OK)
    return ED_FALSE;
  moveKorvelJointRel("GHZ", pelvis_offset);
  setKorvelRotation(pelvis_rotation);
  bool elbow_given = false;
  for (const CKeyFrameJointData* j : posture)
    if (j != nullptr) {
      setKorvelJointAngles(j->name, j->angles);
      elbow_given = elbow_given || j->name == (left ? "GELL" : "GELR");
    }
  if (!elbow_given) setKorvelJointAngles(left ? "GELL" : "GELR", CAngle3D(0, -70, 0));
  // The chain starts at the shoulder: a chain from the girdle moves the
  // girdle too, and the three angles handed back would not reach the target.
  // A hand direction of zero length leaves the hand's turn free.
  const bool directed = hand_direction.length() > 0.0;
  const tDragLinkChainElement element = Element(hand_joint, directed ? 4 : 0);
  // With a reference the chain is made while the arm holds it, so that the
  // drag draws the arm's spare freedom towards it, then goes on from the
  // arm as it stands.
  const std::string arm_joints[3] = {left ? "GSL" : "GSR", left ? "GELL" : "GELR",
                                     left ? "GHAL" : "GHAR"};
  const auto init_chain = [&]() {
    if (reference == nullptr)
      return KVS_DragLinkChainInit(manikin_, shoulder_joint, &element, 1, 0, 0) == KVSERR_OK;
    CAngle3D now[3];
    for (int k = 0; k < 3; ++k) now[k] = getKorvelJointAngles(arm_joints[k]);
    for (const CKeyFrameJointData* j : *reference)
      if (j != nullptr &&
          std::find(std::begin(arm_joints), std::end(arm_joints), j->name) != std::end(arm_joints))
        setKorvelJointAngles(j->name, j->angles);
    const bool made =
        KVS_DragLinkChainInit(manikin_, shoulder_joint, &element, 1, 2, 0) == KVSERR_OK;
    for (int k = 0; k < 3; ++k) setKorvelJointAngles(arm_joints[k], now[k]);
    return made;
  };
  if (!init_chain()) {
    restorePosture();
    return ED_FALSE;
  }
  tDragLinkChainTarget target = Target(hand);
  const CVector3D d = left ? -hand_direction : hand_direction;
  target.axis3 = {d.x, d.y, d.z};
  if (!RunChain(manikin_, &target, 1)) {
    restorePosture();
    return ED_FALSE;
  }
  if (!Finite(getKorvelJointAngles(left ? "GSL" : "GSR")) ||
      !Finite(getKorvelJointAngles(left ? "GELL" : "GELR")) ||
      !Finite(getKorvelJointAngles(left ? "GHAL" : "GHAR"))) {
    restorePosture();
    return ED_FALSE;
  }
  // As for the foot: the point about within its tolerance (the chain stops
  // as it reaches it, a little beyond).  A target out of reach leaves the
  // arm stretched towards it.
  const auto distance = [&]() {
    t3DPoint at{};
    return KVS_GetBodyPointCoords(manikin_, hand_joint, &at) == KVSERR_OK
               ? Distance(CVector3D(at.x, at.y, at.z), hand)
               : HUGE_VAL;
  };
  double miss = distance();
  if (!(miss <= 2.0 * element.positionTolerance)) {
    // The drag stopped short: the arm's joints placed by the numerical
    // search, from the posture it left; then the drag once more from there
    // to turn the hand to its direction, kept where the hand stays on its
    // target.
    const std::vector<long> arm = {shoulder_joint, jointId(left ? "GELL" : "GELR"),
                                   jointId(left ? "GHAL" : "GHAR")};
    PointPlacement placement(manikin_, arm, hand_joint);
    const double placed = placement.place(hand, element.positionTolerance);
    if (placed < miss) {
      miss = placed;
      const CAngle3D s = getKorvelJointAngles(left ? "GSL" : "GSR");
      const CAngle3D e = getKorvelJointAngles(left ? "GELL" : "GELR");
      const CAngle3D w = getKorvelJointAngles(left ? "GHAL" : "GHAR");
      if (miss <= 2.0 * element.positionTolerance && init_chain() &&
          RunChain(manikin_, &target, 1)) {
        const double turned = distance();
        if (turned <= 2.0 * element.positionTolerance &&
            Finite(getKorvelJointAngles(left ? "GSL" : "GSR")))
          miss = turned;
        else {
          setKorvelJointAngles(left ? "GSL" : "GSR", s);
          setKorvelJointAngles(left ? "GELL" : "GELR", e);
          setKorvelJointAngles(left ? "GHAL" : "GHAR", w);
        }
      }
    }
  }
  shoulder = getKorvelJointAngles(left ? "GSL" : "GSR");
  elbow = getKorvelJointAngles(left ? "GELL" : "GELR");
  wrist = getKorvelJointAngles(left ? "GHAL" : "GHAR");
  if (!Finite(shoulder) || !Finite(elbow) || !Finite(wrist)) {
    restorePosture();
    return ED_FALSE;
  }
  if (hand_miss != nullptr) *hand_miss = miss;
  return restoreWith(miss <= 2.0 * element.positionTolerance ? ED_OK : ED_FALSE, ED_FALSE);
}

CVector3D CObjectAnimationManager::getKorvelAbsJointPositionWith(
    const std::string& joint, const CAngle3D& pelvis_rotation, const CVector3D& pelvis_offset,
    const std::vector<CKeyFrameJointData*>& posture) {
  if (storePosture() != ED_OK) return getKorvelAbsJointPosition(joint);
  moveKorvelJointRel("GHZ", pelvis_offset);
  setKorvelRotation(pelvis_rotation);
  for (const CKeyFrameJointData* j : posture)
    if (j != nullptr && j->name != "GHZ") setKorvelJointAngles(j->name, j->angles);
  const CVector3D at = getKorvelAbsJointPosition(joint);
  restorePosture();
  return at;
}

bool CObjectAnimationManager::getKorvelAnchorInfos(const std::string& from_joint,
                                                   const std::string& to_point,
                                                   const std::vector<CKeyFrameJointData*>& target,
                                                   CMatrix4D& now_matrix, CVector3D& now_position,
                                                   CMatrix4D& target_matrix,
                                                   CVector3D& target_position) {
  if (storePosture() != ED_OK) return false;
  const long from = jointId(from_joint);
  long to = jointId(to_point);
  if (to < 0) to = pointId(to_point);
  if (from < 0 || to < 0) {
    restorePosture();
    return false;
  }
  auto transformation = [&](CMatrix4D& m, CVector3D& p) {
    double values[16];
    t3DVector t{};
    if (KVS_GetChainTransformation(manikin_, from, to, values, &t) != KVSERR_OK) return false;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = values[i];
    p = CVector3D(t.x, t.y, t.z);
    return true;
  };
  bool ok = transformation(now_matrix, now_position);
  tListObject list{};
  if (ok && KVS_GetJointAngleList(manikin_, &list.joints) == KVSERR_OK) {
    for (int i = 0; i < list.joints.count && i < static_cast<int>(links_.size()); ++i) {
      if (links_[i] == "GHZ") continue;
      for (const CKeyFrameJointData* j : target)
        if (j != nullptr && j->name == links_[i]) {
          list.joints.angles[i][0] = j->angles.x;
          list.joints.angles[i][1] = j->angles.y;
          list.joints.angles[i][2] = j->angles.z;
          break;
        }
    }
    ok = KVS_SetJointAngles(manikin_, &list.joints, 0, nullptr) == KVSERR_OK &&
         transformation(target_matrix, target_position);
  } else {
    ok = false;
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return restorePosture() == ED_OK && ok;
}

ErrorData CObjectAnimationManager::getKorvelAnchorPosByPelvis(const CAngle3D& rotation,
                                                              const CVector3D& v, CVector3D& out) {
  if (storePosture() != ED_OK) return ED_FALSE;
  setKorvelRotation(rotation);
  long id = -1;
  t3DPoint origin{};
  t3DVector x{}, y{}, z{};
  if (KVS_MapName2Id(manikin_, MPM_ELEMENT, "BEC", &id) != KVSERR_OK ||
      KVS_GetElementCoordSys(manikin_, id, &origin, &x, &y, &z) != KVSERR_OK) {
    restorePosture();
    return ED_FAILED;
  }
  if (restorePosture() != ED_OK) return ED_FALSE;
  const CMatrix4D r(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
  out = r * v;
  return ED_TRUE;
}
