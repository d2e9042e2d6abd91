// The whole-body centre of gravity "STE-COG" and its derivatives by every
// posture degree of freedom after a change of one angle: what balance and
// equilibrium restrictions ask in every iteration of posture prediction.
// The manikin: the start part, then 50 parts, each on a three-angle
// SimpleJoint at the end of the previous part, each with one box volume
// (its centroid 15 units along the part).  The argument is the index of the
// joint whose angle changes.
//
// Peer: Orocos KDL (where installed) on the same chain: Σ mᵢ·Jᵢ(comᵢ)/M
// with ChainJntToJacSolver and Jacobian::changeRefPoint, and Σ mᵢ·comᵢ/M.
// Before timing, both are checked to agree to 1e-9.
//
// Also timed: the first whole-body mass after an anthropometry change (it
// reads the measure posture file and the mass correction's body measures)
// and a cached one.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/mass_test_doubles.h"

#ifdef KORVEL_HAVE_KDL
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <kdl/jacobian.hpp>
#include <kdl/jntarray.hpp>
#endif

namespace {

using namespace NSModelFoundation;
using NSCommonCode::CenterOfGravity;

constexpr int kJoints = 50;
constexpr double kPartLength = 30.0;
// The box of every part in its frame: corner and edges; the centroid lies
// at (0, 0, 15).
const Point3d kBoxCorner(-5, -8, 0);
const Vector3d kBoxSize(10, 16, 30);
double Density(int part) { return 1000.0 + 10.0 * part; }

using Installation = bench_support::PrivateInstallation;

using bench_support::Measure;
using bench_support::ModelXml;

// The manikin with its centre-of-gravity container.
struct CogManikin {
  explicit CogManikin(Installation& installation) {
    auto posture = [](const std::string& name, double value) {
      return DOFDefinition{name, DegreeOfFreedom::kPosture, -3.0, 3.0, value};
    };
    auto scaling = [](const std::string& name) {
      return DOFDefinition{name, DegreeOfFreedom::kAnthropometry, 0.5, 2.0, 1.0};
    };
    auto* start = new StartBodyPart(
        "STE", std::vector<DOFDefinition>{posture("tx", 0), posture("ty", 0), posture("tz", 0)});
    CompoundBodyPart::Children children{start};
    SimpleBodyPart* holder = start;
    for (int i = 0; i < kJoints; ++i) {
      const std::string n = std::to_string(i);
      auto* joint = new SimpleJoint(
          *holder, "J" + n,
          {posture("J" + n + "x", 0.1), posture("J" + n + "y", -0.2), posture("J" + n + "z", 0.3)},
          0, 1, 2);
      joint->setLocalCoordinates(Point3d(0, 0, i == 0 ? 0 : kPartLength));
      joints.push_back(joint);
      auto* part = new SimpleBodyPart(
          "P" + n,
          std::vector<DOFDefinition>{scaling("P" + n + "sx"), scaling("P" + n + "sy"),
                                     scaling("P" + n + "sz")},
          joint);
      for (int k = 0; k < 3; ++k) part->setScaleDOF(k, k);
      (new SkeletonPoint(*part, "S" + n))->setLocalCoordinates(Point3d(0, 0, kPartLength));
      children.push_back(part);
      holder = part;
    }
    manikin = std::make_unique<BasicManikin>("Bench", "Body", children);
    for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) posture_dofs.insert(*it);
    }

