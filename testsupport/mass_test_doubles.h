// Test doubles of the mass model and the body measures, registered with
// the save/restore registry by the test programs that include this header:
//
// - "DistanceBodyMeasure": a body measure that is the distance between two
//   named body points ("Point1", "Point2") in its measuring posture;
// - "BoxBodyPartVolume": a body-part volume made of the six tetrahedra of a
//   box given in its body part's scaled frame (corner "X", "Y", "Z", edges
//   "DX", "DY", "DZ"), so that its volume and centroid are exact; its mass
//   is density × volume / 10^6.
//
// Header only: used by the kernel's tests, which link the kernel library.
#ifndef KORVEL_TESTSUPPORT_MASS_TEST_DOUBLES_H
#define KORVEL_TESTSUPPORT_MASS_TEST_DOUBLES_H

#include <cmath>
#include <optional>
#include <string>
#include <typeinfo>

#include "base/vector.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/mass/i_simplex3.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace korvel_test {

class DistanceBodyMeasure : public NSCommonCode::BodyMeasureAdmin::BodyMeasure {
 public:
  DistanceBodyMeasure(const NSModelFoundation::IModelNode& node, const std::string& prefix)
      : BodyMeasure(node.getBaseClassNode("BodyMeasureAdmin::BodyMeasure"), prefix),
        first_(node.getStringAttribute("Point1")),
        second_(node.getStringAttribute("Point2")) {}
  DistanceBodyMeasure(const DistanceBodyMeasure& other) = default;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& prefix) {
    return new DistanceBodyMeasure(node, prefix);
  }

  double getValue(bool restorePosture) const override {
    NSModelFoundation::BasicManikin& manikin = getManikin();
    std::optional<NSModelFoundation::Posture> guard;
    if (restorePosture) guard.emplace(manikin, true);
    applyMeasurePosture();
    return dist(point(first_).getWorldCoordinates(), point(second_).getWorldCoordinates());
  }
  bool isValid() const override {
    return getManikin().find<NSModelFoundation::BodyPoint>(first_) &&
           getManikin().find<NSModelFoundation::BodyPoint>(second_);
  }
  BodyMeasure* clone() const override { return new DistanceBodyMeasure(*this); }

  // How often the value was taken, over all measures.
  inline static int evaluations = 0;

 private:
  const NSModelFoundation::BodyPoint& point(const std::string& name) const {
    ++evaluations;
    const NSModelFoundation::BodyPoint* found =
        getManikin().find<NSModelFoundation::BodyPoint>(name);
    if (!found) throw NSCommonCode::CommonCodeException("DistanceBodyMeasure", __LINE__, 9, "");
    return *found;
  }
  NSModelFoundation::DOFSet determineInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override {
    NSModelFoundation::DOFSet result = point(first_).getInfluencingDOFs(type);
    const NSModelFoundation::DOFSet other = point(second_).getInfluencingDOFs(type);
    result.insert(other.begin(), other.end());
    return result;
  }

  std::string first_;
  std::string second_;
};

// A tetrahedron over four points given in a body part's scaled frame.
class TetraSimplex : public NSCommonCode::ISimplex3 {
 public:
  TetraSimplex(const NSModelFoundation::SimpleBodyPart& part, const Point3d& a, const Point3d& b,
               const Point3d& c, const Point3d& d)
      : part_(part), local_{a, b, c, d} {}
  double getVolume() const override {
    Point3d w[4];
    world(w);
    const Vector3d u = w[1] - w[0], v = w[2] - w[0], t = w[3] - w[0];
    const double det = u.x() * (v.y() * t.z() - v.z() * t.y()) -
                       u.y() * (v.x() * t.z() - v.z() * t.x()) +
                       u.z() * (v.x() * t.y() - v.y() * t.x());
    return std::fabs(det) / 6.0;
  }
  Point3d getCenterOfGravity() const override {
    Point3d w[4];
    world(w);
    return (w[0] + w[1] + w[2] + w[3]) / 4.0;
  }
  TetraSimplex* clone() const override { return new TetraSimplex(*this); }

 private:
  void world(Point3d* w) const {
    const NSModelFoundation::CoordSys frame = part_.getScaledCoordSys();
    for (int k = 0; k < 4; ++k) w[k] = frame * local_[k];
  }
  const NSModelFoundation::SimpleBodyPart& part_;
  Point3d local_[4];
};

class BoxBodyPartVolume : public NSCommonCode::BodyPartVolume {
 public:
  BoxBodyPartVolume(const NSModelFoundation::IModelNode& node, const std::string& name)
      : BodyPartVolume(node, name) {
    const Point3d o(node.getDoubleAttribute("X"), node.getDoubleAttribute("Y"),
                    node.getDoubleAttribute("Z"));
    const double dx = node.getDoubleAttribute("DX"), dy = node.getDoubleAttribute("DY"),
                 dz = node.getDoubleAttribute("DZ");
    // Corner k has the offsets of its bits: 1 x, 2 y, 4 z.
    Point3d v[8];
    for (int k = 0; k < 8; ++k) {
      v[k] = o + Vector3d((k & 1) ? dx : 0, (k & 2) ? dy : 0, (k & 4) ? dz : 0);
    }
    // The six tetrahedra around the diagonal from corner 0 to corner 7.
    const int paths[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
    for (const auto& path : paths) {
      addSimplex(new TetraSimplex(getParent(), v[0], v[path[0]], v[path[1]], v[7]));
    }
  }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name) {
    return new BoxBodyPartVolume(node, name);
  }
  std::string getClassNameForObject() const override { return "BoxBodyPartVolume"; }
  // Volumes are read, never written.
  void save(NSModelFoundation::OModelNode&, NSModelFoundation::OModelNode::SaveType,
            bool) const override {}
  void restore(const NSModelFoundation::IModelNode&) override {}
  double getMass() const override { return getMassDensity() * getVolume() / 1e6; }
};

inline const NSModelFoundation::RegisterStorable kRegisterDistanceBodyMeasure(
    "DistanceBodyMeasure", &DistanceBodyMeasure::create, typeid(DistanceBodyMeasure));
inline const NSModelFoundation::RegisterStorable kRegisterBoxBodyPartVolume(
    "BoxBodyPartVolume", &BoxBodyPartVolume::create, typeid(BoxBodyPartVolume));

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_MASS_TEST_DOUBLES_H
