#include "ngkernel/interface/inverse_kinematics.h"

#include <cmath>
#include <memory>

#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

using NSCommonCode::NSPosturePrediction::DirectionRestriction;
using NSCommonCode::NSPosturePrediction::FixedPointRestriction;
using NSCommonCode::NSPosturePrediction::InverseKinematics;
using NSCommonCode::NSPosturePrediction::Restriction;
using NSCommonCode::NSPosturePrediction::RestrSet;
using NSCommonCode::NSPosturePrediction::StiffDOFRestriction;
using NSModelFoundation::DegreeOfFreedom;

// Adds `restriction` to `set`; the set owns it from then on.  When adding
// fails the restriction is deleted.  Returns the restriction.
Restriction* addTo(RestrSet& set, std::unique_ptr<Restriction> restriction) {
  set.addRestriction(restriction.get());
  return restriction.release();
}

// The solver's per-DOF values for those names of `values` that `manikin`
// knows, in name order; a name that fails to resolve is skipped.
InverseKinematics::DOFValues ResolveByDOF(KorvelManikin& manikin,
                                          const std::map<std::string, double>& values) {
  InverseKinematics::DOFValues resolved;
  for (const auto& entry : values) {
    try {
      resolved[manikin.findRef<DegreeOfFreedom>(entry.first)] = entry.second;
    } catch (const NSModelFoundation::BaseException&) {
      // Not a degree of freedom of this manikin: the entry is left out.
    }
  }
  return resolved;
}

// The manikin's posture model when it is probability based, else null.
const NSCommonCode::ProbabilityBasedPostureModel* ProbabilityModelOf(KorvelManikin& manikin) {
  const auto* name = dynamic_cast<const NSModelFoundation::StringAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrPostureModel));
  if (name == nullptr) return nullptr;
  return dynamic_cast<const NSCommonCode::ProbabilityBasedPostureModel*>(
      NSCommonCode::PostureModel::find(name->get()));
}

}  // namespace

IInverseKinematics::IInverseKinematics(Manikin& manikin, const IJoint& start_joint,
                                       const std::list<DragLinkChainElement>& elements,
                                       const std::map<std::string, double>& weights,
                                       const std::map<std::string, double>& dispersions,
                                       bool use_posture_model, bool model_two_switch,
                                       bool refer_to_current) {
  try {
    guarded([&] {
      build(manikin, start_joint, elements, weights, dispersions, use_posture_model,
            model_two_switch, refer_to_current);
    });
  } catch (...) {
    // No destructor runs for a constructor that throws.
    release();
    throw;
  }
}

IInverseKinematics::IInverseKinematics(InverseKinematics* solver, bool flag)
    : solver_(solver), flag_(flag) {}

IInverseKinematics::IInverseKinematics(const IInverseKinematics& /*other*/) {
  facade_detail::throwUncreateable();
}

IInverseKinematics& IInverseKinematics::operator=(const IInverseKinematics& other) {
  if (this != &other) facade_detail::throwUncreateable();
  return *this;
}

IInverseKinematics::~IInverseKinematics() { release(); }

void IInverseKinematics::release() noexcept {
  // The solver refers to the set's restrictions, so it goes first; the set
  // deletes its restrictions with itself.
  delete solver_;
  solver_ = nullptr;
  delete set_;
  set_ = nullptr;
  restrictions_.clear();
}

