#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_member.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterSimpleBodyPart("SimpleBodyPart", &SimpleBodyPart::create,
                                               typeid(SimpleBodyPart));

const DOFSet& emptyDOFSet() {
  static const DOFSet* empty = new DOFSet;
  return *empty;
}

const char* const kScaleAttributes[3] = {"ScaleX2DOF", "ScaleY2DOF", "ScaleZ2DOF"};

// How one posture degree of freedom moves a part in the current posture: a
// turn about the world `axis` through the world point `origin`, or (turn
// false) a shift along `axis`.
using Motion = SimpleBodyPart::RigidMotion;

// Fills `motions` (emptied first; its room is kept from one posture to the
// next).
void ComputeMotions(const SimpleBodyPart& part, std::vector<Motion>& motions) {
  motions.clear();
  const Joint* joint = part.getStartJoint();
  if (!joint) {
    if (dynamic_cast<const StartBodyPart*>(&part)) {
      for (int k = 0; k < 3 && k < part.getNumDOFs(); ++k) {
        motions.push_back({part.getDOF(k), Vector3d(k == 0, k == 1, k == 2), Point3d(), false});
      }
    }
    return;
  }
  const Point3d origin = joint->getWorldCoordinates();
  if (const auto* simple = dynamic_cast<const SimpleJoint*>(joint)) {
    Vector3d axes[3];
    simple->getTransformationAxes(axes);
    const int indices[3] = {simple->getXIndex(), simple->getYIndex(), simple->getZIndex()};
    for (int k = 0; k < 3; ++k) {
      if (indices[k] < 0) continue;
      motions.push_back({joint->getDOF(indices[k]), axes[k], origin, true});
    }
    return;
  }
  for (int index = 0; index < joint->getNumDOFs(); ++index) {
    try {
      motions.push_back({joint->getDOF(index), joint->getTransformationAxis(index), origin, true});
    } catch (const InnerModelException&) {
      // Not an axis of this joint: it moves nothing.
    }
  }
}

}  // namespace

// The motions each part adds to those of the part it hangs on (the turns of
// its start joint's axes; the translations for the start part), kept in the
// part while its coordinate system is valid: invalidateTrafo and restore
// mark them stale (the entry and its room stay, so a new posture allocates
// nothing).
struct PartMotions {
  std::vector<Motion> motions;
  bool valid = false;
  static const std::vector<Motion>& of(const SimpleBodyPart& part) {
    // The entry goes with the coordinate system, which must be valid while
    // the entry is kept.
    part.getCoordSys();
    if (!part.motions_) part.motions_.reset(new PartMotions);
    PartMotions& entry = *part.motions_;
    if (!entry.valid) {
      ComputeMotions(part, entry.motions);
      entry.valid = true;
    }
    return entry.motions;
  }
  static void markStale(const SimpleBodyPart& part) {
    if (part.motions_) part.motions_->valid = false;
  }
};

namespace {

const std::vector<Motion>& OwnMotions(const SimpleBodyPart& part) { return PartMotions::of(part); }

const SimpleBodyPart* Holder(const SimpleBodyPart& part) {
  const Joint* joint = part.getStartJoint();
  return joint ? joint->getParentPtr() : nullptr;
}

// Whether `dofs` holds a degree of freedom that scales the part or a part
// above it.
bool AsksAnthropometry(const SimpleBodyPart& part, const DOFSet& dofs) {
  // A scale that is not an anthropometric value (a length the posture sets)
  // is not in the anthropometric set.
  for (const SimpleBodyPart* p = &part; p; p = Holder(*p)) {
    for (int k = 0; k < 3; ++k) {
      const DegreeOfFreedom* scale = p->getDOFForAxis(k);
      if (scale && scale->getType() != DegreeOfFreedom::kAnthropometry && dofs.count(*scale)) {
        return true;
      }
    }
  }
  // Both are ordered: one walk through both, none when their ranges do not
  // overlap (posture degrees of freedom against a part's anthropometry).
  const DOFSet& anthro = part.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  if (anthro.empty() || dofs.empty() || *anthro.rbegin() < *dofs.begin() ||
      *dofs.rbegin() < *anthro.begin()) {
    return false;
  }
  auto a = anthro.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    while (a != anthro.end() && *a < dof) ++a;
    if (a == anthro.end()) return false;
    if (*a == dof) return true;
  }
  return false;
}

