// Test doubles of the surface tests until the skin holds surfaces: an
// attached object with body points (Tamber points on the fixture skeleton)
// and surface descriptions that it reads under its own object-name mapper,
// saves, restores and copies; and a surface description over a fixed net.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_SURFACE_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_SURFACE_TEST_SUPPORT_H

#include <xercesc/dom/DOM.hpp>

#include <cmath>
#include <random>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace manikin_testing {

// A surface description over a fixed control net, for reference surfaces
// of any order and knots.
class FixedSurf : public SurfDescr {
 public:
  FixedSurf(const std::string& name, const std::string& prefix, const PointNet& net, const Knots& u,
            const Knots& v, int u_order, int v_order)
      : SurfDescr(name, prefix), surface_(net, {}, u, v, u_order, v_order) {}
  void getLimits(double& a, double& b, double& c, double& d) const override {
    surface_.getLimits(a, b, c, d);
  }
  const Knots& getUKnots() const override { return surface_.getUKnots(); }
  const Knots& getVKnots() const override { return surface_.getVKnots(); }
  int getUOrder() const override { return surface_.getUOrder(); }
  int getVOrder() const override { return surface_.getVOrder(); }
  Point3d eval(double u, double v) const override { return surface_.eval(u, v); }
  PointNet getCtrlPoints() const override { return surface_.getCtrlPoints(); }
  Derivatives evalDer(double u, double v) const override {
    return surface_.getFirstDerivatives(u, v);
  }
  SimpleBodyPart* getParent() const override { return nullptr; }
  DOFSet getInfluencingDOFs() const override { return {}; }
  void save(OModelNode&, OModelNode::SaveType, bool) const override {}
  void restore(const IModelNode&) override {}
  std::string getClassNameForObject() const override { return "FixedSurf"; }

 private:
  BSplineSurfaceBase<Point3d> surface_;
};

// An attached object holding Tamber points and surface descriptions.
class SurfaceBag : public AttachedObject {
 public:
  using Surfaces = std::vector<SurfDescr*>;

