/*
 * Builds the collision approximations for every sliced skin attached to a manikin. For each skin,
 * the slices are grouped by body part and sorted along the part's x axis, and neighbouring slices
 * are joined into solids. The manikin's definition file can exclude parts from this, name further
 * slice pairs and add fully explicit elements. All solids are then collected by parent and, unless
 * the caller asks for them unmerged, runs of them that lie nearly on one tapering line are
 * replaced by a single solid. Smart pointers own everything until the very end, so an exception on
 * the way frees what was built.
 */
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {

using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SlicedSkin;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::IModelNode;
using NSModelFoundation::SimpleBodyPart;

namespace {

const char kSource[] = "KorvelCDApproxFactory";

// The definition file of a system manikin; null for other manikins.
std::unique_ptr<NSModelFoundation::ModelFile> openDefinition(const BasicManikin& manikin) {
  const auto* korvel = dynamic_cast<const KorvelManikin*>(&manikin);
  // With null, the three readers below return empty results, so such a manikin gets only the
  // solids generated from its slices.
  if (!korvel) return nullptr;
  return std::make_unique<NSModelFoundation::ModelFile>(NSModelFoundation::PathMap::getFile(
      "MODEL_DEFINITION", korvel->getGender() + "_AddCDApprox.def"));
}

// Lists keyed by body part, in the order in which the parts first appear.
// The index only finds a part's list; nothing is ever ordered by address.
template <class Item>
class PartLists {
 public:
  // Creates an empty list for a new part. The reference it returns, like the pointer from find(),
  // is good only until a further part is added, because lists_ may then move its elements.
  std::vector<Item>& of(const SimpleBodyPart* part) {
    auto found = index_.find(part);
    if (found != index_.end()) return lists_[found->second].second;
    // The size before the append is the position the new list is about to take, which keeps index_
    // and lists_ in step.
    index_.emplace(part, lists_.size());
    lists_.emplace_back(part, std::vector<Item>());
    return lists_.back().second;
  }
  std::vector<Item>* find(const SimpleBodyPart* part) {
    auto found = index_.find(part);
    return found == index_.end() ? nullptr : &lists_[found->second].second;
  }
  std::vector<std::pair<const SimpleBodyPart*, std::vector<Item>>>& all() { return lists_; }

 private:
  std::vector<std::pair<const SimpleBodyPart*, std::vector<Item>>> lists_;
  std::unordered_map<const SimpleBodyPart*, std::size_t> index_;
};

// A slice with the local x of its centre in its body part's frame.
struct Station {
  const SkinSlice* slice;
  double x;
};

// Whether a ratio of radii lies in [0.8, 1.2]; a ratio that is not finite
// (a radius of 0) does not.
bool ratioInRange(double ratio) { return std::isfinite(ratio) && ratio >= 0.8 && ratio <= 1.2; }

}  // namespace

KorvelCDApproxFactory::ApproxList KorvelCDApproxFactory::createApproximations(
    const BasicManikin& manikin, bool unmerged) const {
  OwnedList owned;
  for (NSModelFoundation::AttachedObject* object : manikin.getAttachedObjects()) {
    if (const auto* skin = dynamic_cast<const SlicedSkin*>(object)) {
      createSkinApproximations(*skin, manikin, unmerged, owned);
    }
  }
  ApproxList result;
  // Reserving first means that push_back need not allocate once a pointer has been released, so
  // none can be lost there. From here on the raw pointers in the result carry the ownership.
  result.reserve(owned.size());
  for (std::unique_ptr<Approx>& approx : owned) result.push_back(approx.release());
  return result;
}

void KorvelCDApproxFactory::createSkinApproximations(const SlicedSkin& skin,
                                                     const BasicManikin& manikin, bool unmerged,
                                                     OwnedList& result) const {
  const std::set<std::string> explicit_parts = getBodyPartsForExplicitApproximation(manikin);

  PartLists<Station> stations;
  for (const SkinSlice* slice : skin.getSlices()) {
    const SimpleBodyPart* part = slice->getBodyPart();
    // Slices without a body part have no frame to sort in. Slices of an excluded part never become
    // stations, so neither the part itself nor a joint next to it gets a generated solid.
    if (!part || explicit_parts.count(part->getName())) continue;
    // Measured in the part's own frame, so the order along the part does not depend on the
    // manikin's posture.
    const Point3d local = part->getCoordSys().inverse() * slice->getCenter().getWorldCoordinates();
    stations.of(part).push_back({slice, local.x()});
  }
  // Equal x keeps the skin's order, so that equal stations connect alike on
  // every run.
  for (auto& entry : stations.all()) {
    std::stable_sort(entry.second.begin(), entry.second.end(),
                     [](const Station& a, const Station& b) { return a.x < b.x; });
  }

  PartLists<std::unique_ptr<Approx>> approximations;
  auto join = [&approximations](std::unique_ptr<Approx> approx) {
    // Files the solid under its own parent, which for a joint is the predecessor and not the part
    // being visited. Null, meaning that no sensible solid was possible, is dropped here.
    if (approx) approximations.of(approx->getParent()).push_back(std::move(approx));
  };
  for (auto& entry : stations.all()) {
    const std::vector<Station>& list = entry.second;
    if (list.empty()) continue;
    // Across the joint, from the predecessor's last slice.
    if (const SimpleBodyPart* predecessor = entry.first->getPredecessor()) {
      // find() and not of(): adding a list here would grow the container that the enclosing loop
      // is walking.
      const std::vector<Station>* before = stations.find(predecessor);
      if (before && !before->empty()) {
        join(createSliceApproximation(*before->back().slice, *list.front().slice));
      }
    }
    // Along the part: every slice of the previous station to this one.
    for (std::size_t j = 1; j < list.size(); ++j) {
      const double x_ref = list[j - 1].x;
      // Counts down from j - 1 to 0; testing before the decrement keeps the unsigned index from
      // wrapping. With x values 0, 10, 10 and 20, j = 3 joins both slices at 10 to the one at 20.
      for (std::size_t k = j; k-- > 0;) {
        if (std::fabs(list[k].x - x_ref) < 0.00001) {
          join(createSliceApproximation(*list[k].slice, *list[j].slice));
        }
      }
    }
  }
  // Solids from the file come after the generated ones, and the explicit elements last. Unmerged
  // lists keep this order, and the stable sort of the merge keeps it among equal start positions.
  for (std::unique_ptr<Approx>& approx : readSliceApproximations(skin, manikin)) {
    join(std::move(approx));
  }
  for (std::unique_ptr<Approx>& approx : readExplicitApproximations(skin, manikin)) {
    join(std::move(approx));
  }

  for (auto& entry : approximations.all()) {
    // File-defined solids take part in the merge as well, so an explicit element can be absorbed
    // into a longer solid.
    if (!unmerged) mergeApproximations(entry.second);
    for (std::unique_ptr<Approx>& approx : entry.second) result.push_back(std::move(approx));
  }
}

// Both ends are measured in the frame of the start slice's part, which also becomes the parent.
// Swapping the arguments across a joint would therefore attach the solid to the other part.
std::unique_ptr<KorvelCDApproxFactory::Approx> KorvelCDApproxFactory::createSliceApproximation(
    const SkinSlice& start, const SkinSlice& end) {
  const SimpleBodyPart* part = start.getBodyPart();
  const Matrix3x4 frame = part->getCoordSys();
  Point3d c1, c2;
  double ry1 = 0, rz1 = 0, ry2 = 0, rz2 = 0;
  getSliceExtent(start, frame, c1, ry1, rz1);
  getSliceExtent(end, frame, c2, ry2, rz2);
  const Vector3d v = c1 - c2;
  // Refuses a solid that runs mostly sideways to the x axis: an offset of (10, 25, 5) passes, (10,
  // 30, 5) does not. Equal x always ends here too, since any offset is at least 0.
  if (std::fabs(v.y()) >= 3 * std::fabs(v.x()) || std::fabs(v.z()) >= 3 * std::fabs(v.x())) {
    return nullptr;
  }
  const double rx = 0.5 * std::fabs(v.x());
  // The x radius is capped by half the length and by the end's own y and z radii. With centres 40
  // apart in x, radii 15 and 25 give 15, while radii 30 and 35 give 20.
  return std::make_unique<Approx>(c1, c2, std::min({rx, ry1, rz1}), ry1, rz1,
                                  std::min({rx, ry2, rz2}), ry2, rz2, part,
                                  start.getName() + "-" + end.getName());
}

// The centre is the middle of the points' bounding box along the world axes, not their mean, so
// unevenly spaced points do not pull it to one side. The radii are the largest distances from it
// along the frame's y and z axes. Without points the limits cancel out, leaving the world origin
// as centre and radii of 0.
void KorvelCDApproxFactory::getSliceExtent(const SkinSlice& slice, const Matrix3x4& frame,
                                           Point3d& centre, double& radius_y, double& radius_z) {
  const double big = std::numeric_limits<double>::max();
  double low[3] = {big, big, big};
  double high[3] = {-big, -big, -big};
  std::vector<Point3d> world;
  world.reserve(slice.getPoints().size());
  for (const auto* point : slice.getPoints()) {
    world.push_back(point->getWorldCoordinates());
    const double c[3] = {world.back().x(), world.back().y(), world.back().z()};
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], c[i]);
      high[i] = std::max(high[i], c[i]);
    }
  }
  const Point3d box_centre(0.5 * (low[0] + high[0]), 0.5 * (low[1] + high[1]),
                           0.5 * (low[2] + high[2]));
  const Matrix3x4 to_local = frame.inverse();
  radius_y = 0;
  radius_z = 0;
  for (const Point3d& p : world) {
    const Vector3d l = to_local * (p - box_centre);
    radius_y = std::max(radius_y, std::fabs(l.y()));
    radius_z = std::max(radius_z, std::fabs(l.z()));
  }
  centre = to_local * box_centre;
}