// AsksAnthropometry for the same degrees of freedom as an ascending vector:
// binary searches in contiguous memory instead of walks through the set.
bool AsksAnthropometrySorted(const SimpleBodyPart& part,
                             const std::vector<DegreeOfFreedom>& sorted) {
  if (sorted.empty()) return false;
  const auto holds = [&sorted](const DegreeOfFreedom& dof) {
    return !(dof < sorted.front()) && !(sorted.back() < dof) &&
           std::binary_search(sorted.begin(), sorted.end(), dof);
  };
  for (const SimpleBodyPart* p = &part; p; p = Holder(*p)) {
    for (int k = 0; k < 3; ++k) {
      const DegreeOfFreedom* scale = p->getDOFForAxis(k);
      if (scale && scale->getType() != DegreeOfFreedom::kAnthropometry && holds(*scale)) {
        return true;
      }
    }
  }
  // The part's anthropometry within the range of `sorted`, both ascending:
  // one walk through both.
  const DOFSet& anthro = part.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  auto s = sorted.begin();
  for (auto a = anthro.lower_bound(sorted.front()); a != anthro.end() && !(sorted.back() < *a);
       ++a) {
    while (*s < *a) ++s;  // stops at the last entry at the latest: *a is not above it
    if (!(*a < *s)) return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------ iterators

// Runs over the body points of a part in their order.
template <class Part, class Point, class Imp>
class SimpleBodyPart::BodyPointIteratorT : public Imp {
 public:
  BodyPointIteratorT(Part& part, size_t pos) : part_(&part), pos_(pos) {}
  Point& operator*() const override { return *part_->points_[pos_]; }
  void operator++() override { ++pos_; }
  Imp* clone() const override { return new BodyPointIteratorT(*this); }
  bool operator==(const Imp& other) const override {
    const auto* o = dynamic_cast<const BodyPointIteratorT*>(&other);
    return o && o->pos_ == pos_;
  }

 private:
  Part* part_;
  size_t pos_;
};

// Runs first over the part's own degrees of freedom, then over those of
// every body point that is Modifiable (the joints), in point order.
template <class Part, class Imp, class Ref>
class SimpleBodyPart::DegreeOfFreedomIteratorT : public Imp {
 public:
  // The begin (first = true) or the end of the part's degrees of freedom.
  DegreeOfFreedomIteratorT(Part& part, bool first)
      : part_(&part), own_(first), index_(0), pos_(first ? 0 : part.points_.size()) {
    if (own_ && part_->getNumDOFs() == 0) leaveOwn();
  }
  Ref operator*() const override {
    if (own_) return const_cast<DegreeOfFreedom&>(part_->getDOF(index_));
    return const_cast<DegreeOfFreedom&>(modifiableAt(pos_).getDOF(index_));
  }
  void operator++() override {
    if (own_) {
      if (++index_ >= part_->getNumDOFs()) leaveOwn();
      return;
    }
    if (++index_ >= modifiableAt(pos_).getNumDOFs()) {
      index_ = 0;
      pos_ = nextModifiable(pos_ + 1);
    }
  }
  Imp* clone() const override { return new DegreeOfFreedomIteratorT(*this); }
  bool operator==(const Imp& other) const override {
    const auto* o = dynamic_cast<const DegreeOfFreedomIteratorT*>(&other);
    if (!o || o->own_ != own_ || o->index_ != index_) return false;
    return own_ || o->pos_ == pos_;
  }

 private:
  void leaveOwn() {
    own_ = false;
    index_ = 0;
    pos_ = nextModifiable(0);
  }
  // The first point at or after `pos` that carries degrees of freedom; the
  // point and its Modifiable side are kept, so that stepping over its
  // degrees of freedom needs no further cast.
  size_t nextModifiable(size_t pos) {
    while (pos < part_->points_.size()) {
      const Modifiable* m = dynamic_cast<const Modifiable*>(part_->points_[pos]);
      if (m && m->getNumDOFs() > 0) {
        found_point_ = part_->points_[pos];
        found_ = m;
        break;
      }
      ++pos;
    }
    return pos;
  }
  const Modifiable& modifiableAt(size_t pos) const {
    // The kept point, unless the part's points changed since it was found.
    if (found_ && pos < part_->points_.size() && part_->points_[pos] == found_point_) {
      return *found_;
    }
    const Modifiable* m = pos < part_->points_.size()
                              ? dynamic_cast<const Modifiable*>(part_->points_[pos])
                              : nullptr;
    if (!m) {
      throw InnerModelException("SimpleBodyPart", __LINE__, InnerModelException::INVALID_OPERATION,
                                "");
    }
    return *m;
  }

  Part* part_;
  bool own_;
  int index_;
  size_t pos_;
  const BodyPoint* found_point_ = nullptr;
  const Modifiable* found_ = nullptr;
};

// ---------------------------------------------------------------- construction

SimpleBodyPart::SimpleBodyPart(const IModelNode& node, const std::string& /*prefix*/)
    : AbstractBodyPart(node.getBaseClassNode("AbstractBodyPart"), ""),
      Modifiable(node.getBaseClassNode("Modifiable")) {
  if (node.attributeExists("StartJoint")) {
    start_joint_ = findStartJoint(node.getStringAttribute("StartJoint"));
  }
  initInflDOFs();
  try {
    for (const IModelNode& member : node.getMemberNodes()) {
      BodyPoint* point = createBodyMember<BodyPoint>(member, "SimpleBodyPart").release();
      // The part owns the point and its destructor removes the point from
      // this part, so the point's parent is this part whatever it read.
      point->adopt(*this);
      points_.push_back(point);
    }
    readScaleIndices(node);
  } catch (...) {
    deletePoints();
    throw;
  }
  relinkJoints();
  updateScaling();
  if (start_joint_) start_joint_->setSuccessorBodyPart(*this);
}

SimpleBodyPart::SimpleBodyPart(const std::string& name, const std::vector<DOFDefinition>& dofs,
                               Joint* start_joint)
    : AbstractBodyPart(name), Modifiable(static_cast<int>(dofs.size())), start_joint_(start_joint) {
  applyDOFDefinitions(*this, dofs);
  initInflDOFs();
  if (start_joint_) start_joint_->setSuccessorBodyPart(*this);
}

SimpleBodyPart::SimpleBodyPart(const SimpleBodyPart& other)
    : AbstractBodyPart(other), Modifiable(other), scaling_(other.scaling_) {
  std::copy(other.scale_dof_, other.scale_dof_ + 3, scale_dof_);
  try {
    for (const BodyPoint* point : other.points_) {
      BodyPoint* copy = point->clone();
      copy->adopt(*this);
      points_.push_back(copy);
    }
    if (other.start_joint_) start_joint_ = findStartJoint(other.start_joint_->getName());
  } catch (...) {
    deletePoints();
    throw;
  }
  if (start_joint_) start_joint_->setSuccessorBodyPart(*this);
  initInflDOFs();
  relinkJoints();
}

void SimpleBodyPart::relinkJoints() {
  // The joints on this part computed their outgoing sets from the part their
  // "Parent" named (or the part a copy was made from): now it is this part.
  for (BodyPoint* point : points_) {
    if (Joint* joint = dynamic_cast<Joint*>(point)) joint->initInflPostureDOFs();
  }
}

SimpleBodyPart::~SimpleBodyPart() { deletePoints(); }

void SimpleBodyPart::deletePoints() {
  // Each point removes itself from the part in its destructor.
  while (!points_.empty()) {
    BodyPoint* first = points_.front();
    if (first->parent_ != this) points_.erase(points_.begin());
    delete first;
  }
}

SimpleBodyPart* SimpleBodyPart::clone() const { return new SimpleBodyPart(*this); }

Storable* SimpleBodyPart::create(const IModelNode& node, const std::string& prefix) {
  return new SimpleBodyPart(node, prefix);
}

void SimpleBodyPart::readScaleIndices(const IModelNode& node) {
  int indices[3];
  for (int k = 0; k < 3; ++k) {
    indices[k] = node.getIntAttribute(kScaleAttributes[k]);
    // An index beyond the part's degrees of freedom names no value.
    if (indices[k] >= getNumDOFs()) {
      throw InnerModelException(
          "SimpleBodyPart", __LINE__, InnerModelException::INVALID_AXIS,
          std::string(kScaleAttributes[k]) + "=" + std::to_string(indices[k]));
    }
  }
  std::copy(indices, indices + 3, scale_dof_);
}

Joint* SimpleBodyPart::findStartJoint(const std::string& name) {
  Joint* joint = SaveRestoreRegistry::getInstance().findEntity<Joint>(name);
  // A joint that lies on no part cannot carry one.
  if (!joint || !joint->getParentPtr()) return nullptr;
  // Hanging on a joint of this part or of a part below it would close the
  // chain into a ring.
  SimpleBodyPart* holder = joint->getParentPtr();
  if (holder == this || getSuccessors().count(holder) > 0) {
    throw InnerModelException("SimpleBodyPart", __LINE__, InnerModelException::INVALID_OPERATION,
                              name);
  }
  return joint;
}

void SimpleBodyPart::initInflDOFs() {
  posture_dofs_.clear();
  anthro_dofs_.clear();
  auto add = [this](const DegreeOfFreedom& dof) {
    if (dof.getType() == DegreeOfFreedom::kPosture) posture_dofs_.insert(dof);
    if (dof.getType() == DegreeOfFreedom::kAnthropometry) anthro_dofs_.insert(dof);
  };
  if (start_joint_) {
    posture_dofs_ = start_joint_->getInfluencingDOFs(DegreeOfFreedom::kPosture);
    anthro_dofs_ = start_joint_->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
    for (const DegreeOfFreedom& dof : start_joint_->getDOFs()) add(dof);
  }
  for (const DegreeOfFreedom& dof : getDOFs()) add(dof);
}

// ---------------------------------------------------------------- persistence

void SimpleBodyPart::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("SimpleBodyPart", type);
  AbstractBodyPart::save(own, OModelNode::BaseClass, true);
  Modifiable::save(own, OModelNode::BaseClass, true);
  for (int k = 0; k < 3; ++k) own.setAttribute(kScaleAttributes[k], scale_dof_[k]);
  if (start_joint_) own.setAttribute("StartJoint", start_joint_->getName());
  for (const BodyPoint* point : points_) point->save(own, OModelNode::Member, true);
}

void SimpleBodyPart::restore(const IModelNode& node) {
  AbstractBodyPart::restore(node.getBaseClassNode("AbstractBodyPart"));
  Modifiable::restore(node.getBaseClassNode("Modifiable"));
  readScaleIndices(node);
  // The restored values move the part and everything below it: drop what was
  // computed from the old ones and scale with the restored values.
  invalidateTrafo();
  coordsys_valid_ = false;
  derivatives_valid_ = false;
  PartMotions::markStale(*this);
  updateScaling();
  start_joint_ = node.attributeExists("StartJoint")
                     ? findStartJoint(node.getStringAttribute("StartJoint"))
                     : nullptr;
  const std::list<IModelNode> members = node.getMemberNodes();
  for (BodyPoint* point : points_) {
    for (const IModelNode& member : members) {
      if (member.getEntityName() == point->getName()) {
        point->restore(member);
        break;
      }
    }
  }
}

// ---------------------------------------------------------- coordinate system

void SimpleBodyPart::updateCoordSys() const {
  coordsys_valid_ = true;
  if (start_joint_) coordsys_ = start_joint_->calcCoordSys();
  scaled_coordsys_ = CoordSys(coordsys_ * scaling_);
}

const CoordSys& SimpleBodyPart::getCoordSys() const {
  if (!coordsys_valid_) updateCoordSys();
  return coordsys_;
}

CoordSys SimpleBodyPart::getScaledCoordSys() const {
  if (!coordsys_valid_) updateCoordSys();
  return scaled_coordsys_;
}

void SimpleBodyPart::invalidateTrafo() {
  if (!coordsys_valid_) return;
  for (BodyPoint* point : points_) point->invalidateCoords();
  coordsys_valid_ = false;
  derivatives_valid_ = false;
  PartMotions::markStale(*this);
  notifyListeners(kCoordSysChanged);
}

void SimpleBodyPart::updateScaling() {
  double s[3];
  for (int k = 0; k < 3; ++k) s[k] = scale_dof_[k] >= 0 ? getCurrentValue(scale_dof_[k]) : 1.0;
  scaling_ = Matrix3d::scale(s[0], s[1], s[2]);
}

void SimpleBodyPart::setScaleDOF(int axis, int index) {
  if (axis < 0 || axis > 2 || index >= getNumDOFs()) {
    throw InnerModelException("SimpleBodyPart", __LINE__, InnerModelException::INVALID_AXIS,
                              std::to_string(axis) + ":" + std::to_string(index));
  }
  scale_dof_[axis] = index;
  invalidateTrafo();
  updateScaling();
}

const DegreeOfFreedom* SimpleBodyPart::getDOFForAxis(int axis) const {
  return scale_dof_[axis] >= 0 ? &getDOF(scale_dof_[axis]) : nullptr;
}

// ---------------------------------------------------------------- derivatives

bool SimpleBodyPart::derivativesHold(const DOFSet& dofs) const {
  // Both are ordered by degree of freedom: one walk through both.
  auto entry = derivatives_.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    while (entry != derivatives_.end() && entry->first < dof) ++entry;
    if (entry == derivatives_.end() || entry->first != dof) return false;
  }
  return true;
}

