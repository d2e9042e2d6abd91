#include "ngkernel/common_code/posture_prediction/restrictions/pelvis_restriction.h"

#include <cmath>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::AbstractBodyPart;
using NSModelFoundation::IModelNode;
using NSModelFoundation::Joint;
using NSModelFoundation::OModelNode;

namespace {
const char* const kAxisAttributes[3] = {"X", "Y", "Z"};

// The degrees of freedom of a joint in index order, of a body part in the
// order of its degree-of-freedom iteration.
std::vector<DegreeOfFreedom> ObjectDOFs(const Joint& joint) { return joint.getDOFs(); }
std::vector<DegreeOfFreedom> ObjectDOFs(const AbstractBodyPart& part) {
  std::vector<DegreeOfFreedom> dofs;
  for (auto it = part.begin<DegreeOfFreedom>(); it != part.end<DegreeOfFreedom>(); ++it) {
    dofs.push_back(*it);
  }
  return dofs;
}

// Three-way comparison that orders NaN after every number, so that sorted
// sets stay ordered whatever a file holds.
int CompareTarget(double a, double b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan) return static_cast<int>(a_nan) - static_cast<int>(b_nan);
  return a < b ? -1 : (b < a ? 1 : 0);
}

const NSModelFoundation::RegisterStorable kRegisterRotation(
    PelvisRotationRestriction::getClassName(), &PelvisRotationRestriction::create,
    typeid(PelvisRotationRestriction));
const NSModelFoundation::RegisterStorable kRegisterTranslation(
    PelvisTranslationRestriction::getClassName(), &PelvisTranslationRestriction::create,
    typeid(PelvisTranslationRestriction));
}  // namespace

// ------------------------------------------------------------ the template

template <class T>
PelvisRestriction<T>::PelvisRestriction(const Traits& traits, const std::string& body_object_name,
                                        double x, bool fix_x, double y, bool fix_y, double z,
                                        bool fix_z)
    : BodyObjectDepRestriction<T>(body_object_name, traits.tolerance_key, ""),
      traits_(&traits),
      target_{x, y, z},
      fixed_{fix_x, fix_y, fix_z} {}

template <class T>
PelvisRestriction<T>::PelvisRestriction(const Traits& traits, const IModelNode& node)
    : BodyObjectDepRestriction<T>(node.getBaseClassNode(traits.base_part), traits.tolerance_key,
                                  ""),
      traits_(&traits) {
  readAxes(node, target_, fixed_, to_be_updated_);
}

template <class T>
void PelvisRestriction<T>::readAxes(const IModelNode& node, double target[3], bool fixed[3],
                                    bool& to_be_updated) const {
  for (int axis = 0; axis < 3; ++axis) {
    fixed[axis] = node.attributeExists(kAxisAttributes[axis]);
    if (fixed[axis]) target[axis] = node.getDoubleAttribute(kAxisAttributes[axis]);
  }
  to_be_updated = node.attributeExists("toBeUpdated") && node.getIntAttribute("toBeUpdated") != 0;
}

template <class T>
void PelvisRestriction<T>::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode own = node.createChild(traits_->class_name, type);
  BodyObjectDepRestriction<T>::save(own, OModelNode::BaseClass, qualified);
  for (int axis = 0; axis < 3; ++axis) {
    if (fixed_[axis]) own.setAttribute(kAxisAttributes[axis], target_[axis]);
  }
  if (to_be_updated_) own.setAttribute("toBeUpdated", 1);
}

template <class T>
void PelvisRestriction<T>::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  const IModelNode base = node.getBaseClassNode(traits_->base_part);
  double target[3] = {target_[0], target_[1], target_[2]};
  bool fixed[3];
  bool to_be_updated = false;
  readAxes(node, target, fixed, to_be_updated);
  BodyObjectDepRestriction<T>::restore(base);
  for (int axis = 0; axis < 3; ++axis) {
    target_[axis] = target[axis];
    fixed_[axis] = fixed[axis];
  }
  to_be_updated_ = to_be_updated;
}

template <class T>
template <class F>
void PelvisRestriction<T>::forEachHeld(int line, F f) const {
  const T* object = this->getBodyObject();
  if (!object) {
    throw PosturePredictionException(traits_->source, line, 1, this->getBodyObjectName());
  }
  for (const DegreeOfFreedom& dof : ObjectDOFs(*object)) {
    for (int axis = 0; axis < 3; ++axis) {
      if (fixed_[axis] && dof.getName() == traits_->axis_names[axis]) f(dof, axis);
    }
  }
}

