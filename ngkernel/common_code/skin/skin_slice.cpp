/*
 * Maps points between a slice's local coordinates and the world, and gives the derivatives of that
 * mapping by degree of freedom. A local point is scaled per half-axis, by the slice's own six
 * values and by joint-driven effect factors, then stretched, rotated and carried by the body
 * part's axes placed at the slice centre. updateTransformation builds the cached matrix on demand;
 * changes merely clear flags, and the posture matrices may be used only once that matrix is
 * current. The slice owns its centre and its ring points and listens to its body part and to the
 * effect joints.
 */
#include "ngkernel/common_code/skin/skin_slice.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::AbstractBodyPart;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::Storable;

namespace {

// m · p, p read as (x, y, z, 1): Matrix4d's product term for term (divided
// by w unless w is exactly 0), in line, for the dense derivatives' inner loop.
Point3d Apply(const Matrix4d& m, const Point3d& p) {
  double h[4];
  for (int r = 0; r < 4; ++r) {
    h[r] = m.getElem(r, 0) * p.x() + m.getElem(r, 1) * p.y() + m.getElem(r, 2) * p.z() +
           m.getElem(r, 3) * 1.0;
  }
  // Derivative matrices have a zero last row, so h[3] is 0 for them and the result is taken
  // undivided.
  if (h[3] == 0.0) return Point3d(h[0], h[1], h[2]);
  return Point3d(Vector4d(h[0], h[1], h[2], h[3]));
}

// Ties the node name that save writes to the function that reads such a node; the two texts must
// stay equal.
const NSModelFoundation::RegisterStorable kRegisterSkinSlice("SkinSlice", &SkinSlice::create,
                                                             typeid(SkinSlice));

constexpr double kHalfPi = 1.5707963267948966;

// Indexed by effect type, so the order has to match the enumeration: readEffectDOFs turns the
// position of a name into the type and saveEffectDOFs goes the other way.
const char* const kTypeNames[SkinSlice::kNumEffectTypes] = {"X",   "Y",   "Z",   "PSX", "NSX",
                                                            "PSY", "NSY", "PSZ", "NSZ", "Blend"};

[[noreturn]] void fail(int line, int error) {
  throw SlicedSkinException("SkinSlice", line, error, "");
}

double coord(const Point3d& p, int axis) { return axis == 0 ? p.x() : axis == 1 ? p.y() : p.z(); }

Vector3d axisVector(int axis, double length) {
  return Vector3d(axis == 0 ? length : 0, axis == 1 ? length : 0, axis == 2 ? length : 0);
}

// The scale type of an axis for a coordinate: PSX/NSX, PSY/NSY, PSZ/NSZ.
int scaleType(int axis, double c) { return SkinSlice::PSX + 2 * axis + (c < 0 ? 1 : 0); }

// The ring position of a point name prefix_station_index: the last number.
// The prefix has at least one character and no "_"; the numbers are read as
// "%d" reads them.  False for a name that does not have this form.
bool ringIndex(const std::string& name, long& index) {
  // For "Arm_3_12" the first underscore is at position 3, the station reads as 3 and the index
  // becomes 12. The station's value is dropped; it merely has to be a number followed directly by
  // an underscore.
  const std::string::size_type first = name.find('_');
  if (first == 0 || first == std::string::npos) return false;
  const char* station = name.c_str() + first + 1;
  char* end = nullptr;
  errno = 0;
  std::strtol(station, &end, 10);
  if (end == station || *end != '_') return false;
  const char* number = end + 1;
  index = std::strtol(number, &end, 10);
  // Equal pointers mean that no number was read. Text after the number is ignored, so "Arm_3_12b"
  // still gives 12.
  return end != number;
}

// Enters `record` into `list` as addEffectDOF does; true when appended.
bool mergeRecord(SkinSlice::EffectList& list, const SkinSlice::EffectDOF& record) {
  for (SkinSlice::EffectDOF& existing : list) {
    if (existing.dof == record.dof) {
      // A repeated degree of freedom takes the new weights but keeps its place in the list, its
      // joint and its minAt and maxAt.
      existing.weightMax = record.weightMax;
      existing.weightMin = record.weightMin;
      return false;
    }
  }
  list.push_back(record);
  return true;
}

// A derivative matrix with the axes of `axes` (may be null) and `origin` as
// fourth column; row 3 zero.
Matrix4d derivativeMatrix(const Matrix4d* axes, const Point3d& origin) {
  Matrix4d m = Matrix4d::null();
  if (axes) {
    for (int k = 0; k < 3; ++k) m.setCol(k, axes->getCol(k));
  }
  // Subtracting the zero point turns the rate of the origin into a vector, so that the column is a
  // direction.
  m.setCol(3, origin - Point3d());
  return m;
}

}  // namespace

const char* SkinSlice::effectTypeName(int type) {
  return type >= 0 && type < kNumEffectTypes ? kTypeNames[type] : "";
}

// The weight is constant outside the range from minAt to maxAt and linear inside. With weights 1
// and 2 over 0 to 1.2, a joint value of 0.3 gives 1 + 0.3 / 1.2 = 1.25. When minAt equals maxAt,
// one of the two tests catches the value before the division, and the weight becomes a step.
double SkinSlice::EffectDOF::interp() const {
  const double q = dof.getCurrentValue();
  if (q <= minAt) return weightMin;
  if (q > maxAt) return weightMax;
  return weightMin + (q - minAt) / (maxAt - minAt) * (weightMax - weightMin);
}

// Derivative of interp by the joint value. The curve has a kink at both ends, where the slope
// jumps between 0 and the inner value, and the mean of both sides is used there. Weights 1 and 2
// over 0 to 0.5 give 2 inside, 1 at either end and 0 outside. An empty range counts as flat.
double SkinSlice::EffectDOF::interpSlope() const {
  if (!(maxAt > minAt)) return 0;
  const double q = dof.getCurrentValue();
  if (q < minAt || q > maxAt) return 0;
  const double slope = (weightMax - weightMin) / (maxAt - minAt);
  return q == minAt || q == maxAt ? slope / 2 : slope;
}

// ------------------------------------------------------------ construction

Storable* SkinSlice::create(const IModelNode& node, const std::string& prefix) {
  return new SkinSlice(node, prefix);
}