const DOFMatrixMap& SimpleBodyPart::getCoordSysDerivatives(const DOFSet& dofs) const {
  // The derivatives are dropped by invalidateTrafo only while the coordinate
  // system is valid, so they are never kept without it.
  if (!coordsys_valid_) updateCoordSys();
  if (derivatives_valid_ && derivativesHold(dofs)) return derivatives_;
  // Once the cache covers every degree of freedom that moves the part, the
  // others get zero derivatives.
  if (derivatives_valid_ && derivativesHold(posture_dofs_) && derivativesHold(anthro_dofs_)) {
    for (const DegreeOfFreedom& dof : dofs) {
      derivatives_.emplace(dof, Matrix4d(Matrix3x4::null()));
    }
    return derivatives_;
  }
  if (start_joint_ && !AsksAnthropometry(*this, dofs)) {
    // Each turn about the axis a through o moves the frame rigidly: the
    // axes by a x axis, the origin by a x (origin - o); a shift moves the
    // origin alone.  Degrees of freedom not on the way to the root: zero.
    derivatives_.clear();
    for (const DegreeOfFreedom& dof : dofs) {
      derivatives_.emplace_hint(derivatives_.end(), dof, Matrix4d(Matrix3x4::null()));
    }
    const Vector3d axes[3] = {coordsys_.getCol(0), coordsys_.getCol(1), coordsys_.getCol(2)};
    const Point3d origin = coordsys_.getOrigin();
    for (const SimpleBodyPart* part = this; part; part = Holder(*part)) {
      for (const Motion& motion : OwnMotions(*part)) {
        auto it = derivatives_.find(motion.dof);
        if (it == derivatives_.end()) continue;
        Matrix3x4 d = Matrix3x4::null();
        if (motion.turn) {
          for (int k = 0; k < 3; ++k) d.setCol(k, motion.axis ^ axes[k]);
          d.setCol(3, motion.axis ^ (origin - motion.origin));
        } else {
          d.setCol(3, motion.axis);
        }
        it->second = Matrix4d(d);
      }
    }
  } else if (start_joint_) {
    derivatives_ = start_joint_->getCoordSysDerivatives(dofs);
  } else {
    derivatives_.clear();
    for (const DegreeOfFreedom& dof : dofs) {
      derivatives_.emplace(dof, Matrix4d(Matrix3x4::null()));
    }
  }
  derivatives_valid_ = true;
  return derivatives_;
}

