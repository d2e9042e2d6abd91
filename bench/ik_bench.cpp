// Inverse kinematics of one body point on a chain of body parts, beside
// Orocos KDL's ChainIkSolverPos_LMA and ChainIkSolverPos_NR_JL.
//
// The chain: a start part held in place, then kParts parts of kPartLength mm,
// each hanging on a three-angle SimpleJoint (Rz·Ry·Rx, limits ±kLimit rad)
// at the end of the previous part; the point "Grasp" sits at the end of the
// last part.  The same chain in KDL has a fixed offset and RotZ, RotY, RotX
// per part and the tip offset; before timing, forward kinematics of both
// must agree to 1e-9 mm.
//
// Targets: kTargets postures drawn with a fixed linear congruential
// generator, each angle uniform in ±kSpread rad, and the point's position in
// each (reachable by construction).  Every solve starts from the same
// posture (0.3, −0.2, 0.1 per joint).  The kernel solves a fixed-point
// restriction (tolerance kTolerance per coordinate) with the interactive
// parameters of ik.par, without and with a reference posture (a
// probability-based model whose optimal angles are the start posture).
// LMA solves the position only (weights 1, 1, 1, 0, 0, 0); NR_JL solves
// the full frame of the drawn posture (it has no position-only mode) with
// the joint limits.  Success: the point within kTolerance·√3 of the target.
//
// Counters per solver: median and 90th percentile microseconds per solve,
// success in per cent, mean iterations (kernel: residual evaluations,
// line-search trials included; LMA: its iterations; NR_JL reports none).
//
// The standard Man (BM_Man*): the chain from the pelvis (BEC) to the right
// grasping point RG1R_0_6 (lumbar and thoracic joints, clavicle, shoulder,
// elbow, wrist, ring finger), taken from the body model as it is: per joint
// the offset from its holder's frame, the entry frame, one revolute joint
// per angle in the joint's order, the exit frame; then the point's offset
// in its part.  Before timing, KDL's forward kinematics must give the point
// within 1e-9 mm of the kernel's, in the pelvis frame, in every target
// posture.  Targets: kTargets postures of the right arm (shoulder, elbow,
// wrist) inside the middle 80 % of their ranges and of the lumbar curvature
// inside the middle 80 % of the shipped limits (as the posture benchmark's
// seated Man), the point's place in each.  Every solve starts from the
// neutral posture of the model "auto"; the pelvis stays where it is (its
// degrees of freedom held by stiff restrictions), so the kernel moves the
// chain's degrees of freedom only, as KDL does.  Tolerance: the Man task's
// 0.5 mm per coordinate; success: the point within 0.5·√3 mm.  With the
// reference, the kernel uses the model "auto".  NR_JL's iterations are its
// calls of the position solver.
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_prediction/inverse_kinematics.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/standard_man_task.h"

#ifdef KORVEL_HAVE_KDL
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_lma.hpp>
#include <kdl/chainiksolverpos_nr_jl.hpp>
#include <kdl/chainiksolvervel_pinv.hpp>
#endif

