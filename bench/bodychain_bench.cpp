// Positions and derivatives of all points of a chain of 50 joints after a
// change of one angle: the work posture prediction repeats in every
// iteration.  The chain: the start part, then 50 parts, each hanging on a
// three-angle SimpleJoint at the end of the previous part and scaled along
// its three axes; every part carries a skeleton point besides its joint.
// The argument is the index of the joint whose angle changes (0 moves the
// whole chain, 49 only the last part).
//
// Peer: Orocos KDL (where installed) on the same chain without scaling:
// forward kinematics of all frames and the position Jacobians of all points
// by the 153 posture values (translation and angles).  KDL caches nothing,
// so its figure does not depend on which angle changed; the kernel's does.
// Before timing, both are checked to give the same positions and
// derivatives.
//
// The standard Man: positions and derivatives of all its skeleton points
// (joints included) by all its posture degrees of freedom after a change of
// one lumbar angle, beside KDL's ChainFkSolverPos_recursive and
// ChainJntToJacSolver on the chain from the root to each point (a tree of
// the Man's parts in its current scaling, with the same check first), and
// beside the aim of 100 us for the whole manikin; and the same for every
// body point of the Man, its skin points included (no peer: KDL has no
// skin).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "testsupport/standard_body_installation.h"

#ifdef KORVEL_HAVE_KDL
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <kdl/jacobian.hpp>
#include <kdl/jntarray.hpp>
#include <kdl/tree.hpp>
#endif

namespace {

using namespace NSModelFoundation;

constexpr int kJoints = 50;

constexpr double kPartLength = 30.0;
const Point3d kPointOnPart(5, 10, 15);

struct BodyChain {
  // `scale`: the value of every part's three scale degrees of freedom.
  explicit BodyChain(double scale = 1.05) {
    auto posture = [](const std::string& name, double value) {
      return DOFDefinition{name, DegreeOfFreedom::kPosture, -3.0, 3.0, value};
    };
    auto scaling = [scale](const std::string& name) {
      return DOFDefinition{name, DegreeOfFreedom::kAnthropometry, 0.5, 2.0, scale};
    };
    start = std::make_unique<StartBodyPart>(
        "STE", std::vector<DOFDefinition>{posture("tx", 0), posture("ty", 0), posture("tz", 0)});
    SimpleBodyPart* holder = start.get();
    for (int i = 0; i < kJoints; ++i) {
      const std::string n = std::to_string(i);
      SimpleJoint* joint = new SimpleJoint(
          *holder, "J" + n,
          {posture("J" + n + "x", 0.1), posture("J" + n + "y", -0.2), posture("J" + n + "z", 0.3)},
          0, 1, 2);
      joint->setLocalCoordinates(Point3d(0, 0, i == 0 ? 0 : kPartLength));
      joints.push_back(joint);
      auto part = std::make_unique<SimpleBodyPart>(
          "P" + n,
          std::vector<DOFDefinition>{scaling("P" + n + "sx"), scaling("P" + n + "sy"),
                                     scaling("P" + n + "sz")},
          joint);
      for (int k = 0; k < 3; ++k) part->setScaleDOF(k, k);
      SkeletonPoint* point = new SkeletonPoint(*part, "S" + n);
      point->setLocalCoordinates(kPointOnPart);
      points.push_back(point);
      points.push_back(joint);
      holder = part.get();
      parts.push_back(std::move(part));
    }
    for (const Modifiable* m : std::vector<const Modifiable*>{start.get()}) {
      for (const DegreeOfFreedom& d : m->getDOFs()) all.insert(d);
    }
    for (SimpleJoint* j : joints) {
      for (const DegreeOfFreedom& d : j->getDOFs()) all.insert(d);
    }
    for (const auto& p : parts) {
      for (const DegreeOfFreedom& d : p->getDOFs()) all.insert(d);
    }
  }
  ~BodyChain() {
    // From the leaves up.
    while (!parts.empty()) parts.pop_back();
    start.reset();
  }