DOFMatrixMap SimpleBodyPart::getScaledCoordSysDerivatives(const DOFSet& dofs) const {
  DOFMatrixMap result = getCoordSysDerivatives(dofs);
  for (auto& entry : result) entry.second *= scaling_;
  Matrix4d axes(getCoordSys());
  axes.setCol(3, Vector3d());
  for (int k = 0; k < 3; ++k) {
    if (scale_dof_[k] < 0) continue;
    const DegreeOfFreedom& dof = getDOF(scale_dof_[k]);
    auto it = result.find(dof);
    if (it == result.end() && dofs.find(dof) == dofs.end()) continue;
    Matrix4d unit = Matrix4d::null();
    unit.setCol(k, Vector3d(k == 0, k == 1, k == 2));
    result[dof] = axes * unit;
  }
  return result;
}

bool SimpleBodyPart::asksAnthropometry(const DOFSet& dofs) const {
  return AsksAnthropometry(*this, dofs);
}

bool SimpleBodyPart::asksAnthropometry(const std::vector<DegreeOfFreedom>& sorted) const {
  return AsksAnthropometrySorted(*this, sorted);
}

void SimpleBodyPart::setRigidDerivatives(const Point3d& world, DOFPointMap& derivatives) const {
  if (derivatives.empty()) return;
  // The entries are ordered by degree of freedom: a motion whose degree of
  // freedom lies outside their range needs no look-up.
  const DegreeOfFreedom& first = derivatives.begin()->first;
  const DegreeOfFreedom& last = derivatives.rbegin()->first;
  for (const SimpleBodyPart* part = this; part; part = Holder(*part)) {
    for (const Motion& motion : OwnMotions(*part)) {
      if (motion.dof < first || last < motion.dof) continue;
      auto it = derivatives.find(motion.dof);
      if (it == derivatives.end()) continue;
      const Vector3d d = motion.turn ? motion.axis ^ (world - motion.origin) : motion.axis;
      it->second = Point3d(d.x(), d.y(), d.z());
    }
  }
}

