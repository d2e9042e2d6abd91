// Dragging the right wrist of the standard Man through the flat interface
// (KVS_DragLinkChainCalc, one call per frame), beside Orocos KDL's
// ChainIkSolverPos_LMA on the same shoulder-wrist chain and targets; and
// the joint animation arcs of one joint per call.
//
// The chain starts at the right shoulder "GSR"; its element is the wrist
// "GHAR" with a position tolerance of 1 mm, no posture model.  What moves
// the wrist: the shoulder's three angles and the elbow's two.  The drag: a
// path through kKeys seeded postures of these five angles (each inside the
// middle 80 % of its range), kSteps frames between two of them with the
// angles interpolated linearly, so every frame's wrist position is
// reachable; each frame starts from the posture the previous one left, as
// a mouse drag does.  KDL gets the same chain (each joint's place in its
// holder's frame, its entry frame, one revolute joint per angle in the
// joint's order, its exit frame, then the wrist in the forearm's frame),
// checked against the kernel's forward kinematics to 1e-9 mm, and solves
// the position only (weights 1, 1, 1, 0, 0, 0), warm-started the same way.
// Success: the wrist within 1 mm (kernel) or 1·√3 mm (KDL, its tolerance
// per coordinate) of the frame's target.  Counters: median and 90th
// percentile microseconds per frame, success in per cent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/simple_reverse_joint.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

#ifdef KORVEL_HAVE_KDL
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_lma.hpp>
#endif