// A constructor that throws does not run the destructor, so the catch block frees what has been
// built so far and passes the exception on. The effect records are installed after the points, and
// the slice registers at the body part last.
SkinSlice::SkinSlice(const IModelNode& node, const std::string& prefix)
    : BodyObject(node.getBaseClassNode("BodyObject"), prefix),
      Modifiable(node.getBaseClassNode("Modifiable")) {
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  try {
    const std::string part = node.getStringAttribute("BodyPart");
    if (part.empty()) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    body_part_ = registry.findEntity<SimpleBodyPart>(part);
    if (!body_part_) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    skip_effects_ = node.attributeExists("SkipEffects") && node.getIntAttribute("SkipEffects") != 0;

    const IModelNode center_node = node.getMemberNode("SkinSliceCenter");
    // The unique_ptr keeps ownership until the cast has succeeded, so an object of another class
    // is deleted when fail throws. After release the slice owns the centre, and destroyContents
    // deletes it.
    std::unique_ptr<Storable> center(
        registry.create(center_node.getNodeName(), center_node, prefix));
    center_ = dynamic_cast<SkinSliceCenter*>(center.get());
    if (!center_) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    center.release();
    center_->setSlice(this);
    // The centre carries the frame's origin: it must lie on a body part.
    if (!center_->getParentPtr()) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);

    // Member nodes other than the centre and the effect records are taken as ring points; an
    // object of another class is an error.
    for (const IModelNode& member : node.getMemberNodes()) {
      const std::string name = member.getNodeName();
      if (name == "SkinSliceCenter" || name == "EffectingDOFs") continue;
      std::unique_ptr<Storable> object(registry.create(name, member, prefix));
      auto* point = dynamic_cast<SkinSlicePoint*>(object.get());
      if (!point) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
      object.release();
      addPoint(point);
    }
    // The file need not list the points in ring order. They are sorted by the last number of their
    // names, equal numbers keeping file order, and a name without that form is an error. A lone
    // point needs no order, so its name is not checked.
    if (points_.size() > 1) {
      std::vector<std::pair<long, SkinSlicePoint*>> keyed;
      for (SkinSlicePoint* point : points_) {
        long index = 0;
        if (!ringIndex(point->getName(), index))
          fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
        keyed.emplace_back(index, point);
      }
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < keyed.size(); ++i) points_[i] = keyed[i].second;
    }
    // Two scale values per axis: indices 0 and 1 for x, 2 and 3 for y, 4 and 5 for z, the even one
    // for coordinates from 0 upwards. The mapping and derivative code uses these indices without
    // checking the count again.
    if (getNumDOFs() != 6) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);

    EffectList lists[kNumEffectTypes];
    bool auto_scale[3];
    readEffectDOFs(node.getMemberNode("EffectingDOFs"), lists, auto_scale);
    installEffectDOFs(lists, auto_scale);
    body_part_->addListener(this, AbstractBodyPart::kCoordSysChanged);
  } catch (...) {
    destroyContents();
    throw;
  }
}

// Instead of taking over the source's pointers, the copy looks up the body part and the joints by
// name in the inner model of the skin that the registry finds under the source skin's name, and
// clones the centre and the points. A body part, joint or degree of freedom without a match there
// raises INCONSISTENT.
SkinSlice::SkinSlice(const SkinSlice& other)
    : BodyObject(other),
      ChangeListener(other),
      Modifiable(other),
      auto_scale_{other.auto_scale_[0], other.auto_scale_[1], other.auto_scale_[2]},
      has_scale_effects_(other.has_scale_effects_),
      skip_effects_(other.skip_effects_) {
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  SlicedSkin* skin = registry.findEntity<SlicedSkin>(
      other.sliced_skin_ ? other.sliced_skin_->getName() : std::string());
  NSModelFoundation::InnerModel& model = skin->getManikin().getInnerModel();
  try {
    body_part_ = model.find<SimpleBodyPart>(other.body_part_->getName());
    if (!body_part_) fail(__LINE__, SlicedSkinException::INCONSISTENT);
    center_ = other.center_->clone();
    if (!center_) fail(__LINE__, SlicedSkinException::INCONSISTENT);
    center_->setSlice(this);
    center_->invalidateCoords();
    for (const SkinSlicePoint* source : other.points_) {
      SkinSlicePoint* point = source->clone();
      if (!point) fail(__LINE__, SlicedSkinException::INCONSISTENT);
      addPoint(point);
      point->invalidateCoords();
    }
    EffectList lists[kNumEffectTypes];
    for (int type = 0; type < kNumEffectTypes; ++type) {
      for (const EffectDOF& source : other.effects_[type]) {
        // The record is copied for its weights and range; joint and degree of freedom are then
        // replaced by those of the target model, since the source's may belong to another one.
        EffectDOF record = source;
        record.joint = model.find<Joint>(source.joint->getName());
        if (!record.joint) fail(__LINE__, SlicedSkinException::INCONSISTENT);
        const DegreeOfFreedom* dof = findJointDOF(record.joint, source.dof.getName());
        if (!dof) fail(__LINE__, SlicedSkinException::INCONSISTENT);
        record.dof = *dof;
        lists[type].push_back(record);
      }
    }
    // auto_scale_ is argument and target at once here, so each switch is simply copied onto
    // itself.
    installEffectDOFs(lists, auto_scale_);
    body_part_->addListener(this, AbstractBodyPart::kCoordSysChanged);
  } catch (...) {
    destroyContents();
    throw;
  }
}

SkinSlice* SkinSlice::clone() const {
  SkinSlice* copy = new SkinSlice(*this);
  return copy;
}

// The points are deleted first, and then the slice takes itself out of the skin's list. A slice
// that was not given to a skin has nothing to leave.
SkinSlice::~SkinSlice() {
  try {
    destroyContents();
    if (sliced_skin_) sliced_skin_->removeSlice(this);
  } catch (...) {
    // Destructors do not throw; the skin's lists are kept by the skin.
  }
}

// Shared by the destructor and the catch blocks of both constructors, so it has to cope with a
// half-built slice: no body part, no points, empty effect lists or a null centre. The joints are
// released before the lists are cleared, because the lists are the record of where the slice is
// registered.
void SkinSlice::destroyContents() {
  if (body_part_) body_part_->removeListener(this);
  while (!points_.empty()) {
    SkinSlicePoint* last = points_.back();
    delete last;  // removes itself from this slice and from the skin
    // Each round has to shorten the list, or the loop would not end; an entry that is still there
    // after the deletion is dropped here.
    if (!points_.empty() && points_.back() == last) points_.pop_back();
  }
  unregisterFromJoints();
  for (EffectList& list : effects_) list.clear();
  delete center_;
  center_ = nullptr;
}

void SkinSlice::unregisterFromJoints() {
  for (const EffectList& list : effects_) {
    for (const EffectDOF& record : list) {
      if (record.joint) record.joint->removeListener(this);
    }
  }
}

// ------------------------------------------------------------- persistence

