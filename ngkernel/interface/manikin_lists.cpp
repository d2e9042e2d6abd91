// The manikin facade's life cycle, sub-object facades, lookups, lists,
// names and caller attributes.
#include <memory>

#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

namespace pp = NSCommonCode::NSPosturePrediction;
using NSModelFoundation::AttachedObject;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::SurfDescr;
using TaskAttr = NSModelFoundation::Attribute<pp::RestrSet*>;

const char kCallerPrefix[] = "OOIf-";
const char kTamberContainer[] = "TamberPointContainer";

// The restriction set of the attribute "Task", or null.
pp::RestrSet* taskOf(const KorvelManikin& manikin) {
  const auto* attribute = dynamic_cast<const TaskAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTask));
  return attribute ? attribute->get() : nullptr;
}

pp::RestrSet& requireTask(const KorvelManikin& manikin) {
  pp::RestrSet* set = taskOf(manikin);
  if (!set) {
    throw InterfaceException(InterfaceException::MB_ATTRIBUTE_MISSING,
                             "Manikin is missing its restriction set");
  }
  return *set;
}

// The number of elements between two iterators of the kernel's own kinds.
template <class It>
long countRange(It first, It last) {
  long count = 0;
  for (; first != last; ++first) ++count;
  return count;
}

// Whether a point passes the list filter `mode`.
bool passes(const KorvelManikin& manikin, const BodyPoint& point, Manikin::SkinPointMode mode) {
  switch (mode) {
    case Manikin::ALL_POINTS:
      return true;
    case Manikin::ACTIVE_POINTS:
      return point.getActivity() == IBodyPoint::ACTIVE;
    case Manikin::INACTIVE_POINTS:
      return point.getActivity() == IBodyPoint::INACTIVE;
    case Manikin::NAMED_POINTS:
      return !manikin.getAllNames(point.getName()).empty();
  }
  return false;
}

// Calls `visit` with each point of kind T of the named attached objects (in
// the order of `objects`; unknown names skipped).
template <class T, class Visit>
void forAttachedPoints(KorvelManikin& manikin, const std::vector<std::string>& objects,
                       Visit&& visit) {
  for (const std::string& name : objects) {
    AttachedObject* object = manikin.findAttachedObject(name);
    if (!object) continue;
    for (auto it = object->begin<T>(); it != object->end<T>(); ++it) visit(*it);
  }
}

// Appends the points of kind T (facade F) of the named attached objects
// that pass `mode`; reserves for all of them first.
template <class T, class F>
long appendFiltered(KorvelManikin& manikin, const std::vector<std::string>& objects,
                    std::vector<F>& out, Manikin::SkinPointMode mode) {
  long all = 0;
  forAttachedPoints<T>(manikin, objects, [&](T&) { ++all; });
  out.reserve(out.size() + all);
  forAttachedPoints<T>(manikin, objects, [&](T& point) {
    if (passes(manikin, point, mode)) out.emplace_back(&point, false);
  });
  return static_cast<long>(out.size());
}

template <class T>
long countFiltered(KorvelManikin& manikin, const std::vector<std::string>& objects,
                   Manikin::SkinPointMode mode) {
  long count = 0;
  forAttachedPoints<T>(manikin, objects, [&](T& point) {
    if (passes(manikin, point, mode)) ++count;
  });
  return count;
}

// Appends the elements of kind T of the inner model, then (`Attached`) those
// of the named attached objects, counting first.
template <class T, class Attached, class F>
long appendInnerThenAttached(KorvelManikin& manikin, const std::vector<std::string>& objects,
                             std::vector<F>& out) {
  NSModelFoundation::InnerModel& inner = manikin.getInnerModel();
  long count = countRange(inner.begin<T>(), inner.end<T>());
  forAttachedPoints<Attached>(manikin, objects, [&](Attached&) { ++count; });
  out.reserve(out.size() + count);
  for (auto it = inner.begin<T>(); it != inner.end<T>(); ++it) out.emplace_back(&*it, false);
  forAttachedPoints<Attached>(manikin, objects,
                              [&](Attached& point) { out.emplace_back(&point, false); });
  return static_cast<long>(out.size());
}

}  // namespace

void Manikin::destroy() {
  guarded([&] {
    KorvelManikin* manikin = manikin_.get();
    if (!manikin) return;
    if (pp::RestrSet* set = taskOf(*manikin)) set->detachManikin(manikin);
    delete manikin;
    manikin_.set(nullptr);
  });
}

void Manikin::setName(const std::string& name) {
  guarded([&] { manikin_.get()->setName(name); });
}

void Manikin::setLanguage(const std::string& language) {
  guarded([&] { KorvelManikin::setLanguage(language); });
}

IInnerModel Manikin::getInnerModel() {
  return guarded([&] { return IInnerModel(&manikin_.get()->getInnerModel(), false); });
}

