#include "ngkernel/common_code/skin/sliced_skin_body_part_volume.h"

#include <cmath>
#include <memory>
#include <new>
#include <typeinfo>

#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::Storable;

namespace {

const NSModelFoundation::RegisterStorable kRegisterSlicedSkinBodyPartVolume(
    SlicedSkinBodyPartVolume::getClassName(), &SlicedSkinBodyPartVolume::create,
    typeid(SlicedSkinBodyPartVolume));

const char kModule[] = "SlicedSkinBodyPartVolume";

[[noreturn]] void fail(int line, int code, const std::string& info) {
  throw MassCalculationException(kModule, line, code, info);
}

}  // namespace

SlicedSkinBodyPartVolume::SlicedSkinBodyPartVolume(const IModelNode& node, const std::string& name)
    : BodyPartVolume(node.getBaseClassNode(BodyPartVolume::getClassName()), name) {
  for (const IModelNode& segment : node.getMemberNodes("VolumeSegment")) {
    const std::list<IModelNode> slices = segment.getMemberNodes("Slice");
    if (slices.size() != 2) fail(__LINE__, 21, segmentInfo());
    SliceCorners a, b;
    SlicePointInfo ca, cb;
    getSlice(slices.front(), a, ca);
    getSlice(slices.back(), b, cb);
    if (a.empty() || a.size() != b.size() || a.size() < 3) fail(__LINE__, 20, segmentInfo());
    createSimplicesBetweenSlices(a, ca, b, cb);
  }
}

SlicedSkinBodyPartVolume::SlicedSkinBodyPartVolume(SimpleBodyPart& part, const std::string& name)
    : BodyPartVolume(part, name) {}

SlicedSkinBodyPartVolume::~SlicedSkinBodyPartVolume() = default;

Storable* SlicedSkinBodyPartVolume::create(const IModelNode& node, const std::string& name) {
  return new SlicedSkinBodyPartVolume(node, name);
}

void SlicedSkinBodyPartVolume::save(OModelNode&, OModelNode::SaveType, bool) const {}

void SlicedSkinBodyPartVolume::restore(const IModelNode&) { fail(__LINE__, 2, ""); }

// ------------------------------------------------------------------ reading

void SlicedSkinBodyPartVolume::getSlice(const IModelNode& node, SliceCorners& corners,
                                        SlicePointInfo& centre) const {
  const std::string type = node.getStringAttribute("Type");
  if (type != "keep" && type != "artificial") fail(__LINE__, 22, type);
  const SlicedSkin* skin = getManikin().find<SlicedSkin>("");
  if (!skin) fail(__LINE__, 28, "");
  corners.clear();
  if (type == "keep") {
    const std::string name = node.getStringAttribute("Name");
    const SkinSlice* slice = skin->findSlice(name);
    if (!slice) fail(__LINE__, 12, name);
    centre = SlicePointInfo();
    centre.type = "keep";
    centre.point = &slice->getCenter();
    for (SkinSlicePoint* point : slice->getPoints()) {
      SlicePointInfo corner;
      corner.type = "keep";
      corner.point = point;
      corners.push_back(corner);
    }
    return;
  }
  centre = readCorner(node.getMemberNode("SliceCenter"), true);
  for (const IModelNode& vertex : node.getMemberNodes("SliceVertex")) {
    corners.push_back(readCorner(vertex, false));
  }
}

// One "SliceCenter" or "SliceVertex".  A kept centre is the centre point of
// a slice (every slice has one), named by the text after the first
// "Center" of "Vertex".
SlicedSkinBodyPartVolume::SlicePointInfo SlicedSkinBodyPartVolume::readCorner(
    const IModelNode& node, bool centre) const {
  const SlicedSkin& skin = *getManikin().find<SlicedSkin>("");
  auto skinPoint = [&skin](const std::string& name) -> BodyPoint* {
    SkinSlicePoint* point = skin.findSkinPoint(name);
    if (!point) fail(__LINE__, 16, name);
    return point;
  };
  SlicePointInfo corner;
  corner.type = node.getStringAttribute("Type");
  if (corner.type == "keep") {
    std::string name = node.getStringAttribute("Vertex");
    if (centre) {
      const std::size_t at = name.find("Center");
      if (at != std::string::npos) name = name.substr(at + 6);
      const SkinSlice* slice = skin.findSlice(name);
      if (!slice) fail(__LINE__, 12, name);
      corner.point = &slice->getCenter();
    } else {
      corner.point = skinPoint(name);
    }
  } else if (corner.type == "interpolate") {
    corner.vertex1 = skinPoint(node.getStringAttribute("Vertex1"));
    corner.vertex2 = skinPoint(node.getStringAttribute("Vertex2"));
    corner.weight = node.getDoubleAttribute("Weight");
  } else {
    fail(__LINE__, 23, corner.type);
  }
  return corner;
}

