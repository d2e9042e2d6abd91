// The mirror items of the sliced skin's points and scale degrees of freedom.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;

namespace {

// The text after the last "_" as a number (read as "%d" reads it); false
// when there is no "_" or no number there.
bool lastNumber(const std::string& name, long& number) {
  const std::string::size_type last = name.rfind('_');
  if (last == std::string::npos) return false;
  const char* text = name.c_str() + last + 1;
  char* end = nullptr;
  number = std::strtol(text, &end, 10);
  return end != text;
}

}  // namespace

std::string SlicedSkin::SkinSymInfo::symmetricDOFName(const std::string& name) const {
  const auto& pairs = skin_->getExplicitSymmetry();
  auto entry = pairs.find(name);
  if (entry != pairs.end()) return entry->second;
  const std::string::size_type first = name.find('_');
  // A name that starts with "_" has no side letter either.
  if (first == std::string::npos) return "";
  std::string result = name;
  bool side = false;
  if (first > 0 && (name[first - 1] == 'L' || name[first - 1] == 'R')) {
    result[first - 1] = name[first - 1] == 'L' ? 'R' : 'L';
    side = true;
  }
  const std::string::size_type dash = name.rfind('-');
  if (dash == std::string::npos) return "";
  const std::string suffix = name.substr(dash + 1);
  if (suffix == "posZ" || suffix == "negZ") {
    result = result.substr(0, dash + 1) + (suffix == "posZ" ? "negZ" : "posZ");
  } else if (!side) {
    return "";
  }
  return result;
}

std::string SlicedSkin::SkinSymInfo::symmetricPointName(const BodyPoint& point) const {
  const std::string& name = point.getName();
  const auto& pairs = skin_->getExplicitSymmetry();
  auto entry = pairs.find(name);
  if (entry != pairs.end()) return entry->first == entry->second ? "" : entry->second;

  if (const NSModelFoundation::SimpleBodyPart* part = point.getParentPtr()) {
    if (const auto* mirror =
            skin_->getManikin().findSymmetricItem<NSModelFoundation::SimpleBodyPart>(
                part->getName())) {
      const std::string::size_type first = name.find('_');
      if (first == std::string::npos) return "";
      return mirror->getName() + name.substr(first);
    }
  }
  const auto* slice_point = dynamic_cast<const SkinSlicePoint*>(&point);
  if (!slice_point || !slice_point->getSlicePtr()) return "";
  const SkinSlice& slice = *slice_point->getSlicePtr();
  const std::string::size_type last = name.rfind('_');
  if (last == std::string::npos) return "";
  auto partner = pairs.find(slice.getName());
  if (partner != pairs.end()) return partner->second + name.substr(last);
  // The slice is its own mirror: point 1 (and point n/2 + 1 of an even
  // ring) lie on the plane of symmetry; k pairs with n − k + 2.
  long k = 0;
  if (!lastNumber(name, k)) return "";
  const long n = slice.getNumOfSkinPoints();
  // A number outside the ring has no partner either.
  if (k < 1 || k > n || k == 1 || (n % 2 == 0 && k == n / 2 + 1)) return "";
  return name.substr(0, last + 1) + std::to_string(n - k + 2);
}

const DegreeOfFreedom* SlicedSkin::SkinSymInfo::findSymmetricItem(
    const DegreeOfFreedom& dof) const {
  const std::string name = symmetricDOFName(dof.getName());
  return name.empty() ? nullptr : skin_->find<DegreeOfFreedom>(name);
}

DegreeOfFreedom* SlicedSkin::SkinSymInfo::findSymmetricItem(DegreeOfFreedom& dof) const {
  return const_cast<DegreeOfFreedom*>(findSymmetricItem(static_cast<const DegreeOfFreedom&>(dof)));
}

const BodyPoint* SlicedSkin::SkinSymInfo::findSymmetricItem(const BodyPoint& point) const {
  const std::string name = symmetricPointName(point);
  return name.empty() ? nullptr
                      : skin_->find<BodyPoint>(NSModelFoundation::BodyObject::localName(name));
}

BodyPoint* SlicedSkin::SkinSymInfo::findSymmetricItem(BodyPoint& point) const {
  return const_cast<BodyPoint*>(findSymmetricItem(static_cast<const BodyPoint&>(point)));
}

SlicedSkin::SkinSymInfo* SlicedSkin::SkinSymInfo::clone() const {
  std::cout << "Method "
            << "SlicedSkin::SkinSymInfo"
            << "::"
            << "clone"
            << " not yet implemented in file "
            << "sliced_skin_sym_info.cpp"
            << ", line " << __LINE__ << std::endl;
  return nullptr;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