IBodyMeasureAdmin Manikin::getBMAdmin() {
  return guarded([&] { return IBodyMeasureAdmin(&manikin_.get()->getBMAdmin(), false); });
}

Task Manikin::getTask() {
  return guarded([&] { return Task(&requireTask(*manikin_.get()), false); });
}

std::string Manikin::getPostureModel() const {
  return guarded([&] {
    const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
        manikin_.get()->getAttrList().findAttribute(NSModelFoundation::kAttrPostureModel));
    return attribute ? attribute->get() : std::string();
  });
}

IPosturePrediction Manikin::createPosturePrediction() const {
  return guarded([&] {
    pp::RestrSet& task = requireTask(*manikin_.get());
    const std::string name = getPostureModel();
    NSCommonCode::PostureModel* model =
        name.empty() ? nullptr : NSCommonCode::PostureModel::find(name);
    if (auto* force = dynamic_cast<NSCommonCode::ForceBasedPostureModel*>(model)) {
      force->readParameters();
      force->collectForceCouplings(task);
    }
    return IPosturePrediction(new pp::PosturePrediction(&task, model), false);
  });
}

IBodyPoint Manikin::findBodyPoint(const std::string& name) {
  return guarded([&] { return IBodyPoint(manikin_.get()->find<BodyPoint>(name), false); });
}

BodyPart Manikin::findBodyPart(const std::string& name) {
  return guarded([&] { return BodyPart(manikin_.get()->find<SimpleBodyPart>(name), false); });
}

IJoint Manikin::findJoint(const std::string& name) {
  return guarded(
      [&] { return IJoint(manikin_.get()->find<NSModelFoundation::Joint>(name), false); });
}

ISkinPoint Manikin::findSkinPoint(const std::string& name) {
  return guarded([&] {
    return ISkinPoint(manikin_.get()->find<NSCommonCode::NSSkin::SkinPoint>(name), false);
  });
}

IRefPoint Manikin::findRefPoint(const std::string& name) {
  return guarded([&] {
    return IRefPoint(manikin_.get()->find<NSCommonCode::NSRefPoint::RefPoint>(name), false);
  });
}

IManSurf Manikin::findManSurf(const std::string& name) {
  return guarded([&] { return IManSurf(manikin_.get()->findManSurf(name), false); });
}

ISkinSlice Manikin::findSkinSlice(const std::string& name) {
  return guarded([&] {
    for (AttachedObject* object : manikin_.get()->getAttachedObjects()) {
      if (auto* skin = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) {
        return ISkinSlice(skin->findSlice(name), false);
      }
    }
    return ISkinSlice(nullptr, false);
  });
}

IRenderable Manikin::findRenderable(const std::string& name) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    if (name == NSModelFoundation::BasicManikin::kInnerModelOwner) {
      return IRenderable(&manikin.getInnerModel(), false);
    }
    if (AttachedObject* object = manikin.findAttachedObject(name)) {
      return IRenderable(object, false);
    }
    return IRenderable(manikin.attachExternalObject(name), false);
  });
}

bool Manikin::belongsToManikin(const BodyPart& part) const {
  return guarded(
      [&] { return part.isValid() && manikin_.get()->belongsToManikin(*part.getObject()); });
}

bool Manikin::belongsToManikin(const IBodyPoint& point) const {
  return guarded([&] {
    return point.isValid() && manikin_.get()->belongsToManikin(point.getObject()->getParent());
  });
}

long Manikin::getListOfSimpleBodyParts(std::vector<BodyPart>& out) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    out.reserve(out.size() +
                countRange(manikin.begin<SimpleBodyPart>(), manikin.end<SimpleBodyPart>()));
    for (auto it = manikin.begin<SimpleBodyPart>(); it != manikin.end<SimpleBodyPart>(); ++it) {
      out.emplace_back(&*it, false);
    }
    return static_cast<long>(out.size());
  });
}

long Manikin::getListOfSkeletonPoints(const std::vector<std::string>& objects,
                                      std::vector<IBodyPoint>& out) {
  return guarded([&] {
    return appendInnerThenAttached<NSModelFoundation::SkeletonPoint, BodyPoint>(*manikin_.get(),
                                                                                objects, out);
  });
}

long Manikin::getListOfJoints(const std::vector<std::string>& objects, std::vector<IJoint>& out) {
  return guarded([&] {
    return appendInnerThenAttached<NSModelFoundation::Joint, NSModelFoundation::Joint>(
        *manikin_.get(), objects, out);
  });
}

long Manikin::getListOfBodyPoints(const std::vector<std::string>& objects,
                                  std::vector<IBodyPoint>& out, SkinPointMode mode) {
  return guarded([&] { return appendFiltered<BodyPoint>(*manikin_.get(), objects, out, mode); });
}