KorvelCDApproxFactory::OwnedList KorvelCDApproxFactory::readSliceApproximations(
    const SlicedSkin& skin, const BasicManikin& manikin) {
  OwnedList result;
  const std::unique_ptr<NSModelFoundation::ModelFile> file = openDefinition(manikin);
  if (!file) return result;
  for (const IModelNode& node : file->getTopNode().getMemberNodes("KorvelSliceCDApprox")) {
    const std::string start_name = node.getStringAttribute("startSlice");
    const std::string end_name = node.getStringAttribute("endSlice");
    const SkinSlice* start = skin.findSlice(start_name);
    // An unknown slice name ends the whole creation with an exception, whereas a pair that
    // createSliceApproximation() refuses is merely left out.
    if (!start) throw KorvelException(kSource, __LINE__, 70, start_name);
    const SkinSlice* end = skin.findSlice(end_name);
    if (!end) throw KorvelException(kSource, __LINE__, 70, end_name);
    if (std::unique_ptr<Approx> approx = createSliceApproximation(*start, *end)) {
      result.push_back(std::move(approx));
    }
  }
  return result;
}

KorvelCDApproxFactory::OwnedList KorvelCDApproxFactory::readExplicitApproximations(
    const SlicedSkin& skin, const BasicManikin& manikin) {
  OwnedList result;
  const std::unique_ptr<NSModelFoundation::ModelFile> file = openDefinition(manikin);
  if (!file) return result;
  const IModelNode top = file->getTopNode();
  // The context is process-wide: the guard clears it also when an element
  // fails, so that no later reader sees this manikin.
  KorvelCDApprox::ContextGuard context(&manikin, &skin);
  for (const IModelNode& node : top.getMemberNodes("KorvelCDApprox")) {
    // Creation by node name leads to KorvelCDApprox::create(), which reads the context, so the
    // guard must already stand.
    std::unique_ptr<NSModelFoundation::Storable> created(
        NSModelFoundation::SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
    auto* approx = dynamic_cast<Approx*>(created.get());
    if (!approx) throw KorvelException(kSource, __LINE__, 70, node.getNodeName());
    // Given up only after the type check, so an object of the wrong type is still deleted when the
    // exception leaves.
    created.release();
    result.emplace_back(approx);
  }
  return result;
}

std::set<std::string> KorvelCDApproxFactory::getBodyPartsForExplicitApproximation(
    const BasicManikin& manikin) {
  std::set<std::string> names;
  const std::unique_ptr<NSModelFoundation::ModelFile> file = openDefinition(manikin);
  if (!file) return names;
  for (const IModelNode& node : file->getTopNode().getMemberNodes("ExplicitBodyPart")) {
    names.insert(node.getStringAttribute("name"));
  }
  return names;
}

// Expects the solids of one parent, since start positions in different frames cannot be compared.
void KorvelCDApproxFactory::mergeApproximations(OwnedList& list) {
  if (list.size() < 2) return;
  std::stable_sort(list.begin(), list.end(),
                   [](const std::unique_ptr<Approx>& a, const std::unique_ptr<Approx>& b) {
                     return a->getStart().x() < b->getStart().x();
                   });
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    // Tries the longest run first: with four solids, 0 to 3, then 0 to 2, then 0 to 1. After a
    // success the list is shorter and the search goes on behind the merged solid, as every longer
    // run from the same start has already failed.
    for (std::size_t j = list.size() - 1; j > i; --j) {
      if (tryMerge(list, i, j)) break;
    }
  }
}