    // Measure posture and measuring posture: all angles 0.
    {
      Posture keep(*manikin, true);
      for (const DegreeOfFreedom& dof : posture_dofs) dof.setCurrentValue(0.0);
      ModelFile(installation.file("MeasurePosture.pos"))
          .save(Posture(*manikin, false), ModelFile::Plain);
      ModelFile(installation.file("standing")).save(Posture(*manikin, false), ModelFile::Plain);
    }
    installation.write("postures.master", "standing\n");
    const std::string measures = installation.write(
        "measures.def",
        ModelXml("<BBodyMeasureAdmin>" + Measure("KPH", "S0", "S49") + Measure("STL", "S0", "S25") +
                 Measure("TU", "S10", "S20") + "</BBodyMeasureAdmin>"));
    manikin->getAttrList().addAttribute(
        new NSCommonCode::BMAdminAttr(
            kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin, measures), false),
        true);
    std::ostringstream boxes;
    boxes.precision(17);
    for (int i = 0; i < kJoints; ++i) {
      boxes << "<MBoxBodyPartVolume Name='P" << i << "' BodyPart='P" << i << "' Density='"
            << Density(i) << "' X='" << kBoxCorner.x() << "' Y='" << kBoxCorner.y() << "' Z='"
            << kBoxCorner.z() << "' DX='" << kBoxSize.x() << "' DY='" << kBoxSize.y() << "' DZ='"
            << kBoxSize.z() << "'/>";
    }
    installation.write(
        "MassDefinition.def",
        ModelXml("<BCOGContainer::VolumeDefinition Name='Bench'>" + boxes.str() +
                 "<MMassCorrection BodyHeightCoeff='0' WaistCircumferenceCoeff='0' "
                 "SH2BHRatioCoeff='0' ConstantCoeff='1'/></BCOGContainer::VolumeDefinition>"));
    new NSCommonCode::COGContainer(*manikin, {"MassDefinition.def"}, "MeasurePosture.pos");
    cog = &manikin->findRef<CenterOfGravity>("STE-COG");
  }

  std::unique_ptr<BasicManikin> manikin;
  std::vector<SimpleJoint*> joints;
  DOFSet posture_dofs;
  CenterOfGravity* cog = nullptr;
};

double CogAndDerivatives(const CogManikin& m, std::vector<double>* out = nullptr) {
  const Point3d p = m.cog->getWorldCoordinates();
  const DOFPointMap d = m.cog->getDerivatives(m.posture_dofs);
  double sum = p.x();
  for (const auto& entry : d) sum += entry.second.x();
  if (out) {
    out->insert(out->end(), {p.x(), p.y(), p.z()});
    // KDL's joint order: translation, then per joint z, y, x.
    auto push = [out, &d](const DegreeOfFreedom& dof) {
      const Point3d v = d.at(dof);
      out->insert(out->end(), {v.x(), v.y(), v.z()});
    };
    const Modifiable& start = m.manikin->getRootModifiable();
    for (int k = 0; k < 3; ++k) push(start.getDOF(k));
    for (SimpleJoint* j : m.joints) {
      for (int k : {2, 1, 0}) push(j->getDOF(k));
    }
  }
  return sum;
}

void BM_WholeBodyCogAndDerivatives(benchmark::State& state) {
  Installation installation;
  CogManikin m(installation);
  SimpleJoint& moved = *m.joints[state.range(0)];
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    moved.setCurrentValue(1, angle);
    benchmark::DoNotOptimize(CogAndDerivatives(m));
  }
  state.counters["dofs"] = static_cast<double>(m.posture_dofs.size());
}
BENCHMARK(BM_WholeBodyCogAndDerivatives)->Arg(0)->Arg(25)->Arg(49)->Unit(benchmark::kMicrosecond);

void BM_FirstMassAfterAnthropometryChange(benchmark::State& state) {
  Installation installation;
  CogManikin m(installation);
  const DegreeOfFreedom scale = m.manikin->findRef<DegreeOfFreedom>("P3sx");
  double value = 1.0;
  for (auto _ : state) {
    value = value > 1.5 ? 1.0 : value + 0.01;
    scale.setCurrentValue(value);
    benchmark::DoNotOptimize(m.cog->getMass());
  }
}
BENCHMARK(BM_FirstMassAfterAnthropometryChange)->Unit(benchmark::kMicrosecond);

void BM_CachedMass(benchmark::State& state) {
  Installation installation;
  CogManikin m(installation);
  m.cog->getMass();
  for (auto _ : state) benchmark::DoNotOptimize(m.cog->getMass());
}
BENCHMARK(BM_CachedMass)->Unit(benchmark::kMicrosecond);

#ifdef KORVEL_HAVE_KDL