namespace {

using namespace NSModelFoundation;
using NSCommonCode::NSPosturePrediction::FixedPointRestriction;
using NSCommonCode::NSPosturePrediction::InverseKinematics;
using NSCommonCode::NSPosturePrediction::RestrSet;

constexpr int kParts = 5;
constexpr double kPartLength = 30.0;
constexpr double kLimit = 1.5;
constexpr double kSpread = 1.0;
constexpr int kTargets = 1000;
constexpr double kTolerance = 0.01;
const double kStart[3] = {0.3, -0.2, 0.1};  // z, y, x of every joint

// Uniform numbers in [0, 1) from a fixed 64-bit LCG (Knuth's MMIX
// constants), the same on every platform.
class Lcg {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_ = 20261217;
};

struct Arm {
  Arm() {
    auto fixed = [](const std::string& name) {
      return DOFDefinition{name, DegreeOfFreedom::kPosture, 0.0, 0.0, 0.0};
    };
    auto angle = [](const std::string& name) {
      return DOFDefinition{name, DegreeOfFreedom::kPosture, -kLimit, kLimit, 0.0};
    };
    auto* start = new StartBodyPart("STE", {fixed("tx"), fixed("ty"), fixed("tz")});
    CompoundBodyPart::Children parts{start};
    SimpleBodyPart* holder = start;
    for (int i = 0; i < kParts; ++i) {
      const std::string n = std::to_string(i);
      auto* joint = new SimpleJoint(
          *holder, "J" + n, {angle("J" + n + "x"), angle("J" + n + "y"), angle("J" + n + "z")}, 0,
          1, 2);
      joint->setLocalCoordinates(Point3d(0, 0, i == 0 ? 0 : kPartLength));
      joints.push_back(joint);
      auto* part = new SimpleBodyPart("P" + n, {}, joint);
      parts.push_back(part);
      holder = part;
    }
    (new SkeletonPoint(*holder, "Grasp"))->setLocalCoordinates(Point3d(0, 0, kPartLength));
    manikin = std::make_unique<BasicManikin>("Arm", "Body", parts);
  }
  // Angles in KDL's order: per joint z, y, x.
  void setAngles(const std::vector<double>& q) {
    for (int i = 0; i < kParts; ++i) {
      joints[i]->setCurrentValue(2, q[3 * i]);
      joints[i]->setCurrentValue(1, q[3 * i + 1]);
      joints[i]->setCurrentValue(0, q[3 * i + 2]);
    }
  }
  std::vector<double> startAngles() const {
    std::vector<double> q;
    for (int i = 0; i < kParts; ++i) q.insert(q.end(), kStart, kStart + 3);
    return q;
  }
  Point3d grasp() const { return manikin->getWorldCoordinates("Grasp"); }

  std::vector<SimpleJoint*> joints;
  std::unique_ptr<BasicManikin> manikin;
};

struct Target {
  std::vector<double> angles;
  Point3d point;
};

std::vector<Target> MakeTargets(Arm& arm) {
  Lcg lcg;
  std::vector<Target> targets;
  for (int t = 0; t < kTargets; ++t) {
    Target target;
    for (int k = 0; k < 3 * kParts; ++k) target.angles.push_back(kSpread * (2 * lcg.next() - 1));
    arm.setAngles(target.angles);
    target.point = arm.grasp();
    targets.push_back(target);
  }
  return targets;
}

// The model whose optimal angles are the start posture.
std::unique_ptr<NSCommonCode::ProbabilityBasedPostureModel> StartModel() {
  std::string body = "<MProbabilityBasedPostureModel><BPostureModel Name=\"start\"/>";
  const char* axes[3] = {"z", "y", "x"};
  for (int i = 0; i < kParts; ++i) {
    for (int a = 0; a < 3; ++a) {
      body += "<MDOFInfo Name=\"J" + std::to_string(i) + axes[a] + "\" OptAngle=\"" +
              std::to_string(kStart[a] * 180.0 / M_PI) +
              "\"><MItem RelDofVal=\"-1\" FuncVal=\"1\"/><MItem RelDofVal=\"0\" FuncVal=\"0\"/>"
              "<MItem RelDofVal=\"1\" FuncVal=\"1\"/></MDOFInfo>";
    }
  }
  body += "</MProbabilityBasedPostureModel>";
  std::string text = bench_support::ModelXml(body);
  ModelFile file(text, ModelFile::StringIO);
  std::unique_ptr<Storable> created(file.create(nullptr));
  auto* model = dynamic_cast<NSCommonCode::ProbabilityBasedPostureModel*>(created.get());
  if (model) created.release();
  return std::unique_ptr<NSCommonCode::ProbabilityBasedPostureModel>(model);
}

// Timings and outcome of one solver over all targets.
struct Tally {
  std::vector<double> micros;
  int successes = 0;
  double iterations = 0.0;

