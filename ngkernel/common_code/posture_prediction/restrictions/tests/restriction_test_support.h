// Test doubles of the restriction tests: a restriction whose values and
// flags the test sets, a geometry-dependent restriction that records which
// per-target operation a target calls, an analytic parametrized surface and
// a target that is built on another archived object.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_RESTRICTION_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_RESTRICTION_TEST_SUPPORT_H

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace restriction_testing {

using namespace NSCommonCode::NSPosturePrediction;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

// The error number of the PosturePredictionException `f` throws (with its
// source), or 0.
inline std::pair<long, std::string> PPError(const std::function<void()>& f) {
  try {
    f();
  } catch (const PosturePredictionException& e) {
    return {e.getErrorNum(), e.getFile()};
  }
  return {0, ""};
}

// The model file of `object` in the storage form `method`.
inline std::string SaveToString(const NSModelFoundation::Storable& object,
                                NSModelFoundation::ModelFile::StoreMethod method) {
  std::string content;
  NSModelFoundation::ModelFile(content, NSModelFoundation::ModelFile::StringIO)
      .save(object, method);
  return content;
}

// A restriction with given values and bounds and no parameter keys
// (tolerance and scale 1).  `key` orders restrictions of this class;
// `fail_bind` makes updateManRef with a manikin throw.
class TestRestriction : public Restriction {
 public:
  explicit TestRestriction(ValueVector values = {}, BoundVector bounds = {}, int key = 0)
      : Restriction("", ""), values_(std::move(values)), bounds_(std::move(bounds)), key_(key) {
    ++alive;
  }
  TestRestriction(const IModelNode& node, const std::string&)
      : Restriction(node.getBaseClassNode("Restriction"), "", ""),
        key_(node.getIntAttribute("Key")),
        fail_bind_(node.attributeExists("FailBind")),
        fail_geom_(node.attributeExists("FailGeom")) {
    ++alive;
  }
  TestRestriction(const TestRestriction& other)
      : Restriction(other),
        values_(other.values_),
        bounds_(other.bounds_),
        derivatives_(other.derivatives_),
        key_(other.key_),
        fail_bind_(other.fail_bind_),
        fail_geom_(other.fail_geom_) {
    ++alive;
  }
  ~TestRestriction() override { --alive; }
  // The number of test restrictions in existence.
  inline static int alive = 0;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& name) {
    return new TestRestriction(node, name);
  }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    OModelNode own = node.createChild("TestRestriction", type);
    own.setAttribute("Key", key_);
    if (fail_bind_) own.setAttribute("FailBind", 1);
    Restriction::save(own, OModelNode::BaseClass, qualified);
  }
  void restore(const IModelNode& node) override {
    Restriction::restore(node.getBaseClassNode("Restriction"));
  }
  std::string getClassNameForObject() const override { return "TestRestriction"; }

  ValueVector getValues() const override { return values_; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return derivatives_; }
  BoundVector getBounds() const override { return bounds_; }
  int getNumOfValues() const override { return static_cast<int>(values_.size()); }
  DOFSet getInfluencingDOFs() const override { return {}; }
  TestRestriction* clone() const override { return new TestRestriction(*this); }
  bool lessThan(const Restriction& other) const override {
    const auto* o = dynamic_cast<const TestRestriction*>(&other);
    if (!o) return lessRestrOfDifferentTypes(other);
    if (key_ != o->key_) return key_ < o->key_;
    return lessBySerial(other);
  }
  bool isRelevantForLowerHalf() const override { return false; }
  void updateManRef(NSModelFoundation::BasicManikin* manikin) override {
    Restriction::updateManRef(manikin);
    bound_ = manikin;
    if (manikin && fail_bind_) {
      bound_ = nullptr;
      throw PosturePredictionException("TestRestriction", __LINE__, 99, "");
    }
  }

  void updateGeomRef() override {
    if (fail_geom_) throw PosturePredictionException("TestRestriction", __LINE__, 98, "");
  }

  void setFlags(bool man, bool geom) {
    setManConsistent(man);
    setGeomConsistent(geom);
  }
  using Restriction::isPartOfLowerHalf;
  void setFailBind(bool fail) { fail_bind_ = fail; }
  NSModelFoundation::BasicManikin* boundTo() const { return bound_; }
  int key() const { return key_; }

  ValueVector values_;
  BoundVector bounds_;
  DerivativeMap derivatives_;

 private:
  int key_ = 0;
  bool fail_bind_ = false;
  bool fail_geom_ = false;
  NSModelFoundation::BasicManikin* bound_ = nullptr;
};

inline const NSModelFoundation::RegisterStorable kRegisterTestRestriction("TestRestriction",
                                                                          &TestRestriction::create,
                                                                          typeid(TestRestriction));