// The same chain in KDL (bench_support::AddKdlChain).
struct KdlChain {
  KdlChain() {
    bench_support::AddKdlChain(&chain, kJoints, kPartLength, &part_segment);
    for (int i = 0; i < kJoints; ++i) {
      const double volume = kBoxSize.x() * kBoxSize.y() * kBoxSize.z();
      mass.push_back(Density(i) * volume / 1e6);
      total += mass.back();
    }
    q = bench_support::KdlPosture(chain, kJoints);
  }
  KDL::Chain chain;
  std::vector<int> part_segment;  // number of segments up to each part's frame
  std::vector<double> mass;
  double total = 0;
  KDL::JntArray q;
};

// Σ mᵢ·comᵢ / M and Σ mᵢ·Jᵢ(comᵢ) / M (position rows).
double KdlCog(const KdlChain& kdl, KDL::ChainFkSolverPos_recursive& fk,
              KDL::ChainJntToJacSolver& jac_solver, std::vector<KDL::Frame>& frames,
              KDL::Jacobian& jac, KDL::Jacobian& sum, std::vector<double>* out = nullptr) {
  const KDL::Vector centroid(kBoxCorner.x() + kBoxSize.x() / 2, kBoxCorner.y() + kBoxSize.y() / 2,
                             kBoxCorner.z() + kBoxSize.z() / 2);
  fk.JntToCart(kdl.q, frames);
  KDL::SetToZero(sum);
  KDL::Vector position = KDL::Vector::Zero();
  for (int i = 0; i < kJoints; ++i) {
    const KDL::Frame& part = frames[kdl.part_segment[i] - 1];
    jac_solver.JntToJac(kdl.q, jac, kdl.part_segment[i]);
    const KDL::Vector offset = part.M * centroid;
    jac.changeRefPoint(offset);
    position += kdl.mass[i] * (part.p + offset);
    for (unsigned j = 0; j < jac.columns(); ++j) {
      for (int r = 0; r < 3; ++r) sum(r, j) += kdl.mass[i] * jac(r, j);
    }
  }
  position = position / kdl.total;
  double result = position.x();
  for (unsigned j = 0; j < sum.columns(); ++j) {
    for (int r = 0; r < 3; ++r) sum(r, j) /= kdl.total;
    result += sum(0, j);
  }
  if (out) {
    for (int r = 0; r < 3; ++r) out->push_back(position(r));
    for (unsigned j = 0; j < sum.columns(); ++j) {
      for (int r = 0; r < 3; ++r) out->push_back(sum(r, j));
    }
  }
  return result;
}

void BM_KdlWholeBodyCogAndJacobian(benchmark::State& state) {
  KdlChain kdl;
  KDL::ChainFkSolverPos_recursive fk(kdl.chain);
  KDL::ChainJntToJacSolver jac_solver(kdl.chain);
  std::vector<KDL::Frame> frames(kdl.chain.getNrOfSegments());
  KDL::Jacobian jac(kdl.chain.getNrOfJoints());
  KDL::Jacobian sum(kdl.chain.getNrOfJoints());

  // Both must compute the same thing on the same posture.
  {
    Installation installation;
    CogManikin m(installation);
    for (int i = 0; i < kJoints; ++i) {
      for (int k = 0; k < 3; ++k) m.joints[i]->setCurrentValue(k, kdl.q(5 - k + 3 * i));
    }
    std::vector<double> expected, actual;
    KdlCog(kdl, fk, jac_solver, frames, jac, sum, &expected);
    CogAndDerivatives(m, &actual);
    if (expected.size() != actual.size()) {
      state.SkipWithError("KDL and kernel results differ in size");
      return;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      if (std::fabs(expected[i] - actual[i]) > 1e-9 * (1.0 + std::fabs(expected[i]))) {
        state.SkipWithError(("KDL and kernel results differ at " + std::to_string(i)).c_str());
        return;
      }
    }
  }

  const int moved = 4 + 3 * static_cast<int>(state.range(0));  // the joint's y angle
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    kdl.q(moved) = angle;
    benchmark::DoNotOptimize(KdlCog(kdl, fk, jac_solver, frames, jac, sum));
  }
}
BENCHMARK(BM_KdlWholeBodyCogAndJacobian)->Arg(0)->Arg(49)->Unit(benchmark::kMicrosecond);

#endif  // KORVEL_HAVE_KDL

}  // namespace