void SimpleBodyPart::getRigidMotions(std::vector<RigidMotion>& result) const {
  result.clear();
  for (const SimpleBodyPart* part = this; part; part = Holder(*part)) {
    for (const Motion& motion : OwnMotions(*part)) result.push_back(motion);
  }
}

const std::vector<SimpleBodyPart::RigidMotion>& SimpleBodyPart::getOwnRigidMotions() const {
  return OwnMotions(*this);
}

const SimpleBodyPart* SimpleBodyPart::getHoldingPart() const { return Holder(*this); }

bool SimpleBodyPart::getDenseAxisDerivatives(const std::vector<DegreeOfFreedom>& dofs, int axis,
                                             Vector3d* out) const {
  if (!coordsys_valid_) updateCoordSys();
  if (!start_joint_ || dofs.empty() || AsksAnthropometrySorted(*this, dofs)) return false;
  // getCoordSysDerivatives' rigid frame, column `axis` alone.
  const Vector3d a = coordsys_.getCol(axis);
  for (std::size_t i = 0; i < dofs.size(); ++i) out[i] = Vector3d();
  for (const SimpleBodyPart* part = this; part; part = Holder(*part)) {
    for (const Motion& motion : OwnMotions(*part)) {
      if (motion.dof < dofs.front() || dofs.back() < motion.dof) continue;
      auto it = std::lower_bound(dofs.begin(), dofs.end(), motion.dof);
      if (it == dofs.end() || !(*it == motion.dof)) continue;
      out[it - dofs.begin()] = motion.turn ? motion.axis ^ a : Vector3d();
    }
  }
  return true;
}