void IInverseKinematics::build(Manikin& manikin, const IJoint& start_joint,
                               const std::list<DragLinkChainElement>& elements,
                               const std::map<std::string, double>& weights,
                               const std::map<std::string, double>& dispersions,
                               bool use_posture_model, bool model_two_switch,
                               bool refer_to_current) {
  for (const DragLinkChainElement& element : elements) {
    // A handle holding no point would be followed below.
    if (!element.bodyPoint.isValid()) {
      throw InterfaceException(InterfaceException::INVALID_BODYPOINT, "invalid body point");
    }
  }
  const NSModelFoundation::Joint* joint = start_joint.getObject();
  if (joint != nullptr && !checkForCorrectChain(start_joint, elements)) {
    throw InterfaceException(InterfaceException::INVALID_CHAIN, "Ungueltige Kette");
  }
  KorvelManikin& man = *manikin.getObject();
  set_ = new RestrSet;
  set_->setManikin(&man);
  restrictions_.clear();

  int index = 0;
  for (const DragLinkChainElement& element : elements) {
    NSModelFoundation::BodyPoint& point = *element.bodyPoint.getObject();
    if (element.fixPoint) {
      auto fixed = std::make_unique<FixedPointRestriction>(point.getName(), Point3d(0, 0, 0));
      fixed->setTolerance(element.distanceTolerance);
      fixed->setScale(element.distanceTolerance);
      restrictions_[{index, FIXED_POINT}] = addTo(*set_, std::move(fixed));
    }
    const std::string& part_name = point.getParent().getName();
    if (element.directionMask & 1) {
      insertDirectionRestriction(part_name, index, TANGENT_DIRECTION, element.angleTolerance);
    }
    if (element.directionMask & 2) {
      insertDirectionRestriction(part_name, index, NORMAL_DIRECTION, element.angleTolerance);
    }
    if (element.directionMask & 4) {
      insertDirectionRestriction(part_name, index, BINORMAL_DIRECTION, element.angleTolerance);
    }
    ++index;
  }

  if (joint != nullptr) {
    for (const DegreeOfFreedom& dof : joint->getInfluencingDOFs(DegreeOfFreedom::kPosture)) {
      addTo(*set_, std::make_unique<StiffDOFRestriction>(dof.getName(), dof.getCurrentValue()));
    }
  }

  const NSCommonCode::ProbabilityBasedPostureModel* model =
      use_posture_model ? ProbabilityModelOf(man) : nullptr;
  const InverseKinematics::DOFValues weights_by_dof = ResolveByDOF(man, weights);
  const InverseKinematics::DOFValues dispersions_by_dof = ResolveByDOF(man, dispersions);
  solver_ = new InverseKinematics(*set_, weights_by_dof, dispersions_by_dof, model,
                                  model_two_switch, true, model == nullptr && refer_to_current);
}

bool IInverseKinematics::checkForCorrectChain(
    const IJoint& start_joint, const std::list<DragLinkChainElement>& elements) const {
  const NSModelFoundation::Joint* target = start_joint.getObject();
  for (const DragLinkChainElement& element : elements) {
    const NSModelFoundation::BodyPoint* current = element.bodyPoint.getObject();
    while (true) {
      const NSModelFoundation::Joint* joint = current->getParent().getStartJoint();
      if (joint == nullptr) return false;
      if (joint == target) break;
      current = joint;
    }
  }
  return true;
}

void IInverseKinematics::insertDirectionRestriction(const std::string& body_part_name, int index,
                                                    RestrictionType type, double angle) {
  if (type == FIXED_POINT) return;
  auto direction =
      std::make_unique<DirectionRestriction>(body_part_name, static_cast<int>(type) - 1,
                                             Vector3d(0, 0, 0), DirectionRestriction::Parallel);
  const double tolerance = 1.0 - std::cos(angle);
  direction->setTolerance(tolerance);
  direction->setScale(tolerance);
  restrictions_[{index, type}] = addTo(*set_, std::move(direction));
}

IInverseKinematics::Result IInverseKinematics::computeCompletePosture(
    const std::list<DragLinkChainTarget>& targets) {
  int index = 0;
  for (const DragLinkChainTarget& target : targets) {
    const auto at = [&](RestrictionType type) -> Restriction* {
      const auto found = restrictions_.find({index, type});
      return found == restrictions_.end() ? nullptr : found->second;
    };
    if (Restriction* fixed = at(FIXED_POINT)) {
      static_cast<FixedPointRestriction*>(fixed)->updateSpacePoint(target.position);
    }
    const std::pair<RestrictionType, const Vector3d*> directions[] = {
        {TANGENT_DIRECTION, &target.tangentDirection},
        {NORMAL_DIRECTION, &target.normalDirection},
        {BINORMAL_DIRECTION, &target.binormalDirection},
    };
    for (const auto& direction : directions) {
      if (Restriction* restriction = at(direction.first)) {
        static_cast<DirectionRestriction*>(restriction)->updateDirection(*direction.second);
      }
    }
    ++index;
  }
  return static_cast<Result>(solver_->computeCompletePosture());
}

}  // namespace NSInterface
}  // namespace NSKorvel
