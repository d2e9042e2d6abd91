// The smoothing of the body measure adjustment: rules that spread the
// scaling of the adjusted degrees of freedom over those still free, and the
// copy of the smoothed values to the other side of the body.
#include <cmath>
#include <optional>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSKorvel {

using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SlicedSkin;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyDimensions;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::PathMap;
using NSModelFoundation::Posture;
using NSModelFoundation::SimpleBodyPart;

namespace {

const char kSource[] = "KorvelBodyMeasureAdmin";

// Backs up the anthropometry when asked; keeps the new values unless the
// scope ends by an exception.
class OptionalDimensionsBackup {
 public:
  OptionalDimensionsBackup(BasicManikin& manikin, bool on) {
    if (on) backup_.emplace(manikin, true);
  }
  void commit() {
    if (backup_) backup_->resetOnDestroy(false);
  }

 private:
  std::optional<BodyDimensions> backup_;
};

// Position of a slice along its body part and its height in the world.
double positionOf(const SkinSlice& slice) { return slice.getCenter().getLocalCoordinates().x(); }
double heightOf(const SkinSlice& slice) { return slice.getCenter().getWorldCoordinates().z(); }

// The ratio of the named degree of freedom: error 5 without an old value,
// 4 when the old value is not positive, 5 when the manikin lacks it.
double ratioOf(const BasicManikin& manikin, const std::map<std::string, double>& oldValues,
               const std::string& name) {
  auto old = oldValues.find(name);
  if (old == oldValues.end()) throw KorvelAnthropometryException(kSource, __LINE__, 5, name);
  if (old->second <= 0) throw KorvelAnthropometryException(kSource, __LINE__, 4, name);
  const DegreeOfFreedom* dof = manikin.find<DegreeOfFreedom>(name);
  if (!dof) throw KorvelAnthropometryException(kSource, __LINE__, 5, name);
  return dof->getCurrentValue() / old->second;
}

void scaleFree(KorvelBodyMeasureAdmin::DOFMap& freeDOFs, KorvelBodyMeasureAdmin::NameSet& smoothed,
               const std::string& name, double factor) {
  auto free = freeDOFs.find(name);
  if (free == freeDOFs.end()) return;
  free->second.setCurrentValue(free->second.getCurrentValue() * factor);
  freeDOFs.erase(free);
  smoothed.insert(name);
}

}  // namespace

// ------------------------------------------------------------ the rules

KorvelBodyMeasureAdmin::DOFSmoothing::DOFSmoothing(const IModelNode& node)
    : Smoothing(node.getIntAttribute("Priority")), name(node.getStringAttribute("Name")) {
  for (const IModelNode& child : node.getMemberNodes("ControlledDOF")) {
    controlledDOFs.insert(child.getStringAttribute("Name"));
  }
}

void KorvelBodyMeasureAdmin::DOFSmoothing::smoothing(const KorvelBodyMeasureAdmin& admin,
                                                     const std::map<std::string, double>& oldValues,
                                                     DOFMap& freeDOFs, NameSet& smoothed,
                                                     bool withBackup) const {
  BasicManikin& manikin = admin.getManikin();
  OptionalDimensionsBackup backup(manikin, withBackup);
  auto old = oldValues.find(name);
  if (old == oldValues.end()) throw KorvelAnthropometryException(kSource, __LINE__, 5, name);
  const DegreeOfFreedom* dof = manikin.find<DegreeOfFreedom>(name);
  if (!dof) throw KorvelAnthropometryException(kSource, __LINE__, 5, name);
  if (old->second <= 0) throw KorvelAnthropometryException(kSource, __LINE__, 4, name);
  const double ratio = dof->getCurrentValue() / old->second;
  for (const std::string& controlled : controlledDOFs) {
    scaleFree(freeDOFs, smoothed, controlled, ratio);
  }
  backup.commit();
}