DOFPointMap SimpleBodyPart::getPointDerivatives(const DOFSet& dofs, const Point3d& local) const {
  if (!AsksAnthropometry(*this, dofs)) {
    // d p / d angle = axis x (p - origin) for each turn on the way to the
    // root, the axis for a shift, zero for every other degree of freedom.
    DOFPointMap result;
    for (const DegreeOfFreedom& dof : dofs) result.emplace_hint(result.end(), dof, Point3d());
    setRigidDerivatives(getScaledCoordSys() * local, result);
    return result;
  }
  // M · S · p for the entries of the unscaled derivatives (no copy of the
  // matrices), then the axis columns for the scale degrees of freedom.
  const Point3d scaled_local = scaling_ * local;
  DOFPointMap result;
  for (const auto& entry : getCoordSysDerivatives(dofs)) {
    result.emplace_hint(result.end(), entry.first, entry.second * scaled_local);
  }
  const CoordSys& frame = getCoordSys();
  const double coords[3] = {local.x(), local.y(), local.z()};
  for (int k = 0; k < 3; ++k) {
    if (scale_dof_[k] < 0) continue;
    const DegreeOfFreedom& dof = getDOF(scale_dof_[k]);
    auto it = result.find(dof);
    if (it == result.end() && dofs.find(dof) == dofs.end()) continue;
    const Vector3d d = frame.getCol(k) * coords[k];
    result[dof] = Point3d(d.x(), d.y(), d.z());
  }
  return result;
}