namespace {

using NSModelFoundation::CoordSys;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::SimpleJoint;
using NSModelFoundation::SimpleReverseJoint;

constexpr int kKeys = 40;
constexpr int kSteps = 10;
constexpr double kTolerance = 1.0;

template <class F>
double Micros(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

struct Tally {
  std::vector<double> micros;
  int successes = 0;
  void report(benchmark::State& state) {
    std::sort(micros.begin(), micros.end());
    const auto at = [this](double q) {
      return micros[static_cast<std::size_t>(q * (micros.size() - 1) + 0.5)];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["success_pct"] = 100.0 * successes / micros.size();
    state.counters["frames"] = static_cast<double>(micros.size());
  }
};

Point3d InFrame(const SimpleBodyPart& part, const Point3d& world) {
  const CoordSys& frame = part.getCoordSys();
  const Vector3d d = world - frame.getOrigin();
  return Point3d(d * frame.getXAxis(), d * frame.getYAxis(), d * frame.getZAxis());
}

// A session with the standard Man, its shoulder-wrist chain and the drag
// path.
struct Session {
  Session() : installation(true) {
    KVS_Init();
    korvel_test::CreateTypologyManikin("drag", &id);
    man = KvsInterf::getInstance().getKvsManikin(id).getManikin().getObject();
    for (const char* name : {"GSR", "GELR"}) {
      const auto& joint = man->findRef<SimpleJoint>(name);
      joints.push_back(&joint);
      for (int axis : Order(joint)) {
        const int index = Index(joint, axis);
        if (index >= 0) dofs.push_back(joint.getDOF(index));
      }
    }
    start = angles();
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> unit(0.1, 0.9);
    std::vector<std::vector<double>> keys;
    for (int k = 0; k < kKeys; ++k) {
      std::vector<double> q;
      for (const DegreeOfFreedom& dof : dofs) {
        double lo = 0, hi = 0;
        dof.getLimits(lo, hi);
        q.push_back(lo + (hi - lo) * unit(random));
      }
      keys.push_back(q);
    }
    keys.insert(keys.begin(), start);
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
      for (int s = 1; s <= kSteps; ++s) {
        std::vector<double> q(dofs.size());
        for (std::size_t i = 0; i < q.size(); ++i) {
          q[i] = keys[k][i] + (keys[k + 1][i] - keys[k][i]) * s / kSteps;
        }
        setAngles(q);
        path.push_back(q);
        world.push_back(wrist());
        local.push_back(InFrame(*joints.front()->getParentPtr(), wrist()));
      }
    }
    setAngles(start);
  }
  ~Session() { KVS_End(); }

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
  Point3d wrist() const {
    return man->findRef<NSModelFoundation::BodyPoint>("GHAR").getWorldCoordinates();
  }
  long pointId(const char* name) const {
    return KvsId::getId(
        KvsInterf::getInstance().getKvsManikin(id).getManikin().getInnerModel().findBodyPoint(
            name));
  }

  korvel_test::StandardBodyInstallation installation;
  long id = -1;
  NSKorvel::KorvelManikin* man = nullptr;
  std::vector<const SimpleJoint*> joints;
  std::vector<DegreeOfFreedom> dofs;
  std::vector<double> start;
  std::vector<std::vector<double>> path;
  std::vector<Point3d> world, local;
};

void BM_KvsDragLinkChainCalc(benchmark::State& state) {
  bench_support::UseRepositoryInstallation(__FILE__);
  Session session;
  const tDragLinkChainElement wrist{session.pointId("GHAR"), 1, 0, 1, 90, kTolerance};
  if (KVS_DragLinkChainInit(session.id, session.pointId("GSR"), &wrist, 1, 0, 0) != KVSERR_OK) {
    state.SkipWithError("no chain");
    return;
  }
  for (auto _ : state) {
    Tally tally;
    session.setAngles(session.start);
    for (const Point3d& goal : session.world) {
      const tDragLinkChainTarget target{{goal.x(), goal.y(), goal.z()}, {}, {}, {}};
      tally.micros.push_back(Micros([&] { KVS_DragLinkChainCalc(session.id, &target, 1); }));
      if (dist(session.wrist(), goal) <= kTolerance + 1e-9) ++tally.successes;
    }
    tally.report(state);
  }
  KVS_DragLinkChainDeInit(session.id, AS_END);
}
BENCHMARK(BM_KvsDragLinkChainCalc)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KvsCalcJointAnimArcs(benchmark::State& state) {
  bench_support::UseRepositoryInstallation(__FILE__);
  Session session;
  const long joint = session.pointId("GELR");
  tManAnimArcs arcs{};
  for (auto _ : state) {
    if (KVS_CalcJointAnimArcs(session.id, joint, &arcs) != KVSERR_OK) {
      state.SkipWithError("no arcs");
      return;
    }
    benchmark::DoNotOptimize(arcs);
  }
}
BENCHMARK(BM_KvsCalcJointAnimArcs)->Unit(benchmark::kMicrosecond);

#ifdef KORVEL_HAVE_KDL
KDL::Rotation KdlRotation(const Matrix3d& m) {
  const Vector3d x = m.getCol(0), y = m.getCol(1), z = m.getCol(2);
  return KDL::Rotation(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
KDL::Vector KdlVector(const Point3d& p) { return KDL::Vector(p.x(), p.y(), p.z()); }
KDL::JntArray ToJnt(const std::vector<double>& q) {
  KDL::JntArray a(static_cast<unsigned>(q.size()));
  for (std::size_t i = 0; i < q.size(); ++i) a(static_cast<unsigned>(i)) = q[i];
  return a;
}

KDL::Chain KdlArm(const Session& s) {
  using KDL::Joint;
  using KDL::Segment;
  static const Joint::JointType kRevolute[3] = {Joint::RotX, Joint::RotY, Joint::RotZ};
  KDL::Chain chain;
  for (const SimpleJoint* joint : s.joints) {
    const Point3d at = InFrame(*joint->getParentPtr(), joint->getWorldCoordinates());
    chain.addSegment(Segment(Joint(Joint::None),
                             KDL::Frame(KdlRotation(joint->getEntryPermutation()), KdlVector(at))));
    for (int axis : Session::Order(*joint)) {
      if (Session::Index(*joint, axis) >= 0) chain.addSegment(Segment(Joint(kRevolute[axis])));
    }
    chain.addSegment(
        Segment(Joint(Joint::None), KDL::Frame(KdlRotation(joint->getExitPermutation()))));
  }
  const auto& hand = s.man->findRef<NSModelFoundation::BodyPoint>("GHAR");
  chain.addSegment(
      Segment(Joint(Joint::None), KDL::Frame(KdlVector(InFrame(*hand.getParentPtr(), s.wrist())))));
  return chain;
}

void BM_KdlLMADrag(benchmark::State& state) {
  bench_support::UseRepositoryInstallation(__FILE__);
  Session session;
  const KDL::Chain chain = KdlArm(session);
  KDL::ChainFkSolverPos_recursive fk(chain);
  double gap = 0;
  for (std::size_t f = 0; f < session.path.size(); ++f) {
    KDL::Frame frame;
    fk.JntToCart(ToJnt(session.path[f]), frame);
    gap = std::max(gap, dist(Point3d(frame.p.x(), frame.p.y(), frame.p.z()), session.local[f]));
  }
  state.counters["fk_gap_mm"] = gap;
  if (chain.getNrOfJoints() != session.dofs.size() || !(gap <= 1e-9)) {
    state.SkipWithError("KDL's chain is not the kernel's");
    return;
  }
  Eigen::Matrix<double, 6, 1> weights;
  weights << 1, 1, 1, 0, 0, 0;
  KDL::ChainIkSolverPos_LMA solver(chain, weights, kTolerance * kTolerance);
  for (auto _ : state) {
    Tally tally;
    KDL::JntArray q = ToJnt(session.start);
    for (const Point3d& local : session.local) {
      const KDL::Frame goal(KdlVector(local));
      KDL::JntArray next(q.rows());
      tally.micros.push_back(Micros([&] { solver.CartToJnt(q, goal, next); }));
      KDL::Frame reached;
      fk.JntToCart(next, reached);
      if ((reached.p - goal.p).Norm() <= kTolerance * std::sqrt(3.0)) ++tally.successes;
      q = next;
    }
    tally.report(state);
  }
}
BENCHMARK(BM_KdlLMADrag)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