KorvelBodyMeasureAdmin::ChainSliceSmoothing::ChainSliceSmoothing(const IModelNode& node)
    : Smoothing(node.getIntAttribute("Priority")),
      sliceName(node.getStringAttribute("Slice")),
      directionToEnd(node.getStringAttribute("DirectionToEnd") != "no") {
  for (const IModelNode& child : node.getMemberNodes("SliceSmoothingDirection")) {
    directions.insert(child.getStringAttribute("Direction"));
  }
}

void KorvelBodyMeasureAdmin::ChainSliceSmoothing::smoothing(
    const KorvelBodyMeasureAdmin& admin, const std::map<std::string, double>& oldValues,
    DOFMap& freeDOFs, NameSet& smoothed, bool withBackup) const {
  BasicManikin& manikin = admin.getManikin();
  OptionalDimensionsBackup backup(manikin, withBackup);
  SlicedSkin* skin = admin.getSlicedSkin();
  const SkinSlice& start = admin.findSkinSlice(skin, sliceName);
  const SimpleBodyPart* part = start.getBodyPart();
  const double p = positionOf(start);
  const SimplePartSet parts =
      admin.determineAllSimpleBodyPartsFromStartPoint(start.getCenter(), directionToEnd);
  const BodyPartSlices& slices = admin.getMapBodyPartsToSkinSlices();
  NameSet chain;
  for (const SimpleBodyPart* on : parts) {
    auto range = slices.equal_range(on);
    for (auto it = range.first; it != range.second; ++it) {
      const SkinSlice* slice = it->second;
      if (slice == &start) continue;
      if (on == part) {
        const double x = positionOf(*slice);
        if (directionToEnd ? !(x > p) : !(x < p)) continue;
      }
      chain.insert(slice->getName());
    }
  }
  for (const std::string& direction : directions) {
    NameSet controlled;
    for (const std::string& name : chain) controlled.insert(name + direction);
    DOFSmoothing(priority, start.getName() + direction, controlled)
        .smoothing(admin, oldValues, freeDOFs, smoothed, withBackup);
  }
  backup.commit();
}

KorvelBodyMeasureAdmin::InbetweenSliceSmoothing::InbetweenSliceSmoothing(const IModelNode& node)
    : Smoothing(node.getIntAttribute("Priority")),
      slice1Name(node.getStringAttribute("Slice1")),
      slice2Name(node.getStringAttribute("Slice2")) {
  for (const IModelNode& child : node.getMemberNodes("SliceSmoothingDirection")) {
    SliceSmoothingDirection direction;
    direction.direction = child.getStringAttribute("Direction");
    direction.coefficientA = child.getDoubleAttribute("CoefficientA");
    direction.coefficientB = child.getDoubleAttribute("CoefficientB");
    directions.insert(direction);
  }
}