void SkinSlice::readEffectDOFs(const IModelNode& node, EffectList (&lists)[kNumEffectTypes],
                               bool auto_scale[3]) const {
  static const char* const kAutoScale[3] = {"AutoScaleX", "AutoScaleY", "AutoScaleZ"};
  for (int k = 0; k < 3; ++k) {
    // A missing switch counts as on, which is why saveEffectDOFs writes one only when it is off.
    auto_scale[k] =
        !node.attributeExists(kAutoScale[k]) || node.getIntAttribute(kAutoScale[k]) != 0;
  }
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  for (const IModelNode& dof_node : node.getMemberNodes("DOF")) {
    EffectDOF record;
    const std::string joint = dof_node.getStringAttribute("Joint");
    if (joint.empty()) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    record.joint = registry.findEntity<Joint>(joint);
    if (!record.joint) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    const std::string name = dof_node.getStringAttribute("Name");
    if (name.empty()) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    const DegreeOfFreedom* dof = findJointDOF(record.joint, name);
    if (!dof) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    record.dof = *dof;
    // Two weights let the effect depend on the joint value. A single "Weight" sets both ends
    // alike, so interp is constant and the rotation types, which read weightMin, get their one
    // weight. A record with neither form is rejected.
    if (dof_node.attributeExists("WeightMin")) {
      record.weightMin = dof_node.getDoubleAttribute("WeightMin");
      record.weightMax = dof_node.getDoubleAttribute("WeightMax");
    } else if (dof_node.attributeExists("Weight")) {
      record.weightMin = record.weightMax = dof_node.getDoubleAttribute("Weight");
    } else {
      fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    }
    if (dof_node.attributeExists("WeightMinAt")) {
      // The file holds degrees and the record radians: 45 / 90 * kHalfPi = 0.7854. Equal ends are
      // allowed and make interp a step; a reversed range is refused.
      record.minAt = dof_node.getDoubleAttribute("WeightMinAt") / 90 * kHalfPi;
      record.maxAt = dof_node.getDoubleAttribute("WeightMaxAt") / 90 * kHalfPi;
      if (record.maxAt < record.minAt) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    }
    const std::string type_name = dof_node.getStringAttribute("Type");
    const auto* hit = std::find(std::begin(kTypeNames), std::end(kTypeNames), type_name);
    if (hit == std::end(kTypeNames)) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
    // A second record for the same type and degree of freedom updates the first; as a duplicate it
    // would enter the sum or product twice.
    mergeRecord(lists[hit - std::begin(kTypeNames)], record);
  }
}

// Takes over the records by swapping, so the caller's lists hold the former ones afterwards. The
// joints must be released before the swap, while effects_ still names them. The points are not
// invalidated here; restore calls markStale for that.
void SkinSlice::installEffectDOFs(EffectList (&lists)[kNumEffectTypes], const bool auto_scale[3]) {
  unregisterFromJoints();
  has_scale_effects_ = false;
  for (int k = 0; k < 3; ++k) auto_scale_[k] = auto_scale[k];
  for (int type = 0; type < kNumEffectTypes; ++type) {
    effects_[type].swap(lists[type]);
    if (type >= PSX && type <= NSZ && !effects_[type].empty()) has_scale_effects_ = true;
    for (const EffectDOF& record : effects_[type]) {
      record.joint->addListener(this, DegreeOfFreedom::kPostureModified);
    }
  }
  posture_dofs_cached_ = anthro_dofs_cached_ = false;
  trafo_valid_ = derivatives_valid_ = false;
}

void SkinSlice::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("SkinSlice", type);
  BodyObject::save(own, OModelNode::BaseClass, full_name);
  Modifiable::save(own, OModelNode::BaseClass, full_name);
  // The body part, like the joints of the effect records, is saved by name and looked up on
  // reading, so it must exist in the registry before the slice is read.
  own.setAttribute("BodyPart", body_part_->getName());
  if (skip_effects_) own.setAttribute("SkipEffects", 1);
  center_->save(own, OModelNode::Member, full_name);
  saveEffectDOFs(own);
  for (const SkinSlicePoint* point : points_) point->save(own, OModelNode::Member, full_name);
}

void SkinSlice::saveEffectDOFs(OModelNode& node) const {
  OModelNode own = node.createChild("EffectingDOFs", OModelNode::Member);
  static const char* const kAutoScale[3] = {"AutoScaleX", "AutoScaleY", "AutoScaleZ"};
  for (int k = 0; k < 3; ++k) {
    if (!auto_scale_[k]) own.setAttribute(kAutoScale[k], 0);
  }
  for (int type = 0; type < kNumEffectTypes; ++type) {
    for (const EffectDOF& record : effects_[type]) {
      OModelNode dof = own.createChild("DOF", OModelNode::Member);
      dof.setAttribute("Type", std::string(kTypeNames[type]));
      dof.setAttribute("Joint", record.joint->getName());
      dof.setAttribute("Name", record.dof.getName());
      // Rotation types use weightMin as a plain factor on the joint value, so one "Weight" says
      // everything; the scale and blend types need both weights and their range.
      if (type <= Z) {
        dof.setAttribute("Weight", record.weightMin);
      } else {
        dof.setAttribute("WeightMin", record.weightMin);
        dof.setAttribute("WeightMax", record.weightMax);
        dof.setAttribute("WeightMinAt", record.minAt / kHalfPi * 90);
        dof.setAttribute("WeightMaxAt", record.maxAt / kHalfPi * 90);
      }
    }
  }
}

void SkinSlice::restore(const IModelNode& node) {
  // The effect records are read first and installed last, so that a
  // malformed record leaves the old ones in force.
  EffectList lists[kNumEffectTypes];
  bool auto_scale[3];
  readEffectDOFs(node.getMemberNode("EffectingDOFs"), lists, auto_scale);

  BodyObject::restore(node.getBaseClassNode("BodyObject"));
  Modifiable::restore(node.getBaseClassNode("Modifiable"));
  center_->restore(node.getMemberNode("SkinSliceCenter"));
  skip_effects_ = node.attributeExists("SkipEffects") && node.getIntAttribute("SkipEffects") != 0;
  for (const IModelNode& member : node.getMemberNodes()) {
    const std::string name = member.getNodeName();
    // Points are matched to existing ones by entity name through the skin. A node without a match
    // is passed over, and no point is created or deleted here.
    if (name == "SkinSliceCenter" || name == "EffectingDOFs" || !sliced_skin_) continue;
    if (SkinSlicePoint* point = sliced_skin_->findSkinPoint(member.getEntityName())) {
      point->restore(member);
    }
  }
  // invalidatePoints returns at once while this flag is set, so it is cleared to make markStale
  // reach the restored points.
  points_invalidated_ = false;
  installEffectDOFs(lists, auto_scale);
  markStale();
}

// ----------------------------------------------------------------- changes

void SkinSlice::receiveMsg(const ChangeSender&, const Change&) {
  // The kind of message is not looked at: a moved body part and a changed effect joint both make
  // the cached matrix outdated. The centre is tested because it is null while the slice is being
  // built or taken apart.
  if (center_) center_->invalidateCoords();
  markStale();
}