void SimpleBodyPart::getDensePointDerivatives(const std::vector<DegreeOfFreedom>& dofs,
                                              const DOFSet& set, const Point3d& local,
                                              Point3d* out) const {
  if (dofs.empty() || AsksAnthropometrySorted(*this, dofs)) {
    const DOFPointMap map = getPointDerivatives(set, local);
    auto it = map.begin();
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      while (it != map.end() && it->first < dofs[i]) ++it;
      out[i] = it != map.end() && it->first == dofs[i] ? it->second : Point3d();
    }
    return;
  }
  // setRigidDerivatives motion for motion, into the dense rows.
  for (std::size_t i = 0; i < dofs.size(); ++i) out[i] = Point3d();
  const Point3d world = getScaledCoordSys() * local;
  for (const SimpleBodyPart* part = this; part; part = Holder(*part)) {
    for (const Motion& motion : OwnMotions(*part)) {
      if (motion.dof < dofs.front() || dofs.back() < motion.dof) continue;
      auto it = std::lower_bound(dofs.begin(), dofs.end(), motion.dof);
      if (it == dofs.end() || !(*it == motion.dof)) continue;
      const Vector3d d = motion.turn ? motion.axis ^ (world - motion.origin) : motion.axis;
      out[it - dofs.begin()] = Point3d(d.x(), d.y(), d.z());
    }
  }
}

const DOFSet& SimpleBodyPart::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (type == DegreeOfFreedom::kPosture) return posture_dofs_;
  if (type == DegreeOfFreedom::kAnthropometry) return anthro_dofs_;
  return emptyDOFSet();
}

// ------------------------------------------------------------- value changes

void SimpleBodyPart::sendTypeMessage(int index) const {
  const DegreeOfFreedom::Type type = getDOFType(index);
  if (type == DegreeOfFreedom::kAnthropometry) {
    notifyListeners(DegreeOfFreedom::kAnthropometryModified);
  } else if (type == DegreeOfFreedom::kPosture) {
    notifyListeners(DegreeOfFreedom::kPostureModified);
  }
}

void SimpleBodyPart::setCurrentValue(int index, double value) {
  Modifiable::setCurrentValue(index, value);
  invalidateTrafo();
  updateScaling();
  sendTypeMessage(index);
}

void SimpleBodyPart::setLimits(int index, double lower, double upper) {
  const double before = getCurrentValue(index);
  Modifiable::setLimits(index, lower, upper);
  if (getCurrentValue(index) != before) {
    invalidateTrafo();
    sendTypeMessage(index);
  }
  notifyListeners(DegreeOfFreedom::kLimitsModified);
}

// ------------------------------------------------------------------- points

void SimpleBodyPart::push_back(BodyPoint* point) {
  point->adopt(*this);
  points_.push_back(point);
  notifyListeners(kBodyPointAdded);
}

void SimpleBodyPart::remove(BodyPoint*& point) {
  auto it = std::find(points_.begin(), points_.end(), point);
  if (it == points_.end()) return;
  points_.erase(it);
  // A point taken out of its part only names it from now on.
  if (point->owned_ && point->parent_ == this) point->release();
  notifyListeners(kBodyPointRemoved);
}

std::set<SimpleBodyPart*> SimpleBodyPart::getSuccessors() {
  std::set<SimpleBodyPart*> result;
  for (BodyPoint* point : points_) {
    Joint* joint = dynamic_cast<Joint*>(point);
    if (!joint || !joint->getSuccessorPtr()) continue;
    SimpleBodyPart* next = joint->getSuccessorPtr();
    result.insert(next);
    std::set<SimpleBodyPart*> below = next->getSuccessors();
    result.insert(below.begin(), below.end());
  }
  return result;
}

std::set<const SimpleBodyPart*> SimpleBodyPart::getSuccessors() const {
  std::set<SimpleBodyPart*> all = const_cast<SimpleBodyPart*>(this)->getSuccessors();
  return std::set<const SimpleBodyPart*>(all.begin(), all.end());
}