// Replaces the run from first to last by one solid from the head's start to the tail's end, if
// every end point in between lies close to that axis and matches its taper. On false the list is
// unchanged.
bool KorvelCDApproxFactory::tryMerge(OwnedList& list, std::size_t first, std::size_t last) {
  const Approx& head = *list[first];
  const Approx& tail = *list[last];
  for (std::size_t k = first + 1; k <= last; ++k) {
    if (list[k]->getParent() != head.getParent()) return false;
  }
  const Point3d p0 = head.getStart();
  const Point3d p1 = tail.getEnd();
  const Vector3d v = p1 - p0;
  const double vv = v * v;
  // Coinciding ends give no axis, and vv is a divisor below.
  if (vv == 0) return false;
  const double dy = tail.getEndRadius(1) - head.getStartRadius(1);
  const double dz = tail.getEndRadius(2) - head.getStartRadius(2);
  // One end point S with its y and z radii against the joining axis.
  auto fits = [&](const Point3d& s, double ry, double rz) {
    // u is the position of the foot of s on the axis, 0 at the head's start and 1 at the tail's
    // end.
    const double u = (v * (s - p0)) / vv;
    const Point3d x = p0 + u * v;
    if (dist(x, s) > 10) return false;
    // Compares the radius interpolated at u with the actual one. From 40 to 60 the middle gives
    // 50: an actual 45 passes with 1.11, an actual 40 fails with 1.25. A y or z radius of 0 at any
    // end prevents the merge.
    return ratioInRange((u * dy + head.getStartRadius(1)) / ry) &&
           ratioInRange((u * dz + head.getStartRadius(2)) / rz);
  };
  for (std::size_t k = first; k <= last; ++k) {
    const Approx& a = *list[k];
    if (!fits(a.getStart(), a.getStartRadius(1), a.getStartRadius(2))) return false;
    if (!fits(a.getEnd(), a.getEndRadius(1), a.getEndRadius(2))) return false;
  }
  // Must be built before the erase, because head and tail refer to objects that the next two
  // statements destroy.
  auto merged = std::make_unique<Approx>(p0, p1, head.getStartRadius(0), head.getStartRadius(1),
                                         head.getStartRadius(2), tail.getEndRadius(0),
                                         tail.getEndRadius(1), tail.getEndRadius(2),
                                         head.getParent(), head.getName() + tail.getName());
  // Removes the entries after first up to and including last; for 0 and 2 these are 1 and 2, and
  // slot 0 then takes the merged solid.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(first) + 1,
             list.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  list[first] = std::move(merged);
  return true;
}

}  // namespace NSKorvel
