/*
 * Turns one element of the definition file into a collision solid tied to a body part. The factory
 * sets the thread's reading context through a ContextGuard, and the registry then calls create(),
 * whose constructor runs getInfo(). That reads both ends with readEnd(), which looks up named
 * points in world coordinates through resolvePoint(), and then moves the two end points into the
 * parent's frame. The context must be set before an element is evaluated; the finished object no
 * longer consults it.
 */
#include "ngkernel/common_code/collision/korvel_cd_approx.h"

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {

using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SlicedSkin;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::IModelNode;

namespace {

const char kSource[] = "KorvelCDApprox";

// Built during static initialisation; it ties the element name to create(), which is how the
// factory's registry call gets here.
const NSModelFoundation::RegisterStorable kRegisterKorvelCDApprox("KorvelCDApprox",
                                                                  &KorvelCDApprox::create,
                                                                  typeid(KorvelCDApprox));

// The reading context, one per thread: one reader at a time on a thread.
struct Context {
  // Both pointers are borrowed, so the manikin and the skin must outlive the reading; null means
  // not set.
  const BasicManikin* manikin = nullptr;
  const SlicedSkin* skin = nullptr;
};

Context& context() {
  // Each thread has its own pair, so a context set on one thread reads as null on another.
  thread_local Context c;
  return c;
}

// The fallback counts only for an absent attribute; a written 0 is used as it stands.
double factorOf(const IModelNode& node, const std::string& name, double fallback) {
  return node.attributeExists(name) ? node.getDoubleAttribute(name) : fallback;
}

// One end ("Start" or "End"): its three radii, then its point.
void readEnd(const IModelNode& node, const std::string& end, double radii[3], Point3d& point) {
  static const char* const kAxes[3] = {"X", "Y", "Z"};
  Point3d sum(0, 0, 0);
  for (int axis = 0; axis < 3; ++axis) {
    // For the start's x axis this gives StartRadiusX1 and StartRadiusX2, while the factor is named
    // StartXFactor, without "Radius".
    const std::string radius = end + "Radius" + kAxes[axis];
    const Point3d p1 = KorvelCDApprox::resolvePoint(node.getStringAttribute(radius + "1"));
    const Point3d p2 = KorvelCDApprox::resolvePoint(node.getStringAttribute(radius + "2"));
    const double factor = factorOf(node, end + kAxes[axis] + "Factor", 1);
    // The two points span a diameter, hence the half: 80 apart with a factor of 1.2 gives a radius
    // of 48.
    radii[axis] = dist(p1, p2) * factor * 0.5;
    sum += p1 + p2;
  }
  // Point1 alone decides the case; once it is present, Point2 is read as well.
  if (node.attributeExists(end + "Point1")) {
    const Point3d p1 = KorvelCDApprox::resolvePoint(node.getStringAttribute(end + "Point1"));
    const Point3d p2 = KorvelCDApprox::resolvePoint(node.getStringAttribute(end + "Point2"));
    const double f = factorOf(node, end + "Factor", 0.5);
    // The factor is the weight of p1: 0.25 takes a quarter of p1 and three quarters of p2, and 1
    // lands on p1.
    point = f * p1 + (1 - f) * p2;
  } else {
    point = sum / 6.0;
  }
}

}  // namespace

KorvelCDApprox::ContextGuard::ContextGuard(const BasicManikin* manikin, const SlicedSkin* skin) {
  setContext(manikin, skin);
}

// Clears the context instead of putting back an earlier one, so after a nested guard ends the
// outer one's context is gone too.
KorvelCDApprox::ContextGuard::~ContextGuard() { setContext(nullptr, nullptr); }

KorvelCDApprox::KorvelCDApprox(const IModelNode& node, const std::string& /*prefix*/)
    : KorvelCDApprox(getInfo(node)) {}

KorvelCDApprox::KorvelCDApprox(const CDInfo& info)
    : Storable("", ""),
      CollisionDetectApproximation(info.start, info.end, info.start_rx, info.start_ry,
                                   info.start_rz, info.end_rx, info.end_ry, info.end_rz,
                                   info.parent, info.description) {}

NSModelFoundation::Storable* KorvelCDApprox::create(const IModelNode& node,
                                                    const std::string& prefix) {
  return new KorvelCDApprox(node, prefix);
}

void KorvelCDApprox::save(NSModelFoundation::OModelNode& /*node*/,
                          NSModelFoundation::OModelNode::SaveType /*type*/,
                          bool /*qualified*/) const {
  throw KorvelException(kSource, __LINE__, 70, "save");
}

void KorvelCDApprox::restore(const IModelNode& /*node*/) {
  throw KorvelException(kSource, __LINE__, 70, "restore");
}

KorvelCDApprox::CDInfo KorvelCDApprox::getInfo(const IModelNode& node) {
  const BasicManikin* manikin = context().manikin;
  // The parent is looked up in the manikin, so it is required even if every point is a slice
  // centre.
  if (!manikin) throw KorvelException(kSource, __LINE__, 72, "");
  CDInfo info;
  double start_radii[3];
  double end_radii[3];
  Point3d start;
  Point3d end;
  readEnd(node, "Start", start_radii, start);
  readEnd(node, "End", end_radii, end);
  const NSModelFoundation::SimpleBodyPart& parent =
      manikin->findRef<NSModelFoundation::SimpleBodyPart>(node.getStringAttribute("Parent"));
  // Local to the parent from now on, so that the solid follows it.
  const Matrix3x4 to_local = parent.getCoordSys().inverse();
  info.start = to_local * start;
  info.end = to_local * end;
  // Radii are lengths and are copied as measured; only the end points change frame.
  info.start_rx = start_radii[0];
  info.start_ry = start_radii[1];
  info.start_rz = start_radii[2];
  info.end_rx = end_radii[0];
  info.end_ry = end_radii[1];
  info.end_rz = end_radii[2];
  info.parent = &parent;
  if (node.attributeExists("Description"))
    info.description = node.getStringAttribute("Description");
  return info;
}

Point3d KorvelCDApprox::resolvePoint(const std::string& name) {
  const Context& c = context();
  const std::string::size_type at = name.find("Center");
  // "Center" is searched for anywhere in the name and whatever precedes it is ignored; the 6 below
  // is its length, so "CenterAB" looks up slice "AB".
  if (at != std::string::npos) {
    if (!c.skin) throw KorvelException(kSource, __LINE__, 72, name);
    const std::string slice_name = name.substr(at + 6);
    const SkinSlice* slice = c.skin->findSlice(slice_name);
    if (!slice) throw KorvelException(kSource, __LINE__, 111, slice_name);
    return slice->getCenter().getWorldCoordinates();
  }
  if (!c.manikin) throw KorvelException(kSource, __LINE__, 72, name);
  return c.manikin->findRef<NSModelFoundation::BodyPoint>(name).getWorldCoordinates();
}

void KorvelCDApprox::setContext(const BasicManikin* manikin, const SlicedSkin* skin) {
  context().manikin = manikin;
  context().skin = skin;
}

const BasicManikin* KorvelCDApprox::getContextManikin() { return context().manikin; }

const SlicedSkin* KorvelCDApprox::getContextSkin() { return context().skin; }

}  // namespace NSKorvel