void KorvelBodyMeasureAdmin::InbetweenSliceSmoothing::smoothing(
    const KorvelBodyMeasureAdmin& admin, const std::map<std::string, double>& oldValues,
    DOFMap& freeDOFs, NameSet& smoothed, bool withBackup) const {
  BasicManikin& manikin = admin.getManikin();
  OptionalDimensionsBackup backup(manikin, withBackup);
  SlicedSkin* skin = admin.getSlicedSkin();
  const SkinSlice& slice1 = admin.findSkinSlice(skin, slice1Name);
  const SkinSlice& slice2 = admin.findSkinSlice(skin, slice2Name);
  const SimpleBodyPart* b1 = slice1.getBodyPart();
  const SimpleBodyPart* b2 = slice2.getBodyPart();
  const double p1 = positionOf(slice1), p2 = positionOf(slice2);
  const double h1 = heightOf(slice1), h2 = heightOf(slice2);
  // The interpolation runs over the height between the two end slices;
  // without a height difference there is nothing to interpolate over.
  if (h2 == h1) throw KorvelAnthropometryException(kSource, __LINE__, 4, slice2.getName());

  std::list<const SimpleBodyPart*> parts;
  if (b1 == b2) {
    parts.push_back(b1);
  } else {
    parts =
        manikin.getInnerModel().getChainBetweenBodyPoints(slice1.getCenter(), slice2.getCenter());
  }
  const BodyPartSlices& slices = admin.getMapBodyPartsToSkinSlices();
  std::vector<const SkinSlice*> between;
  for (const SimpleBodyPart* on : parts) {
    auto range = slices.equal_range(on);
    for (auto it = range.first; it != range.second; ++it) {
      const SkinSlice* slice = it->second;
      const double x = positionOf(*slice);
      bool inside = true;
      if (b1 == b2) {
        inside = p1 < x && x < p2;
      } else if (on == b1) {
        inside = x > p1;
      } else if (on == b2) {
        inside = x < p2;
      }
      if (inside) between.push_back(slice);
    }
  }
  for (const SliceSmoothingDirection& d : directions) {
    const double r1 = ratioOf(manikin, oldValues, slice1.getName() + d.direction);
    const double r2 = ratioOf(manikin, oldValues, slice2.getName() + d.direction);
    const double a = d.coefficientA, b = d.coefficientB;
    for (const SkinSlice* slice : between) {
      const std::string name = slice->getName() + d.direction;
      if (!freeDOFs.count(name)) continue;
      const double t = (heightOf(*slice) - h1) / (h2 - h1);
      const double f = a * t * t * t + b * t * t + (1 - a - b) * t;
      scaleFree(freeDOFs, smoothed, name, (1 - f) * r1 + f * r2);
    }
  }
  backup.commit();
}

// -------------------------------------------------- the administration

SlicedSkin* KorvelBodyMeasureAdmin::getSlicedSkin() const {
  SlicedSkin* skin = getManikin().find<SlicedSkin>("");
  if (!skin) throw KorvelAnthropometryException(kSource, __LINE__, 1, "");
  return skin;
}

SkinSlice& KorvelBodyMeasureAdmin::findSkinSlice(SlicedSkin* skin, const std::string& name) const {
  if (!skin) throw KorvelAnthropometryException(kSource, __LINE__, 1, "");
  std::string owner, local = name;
  if (name.find('.') != std::string::npos) getManikin().splitQualifiedName(name, owner, local);
  SkinSlice* slice = skin->findSlice(local);
  if (!slice) throw KorvelAnthropometryException(kSource, __LINE__, 2, name);
  return *slice;
}

void KorvelBodyMeasureAdmin::mapBodyPartsToSkinSlices() const {
  if (!bodyPartSlices.empty()) return;
  for (SkinSlice* slice : getSlicedSkin()->getSlices()) {
    bodyPartSlices.emplace(slice->getBodyPart(), slice);
  }
}

const KorvelBodyMeasureAdmin::BodyPartSlices& KorvelBodyMeasureAdmin::getMapBodyPartsToSkinSlices()
    const {
  mapBodyPartsToSkinSlices();
  return bodyPartSlices;
}

KorvelBodyMeasureAdmin::SimplePartSet
KorvelBodyMeasureAdmin::determineAllSimpleBodyPartsFromStartPoint(const BodyPoint& point,
                                                                  bool toEnd) const {
  SimplePartSet parts;
  const auto* part = point.getParentPtr();
  if (toEnd) {
    if (part) {
      parts.insert(part);
      determineAllSimpleBodyPartsToEnd(*part, parts);
    }
  } else {
    NSModelFoundation::InnerModel::PartChain chain;
    getManikin().getInnerModel().getBodyPartChainToStart(point, chain);
    parts.insert(chain.begin(), chain.end());
  }
  return parts;
}

void KorvelBodyMeasureAdmin::determineAllSimpleBodyPartsToEnd(const SimpleBodyPart& part,
                                                              SimplePartSet& parts) const {
  for (const SimpleBodyPart* next : part.getSuccessors()) {
    parts.insert(next);
    determineAllSimpleBodyPartsToEnd(*next, parts);
  }
}