  void report(benchmark::State& state) {
    std::sort(micros.begin(), micros.end());
    const auto at = [this](double q) {
      return micros[static_cast<std::size_t>(q * (micros.size() - 1) + 0.5)];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["success_pct"] = 100.0 * successes / micros.size();
    state.counters["iterations"] = iterations / micros.size();
  }
};

template <class F>
double Micros(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void SolveWithKernel(benchmark::State& state, bool reference) {
  bench_support::UseRepositoryInstallation(__FILE__);
  setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
  Arm arm;
  const std::vector<Target> targets = MakeTargets(arm);
  const auto model = StartModel();
  RestrSet task;
  task.setManikin(arm.manikin.get());
  auto* fixed = new FixedPointRestriction("Grasp", targets[0].point);
  fixed->setTolerance(kTolerance);
  task.addRestriction(fixed);
  InverseKinematics ik(task, {}, {}, reference ? model.get() : nullptr, true, true);
  for (auto _ : state) {
    Tally tally;
    const long before = ik.getUser().getEvaluationCount();
    for (const Target& target : targets) {
      arm.setAngles(arm.startAngles());
      fixed->updateSpacePoint(target.point);
      tally.micros.push_back(Micros([&] { ik.computeCompletePosture(); }));
      if (dist(arm.grasp(), target.point) <= kTolerance * std::sqrt(3.0)) ++tally.successes;
    }
    tally.iterations = static_cast<double>(ik.getUser().getEvaluationCount() - before);
    tally.report(state);
  }
}

void BM_KernelIK(benchmark::State& state) { SolveWithKernel(state, false); }
void BM_KernelIKWithReference(benchmark::State& state) { SolveWithKernel(state, true); }
BENCHMARK(BM_KernelIK)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelIKWithReference)->Iterations(1)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ the standard Man

using NSCommonCode::NSPosturePrediction::StiffDOFRestriction;

constexpr double kManTol = korvel_test::kManTolerance;
constexpr int kManTargets = 1000;
const char kPelvis[] = "BEC";
const char kGraspPoint[] = "RG1R_0_6";

// `world` in the frame of `part` (its unscaled coordinate system, which is
// rigid): the transposed rotation applied to the offset from its origin.
Point3d InFrame(const SimpleBodyPart& part, const Point3d& world) {
  const CoordSys& frame = part.getCoordSys();
  const Vector3d d = world - frame.getOrigin();
  return Point3d(d * frame.getXAxis(), d * frame.getYAxis(), d * frame.getZAxis());
}

// The standard Man in the neutral posture of the model "auto" and the
// joints from the pelvis to the grasping point, with their angles in the
// order in which each joint applies them (the order of the KDL chain).
struct ManChain {
  ManChain() : man(std::make_unique<NSKorvel::KorvelManikin>("M", "Man")) {
    NSCommonCode::PostureModel::find("auto")->setNeutralPosture(*man);
    const BodyPoint& point = man->findRef<BodyPoint>(kGraspPoint);
    hand = point.getParentPtr();
    const SimpleBodyPart* part = hand;
    while (part != nullptr && part->getName() != kPelvis) {
      const auto* joint = dynamic_cast<const SimpleJoint*>(part->getStartJoint());
      if (joint == nullptr) throw std::runtime_error("no simple joint before " + part->getName());
      joints.insert(joints.begin(), joint);
      part = joint->getParentPtr();
    }
    if (part == nullptr) throw std::runtime_error("the grasping point is not below the pelvis");
    pelvis = part;
    for (const SimpleJoint* joint : joints) {
      for (int axis : Order(*joint)) {
        const int index = Index(*joint, axis);
        if (index < 0) continue;
        dofs.push_back(joint->getDOF(index));
        axes.push_back(axis);
      }
    }
    neutral = angles();
  }

  // The axes (0 x, 1 y, 2 z) in the order the joint turns about them.
  static std::vector<int> Order(const SimpleJoint& joint) {
    if (dynamic_cast<const SimpleReverseJoint*>(&joint) != nullptr) return {0, 1, 2};
    return {2, 1, 0};
  }
  static int Index(const SimpleJoint& joint, int axis) {
    return axis == 0 ? joint.getXIndex() : axis == 1 ? joint.getYIndex() : joint.getZIndex();
  }