const BodyPoint* SimpleBodyPart::getEndPoint() const {
  if (points_.empty() || getName() == kStartBodyPartName) return nullptr;
  if (points_.size() == 1) return points_.front();
  const char* wanted = getName() == "OBW" ? "GHB" : getName() == "UHW" ? "GHH" : nullptr;
  if (!wanted) return nullptr;
  for (const BodyPoint* point : points_) {
    if (point->getName() == wanted) return point;
  }
  return nullptr;
}

// ---------------------------------------------------------------- factories

using BPIter = SimpleBodyPart::IteratorImp<BodyPoint>;
using BPConstIter = SimpleBodyPart::ConstIteratorImp<BodyPoint>;

SimpleBodyPart::ConstIteratorImp<BodyPoint>* SimpleBodyPart::beginBodyPoint() const {
  return new BodyPointIteratorT<const SimpleBodyPart, const BodyPoint, BPConstIter>(*this, 0);
}
SimpleBodyPart::IteratorImp<BodyPoint>* SimpleBodyPart::beginBodyPoint() {
  return new BodyPointIteratorT<SimpleBodyPart, BodyPoint, BPIter>(*this, 0);
}
SimpleBodyPart::ConstIteratorImp<BodyPoint>* SimpleBodyPart::endBodyPoint() const {
  return new BodyPointIteratorT<const SimpleBodyPart, const BodyPoint, BPConstIter>(*this,
                                                                                    points_.size());
}
SimpleBodyPart::IteratorImp<BodyPoint>* SimpleBodyPart::endBodyPoint() {
  return new BodyPointIteratorT<SimpleBodyPart, BodyPoint, BPIter>(*this, points_.size());
}

#define KORVEL_NULL_FACTORIES(T)                                          \
  SimpleBodyPart::ConstIteratorImp<T>* SimpleBodyPart::begin##T() const { \
    return new NullConstIterator<T, ConstIteratorImp<T>>;                 \
  }                                                                       \
  SimpleBodyPart::IteratorImp<T>* SimpleBodyPart::begin##T() {            \
    return new NullIterator<T, IteratorImp<T>>;                           \
  }                                                                       \
  SimpleBodyPart::ConstIteratorImp<T>* SimpleBodyPart::end##T() const {   \
    return new NullConstIterator<T, ConstIteratorImp<T>>;                 \
  }                                                                       \
  SimpleBodyPart::IteratorImp<T>* SimpleBodyPart::end##T() {              \
    return new NullIterator<T, IteratorImp<T>>;                           \
  }

KORVEL_NULL_FACTORIES(SimpleBodyPart)
KORVEL_NULL_FACTORIES(AbstractBodyPart)
KORVEL_NULL_FACTORIES(CompoundBodyPart)
#undef KORVEL_NULL_FACTORIES

using DOFIter = SimpleBodyPart::IteratorImp<DegreeOfFreedom>;
using DOFConstIter = SimpleBodyPart::ConstIteratorImp<DegreeOfFreedom>;

SimpleBodyPart::ConstIteratorImp<DegreeOfFreedom>* SimpleBodyPart::beginDegreeOfFreedom() const {
  return new DegreeOfFreedomIteratorT<const SimpleBodyPart, DOFConstIter, const DegreeOfFreedom&>(
      *this, true);
}
SimpleBodyPart::IteratorImp<DegreeOfFreedom>* SimpleBodyPart::beginDegreeOfFreedom() {
  return new DegreeOfFreedomIteratorT<SimpleBodyPart, DOFIter, DegreeOfFreedom&>(*this, true);
}
SimpleBodyPart::ConstIteratorImp<DegreeOfFreedom>* SimpleBodyPart::endDegreeOfFreedom() const {
  return new DegreeOfFreedomIteratorT<const SimpleBodyPart, DOFConstIter, const DegreeOfFreedom&>(
      *this, false);
}
SimpleBodyPart::IteratorImp<DegreeOfFreedom>* SimpleBodyPart::endDegreeOfFreedom() {
  return new DegreeOfFreedomIteratorT<SimpleBodyPart, DOFIter, DegreeOfFreedom&>(*this, false);
}

}  // namespace NSModelFoundation