// ------------------------------------------------------------- tetrahedra

void SlicedSkinBodyPartVolume::createSimplicesBetweenSlices(const SliceCorners& a,
                                                            const SlicePointInfo& ca,
                                                            const SliceCorners& b,
                                                            const SlicePointInfo& cb) {
  const std::size_t n = a.size();
  const double angle = 2.0 * M_PI / static_cast<double>(n);
  const double weight = angle / std::sin(angle);
  // Two slots per slice; the slot that takes the next ring corner
  // alternates, so that each wedge's first tetrahedron holds the corner
  // shared with the previous wedge in the same role.
  const SlicePointInfo* slot_a[2] = {&a[0], nullptr};
  const SlicePointInfo* slot_b[2] = {&b[0], nullptr};
  int s = 1;
  auto wedge = [&]() {
    buildSimplex(*slot_a[0], ca, *slot_a[1], *slot_b[0], weight);
    buildSimplex(*slot_b[1], ca, *slot_b[0], *slot_a[1], weight);
    buildSimplex(cb, ca, *slot_b[0], *slot_b[1], weight);
  };
  for (std::size_t i = 1; i < n; ++i) {
    slot_a[s] = &a[i];
    slot_b[s] = &b[i];
    wedge();
    s = 1 - s;
  }
  slot_a[s] = &a[0];
  slot_b[s] = &b[0];
  wedge();
}

void SlicedSkinBodyPartVolume::insertPoint(
    const SlicePointInfo& corner, std::vector<BodyPoint*>& plain,
    std::vector<InterpolatedSimplex3::IPointInfo>& interpolated) {
  if (corner.type == "interpolate") {
    InterpolatedSimplex3::IPointInfo info;
    info.first = corner.vertex1;
    info.second = corner.vertex2;
    info.weight = corner.weight;
    interpolated.push_back(info);
  } else {
    plain.push_back(corner.point);
  }
}

void SlicedSkinBodyPartVolume::buildSimplex(const SlicePointInfo& c1, const SlicePointInfo& c2,
                                            const SlicePointInfo& c3, const SlicePointInfo& c4,
                                            double weight) {
  try {
    std::vector<BodyPoint*> plain;
    std::vector<InterpolatedSimplex3::IPointInfo> interpolated;
    for (const SlicePointInfo* corner : {&c1, &c2, &c3, &c4}) {
      insertPoint(*corner, plain, interpolated);
    }
    std::unique_ptr<ISimplex3> simplex;
    if (interpolated.empty()) {
      simplex.reset(new Simplex3(plain[0], plain[1], plain[2], plain[3]));
    } else {
      simplex.reset(new InterpolatedSimplex3(interpolated, plain));
    }
    // The weight first: a tetrahedron the base holds always has one.
    simplexWeights[simplex.get()] = weight;
    try {
      built_.emplace_back(simplex.get(), weight);
      addSimplex(simplex.get());
    } catch (...) {
      simplexWeights.erase(simplex.get());
      if (!built_.empty() && built_.back().first == simplex.get()) built_.pop_back();
      throw;
    }
    simplex.release();
  } catch (const std::bad_alloc&) {
    fail(__LINE__, 6, "");
  }
}

// -------------------------------------------------------------------- mass

double SlicedSkinBodyPartVolume::getSimplexWeight(const ISimplex3* simplex) const {
  const auto it = simplexWeights.find(simplex);
  return it == simplexWeights.end() ? 0.0 : it->second;
}

double SlicedSkinBodyPartVolume::getMass() const {
  double sum = 0.0;
  std::size_t i = 0;
  for (const ISimplex3* simplex : simplices()) {
    double weight;
    if (i < built_.size() && built_[i].first == simplex) {
      weight = built_[i].second;
    } else {
      const auto it = simplexWeights.find(simplex);
      if (it == simplexWeights.end()) fail(__LINE__, 26, "");
      weight = it->second;
    }
    ++i;
    sum += simplex->getVolume() * weight;
  }
  return getMassDensity() * sum / 1000000.0;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