long Manikin::getListOfSkinPoints(const std::vector<std::string>& objects,
                                  std::vector<ISkinPoint>& out, SkinPointMode mode) {
  return guarded([&] {
    return appendFiltered<NSCommonCode::NSSkin::SkinPoint>(*manikin_.get(), objects, out, mode);
  });
}

long Manikin::getNumOfBodyPoints(const std::vector<std::string>& objects, SkinPointMode mode) {
  return guarded([&] { return countFiltered<BodyPoint>(*manikin_.get(), objects, mode); });
}

long Manikin::getNumOfSkinPoints(const std::vector<std::string>& objects, SkinPointMode mode) {
  return guarded([&] {
    return countFiltered<NSCommonCode::NSSkin::SkinPoint>(*manikin_.get(), objects, mode);
  });
}

long Manikin::getListOfTamberPoints(std::vector<ITamberPoint>& out) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    if (!manikin.findAttachedObject(kTamberContainer)) {
      throw InterfaceException(InterfaceException::NO_MAPPING, "TamberPointContainer not found");
    }
    const std::size_t before = out.size();
    appendFiltered<TamberPoint>(manikin, {kTamberContainer}, out, ALL_POINTS);
    return static_cast<long>(out.size() - before);
  });
}

long Manikin::getListOfRenderables(std::vector<IRenderable>& out) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    const auto& attached = manikin.getAttachedObjects();
    out.reserve(out.size() + 1 + attached.size());
    out.emplace_back(&manikin.getInnerModel(), false);
    for (AttachedObject* object : attached) out.emplace_back(object, false);
    return static_cast<long>(out.size());
  });
}

std::vector<IManSurf> Manikin::getManSurfs(const BodyPart& part) {
  return guarded([&] {
    std::vector<IManSurf> surfaces;
    KorvelManikin& manikin = *manikin_.get();
    for (auto it = manikin.begin<SurfDescr>(); it != manikin.end<SurfDescr>(); ++it) {
      if (it->getParent() == part.getObject()) surfaces.emplace_back(&*it, false);
    }
    return surfaces;
  });
}

void Manikin::getActiveBodyPoints(std::vector<IBodyPoint>& out) {
  guarded([&] {
    const std::vector<BodyPoint*> points = manikin_.get()->getActiveBodyPoints();
    out.reserve(out.size() + points.size());
    for (BodyPoint* point : points) out.emplace_back(point, false);
  });
}

std::vector<std::string> Manikin::getAllNames(const std::string& generic_name) const {
  return guarded([&] { return manikin_.get()->getAllNames(generic_name); });
}

void Manikin::getUserDefNames(std::map<std::string, std::string>& out) const {
  guarded([&] { out = manikin_.get()->getUserDefNames(); });
}

bool Manikin::isSymDOFInverted(const std::string& dof_name) const {
  return guarded([&] {
    const KorvelManikin& manikin = *manikin_.get();
    const auto* info = manikin.findSymmetryInfo<DegreeOfFreedom>(dof_name);
    if (!info) return false;
    return info->isRangeInvertedForSymmetricItem(manikin.findRef<DegreeOfFreedom>(dof_name));
  });
}

std::string Manikin::findSymmetricalObject(const std::string& name) const {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    if (const BodyPoint* point = manikin.find<BodyPoint>(name)) {
      if (const auto* info = manikin.findSymmetryInfo<BodyPoint>(name)) {
        if (const BodyPoint* mirror = info->findSymmetricItem(*point)) return mirror->getName();
      }
    }
    if (manikin.find<NSModelFoundation::AbstractBodyPart>(name)) {
      if (const auto* mirror =
              manikin.findSymmetricItem<NSModelFoundation::AbstractBodyPart>(name)) {
        return mirror->getName();
      }
    }
    if (const DegreeOfFreedom* dof = manikin.find<DegreeOfFreedom>(name)) {
      if (const auto* info = manikin.findSymmetryInfo<DegreeOfFreedom>(name)) {
        if (const DegreeOfFreedom* mirror = info->findSymmetricItem(*dof)) return mirror->getName();
      }
    }
    return std::string();
  });
}

void Manikin::setStringAttribute(const std::string& name, const std::string& value) {
  guarded([&] {
    auto attribute = std::make_unique<NSModelFoundation::StringAttr>(kCallerPrefix + name, value);
    manikin_.get()->getAttrList().addAttribute(attribute.get(), true);
    attribute.release();
  });
}

std::string Manikin::getStringAttribute(const std::string& name) const {
  return guarded([&] {
    const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
        manikin_.get()->getAttrList().findAttribute(kCallerPrefix + name));
    if (!attribute) throw InterfaceException(InterfaceException::MB_ATTRIBUTE_MISSING, name);
    return attribute->get();
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