// Nothing is computed here; the next request rebuilds what it needs. Both flags must fall
// together, since updateTransformation does not clear derivatives_valid_ and the old derivative
// matrices would otherwise outlive the transformation they belong to.
void SkinSlice::markStale() {
  trafo_valid_ = false;
  derivatives_valid_ = false;
  invalidatePoints();
}

void SkinSlice::checkIndex(int index) const {
  if (index < 0 || index >= 6 || index >= getNumDOFs()) {
    fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  }
}

void SkinSlice::setLimits(int index, double lower, double upper) {
  checkIndex(index);
  if (lower > upper) fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  // New limits may pull the current value along, so it is compared before and after, and the
  // points go stale only if it changed. Listeners hear of the limits in either case.
  const double before = getCurrentValue(index);
  Modifiable::setLimits(index, lower, upper);
  if (getCurrentValue(index) != before) markStale();
  notifyListeners(DegreeOfFreedom::kLimitsModified);
}

// The slice is marked stale before the listeners are told, so that one asking for coordinates at
// once gets them from the new value. The message depends on the type of the degree of freedom;
// types other than these two send none.
void SkinSlice::setCurrentValue(int index, double value) {
  checkIndex(index);
  Modifiable::setCurrentValue(index, value);
  markStale();
  if (getDOFType(index) == DegreeOfFreedom::kAnthropometry) {
    notifyListeners(DegreeOfFreedom::kAnthropometryModified);
  } else if (getDOFType(index) == DegreeOfFreedom::kPosture) {
    notifyListeners(DegreeOfFreedom::kPostureModified);
  }
}

void SkinSlice::setSkipEffects(bool skip) {
  if (skip == skip_effects_) return;
  skip_effects_ = skip;
  trafo_valid_ = false;
  derivatives_valid_ = false;
  invalidatePoints();
}

// The flag saves repeated walks over the points: after one pass nothing more happens until
// localToWorld has mapped a point and cleared it. Ten joint messages in a row thus cost one pass.
void SkinSlice::invalidatePoints() {
  if (points_invalidated_) return;
  for (SkinSlicePoint* point : points_) point->invalidateCoords();
  points_invalidated_ = true;
}

// From here on the slice owns the point, and destroyContents deletes it.
void SkinSlice::addPoint(SkinSlicePoint* point) {
  point->setSlice(this);
  points_.push_back(point);
}

// Takes the point out of the list without deleting it; a point that is not in the list is an
// INCONSISTENT error.
void SkinSlice::removePoint(SkinSlicePoint* point) {
  auto it = std::find(points_.begin(), points_.end(), point);
  if (it == points_.end()) fail(__LINE__, SlicedSkinException::INCONSISTENT);
  points_.erase(it);
}

bool SkinSlice::addEffectDOF(const EffectDOF& record, int type) {
  if (type < 0 || type >= kNumEffectTypes) fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  if (!record.joint) fail(__LINE__, SlicedSkinException::INCONSISTENT);
  const bool added = mergeRecord(effects_[type], record);
  // A repeated record changes weights alone, and its joint already has this slice as listener, so
  // just a new record registers.
  if (added) {
    if (type >= PSX && type <= NSZ) has_scale_effects_ = true;
    record.joint->addListener(this, DegreeOfFreedom::kPostureModified);
  }
  trafo_valid_ = derivatives_valid_ = false;
  invalidatePoints();
  return added;
}

// The result points into the effect list, so adding a record or installing new ones can leave it
// dangling.
const SkinSlice::EffectDOF* SkinSlice::findEffectDOF(const DegreeOfFreedom* dof, int type) const {
  if (!dof) fail(__LINE__, SlicedSkinException::INCONSISTENT);
  if (type < 0 || type >= kNumEffectTypes) fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  for (const EffectDOF& record : effects_[type]) {
    if (record.dof == *dof) return &record;
  }
  return nullptr;
}

const NSModelFoundation::DegreeOfFreedom* SkinSlice::findJointDOF(const Joint* joint,
                                                                  const std::string& name) {
  if (!joint) fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  for (int i = 0; i < joint->getNumDOFs(); ++i) {
    if (joint->getDOFName(i) == name) return &joint->getDOF(i);
  }
  return nullptr;
}

const SkinSlice::EffectList& SkinSlice::getEffectDOFs(int type) const {
  if (type < 0 || type >= kNumEffectTypes) fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  return effects_[type];
}

double SkinSlice::getEffectValue(int type) const {
  if (type < 0 || type >= kNumEffectTypes) fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
  if (!trafo_valid_) updateTransformation();
  // Without scale effects updateTransformation does not write the six scale entries, so their
  // neutral value 1 is supplied here.
  return type >= PSX && type <= NSZ && !has_scale_effects_ ? 1.0 : effect_values_[type];
}

double SkinSlice::getBlendFactor() const {
  if (!trafo_valid_) updateTransformation();
  return blend_factor_;
}

// ---------------------------------------------------------------- mapping

Matrix3x4 SkinSlice::frame() const {
  // The axes are the body part's and the origin is the slice centre in the world. This is computed
  // anew on each call, so the rigid mappings do not depend on the cached frame_.
  Matrix3x4 c = body_part_->getCoordSys();
  c.setCol(3, center_->getWorldCoordinates());
  return c;
}