template <class T>
DOFSet PelvisRestriction<T>::getFixedDOFs() const {
  DOFSet dofs;
  forEachHeld(__LINE__, [&](const DegreeOfFreedom& dof, int) { dofs.insert(dof); });
  return dofs;
}

template <class T>
void PelvisRestriction<T>::applyFixedDOFs() {
  forEachHeld(__LINE__,
              [&](const DegreeOfFreedom& dof, int axis) { dof.setCurrentValue(target_[axis]); });
}

template <class T>
bool PelvisRestriction<T>::isFulfilled() const {
  bool fulfilled = true;
  const double tolerance = this->getTolerance();
  forEachHeld(__LINE__, [&](const DegreeOfFreedom& dof, int axis) {
    if (!(std::fabs(dof.getCurrentValue() - target_[axis]) <= tolerance)) fulfilled = false;
  });
  return fulfilled;
}

template <class T>
bool PelvisRestriction<T>::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const PelvisRestriction*>(&other);
  if (!o) return this->lessRestrOfDifferentTypes(other);
  for (int axis = 0; axis < 3; ++axis) {
    if (fixed_[axis] != o->fixed_[axis]) return fixed_[axis];
  }
  for (int axis = 0; axis < 3; ++axis) {
    const int c = CompareTarget(target_[axis], o->target_[axis]);
    if (c != 0) return c < 0;
  }
  return this->lessBySerial(other);
}

template <class T>
void PelvisRestriction<T>::getTargets(double& x, double& y, double& z) const {
  x = target_[0];
  y = target_[1];
  z = target_[2];
}

template <class T>
void PelvisRestriction<T>::isFixed(bool& x, bool& y, bool& z) const {
  x = fixed_[0];
  y = fixed_[1];
  z = fixed_[2];
}

template <class T>
void PelvisRestriction<T>::setTargets(double x, bool fix_x, double y, bool fix_y, double z,
                                      bool fix_z) {
  target_[0] = x;
  target_[1] = y;
  target_[2] = z;
  fixed_[0] = fix_x;
  fixed_[1] = fix_y;
  fixed_[2] = fix_z;
  this->notifyModified();
}

template class PelvisRestriction<Joint>;
template class PelvisRestriction<AbstractBodyPart>;

// ------------------------------------------------------------ the classes

const PelvisRestriction<Joint>::Traits PelvisRotationRestriction::kTraits = {
    "PelvisRotationRestriction",
    "PelvisRotationRestriction",
    "bw:PelvisRotationRestriction.Tolerance",
    "BodyObjectDepRestriction-Joint-",
    {"GHZ-x", "GHZ-y", "GHZ-z"}};

PelvisRotationRestriction::PelvisRotationRestriction(double x, bool fix_x, double y, bool fix_y,
                                                     double z, bool fix_z)
    : PelvisRestriction(kTraits, "GHZ", x, fix_x, y, fix_y, z, fix_z) {}

PelvisRotationRestriction::PelvisRotationRestriction(const IModelNode& node, const std::string&)
    : PelvisRestriction(kTraits, node) {}

NSModelFoundation::Storable* PelvisRotationRestriction::create(const IModelNode& node,
                                                               const std::string& name) {
  return new PelvisRotationRestriction(node, name);
}

const PelvisRestriction<AbstractBodyPart>::Traits PelvisTranslationRestriction::kTraits = {
    "PelvisTranslationRestriction",
    "PelvisTranslationRestriction",
    "bw:PelvisTranslationRestriction.Tolerance",
    "BodyObjectDepRestriction-AbstractBodyPart-",
    {"Translation-x", "Translation-y", "Translation-z"}};

PelvisTranslationRestriction::PelvisTranslationRestriction(double x, bool fix_x, double y,
                                                           bool fix_y, double z, bool fix_z)
    : PelvisRestriction(kTraits, NSModelFoundation::kStartBodyPartName, x, fix_x, y, fix_y, z,
                        fix_z) {}

PelvisTranslationRestriction::PelvisTranslationRestriction(const IModelNode& node,
                                                           const std::string&)
    : PelvisRestriction(kTraits, node) {}

NSModelFoundation::Storable* PelvisTranslationRestriction::create(const IModelNode& node,
                                                                  const std::string& name) {
  return new PelvisTranslationRestriction(node, name);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