  std::unique_ptr<StartBodyPart> start;
  std::vector<std::unique_ptr<SimpleBodyPart>> parts;
  std::vector<SimpleJoint*> joints;
  std::vector<BodyPoint*> points;
  DOFSet all;
};

// The posture degrees of freedom of a chain: translation, then the angles.
DOFSet PostureDOFs(const BodyChain& chain) {
  DOFSet result;
  for (const DegreeOfFreedom& d : chain.all) {
    if (d.getType() == DegreeOfFreedom::kPosture) result.insert(d);
  }
  return result;
}

void BM_PositionsAfterAngleChange(benchmark::State& state) {
  BodyChain chain;
  SimpleJoint& moved = *chain.joints[state.range(0)];
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    moved.setCurrentValue(1, angle);
    double sum = 0.0;
    for (BodyPoint* p : chain.points) sum += p->getWorldCoordinates().x();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(chain.points.size());
}
BENCHMARK(BM_PositionsAfterAngleChange)->Arg(0)->Arg(25)->Arg(49);

void BM_DerivativesAfterAngleChange(benchmark::State& state) {
  BodyChain chain;
  SimpleJoint& moved = *chain.joints[state.range(0)];
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    moved.setCurrentValue(1, angle);
    double sum = 0.0;
    for (BodyPoint* p : chain.points) {
      sum += p->getWorldCoordinates().x();
      for (const auto& entry : p->getDerivatives(chain.all)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(chain.points.size());
  state.counters["dofs"] = static_cast<double>(chain.all.size());
}
BENCHMARK(BM_DerivativesAfterAngleChange)->Arg(0)->Arg(25)->Arg(49)->Unit(benchmark::kMillisecond);

// The kernel on the peer's task: unscaled chain, posture derivatives only.
void BM_PostureDerivativesAfterAngleChange(benchmark::State& state) {
  BodyChain chain(1.0);
  const DOFSet posture = PostureDOFs(chain);
  SimpleJoint& moved = *chain.joints[state.range(0)];
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    moved.setCurrentValue(1, angle);
    double sum = 0.0;
    for (BodyPoint* p : chain.points) {
      sum += p->getWorldCoordinates().x();
      for (const auto& entry : p->getDerivatives(posture)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["dofs"] = static_cast<double>(posture.size());
}
BENCHMARK(BM_PostureDerivativesAfterAngleChange)
    ->Arg(0)
    ->Arg(25)
    ->Arg(49)
    ->Unit(benchmark::kMillisecond);

#ifdef KORVEL_HAVE_KDL

// The same chain in KDL (bench_support::AddKdlChain).
struct KdlChain {
  KdlChain() {
    bench_support::AddKdlChain(&chain, kJoints, kPartLength, &part_segment);
    q = bench_support::KdlPosture(chain, kJoints);
  }
  KDL::Chain chain;
  std::vector<int> part_segment;  // number of segments up to each part's frame
  KDL::JntArray q;
};

// Positions and posture Jacobians of all points (joint and skeleton point
// of every part), as the kernel's benchmark computes them.
double KdlPointsAndJacobians(const KdlChain& kdl, KDL::ChainFkSolverPos_recursive& fk,
                             KDL::ChainJntToJacSolver& jac_solver, std::vector<KDL::Frame>& frames,
                             KDL::Jacobian& jac, std::vector<double>* out = nullptr) {
  fk.JntToCart(kdl.q, frames);
  double sum = 0.0;
  for (int i = 0; i < kJoints; ++i) {
    const KDL::Frame& part = frames[kdl.part_segment[i] - 1];
    jac_solver.JntToJac(kdl.q, jac, kdl.part_segment[i]);
    const KDL::Vector offset =
        part.M * KDL::Vector(kPointOnPart.x(), kPointOnPart.y(), kPointOnPart.z());
    for (int point = 0; point < 2; ++point) {
      if (point == 1) jac.changeRefPoint(offset);
      const KDL::Vector p = point == 0 ? part.p : part.p + offset;
      sum += p.x();
      for (unsigned j = 0; j < jac.columns(); ++j) sum += jac(0, j);
      if (out) {
        for (int r = 0; r < 3; ++r) out->push_back(p(r));
        for (unsigned j = 0; j < jac.columns(); ++j) {
          for (int r = 0; r < 3; ++r) out->push_back(jac(r, j));
        }
      }
    }
  }
  return sum;
}

// The kernel's values in the same layout.
std::vector<double> KernelPointsAndJacobians(BodyChain& chain) {
  const DOFSet posture = PostureDOFs(chain);
  std::vector<double> out;
  for (int i = 0; i < kJoints; ++i) {
    for (BodyPoint* p : {static_cast<BodyPoint*>(chain.joints[i]), chain.points[2 * i]}) {
      const Point3d w = p->getWorldCoordinates();
      out.insert(out.end(), {w.x(), w.y(), w.z()});
      const DOFPointMap d = p->getDerivatives(posture);
      // KDL's joint order: translation, then per joint z, y, x.
      auto push = [&out, &d](const DegreeOfFreedom& dof) {
        const Point3d v = d.at(dof);
        out.insert(out.end(), {v.x(), v.y(), v.z()});
      };
      for (int k = 0; k < 3; ++k) push(chain.start->getDOF(k));
      for (SimpleJoint* j : chain.joints) {
        for (int k : {2, 1, 0}) push(j->getDOF(k));
      }
    }
  }
  return out;
}

void BM_KdlPointsAndJacobians(benchmark::State& state) {
  KdlChain kdl;
  KDL::ChainFkSolverPos_recursive fk(kdl.chain);
  KDL::ChainJntToJacSolver jac_solver(kdl.chain);
  std::vector<KDL::Frame> frames(kdl.chain.getNrOfSegments());
  KDL::Jacobian jac(kdl.chain.getNrOfJoints());

  // Both must compute the same thing on the same posture.
  {
    BodyChain chain(1.0);
    for (int i = 0; i < kJoints; ++i) {
      for (int k = 0; k < 3; ++k) chain.joints[i]->setCurrentValue(k, kdl.q(5 - k + 3 * i));
    }
    std::vector<double> expected;
    KdlPointsAndJacobians(kdl, fk, jac_solver, frames, jac, &expected);
    const std::vector<double> actual = KernelPointsAndJacobians(chain);
    if (expected.size() != actual.size()) {
      state.SkipWithError("KDL and kernel results differ in size");
      return;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      if (std::fabs(expected[i] - actual[i]) > 1e-9 * (1.0 + std::fabs(expected[i]))) {
        state.SkipWithError("KDL and kernel results differ");
        return;
      }
    }
  }

  const int moved = 4 + 3 * static_cast<int>(state.range(0));  // the joint's y angle
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    kdl.q(moved) = angle;
    benchmark::DoNotOptimize(KdlPointsAndJacobians(kdl, fk, jac_solver, frames, jac));
  }
}
BENCHMARK(BM_KdlPointsAndJacobians)->Arg(0)->Arg(49)->Unit(benchmark::kMillisecond);

#endif  // KORVEL_HAVE_KDL

// ------------------------------------------------------------ the standard Man

struct ManBody {
  ManBody() : installation(true) {
    NSModelFoundation::NumericalParamFile::resetCache();
    man = std::make_unique<NSKorvel::KorvelManikin>("M", "Man");
    InnerModel& inner = man->getInnerModel();
    for (auto it = inner.begin<DegreeOfFreedom>(); it != inner.end<DegreeOfFreedom>(); ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) posture.insert(*it);
    }
    for (auto it = inner.begin<BodyPoint>(); it != inner.end<BodyPoint>(); ++it) {
      if (dynamic_cast<SkeletonPoint*>(&*it)) points.push_back(&*it);
    }
    for (auto it = man->begin<BodyPoint>(); it != man->end<BodyPoint>(); ++it) {
      every.push_back(&*it);
    }
    lumbar = inner.findRef<DegreeOfFreedom>("GLK-z");
  }
  ~ManBody() {
    man.reset();
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  korvel_test::StandardBodyInstallation installation;
  std::unique_ptr<NSKorvel::KorvelManikin> man;
  DOFSet posture;
  std::vector<BodyPoint*> points;
  // Every body point of the manikin: the skeleton's and the skin's.
  std::vector<BodyPoint*> every;
  DegreeOfFreedom lumbar;
};

// Argument 0: the skeleton points; 1: every body point, skin included.
void BM_ManAllPointDerivatives(benchmark::State& state) {
  ManBody body;
  const std::vector<BodyPoint*>& points = state.range(0) ? body.every : body.points;
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 0.3 ? -0.3 : angle + 0.01;
    body.lumbar.setCurrentValue(angle);
    double sum = 0.0;
    for (BodyPoint* p : points) {
      sum += p->getWorldCoordinates().x();
      for (const auto& entry : p->getDerivatives(body.posture)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["dofs"] = static_cast<double>(body.posture.size());
  state.counters["aim_us"] = 100.0;
}
BENCHMARK(BM_ManAllPointDerivatives)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#ifdef KORVEL_HAVE_KDL

// The Man's parts as a KDL tree in the current scaling and posture: per
// part with a simple joint, a fixed segment to the joint (the holder's
// scaling applied to the joint's position) turned by the entry frame, one
// segment per axis in the joint's order, then the exit frame; the root
// part's three translations and axes.  Each skeleton point gets a fixed
// segment of its own.  The joints carry the names of their degrees of
// freedom.
struct KdlMan {
  explicit KdlMan(const ManBody& body) {
    using KDL::Joint;
    using KDL::Segment;
    auto rotation = [](const auto& m) {
      return KDL::Rotation(m.getElem(0, 0), m.getElem(0, 1), m.getElem(0, 2), m.getElem(1, 0),
                           m.getElem(1, 1), m.getElem(1, 2), m.getElem(2, 0), m.getElem(2, 1),
                           m.getElem(2, 2));
    };
    auto vector = [](const Point3d& p) { return KDL::Vector(p.x(), p.y(), p.z()); };
    InnerModel& inner = body.man->getInnerModel();
    // Parts in an order where each holder comes before the parts on it.
    std::vector<const SimpleBodyPart*> pending;
    for (auto it = inner.begin<SimpleBodyPart>(); it != inner.end<SimpleBodyPart>(); ++it) {
      pending.push_back(&*it);
    }
    std::map<const SimpleBodyPart*, std::string> tip;
    const char* trans[3] = {"tx", "ty", "tz"};
    while (!pending.empty()) {
      bool progress = false;
      for (auto it = pending.begin(); it != pending.end();) {
        const SimpleBodyPart* part = *it;
        const std::string name = part->getName();
        const auto* start = dynamic_cast<const StartBodyPart*>(part);
        const auto* joint = dynamic_cast<const SimpleJoint*>(part->getStartJoint());
        const SimpleBodyPart* holder = joint ? joint->getParentPtr() : nullptr;
        if (!start && (!joint || !holder)) {
          it = pending.erase(it);
          continue;
        }
        if (!start && !tip.count(holder)) {
          ++it;
          continue;
        }
        std::string hook = start ? tree.getRootSegment()->first : tip[holder];
        auto add = [&](const Segment& segment) {
          tree.addSegment(segment, hook);
          hook = segment.getName();
        };
        if (start) {
          const Joint::JointType kinds[3] = {Joint::TransX, Joint::TransY, Joint::TransZ};
          for (int k = 0; k < 3; ++k) {
            add(Segment(name + trans[k], Joint(start->getDOF(k).getName(), kinds[k])));
          }
          add(Segment(name + ".axes", Joint(Joint::None),
                      KDL::Frame(rotation(start->getCoordSys()))));
        } else {
          const Point3d at = holder->getScalingTrafo() * joint->getLocalCoordinates();
          add(Segment(name + ".in", Joint(Joint::None),
                      KDL::Frame(rotation(joint->getEntryPermutation()), vector(at))));
          const int index[3] = {joint->getXIndex(), joint->getYIndex(), joint->getZIndex()};
          const Joint::JointType kinds[3] = {Joint::RotX, Joint::RotY, Joint::RotZ};
          const bool reverse = dynamic_cast<const SimpleReverseJoint*>(joint) != nullptr;
          for (int i = 0; i < 3; ++i) {
            const int axis = reverse ? i : 2 - i;
            if (index[axis] < 0) continue;
            add(Segment(name + ".r" + std::to_string(axis),
                        Joint(joint->getDOF(index[axis]).getName(), kinds[axis])));
          }
          add(Segment(name, Joint(Joint::None), KDL::Frame(rotation(joint->getExitPermutation()))));
        }
        tip[part] = hook;
        for (const BodyPoint* point : part->getBodyPoints()) {
          if (!dynamic_cast<const SkeletonPoint*>(point)) continue;
          const Point3d local = part->getScalingTrafo() * point->getLocalCoordinates();
          tree.addSegment(
              Segment("pt:" + point->getName(), Joint(Joint::None), KDL::Frame(vector(local))),
              hook);
        }
        it = pending.erase(it);
        progress = true;
      }
      if (!progress) break;
    }
    std::map<std::string, DegreeOfFreedom> byName;
    for (const DegreeOfFreedom& d : body.posture) byName.emplace(d.getName(), d);
    for (const BodyPoint* point : body.points) {
      Chain c;
      if (!tree.getChain(tree.getRootSegment()->first, "pt:" + point->getName(), c.chain)) {
        continue;
      }
      for (const KDL::Segment& segment : c.chain.segments) {
        if (segment.getJoint().getType() == KDL::Joint::None) continue;
        c.dofs.push_back(byName.at(segment.getJoint().getName()));
      }
      c.point = point;
      c.q = KDL::JntArray(c.chain.getNrOfJoints());
      c.jac = KDL::Jacobian(c.chain.getNrOfJoints());
      chains.push_back(std::move(c));
    }
    for (Chain& c : chains) {
      c.fk = std::make_unique<KDL::ChainFkSolverPos_recursive>(c.chain);
      c.solver = std::make_unique<KDL::ChainJntToJacSolver>(c.chain);
    }
  }
  struct Chain {
    KDL::Chain chain;
    std::vector<DegreeOfFreedom> dofs;
    const BodyPoint* point = nullptr;
    KDL::JntArray q;
    KDL::Jacobian jac;
    std::unique_ptr<KDL::ChainFkSolverPos_recursive> fk;
    std::unique_ptr<KDL::ChainJntToJacSolver> solver;
  };
  // Positions and Jacobians of all chains at the current values.
  double run() {
    double sum = 0.0;
    KDL::Frame frame;
    for (Chain& c : chains) {
      for (std::size_t i = 0; i < c.dofs.size(); ++i) c.q(i) = c.dofs[i].getCurrentValue();
      c.fk->JntToCart(c.q, frame);
      c.solver->JntToJac(c.q, c.jac);
      sum += frame.p.x();
      for (unsigned j = 0; j < c.jac.columns(); ++j) sum += c.jac(0, j);
    }
    return sum;
  }
  KDL::Tree tree{"root"};
  std::vector<Chain> chains;
};

void BM_KdlManAllPointJacobians(benchmark::State& state) {
  ManBody body;
  KdlMan kdl(body);
  if (kdl.chains.size() != body.points.size()) {
    state.SkipWithError("not every point of the Man has a KDL chain");
    return;
  }
  // The same positions and derivatives as the kernel's.
  for (KdlMan::Chain& c : kdl.chains) {
    for (std::size_t i = 0; i < c.dofs.size(); ++i) c.q(i) = c.dofs[i].getCurrentValue();
    KDL::Frame frame;
    c.fk->JntToCart(c.q, frame);
    c.solver->JntToJac(c.q, c.jac);
    const Point3d w = c.point->getWorldCoordinates();
    const DOFPointMap d = c.point->getDerivatives(body.posture);
    double error = std::fabs(frame.p.x() - w.x()) + std::fabs(frame.p.y() - w.y()) +
                   std::fabs(frame.p.z() - w.z());
    for (std::size_t i = 0; i < c.dofs.size(); ++i) {
      const Point3d v = d.at(c.dofs[i]);
      error = std::max(error, std::fabs(c.jac(0, i) - v.x()) + std::fabs(c.jac(1, i) - v.y()) +
                                  std::fabs(c.jac(2, i) - v.z()));
    }
    if (error > 1e-8 * (1.0 + w.x() * w.x() + w.y() * w.y() + w.z() * w.z())) {
      state.SkipWithError(("KDL and kernel differ at " + c.point->getName()).c_str());
      return;
    }
  }
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 0.3 ? -0.3 : angle + 0.01;
    body.lumbar.setCurrentValue(angle);
    benchmark::DoNotOptimize(kdl.run());
  }
  state.counters["points"] = static_cast<double>(kdl.chains.size());
}
BENCHMARK(BM_KdlManAllPointJacobians)->Unit(benchmark::kMicrosecond);

#endif  // KORVEL_HAVE_KDL

}  // namespace