  SurfaceBag(const std::string& name, BasicManikin& manikin) : AttachedObject(name, manikin) {}
  SurfaceBag(const IModelNode& node, const std::string& /*prefix*/)
      : AttachedObject(node.getBaseClassNode("AttachedObject")) {
    try {
      for (const IModelNode& member : node.getMemberNodes("TamberPoint")) {
        points_.push_back(new NSKorvel::TamberPoint(member, ""));
      }
      namesChanged();
      readSurfaces(node);
    } catch (...) {
      clear();
      throw;
    }
  }
  // Points are cloned; surfaces are written out and read back under the
  // copy's mapper.  Names resolve through the manikin, so the copy joins
  // its manikin's list for that time (the manikin's copy adds it later).
  SurfaceBag(const SurfaceBag& other) : AttachedObject(other) {
    for (const NSKorvel::TamberPoint* point : other.points_) points_.push_back(point->clone());
    korvel_test::XmlDocument doc("<copy/>");
    OModelNode out(doc.element());
    for (const SurfDescr* surface : other.surfaces_) surface->save(out, OModelNode::Member, false);
    getManikin().addAttachedObject(this);
    try {
      readSurfaces(doc.root());
    } catch (...) {
      getManikin().removeAttachedObject(this);
      clear();
      throw;
    }
    getManikin().removeAttachedObject(this);
  }
  ~SurfaceBag() override { clear(); }

  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new SurfaceBag(node, prefix);
  }
  std::string getClassNameForObject() const override { return "SurfaceBag"; }
  AttachedObject* clone() const override { return new SurfaceBag(*this); }

  // A new point on the manikin's part `part`, at `local`.
  NSKorvel::TamberPoint& add(const std::string& name, const std::string& part,
                             const Point3d& local = Point3d()) {
    auto* point =
        new NSKorvel::TamberPoint(getManikin().getInnerModel().findRef<SimpleBodyPart>(part), name);
    point->setLocalCoordinates(local);
    points_.push_back(point);
    namesChanged();
    return *point;
  }
  // Takes a surface over.
  void addSurface(SurfDescr* surface) {
    surfaces_.push_back(surface);
    namesChanged();
  }

  // Reads every member of `node` that is not a Tamber point as a surface
  // description, under this object's mapper; the surfaces are named
  // <object>.<name>.
  void readSurfaces(const IModelNode& node) {
    AttachedObjectNameMapper mapper(getManikin(), *this);
    SurfDescr::MapperScope scope(&mapper);
    for (const IModelNode& member : node.getMemberNodes()) {
      if (member.getNodeName() == "TamberPoint") continue;
      std::unique_ptr<Storable> created(
          SaveRestoreRegistry::getInstance().create(member.getNodeName(), member, getName()));
      auto* surface = dynamic_cast<SurfDescr*>(created.get());
      if (!surface) throw std::runtime_error("not a surface: " + member.getNodeName());
      created.release();
      addSurface(surface);
    }
  }
  // Parses `xml` (surface elements below one root) and reads it.
  void readSurfaces(const std::string& xml) {
    korvel_test::XmlDocument doc(xml);
    readSurfaces(doc.root());
  }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override {
    OModelNode own = node.createChild("SurfaceBag", type);
    AttachedObject::save(own, OModelNode::BaseClass, full_name);
    for (const NSKorvel::TamberPoint* point : points_) point->save(own, OModelNode::Member, true);
    for (const SurfDescr* surface : surfaces_) surface->save(own, OModelNode::Member, false);
  }
  void restore(const IModelNode& node) override {
    AttachedObject::restore(node.getBaseClassNode("AttachedObject"));
  }

  ConstIteratorImp<BodyPoint>* beginBodyPoint() const override {
    return new ProxyItConstImp<SurfaceBag, Points, BodyPoint>(points_.begin());
  }
  IteratorImp<BodyPoint>* beginBodyPoint() override {
    return new ProxyItImp<SurfaceBag, Points, BodyPoint>(points_.begin());
  }
  ConstIteratorImp<BodyPoint>* endBodyPoint() const override {
    return new ProxyItConstImp<SurfaceBag, Points, BodyPoint>(points_.end());
  }
  IteratorImp<BodyPoint>* endBodyPoint() override {
    return new ProxyItImp<SurfaceBag, Points, BodyPoint>(points_.end());
  }
  ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const override {
    return new NullConstIterator<DegreeOfFreedom, ConstIteratorImp<DegreeOfFreedom>>;
  }
  IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() override {
    return new NullIterator<DegreeOfFreedom, IteratorImp<DegreeOfFreedom>>;
  }
  ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const override {
    return new NullConstIterator<DegreeOfFreedom, ConstIteratorImp<DegreeOfFreedom>>;
  }
  IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() override {
    return new NullIterator<DegreeOfFreedom, IteratorImp<DegreeOfFreedom>>;
  }
  ConstIteratorImp<SurfDescr>* beginSurfDescr() const override {
    return new ProxyItConstImp<SurfaceBag, Surfaces, SurfDescr>(surfaces_.begin());
  }
  IteratorImp<SurfDescr>* beginSurfDescr() override {
    return new ProxyItImp<SurfaceBag, Surfaces, SurfDescr>(surfaces_.begin());
  }
  ConstIteratorImp<SurfDescr>* endSurfDescr() const override {
    return new ProxyItConstImp<SurfaceBag, Surfaces, SurfDescr>(surfaces_.end());
  }
  IteratorImp<SurfDescr>* endSurfDescr() override {
    return new ProxyItImp<SurfaceBag, Surfaces, SurfDescr>(surfaces_.end());
  }

  using Points = std::vector<NSKorvel::TamberPoint*>;
  Points& points() { return points_; }
  const Surfaces& surfaces() const { return surfaces_; }

 private:
  // Surfaces last first (later ones may refer to earlier ones), then points.
  void clear() {
    while (!surfaces_.empty()) {
      delete surfaces_.back();
      surfaces_.pop_back();
    }
    for (NSKorvel::TamberPoint* point : points_) delete point;
    points_.clear();
  }

  Points points_;
  Surfaces surfaces_;
};

inline const RegisterStorable kRegisterSurfaceBag("SurfaceBag", &SurfaceBag::create,
                                                  typeid(SurfaceBag));

// Names of the grid points of GridXml and AddGrid: P<i>_<j>.
inline std::string GridName(int i, int j) {
  return "P" + std::to_string(i) + "_" + std::to_string(j);
}

// rows x columns points on the trunk (row i of them the higher the larger
// i) with a seeded wobble, named GridName(i, j).
inline void AddGrid(SurfaceBag& bag, int rows, int columns, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> wobble(-1.5, 1.5);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const double angle = 0.4 * j;
      bag.add(GridName(i, j), "Trunk",
              Point3d(12 * std::cos(angle) + wobble(rng), 12 * std::sin(angle) + wobble(rng),
                      8.0 * i + wobble(rng)));
    }
  }
}

// A "BPBasedSurfDescr" element over the grid of AddGrid with Direct points.
inline std::string GridXml(const std::string& name, int rows, int columns, bool closed_u,
                           bool closed_v) {
  std::string xml = "<MBPBasedSurfDescr Name=\"" + name + "\" ClosedU=\"" + (closed_u ? "1" : "0") +
                    "\" ClosedV=\"" + (closed_v ? "1" : "0") + "\">";
  for (int i = 0; i < rows; ++i) {
    xml += "<MBPBasedSurfDescr::GenericIsoLine>";
    for (int j = 0; j < columns; ++j) xml += "<MDirect Name=\"" + GridName(i, j) + "\"/>";
    xml += "</MBPBasedSurfDescr::GenericIsoLine>";
  }
  return xml + "</MBPBasedSurfDescr>";
}

}  // namespace manikin_testing
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_SURFACE_TEST_SUPPORT_H