void KorvelBodyMeasureAdmin::clearSmoothingInfo() const {
  for (auto& entry : smoothings) delete entry.second;
  smoothings.clear();
  bodyPartSlices.clear();
}

void KorvelBodyMeasureAdmin::readSmoothingRules() const {
  ModelFile file(PathMap::getFile("ANTHROPOMETRY", getGender() + ".smoothingrules"),
                 ModelFile::SharedRead);
  const IModelNode top = file.getTopNode();
  for (const IModelNode& node : top.getMemberNodes("DOFSmoothing")) {
    std::unique_ptr<Smoothing> rule(new DOFSmoothing(node));
    smoothings.emplace(rule->getPriority(), rule.get());
    rule.release();
  }
  for (const IModelNode& node : top.getMemberNodes("ChainSliceSmoothing")) {
    std::unique_ptr<Smoothing> rule(new ChainSliceSmoothing(node));
    smoothings.emplace(rule->getPriority(), rule.get());
    rule.release();
  }
  for (const IModelNode& node : top.getMemberNodes("InbetweenSliceSmoothing")) {
    std::unique_ptr<Smoothing> rule(new InbetweenSliceSmoothing(node));
    smoothings.emplace(rule->getPriority(), rule.get());
    rule.release();
  }
}

void KorvelBodyMeasureAdmin::smoothBodyDimensions(const std::map<std::string, double>& oldValues,
                                                  DOFMap& freeDOFs, NameSet& smoothed,
                                                  bool withBackup) {
  BasicManikin& manikin = getManikin();
  OptionalDimensionsBackup backup(manikin, withBackup);
  Posture posture(manikin, true);
  {
    const std::string path = PathMap::getFile("ANTHROPOMETRY", "standing.posture");
    ModelFile file(path, ModelFile::SharedRead);
    NSModelFoundation::SaveRestoreRegistry::CreationGuard creation(&manikin, true);
    const IModelNode top = file.getTopNode();
    std::unique_ptr<NSModelFoundation::Storable> object(
        NSModelFoundation::SaveRestoreRegistry::getInstance().create(top.getNodeName(), top, ""));
    auto* standing = dynamic_cast<Posture*>(object.get());
    if (!standing) throw NSCommonCode::CommonCodeException(kSource, __LINE__, 4, path);
    standing->reset(manikin);
  }
  // The map of slices is built afresh for every run and emptied however
  // the run ends: its slices belong to the skin, which may be replaced
  // between runs.  The rules are kept for the next run only when it fails.
  bodyPartSlices.clear();
  try {
    mapBodyPartsToSkinSlices();
    if (smoothings.empty()) readSmoothingRules();
    for (const auto& entry : smoothings) {
      entry.second->smoothing(*this, oldValues, freeDOFs, smoothed, false);
    }
  } catch (...) {
    bodyPartSlices.clear();
    throw;
  }
  clearSmoothingInfo();
  backup.commit();
}

void KorvelBodyMeasureAdmin::symmetrizeSmoothedDOFs(DOFMap& freeDOFs, const NameSet& smoothed,
                                                    bool withBackup) {
  BasicManikin& manikin = getManikin();
  OptionalDimensionsBackup backup(manikin, withBackup);
  for (const std::string& name : smoothed) {
    const DegreeOfFreedom* counterpart = manikin.findSymmetricItem<DegreeOfFreedom>(name);
    if (!counterpart) continue;
    auto other = freeDOFs.find(counterpart->getName());
    if (other == freeDOFs.end()) continue;
    other->second.setCurrentValue(manikin.findRef<DegreeOfFreedom>(name).getCurrentValue());
    freeDOFs.erase(other);
  }
  backup.commit();
}

}  // namespace NSKorvel