// Records the per-target operation a target calls: its name and, for the
// derivatives, the number of degrees of freedom passed.
class RecordingGeomDep : public GeomDepRestriction {
 public:
  RecordingGeomDep(const std::string& point, const std::string& target)
      : GeomDepRestriction(point, target, "TA", "", "") {}
  RecordingGeomDep(const IModelNode& node, const std::string&)
      : GeomDepRestriction(node.getBaseClassNode("GeomDepRestriction"), "TA", "", "") {}
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& name) {
    return new RecordingGeomDep(node, name);
  }
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    OModelNode own = node.createChild("RecordingGeomDep", type);
    GeomDepRestriction::save(own, OModelNode::BaseClass, qualified);
  }
  void restore(const IModelNode& node) override {
    GeomDepRestriction::restore(node.getBaseClassNode("GeomDepRestriction"), "TA");
  }
  std::string getClassNameForObject() const override { return "RecordingGeomDep"; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  RecordingGeomDep* clone() const override { return new RecordingGeomDep(*this); }
  bool lessThan(const Restriction& other) const override {
    const auto* o = dynamic_cast<const RecordingGeomDep*>(&other);
    if (!o) return lessRestrOfDifferentTypes(other);
    const int c = compare(*o);
    return c != 0 ? c < 0 : lessBySerial(other);
  }
  std::pair<Point3d, Point3d> getDistPoints() const override { return {}; }

  using GeomDepRestriction::compare;
  using GeomDepRestriction::evalTargetObject;
  using GeomDepRestriction::evalTargetObjectDer;

  mutable std::vector<std::string> calls;

#define KORVEL_RECORD_SLOT(Class)                                                            \
  ValueVector getValuesFor##Class(const Class&) const override {                             \
    calls.push_back("values:" #Class);                                                       \
    return {1.0};                                                                            \
  }                                                                                          \
  DerivativeMap getDerivativesFor##Class(const Class&, const DOFSet& dofs) const override {  \
    calls.push_back("derivatives:" #Class + std::string(":") + std::to_string(dofs.size())); \
    return {};                                                                               \
  }
  KORVEL_RECORD_SLOT(Group)
  KORVEL_RECORD_SLOT(Face)
  KORVEL_RECORD_SLOT(CurveOnSurface)
  KORVEL_RECORD_SLOT(BSplineSurface)
  KORVEL_RECORD_SLOT(BSplineCurve)
  KORVEL_RECORD_SLOT(Plane)
  KORVEL_RECORD_SLOT(Arc)
  KORVEL_RECORD_SLOT(Polygon)
  KORVEL_RECORD_SLOT(LineSegment)
  KORVEL_RECORD_SLOT(BoundedLine)
  KORVEL_RECORD_SLOT(Line)
  KORVEL_RECORD_SLOT(Point)
#undef KORVEL_RECORD_SLOT
};

inline const NSModelFoundation::RegisterStorable kRegisterRecordingGeomDep(
    "RecordingGeomDep", &RecordingGeomDep::create, typeid(RecordingGeomDep));

// The surface (u, v) -> (u, v, u * v) over [0, 2] x [-1, 1], optionally
// built on another archived object (which it then names as sub-object).
class AnalyticSurface : public ParametrizedGeometryObject {
 public:
  explicit AnalyticSurface(const std::string& name, GeometryObject* base = nullptr)
      : ParametrizedGeometryObject(name), base_(base) {}
  ValueVector dispatchValues(const GeomDepRestriction&) const override { return {}; }
  DerivativeMap dispatchDerivatives(const GeomDepRestriction&, const DOFSet&) const override {
    return {};
  }
  Point3d getMidPoint() const override { return Point3d(1, 0, 0); }
  std::vector<GeometryObject*> getSubObjects() const override {
    return base_ ? std::vector<GeometryObject*>{base_} : std::vector<GeometryObject*>{};
  }
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override {
    x_min = 0, x_max = 2, y_min = -1, y_max = 1, z_min = -2, z_max = 2;
  }
  int getParamDimension() const override { return 2; }
  void getParamLimits(int index, double& lower, double& upper) const override {
    lower = index == 0 ? 0.0 : -1.0;
    upper = index == 0 ? 2.0 : 1.0;
  }
  Point3d evalAt(const std::vector<double>& p) const override {
    return Point3d(p[0], p[1], p[0] * p[1]);
  }
  Vector3d evalDerAt(const std::vector<double>& p, int index) const override {
    return index == 0 ? Vector3d(1, 0, p[1]) : Vector3d(0, 1, p[0]);
  }

 private:
  GeometryObject* base_;
};

// Empties the archive before and after a test.
struct ArchiveGuard {
  ArchiveGuard() { GeometryArchive::getInstance().clear(); }
  ~ArchiveGuard() { GeometryArchive::getInstance().clear(); }
};

}  // namespace restriction_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_RESTRICTION_TEST_SUPPORT_H