void SkinSlice::updateTransformation() const {
  frame_ = frame();
  double angle[3] = {0, 0, 0};
  for (int type = X; type <= Z; ++type) {
    for (const EffectDOF& record : effects_[type]) {
      // Contributions add up: weights 0.5 and 0.25 on joint values 0.4 and 0.8 turn the slice by
      // 0.2 + 0.2 = 0.4.
      angle[type] += record.weightMin * record.dof.getCurrentValue();
    }
  }
  // The stretch of axis k compensates the rotation about the other
  // in-plane axis; the angle is clamped short of a right angle.
  double stretch[3] = {1, 1, 1};
  // Index 1 is the y stretch, driven by the rotation about z, and index 2 the z stretch, driven by
  // the rotation about y; x is not stretched. The slopes tell the derivative code how the clamped
  // angle follows the summed one: 1 inside the limits, 0 beyond them and 0.5 exactly on them.
  double* slopes[3] = {nullptr, &gamma_slope_, &beta_slope_};
  const int rotation_of[3] = {0, Z, Y};
  for (int k = 1; k < 3; ++k) {
    // This is a reference into angle, so clamping limits the rotation itself and not just the
    // stretch. With auto scaling off, neither is limited.
    double& a = angle[rotation_of[k]];
    *slopes[k] = 1;
    if (!auto_scale_[k] || a == 0) continue;
    if (a > kMaxAutoScaleAngle || a < -kMaxAutoScaleAngle) {
      a = a > 0 ? kMaxAutoScaleAngle : -kMaxAutoScaleAngle;
      *slopes[k] = 0;
    } else if (a == kMaxAutoScaleAngle || a == -kMaxAutoScaleAngle) {
      *slopes[k] = 0.5;
    }
    // This equals 1 / cos(a): 60 degrees give a stretch of 2. Without the clamp the divisor could
    // reach zero.
    stretch[k] = 1 / std::sin(kHalfPi - a);
  }
  for (int type = X; type <= Z; ++type) effect_values_[type] = angle[type];
  if (has_scale_effects_) {
    for (int type = PSX; type <= NSZ; ++type) {
      // Factors of one half-axis multiply, starting from the neutral 1, which stays when effects
      // are skipped. The rotations above apply whether or not effects are skipped.
      double factor = 1;
      if (!skip_effects_) {
        for (const EffectDOF& record : effects_[type]) factor *= record.interp();
      }
      effect_values_[type] = factor;
    }
  }
  if (skip_effects_) {
    blend_factor_ = 0.5;
  } else {
    // The blend factor is the mean of the interpolated weights: 0.2 and 0.6 give 0.4. Without
    // records it is 0, which makes blendToWorld return its first point; with effects skipped it is
    // the midpoint.
    double sum = 0;
    for (const EffectDOF& record : effects_[Blend]) sum += record.interp();
    blend_factor_ = effects_[Blend].empty() ? 0 : sum / effects_[Blend].size();
  }
  rotation_ = Matrix3d::rotXYZ(angle[X], angle[Y], angle[Z]);
  stretch_ = Matrix3d::scale(1, stretch[1], stretch[2]);
  // Read from the right: the scaled point is stretched, then rotated, then placed in the world.
  trafo_ = (frame_ * rotation_) * stretch_;
  trafo_valid_ = true;
  // This flag falls here and not in markStale, so it means something only after trafo_valid_ has
  // been checked; code using the posture matrices has to update the transformation first.
  posture_matrices_valid_ = false;
}

// The sign of each coordinate picks the half-axis, with zero counted as positive. scaleType and
// addScaleTermsThrough split in the same way and have to stay in step. The point (3, -2, 0) takes
// the values 0, 3 and 4.
void SkinSlice::getScaleFactors(const Point3d& p, double& sx, double& sy, double& sz) const {
  sx = getCurrentValue(p.x() >= 0 ? 0 : 1);
  sy = getCurrentValue(p.y() >= 0 ? 2 : 3);
  sz = getCurrentValue(p.z() >= 0 ? 4 : 5);
}

void SkinSlice::getEffectScaleFactors(const Point3d& p, double& ax, double& ay, double& az) const {
  if (!has_scale_effects_) {
    ax = ay = az = 1;
    return;
  }
  if (!trafo_valid_) updateTransformation();
  ax = effect_values_[scaleType(0, p.x())];
  ay = effect_values_[scaleType(1, p.y())];
  az = effect_values_[scaleType(2, p.z())];
}

Point3d SkinSlice::localToWorld(const Point3d& p) const {
  if (!trafo_valid_) updateTransformation();
  double sx, sy, sz, ax, ay, az;
  getScaleFactors(p, sx, sy, sz);
  getEffectScaleFactors(p, ax, ay, az);
  // A point may now hold coordinates from the current state, so the next change has to walk over
  // the points again.
  points_invalidated_ = false;
  // With an effect factor of 0.5 and an own scale of 1.2, x = 10 enters the transformation as 6.
  return trafo_ * Point3d(ax * sx * p.x(), ay * sy * p.y(), az * sz * p.z());
}

Point3d SkinSlice::blendToWorld(const Point3d& p1, const Point3d& p2) const {
  if (!trafo_valid_) updateTransformation();
  // The mix is made in local coordinates and scaled afterwards, so the half-axes are those of the
  // blended point, not of p1 or p2. A factor of 0.25 takes three quarters of p1 and one of p2.
  return localToWorld(p1 * (1 - blend_factor_) + p2 * blend_factor_);
}

// Leaves out joint rotation, stretch and effect factors. A scale of 0 is replaced by 1;
// worldToLocal in its rigid form and getRigidDerivatives use the same rule, so the three have to
// change together.
Point3d SkinSlice::localToWorldRigid(const Point3d& p) const {
  double s[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  for (double& v : s) {
    if (v == 0) v = 1;
  }
  return frame() * Point3d(s[0] * p.x(), s[1] * p.y(), s[2] * p.z());
}

// Undoes the matrix first and divides by the scales afterwards. The half-axes are chosen from q,
// which is still scaled; its signs are those of the wanted point as long as the factors are
// positive. With q.x = 6, own scale 1.2 and effect factor 0.5 the result is 10. A zero factor is
// taken as 1, which avoids a division by zero.
Point3d SkinSlice::worldToLocal(const Point3d& w, bool rigid) const {
  if (!trafo_valid_) updateTransformation();
  const Point3d q = (rigid ? frame() : trafo_).inverse() * w;
  double s[3];
  getScaleFactors(q, s[0], s[1], s[2]);
  if (!rigid) {
    double a[3];
    getEffectScaleFactors(q, a[0], a[1], a[2]);
    for (int k = 0; k < 3; ++k) s[k] *= a[k];
  }
  for (double& v : s) {
    if (v == 0) v = 1;
  }
  return Point3d(q.x() / s[0], q.y() / s[1], q.z() / s[2]);
}

// ------------------------------------------------------- influencing DOFs

const NSModelFoundation::DOFSet& SkinSlice::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (type == DegreeOfFreedom::kPosture) {
    if (!posture_dofs_cached_) {
      posture_dofs_ = center_->getInfluencingDOFs(type);
      for (const DegreeOfFreedom& dof : getDOFs()) {
        if (dof.getType() == type) posture_dofs_.insert(dof);
      }
      // The joints of the effect records need not move the body part, yet they turn, scale or
      // blend the slice, so they belong to the posture set.
      for (const EffectList& list : effects_) {
        for (const EffectDOF& record : list) posture_dofs_.insert(record.dof);
      }
      posture_dofs_cached_ = true;
    }
    return posture_dofs_;
  }
  if (type == DegreeOfFreedom::kAnthropometry) {
    if (!anthro_dofs_cached_) {
      anthro_dofs_ = center_->getInfluencingDOFs(type);
      for (const DegreeOfFreedom& dof : getDOFs()) {
        if (dof.getType() == type) anthro_dofs_.insert(dof);
      }
      anthro_dofs_cached_ = true;
    }
    return anthro_dofs_;
  }
  fail(__LINE__, SlicedSkinException::BAD_ARGUMENT);
}