  std::vector<double> angles() const {
    std::vector<double> q;
    for (const DegreeOfFreedom& dof : dofs) q.push_back(dof.getCurrentValue());
    return q;
  }
  void setAngles(const std::vector<double>& q) const {
    for (std::size_t i = 0; i < dofs.size(); ++i) dofs[i].setCurrentValue(q[i]);
  }
  void reset() const { setAngles(neutral); }
  Point3d world() const { return man->findRef<BodyPoint>(kGraspPoint).getWorldCoordinates(); }
  // The grasping point in the pelvis frame.
  Point3d local() const { return InFrame(*pelvis, world()); }
  DegreeOfFreedom dof(const std::string& name) const {
    return man->getInnerModel().findRef<DegreeOfFreedom>(name);
  }

  std::unique_ptr<NSKorvel::KorvelManikin> man;
  const SimpleBodyPart* pelvis = nullptr;
  const SimpleBodyPart* hand = nullptr;
  std::vector<const SimpleJoint*> joints;
  std::vector<DegreeOfFreedom> dofs;
  std::vector<int> axes;
  std::vector<double> neutral;
};

struct ManTarget {
  std::vector<double> angles;  // of the chain, in its order
  Point3d world;
  Point3d local;  // in the pelvis frame
};

// The seeded postures of the posture benchmark's seated Man: the right arm
// in the middle 80 % of its ranges, the lumbar curvature in the middle 80 %
// of the shipped limits split over its two joints by the shipped shares.
std::vector<ManTarget> MakeManTargets(const ManChain& chain) {
  std::mt19937 random(20261217);
  std::vector<ManTarget> targets;
  for (int k = 0; k < kManTargets; ++k) {
    korvel_test::SetSeededReachPosture(random, [&](const char* name) { return chain.dof(name); });
    targets.push_back({chain.angles(), chain.world(), chain.local()});
  }
  chain.reset();
  return targets;
}

// The standard installation and a fresh posture-model registry for the
// time of one benchmark.
struct ManInstallation {
  ManInstallation() : installation(true) {
    NSModelFoundation::NumericalParamFile::resetCache();
    NSCommonCode::PostureModel::resetRegistry();
  }
  ~ManInstallation() { NSCommonCode::PostureModel::resetRegistry(); }
  korvel_test::StandardBodyInstallation installation;
};

void SolveManWithKernel(benchmark::State& state, bool reference) {
  ManInstallation installation;
  {
    ManChain chain;
    const std::vector<ManTarget> targets = MakeManTargets(chain);
    RestrSet task;
    task.setManikin(chain.man.get());
    auto* fixed = new FixedPointRestriction(kGraspPoint, targets[0].world);
    fixed->setTolerance(kManTol);
    task.addRestriction(fixed);
    // The pelvis stays: every other degree of freedom that moves the point
    // is held where it is.
    const DOFSet own(chain.dofs.begin(), chain.dofs.end());
    for (const DegreeOfFreedom& dof : fixed->getInfluencingDOFs()) {
      if (own.count(dof) == 0 && dof.getType() == DegreeOfFreedom::kPosture) {
        task.addRestriction(new StiffDOFRestriction(dof.getName(), dof.getCurrentValue()));
      }
    }
    const auto* model = dynamic_cast<const NSCommonCode::ProbabilityBasedPostureModel*>(
        NSCommonCode::PostureModel::find("auto"));
    if (reference && model == nullptr) {
      state.SkipWithError("the model \"auto\" is not probability based");
      return;
    }
    InverseKinematics ik(task, {}, {}, reference ? model : nullptr, true, true);
    if (ik.getDOFs().size() != chain.dofs.size()) {
      state.SkipWithError("the kernel's variables are not the chain's angles");
      return;
    }
    for (auto _ : state) {
      Tally tally;
      const long before = ik.getUser().getEvaluationCount();
      for (const ManTarget& target : targets) {
        chain.reset();
        fixed->updateSpacePoint(target.world);
        tally.micros.push_back(Micros([&] { ik.computeCompletePosture(); }));
        if (dist(chain.world(), target.world) <= kManTol * std::sqrt(3.0)) ++tally.successes;
      }
      tally.iterations = static_cast<double>(ik.getUser().getEvaluationCount() - before);
      tally.report(state);
    }
    state.counters["dofs"] = static_cast<double>(chain.dofs.size());
    chain.reset();
  }
}

void BM_ManKernelIK(benchmark::State& state) { SolveManWithKernel(state, false); }
void BM_ManKernelIKWithReference(benchmark::State& state) { SolveManWithKernel(state, true); }
BENCHMARK(BM_ManKernelIK)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManKernelIKWithReference)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef KORVEL_HAVE_KDL

KDL::Chain KdlArm() {
  using KDL::Joint;
  using KDL::Segment;
  KDL::Chain chain;
  for (int i = 0; i < kParts; ++i) {
    if (i > 0)
      chain.addSegment(Segment(Joint(Joint::None), KDL::Frame(KDL::Vector(0, 0, kPartLength))));
    chain.addSegment(Segment(Joint(Joint::RotZ)));
    chain.addSegment(Segment(Joint(Joint::RotY)));
    chain.addSegment(Segment(Joint(Joint::RotX)));
  }
  chain.addSegment(Segment(Joint(Joint::None), KDL::Frame(KDL::Vector(0, 0, kPartLength))));
  return chain;
}

KDL::JntArray ToJnt(const std::vector<double>& q) {
  KDL::JntArray a(q.size());
  for (std::size_t i = 0; i < q.size(); ++i) a(i) = q[i];
  return a;
}

// Forward kinematics of KDL and of the kernel agree on every target.
bool SameForwardKinematics(Arm& arm, const KDL::Chain& chain, const std::vector<Target>& targets) {
  KDL::ChainFkSolverPos_recursive fk(chain);
  for (const Target& target : targets) {
    KDL::Frame frame;
    fk.JntToCart(ToJnt(target.angles), frame);
    const Point3d p(frame.p.x(), frame.p.y(), frame.p.z());
    if (dist(p, target.point) > 1e-9) return false;
  }
  arm.setAngles(arm.startAngles());
  return true;
}

void BM_KdlLMA(benchmark::State& state) {
  bench_support::UseRepositoryInstallation(__FILE__);
  setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
  Arm arm;
  const std::vector<Target> targets = MakeTargets(arm);
  const KDL::Chain chain = KdlArm();
  if (!SameForwardKinematics(arm, chain, targets)) {
    state.SkipWithError("forward kinematics differ");
    return;
  }
  Eigen::Matrix<double, 6, 1> weights;
  weights << 1, 1, 1, 0, 0, 0;
  KDL::ChainIkSolverPos_LMA solver(chain, weights, kTolerance * kTolerance);
  KDL::ChainFkSolverPos_recursive fk(chain);
  const KDL::JntArray start = ToJnt(arm.startAngles());
  for (auto _ : state) {
    Tally tally;
    for (const Target& target : targets) {
      const KDL::Frame goal(KDL::Vector(target.point.x(), target.point.y(), target.point.z()));
      KDL::JntArray q(start.rows());
      tally.micros.push_back(Micros([&] { solver.CartToJnt(start, goal, q); }));
      tally.iterations += solver.lastNrOfIter;
      KDL::Frame reached;
      fk.JntToCart(q, reached);
      if ((reached.p - goal.p).Norm() <= kTolerance * std::sqrt(3.0)) ++tally.successes;
    }
    tally.report(state);
  }
}
BENCHMARK(BM_KdlLMA)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KdlNRJL(benchmark::State& state) {
  bench_support::UseRepositoryInstallation(__FILE__);
  setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
  Arm arm;
  const std::vector<Target> targets = MakeTargets(arm);
  const KDL::Chain chain = KdlArm();
  if (!SameForwardKinematics(arm, chain, targets)) {
    state.SkipWithError("forward kinematics differ");
    return;
  }
  KDL::JntArray lower(3 * kParts), upper(3 * kParts);
  for (int i = 0; i < 3 * kParts; ++i) lower(i) = -kLimit, upper(i) = kLimit;
  KDL::ChainFkSolverPos_recursive fk(chain);
  KDL::ChainIkSolverVel_pinv velocity(chain);
  KDL::ChainIkSolverPos_NR_JL solver(chain, lower, upper, fk, velocity, 100, kTolerance);
  const KDL::JntArray start = ToJnt(arm.startAngles());
  for (auto _ : state) {
    Tally tally;
    for (const Target& target : targets) {
      KDL::Frame goal;
      fk.JntToCart(ToJnt(target.angles), goal);
      KDL::JntArray q(start.rows());
      tally.micros.push_back(Micros([&] { solver.CartToJnt(start, goal, q); }));
      KDL::Frame reached;
      fk.JntToCart(q, reached);
      if ((reached.p - goal.p).Norm() <= kTolerance * std::sqrt(3.0)) ++tally.successes;
    }
    tally.report(state);
  }
}
BENCHMARK(BM_KdlNRJL)->Iterations(1)->Unit(benchmark::kMillisecond);

// The Man's chain in KDL, from the pelvis frame to the grasping point.
KDL::Rotation KdlRotation(const Matrix3d& m) {
  const Vector3d x = m.getCol(0), y = m.getCol(1), z = m.getCol(2);
  return KDL::Rotation(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
KDL::Vector KdlVector(const Point3d& p) { return KDL::Vector(p.x(), p.y(), p.z()); }

KDL::Chain KdlMan(const ManChain& man) {
  using KDL::Joint;
  using KDL::Segment;
  static const Joint::JointType kRevolute[3] = {Joint::RotX, Joint::RotY, Joint::RotZ};
  KDL::Chain chain;
  for (const SimpleJoint* joint : man.joints) {
    // The joint's place in its holder's frame, then its entry frame.
    const Point3d at = InFrame(*joint->getParentPtr(), joint->getWorldCoordinates());
    chain.addSegment(Segment(Joint(Joint::None),
                             KDL::Frame(KdlRotation(joint->getEntryPermutation()), KdlVector(at))));
    for (int axis : ManChain::Order(*joint)) {
      if (ManChain::Index(*joint, axis) >= 0) chain.addSegment(Segment(Joint(kRevolute[axis])));
    }
    chain.addSegment(
        Segment(Joint(Joint::None), KDL::Frame(KdlRotation(joint->getExitPermutation()))));
  }
  chain.addSegment(
      Segment(Joint(Joint::None), KDL::Frame(KdlVector(InFrame(*man.hand, man.world())))));
  return chain;
}

// The largest distance between KDL's grasping point and the kernel's, over
// the neutral posture and every target.
double ManForwardKinematicsGap(const ManChain& man, const KDL::Chain& chain,
                               const std::vector<ManTarget>& targets) {
  KDL::ChainFkSolverPos_recursive fk(chain);
  double gap = 0.0;
  auto check = [&](const std::vector<double>& q, const Point3d& local) {
    KDL::Frame frame;
    fk.JntToCart(ToJnt(q), frame);
    gap = std::max(gap, dist(Point3d(frame.p.x(), frame.p.y(), frame.p.z()), local));
  };
  check(man.neutral, man.local());
  for (const ManTarget& target : targets) check(target.angles, target.local);
  return gap;
}

// KDL's position solver, counting its calls (one per Newton step of NR_JL).
class CountingFk : public KDL::ChainFkSolverPos_recursive {
 public:
  using KDL::ChainFkSolverPos_recursive::ChainFkSolverPos_recursive;
  using KDL::ChainFkSolverPos_recursive::JntToCart;
  int JntToCart(const KDL::JntArray& q, KDL::Frame& out, int segment = -1) override {
    ++calls;
    return KDL::ChainFkSolverPos_recursive::JntToCart(q, out, segment);
  }
  long calls = 0;
};

// The chain, its targets and the check of forward kinematics; false (and
// the benchmark skipped) when they disagree by more than 1e-9 mm.
bool PrepareKdlMan(benchmark::State& state, const ManChain& man, KDL::Chain& chain,
                   std::vector<ManTarget>& targets) {
  targets = MakeManTargets(man);
  chain = KdlMan(man);
  if (chain.getNrOfJoints() != man.dofs.size()) {
    state.SkipWithError("the KDL chain's joints are not the chain's angles");
    return false;
  }
  const double gap = ManForwardKinematicsGap(man, chain, targets);
  state.counters["fk_gap_mm"] = gap;
  if (!(gap <= 1e-9)) {
    std::fprintf(stderr, "forward kinematics differ by %g mm\n", gap);
    state.SkipWithError("forward kinematics differ");
    return false;
  }
  return true;
}

void BM_ManKdlLMA(benchmark::State& state) {
  ManInstallation installation;
  ManChain man;
  KDL::Chain chain;
  std::vector<ManTarget> targets;
  if (!PrepareKdlMan(state, man, chain, targets)) return;
  Eigen::Matrix<double, 6, 1> weights;
  weights << 1, 1, 1, 0, 0, 0;
  KDL::ChainIkSolverPos_LMA solver(chain, weights, kManTol * kManTol);
  KDL::ChainFkSolverPos_recursive fk(chain);
  const KDL::JntArray start = ToJnt(man.neutral);
  for (auto _ : state) {
    Tally tally;
    for (const ManTarget& target : targets) {
      const KDL::Frame goal(KdlVector(target.local));
      KDL::JntArray q(start.rows());
      tally.micros.push_back(Micros([&] { solver.CartToJnt(start, goal, q); }));
      tally.iterations += solver.lastNrOfIter;
      KDL::Frame reached;
      fk.JntToCart(q, reached);
      if ((reached.p - goal.p).Norm() <= kManTol * std::sqrt(3.0)) ++tally.successes;
    }
    tally.report(state);
  }
}
BENCHMARK(BM_ManKdlLMA)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ManKdlNRJL(benchmark::State& state) {
  ManInstallation installation;
  ManChain man;
  KDL::Chain chain;
  std::vector<ManTarget> targets;
  if (!PrepareKdlMan(state, man, chain, targets)) return;
  KDL::JntArray lower(man.dofs.size()), upper(man.dofs.size());
  for (std::size_t i = 0; i < man.dofs.size(); ++i) man.dofs[i].getLimits(lower(i), upper(i));
  CountingFk fk(chain);
  KDL::ChainIkSolverVel_pinv velocity(chain);
  KDL::ChainIkSolverPos_NR_JL solver(chain, lower, upper, fk, velocity, 100, kManTol);
  KDL::ChainFkSolverPos_recursive check(chain);
  const KDL::JntArray start = ToJnt(man.neutral);
  for (auto _ : state) {
    Tally tally;
    for (const ManTarget& target : targets) {
      // NR_JL solves the whole frame: the grasping point's frame in the
      // target posture.
      KDL::Frame goal;
      check.JntToCart(ToJnt(target.angles), goal);
      KDL::JntArray q(start.rows());
      const long before = fk.calls;
      tally.micros.push_back(Micros([&] { solver.CartToJnt(start, goal, q); }));
      tally.iterations += static_cast<double>(fk.calls - before);
      KDL::Frame reached;
      check.JntToCart(q, reached);
      if ((reached.p - goal.p).Norm() <= kManTol * std::sqrt(3.0)) ++tally.successes;
    }
    tally.report(state);
  }
}
BENCHMARK(BM_ManKdlNRJL)->Iterations(1)->Unit(benchmark::kMillisecond);

#endif  // KORVEL_HAVE_KDL

}  // namespace