NSModelFoundation::DOFSet SkinSlice::collectInflDOFs(DegreeOfFreedom::Type type,
                                                     const Point3d& p) const {
  DOFSet result = getInfluencingDOFs(type);
  if (type != DegreeOfFreedom::kPosture) {
    // Removes the scale of the half-axis on the other side, which does not act on the point: x = 5
    // is scaled by value 0, so value 1 is taken out.
    result.erase(getDOF(p.x() < 0 ? 0 : 1));
    result.erase(getDOF(p.y() < 0 ? 2 : 3));
    result.erase(getDOF(p.z() < 0 ? 4 : 5));
  }
  return result;
}

// ------------------------------------------------------------ derivatives

void SkinSlice::calcDerivativeMatrices(const DOFSet& dofs) const {
  // With frame C, rotation R and stretch S the transformation is C * R * S, so its derivative is
  // dC * R * S + C * dR * S + C * R * dS. The scales of the single point are not part of it;
  // addScaleTerms adds them, and one set of matrices therefore serves any point of the slice.
  if (!trafo_valid_) updateTransformation();
  derivative_matrices_.clear();
  const DOFMatrixMap& part = body_part_->getCoordSysDerivatives(dofs);
  const DOFPointMap origin = center_->getDerivatives(dofs);

  const Matrix4d c(frame_);
  const Matrix4d r(rotation_);
  const Matrix4d s(stretch_);
  const Matrix4d rs = r * s;
  const Matrix4d cr = c * r;
  const double alpha = effect_values_[X], beta = effect_values_[Y], gamma = effect_values_[Z];
  const Matrix4d rx = Matrix4d::rotX(alpha), ry = Matrix4d::rotY(beta), rz = Matrix4d::rotZ(gamma);
  // Without rotation records the three angles are 0, R and S are the identity, and dC alone is the
  // result.
  const bool rotates = !effects_[X].empty() || !effects_[Y].empty() || !effects_[Z].empty();
  Matrix4d dx, dy, dz;
  // A matrix whose list is empty is not computed; its angle rate is then 0, and the tests in the
  // loop keep it out.
  if (!effects_[X].empty()) dx = c * Matrix4d::derRotX(alpha) * ry * rz * s;
  if (!effects_[Y].empty()) dy = c * rx * Matrix4d::derRotY(beta) * rz * s;
  if (!effects_[Z].empty()) dz = c * rx * ry * Matrix4d::derRotZ(gamma) * s;
  // d(1/cos a)/da, for the stretches that are on.
  const bool stretch_y = auto_scale_[1] && gamma != 0;
  const bool stretch_z = auto_scale_[2] && beta != 0;
  // At 60 degrees this is 0.866 / 0.25 = 3.464. At angle 0 the sine makes the term 0 anyway, so
  // leaving it out loses nothing.
  const double dsy = stretch_y ? std::sin(gamma) / (std::cos(gamma) * std::cos(gamma)) : 0;
  const double dsz = stretch_z ? std::sin(beta) / (std::cos(beta) * std::cos(beta)) : 0;

  for (const DegreeOfFreedom& dof : dofs) {
    auto axes = part.find(dof);
    auto moved = origin.find(dof);
    const Point3d o = moved == origin.end() ? Point3d() : moved->second;
    Matrix4d m = derivativeMatrix(axes == part.end() ? nullptr : &axes->second, o);
    if (rotates) {
      m = m * rs;
      double angle_rate[3] = {0, 0, 0};
      for (int type = X; type <= Z; ++type) {
        for (const EffectDOF& record : effects_[type]) {
          if (record.dof == dof) angle_rate[type] += record.weightMin;
        }
      }
      // Once an angle is clamped its slope is 0: the joint no longer turns or stretches the slice
      // through it, and the derivative has to vanish as well.
      angle_rate[Y] *= beta_slope_;
      angle_rate[Z] *= gamma_slope_;
      if (angle_rate[X] != 0) m += dx * angle_rate[X];
      if (angle_rate[Y] != 0) m += dy * angle_rate[Y];
      if (angle_rate[Z] != 0) m += dz * angle_rate[Z];
      if (angle_rate[Y] != 0 || angle_rate[Z] != 0) {
        // The term for dS: the y entry follows the rotation about z, the z entry the rotation
        // about y. The zeros for x and w leave the first column and the origin as they are.
        m += cr * Matrix4d::scale(0, dsy * angle_rate[Z], dsz * angle_rate[Y], 0);
      }
    }
    derivative_matrices_.emplace_hint(derivative_matrices_.end(), dof, m);
  }
  // The set is kept with the matrices, because a later request for a subset of it can be served
  // without computing them again.
  derivative_dofs_ = dofs;
  derivatives_valid_ = true;
}

Matrix4d SkinSlice::getFrameDerivative(const DegreeOfFreedom& dof, const DOFSet& dofs) const {
  if (!trafo_valid_) updateTransformation();
  // std::includes needs both sets in the same ascending order.
  if (!derivatives_valid_ ||
      !std::includes(derivative_dofs_.begin(), derivative_dofs_.end(), dofs.begin(), dofs.end())) {
    calcDerivativeMatrices(dofs);
  }
  auto it = derivative_matrices_.find(dof);
  return it == derivative_matrices_.end() ? Matrix4d::null() : it->second;
}

// Adds what the matrices leave out, the change of the scale factors themselves. find returns the
// entry of a degree of freedom, or null when it was not asked for, so the map and the dense array
// can share this code. Terms are added on top, so the entries must already hold the matrix part or
// zero.
template <class Find>
void SkinSlice::addScaleTermsThrough(const Point3d& p, const Find& find) const {
  double s[3], a[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  getEffectScaleFactors(p, a[0], a[1], a[2]);
  for (int k = 0; k < 3; ++k) {
    const double c = coord(p, k);
    if (c == 0) continue;
    // The slice's own scale of this half-axis.
    const DegreeOfFreedom& own = getDOF(2 * k + (c < 0 ? 1 : 0));
    // The scaled coordinate is a * s * c, and its derivative by the own scale s is a * c along
    // this axis.
    if (Point3d* it = find(own)) *it += trafo_ * axisVector(k, a[k] * c);
    // The interpolated effect factor of this half-axis.
    if (!has_scale_effects_ || skip_effects_) continue;
    const EffectList& list = effects_[scaleType(k, c)];
    for (std::size_t i = 0; i < list.size(); ++i) {
      const double slope = list[i].interpSlope();
      if (slope == 0) continue;
      Point3d* entry = find(list[i].dof);
      if (entry == nullptr) continue;
      // The product rule over the records of this half-axis: the slope of one times the values of
      // the others. Values 2 and 3 with a slope of 0.5 on the first give 3 * 0.5 = 1.5.
      // Multiplying the others, rather than dividing the whole product, also works when a value is
      // 0.
      double others = 1;
      for (std::size_t j = 0; j < list.size(); ++j) {
        if (j != i) others *= list[j].interp();
      }
      *entry += trafo_ * axisVector(k, others * slope * s[k] * c);
    }
  }
}

void SkinSlice::addScaleTerms(const Point3d& p, DOFPointMap& result) const {
  addScaleTermsThrough(p, [&result](const DegreeOfFreedom& dof) -> Point3d* {
    auto it = result.find(dof);
    return it == result.end() ? nullptr : &it->second;
  });
}

NSModelFoundation::DOFPointMap SkinSlice::getDerivatives(const Point3d& p,
                                                         const DOFSet& dofs) const {
  if (!trafo_valid_) updateTransformation();
  // A request without anthropometric degrees of freedom takes the posture path, whose matrices do
  // not depend on the requested set and are reused until the transformation is rebuilt.
  if (!body_part_->asksAnthropometry(dofs)) return getPostureDerivatives(p, dofs);
  if (!derivatives_valid_ ||
      !std::includes(derivative_dofs_.begin(), derivative_dofs_.end(), dofs.begin(), dofs.end())) {
    calcDerivativeMatrices(dofs);
  }
  double s[3], a[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  getEffectScaleFactors(p, a[0], a[1], a[2]);
  const Point3d scaled(a[0] * s[0] * p.x(), a[1] * s[1] * p.y(), a[2] * s[2] * p.z());
  DOFPointMap result;
  auto matrix = derivative_matrices_.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    while (matrix->first < dof) ++matrix;  // the cached set covers `dofs`
    result.emplace_hint(result.end(), dof, matrix->second * scaled);
  }
  addScaleTerms(p, result);
  return result;
}

void SkinSlice::calcPostureMatrices() const {
  // The entries are those calcDerivativeMatrices gives, operation for
  // operation, for the degrees of freedom whose entries are not zero: the
  // part's frame moves by axis x column, the centre by axis x (centre -
  // origin), or by the axis for a shift.
  posture_matrices_.clear();
  const Vector3d axes[3] = {frame_.getCol(0), frame_.getCol(1), frame_.getCol(2)};
  const Point3d centre = center_->getWorldCoordinates();
  // Each degree of freedom moves one joint or the start part: one motion
  // each, the part's own first, then those of each part it hangs on.
  // Row 3 is zero: the columns are directions.
  const Vector4d none(0, 0, 0, 0);
  // Climbs from the part through its holders, since the motion of a holder carries the part along;
  // a null holder ends the chain.
  for (const SimpleBodyPart* part = body_part_; part; part = part->getHoldingPart()) {
    for (const SimpleBodyPart::RigidMotion& motion : part->getOwnRigidMotions()) {
      if (motion.turn) {
        posture_matrices_.emplace_back(
            motion.dof, Matrix4d(Vector4d(motion.axis ^ axes[0]), Vector4d(motion.axis ^ axes[1]),
                                 Vector4d(motion.axis ^ axes[2]),
                                 Vector4d(motion.axis ^ (centre - motion.origin))));
      } else {
        posture_matrices_.emplace_back(motion.dof,
                                       Matrix4d(none, none, none, Vector4d(motion.axis)));
      }
    }
  }
  const bool rotates = !effects_[X].empty() || !effects_[Y].empty() || !effects_[Z].empty();
  if (rotates) {
    const Matrix4d c(frame_);
    const Matrix4d r(rotation_);
    const Matrix4d s(stretch_);
    const Matrix4d rs = r * s;
    const Matrix4d cr = c * r;
    for (auto& e : posture_matrices_) e.second = e.second * rs;
    for (int type = X; type <= Z; ++type) {
      for (const EffectDOF& record : effects_[type]) {
        bool known = false;
        // A joint that drives a rotation need not move the body part. It then gets a zero matrix,
        // to which the rotation terms below can be added.
        for (const auto& e : posture_matrices_) known = known || e.first == record.dof;
        if (!known) posture_matrices_.emplace_back(record.dof, Matrix4d::null() * rs);
      }
    }

    const double alpha = effect_values_[X], beta = effect_values_[Y], gamma = effect_values_[Z];
    const Matrix4d rx = Matrix4d::rotX(alpha), ry = Matrix4d::rotY(beta),
                   rz = Matrix4d::rotZ(gamma);
    Matrix4d dx, dy, dz;
    if (!effects_[X].empty()) dx = c * Matrix4d::derRotX(alpha) * ry * rz * s;
    if (!effects_[Y].empty()) dy = c * rx * Matrix4d::derRotY(beta) * rz * s;
    if (!effects_[Z].empty()) dz = c * rx * ry * Matrix4d::derRotZ(gamma) * s;
    const bool stretch_y = auto_scale_[1] && gamma != 0;
    const bool stretch_z = auto_scale_[2] && beta != 0;
    const double dsy = stretch_y ? std::sin(gamma) / (std::cos(gamma) * std::cos(gamma)) : 0;
    const double dsz = stretch_z ? std::sin(beta) / (std::cos(beta) * std::cos(beta)) : 0;
    // These are the terms of calcDerivativeMatrices once more; a change to one has to be made in
    // the other, or the result would depend on which degrees of freedom are asked for.
    for (auto& [dof, m] : posture_matrices_) {
      double angle_rate[3] = {0, 0, 0};
      for (int type = X; type <= Z; ++type) {
        for (const EffectDOF& record : effects_[type]) {
          if (record.dof == dof) angle_rate[type] += record.weightMin;
        }
      }
      angle_rate[Y] *= beta_slope_;
      angle_rate[Z] *= gamma_slope_;
      if (angle_rate[X] != 0) m += dx * angle_rate[X];
      if (angle_rate[Y] != 0) m += dy * angle_rate[Y];
      if (angle_rate[Z] != 0) m += dz * angle_rate[Z];
      if (angle_rate[Y] != 0 || angle_rate[Z] != 0) {
        m += cr * Matrix4d::scale(0, dsy * angle_rate[Z], dsz * angle_rate[Y], 0);
      }
    }
  }
  // By degree of freedom (each appears once): the order is found on small
  // indices, again only when the sequence of degrees of freedom differs from
  // the last one; the matrices stay where they were made.
  const std::vector<std::pair<DegreeOfFreedom, Matrix4d>>& made = posture_matrices_;
  const bool same_sequence =
      posture_order_dofs_.size() == made.size() &&
      std::equal(made.begin(), made.end(), posture_order_dofs_.begin(),
                 [](const std::pair<DegreeOfFreedom, Matrix4d>& e, const DegreeOfFreedom& dof) {
                   return e.first == dof;
                 });
  if (!same_sequence) {
    posture_order_dofs_.clear();
    for (const auto& e : made) posture_order_dofs_.push_back(e.first);
    posture_order_.resize(made.size());
    for (std::size_t i = 0; i < posture_order_.size(); ++i) {
      posture_order_[i] = static_cast<unsigned>(i);
    }
    // If the matrices were made for C, A, B, the order becomes 1, 2, 0, and walking through it
    // visits them as A, B, C.
    std::sort(posture_order_.begin(), posture_order_.end(), [&made](unsigned a, unsigned b) {
      return made[a].first < made[b].first;
    });
  }
  posture_matrices_valid_ = true;
}

NSModelFoundation::DOFPointMap SkinSlice::getPostureDerivatives(const Point3d& p,
                                                                const DOFSet& dofs) const {
  // Looks at the posture flag alone, so the caller must have updated the transformation before;
  // getDerivatives does.
  if (!posture_matrices_valid_) calcPostureMatrices();
  double s[3], a[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  getEffectScaleFactors(p, a[0], a[1], a[2]);
  const Point3d scaled(a[0] * s[0] * p.x(), a[1] * s[1] * p.y(), a[2] * s[2] * p.z());
  DOFPointMap result;
  // Each requested degree of freedom gets an entry, zero at first, so one that does not move the
  // slice is still in the result and addScaleTerms finds a place for its sums.
  for (const DegreeOfFreedom& dof : dofs) result.emplace_hint(result.end(), dof, Point3d());
  // Both ordered by degree of freedom: one walk through both.
  auto it = result.begin();
  for (unsigned k : posture_order_) {
    const auto& [dof, m] = posture_matrices_[k];
    while (it != result.end() && it->first < dof) ++it;
    if (it == result.end()) break;
    if (it->first == dof) it->second = m * scaled;
  }
  addScaleTerms(p, result);
  return result;
}

void SkinSlice::getDenseDerivatives(const Point3d& p, const std::vector<DegreeOfFreedom>& dofs,
                                    const DOFSet& set, Point3d* out) const {
  if (!trafo_valid_) updateTransformation();
  // dofs must be ascending and hold the same members as set, and out needs room for one point per
  // member. The anthropometric case goes through the map and is then copied row by row.
  if (body_part_->asksAnthropometry(dofs)) {
    const DOFPointMap map = getDerivatives(p, set);
    auto it = map.begin();
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      while (it != map.end() && it->first < dofs[i]) ++it;
      out[i] = it != map.end() && it->first == dofs[i] ? it->second : Point3d();
    }
    return;
  }
  // getPostureDerivatives entry for entry, into the dense rows.
  if (!posture_matrices_valid_) calcPostureMatrices();
  double s[3], a[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  getEffectScaleFactors(p, a[0], a[1], a[2]);
  const Point3d scaled(a[0] * s[0] * p.x(), a[1] * s[1] * p.y(), a[2] * s[2] * p.z());
  // Rows without a matrix have to end as zero, and the scale terms are added on top, so earlier
  // contents of out are cleared first.
  for (std::size_t i = 0; i < dofs.size(); ++i) out[i] = Point3d();
  std::size_t i = 0;
  for (unsigned k : posture_order_) {
    const auto& [dof, m] = posture_matrices_[k];
    while (i < dofs.size() && dofs[i] < dof) ++i;
    if (i == dofs.size()) break;
    if (dofs[i] == dof) out[i] = Apply(m, scaled);
  }
  addScaleTermsThrough(p, [&dofs, out](const DegreeOfFreedom& dof) -> Point3d* {
    // Binary search, which relies on the ascending order of dofs; a degree of freedom that is not
    // listed gives null and its term is dropped.
    auto it = std::lower_bound(dofs.begin(), dofs.end(), dof);
    return it != dofs.end() && *it == dof ? out + (it - dofs.begin()) : nullptr;
  });
}

NSModelFoundation::DOFPointMap SkinSlice::getBlendDerivatives(const Point3d& p1, const Point3d& p2,
                                                              const DOFSet& dofs) const {
  if (!trafo_valid_) updateTransformation();
  const Point3d p = p1 * (1 - blend_factor_) + p2 * blend_factor_;
  // This covers the motion of the blended point with the blend factor held fixed; the change of
  // the factor itself is added below.
  DOFPointMap result = getDerivatives(p, dofs);
  const EffectList& blend = effects_[Blend];
  // In both cases the factor is a constant, 0.5 or 0, and has no derivative.
  if (skip_effects_ || blend.empty()) return result;
  double s[3], a[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  getEffectScaleFactors(p, a[0], a[1], a[2]);
  // The world change per unit of blend factor: the step from p1 to p2, scaled with the half-axes
  // of the blended point as blendToWorld does.
  const Vector3d direction =
      trafo_ * Vector3d(a[0] * s[0] * (p2.x() - p1.x()), a[1] * s[1] * (p2.y() - p1.y()),
                        a[2] * s[2] * (p2.z() - p1.z()));
  for (const EffectDOF& record : blend) {
    // The factor is a mean, so each slope counts by its share: with two records a slope of 0.8
    // contributes 0.4.
    const double slope = record.interpSlope() / blend.size();
    if (slope == 0) continue;
    auto entry = result.find(record.dof);
    if (entry != result.end()) entry->second += direction * slope;
  }
  return result;
}

NSModelFoundation::DOFPointMap SkinSlice::getRigidDerivatives(const Point3d& p,
                                                              const DOFSet& dofs) const {
  double s[3];
  getScaleFactors(p, s[0], s[1], s[2]);
  bool zero[3];
  for (int k = 0; k < 3; ++k) {
    // Where localToWorldRigid replaces a zero scale by 1, the result does not depend on that scale
    // at this point, so the flag keeps its term out below.
    zero[k] = s[k] == 0;
    if (zero[k]) s[k] = 1;
  }
  const Point3d scaled(s[0] * p.x(), s[1] * p.y(), s[2] * p.z());
  const DOFMatrixMap& part = body_part_->getCoordSysDerivatives(dofs);
  const DOFPointMap origin = center_->getDerivatives(dofs);
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    auto axes = part.find(dof);
    auto moved = origin.find(dof);
    // The rigid mapping has no rotation or stretch, so the derivative of the frame is the whole
    // matrix. A degree of freedom that moves neither the axes nor the centre gives zero.
    const Matrix4d m = derivativeMatrix(axes == part.end() ? nullptr : &axes->second,
                                        moved == origin.end() ? Point3d() : moved->second);
    result.emplace_hint(result.end(), dof, m * scaled);
  }
  const Matrix3x4 c = frame();
  for (int k = 0; k < 3; ++k) {
    const double v = coord(p, k);
    if (v == 0 || zero[k]) continue;
    auto it = result.find(getDOF(2 * k + (v < 0 ? 1 : 0)));
    // The derivative by the own scale is the unscaled coordinate along its axis: for x = -4 the
    // entry of value 1 gets the frame's x axis times -4.
    if (it != result.end()) it->second += c * axisVector(k, v);
  }
  return result;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
