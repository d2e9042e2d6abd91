#include "ngkernel/interface/korvel_factory.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {
namespace NSInterface {

namespace pp = NSCommonCode::NSPosturePrediction;
using NSModelFoundation::BasicManikin;

namespace {

using TaskAttr = NSModelFoundation::Attribute<pp::RestrSet*>;

// What the file-name records of a fresh manikin hold: no file yet.
const char* const kNoFile = "-";

// Whether `object` is built on `base`, directly or through the objects it
// is built on.
bool isBuiltOn(const pp::GeometryObject& object, const pp::GeometryObject* base) {
  for (const pp::GeometryObject* sub : object.getSubObjects()) {
    if (sub == base || isBuiltOn(*sub, base)) return true;
  }
  return false;
}

// Puts the new object into the archive, replacing the archived object of
// its name with everything built on that, and returns it.  An object built
// on the very object it would replace is refused (InterfaceException 90006)
// and deleted: the replacement would delete what the new object refers to.
template <class K>
K* archive(std::unique_ptr<K> object) {
  pp::GeometryArchive& geometry = pp::GeometryArchive::getInstance();
  const pp::GeometryObject* replaced = geometry.findGeometryObject(object->getName());
  if (replaced && isBuiltOn(*object, replaced)) {
    throw InterfaceException(
        InterfaceException::DEFINE_TARGET_OBJECT,
        "Target object " + object->getName() + " cannot replace an object it is built on");
  }
  K* raw = object.release();  // the archive owns it from here on
  geometry.addGeometryObject(raw);
  return raw;
}

// Adds an empty restriction set to the manikin as its persistent attribute
// "Task" (replacing one of that name) and binds it to the manikin.
pp::RestrSet& attachTask(KorvelManikin& manikin) {
  auto set = std::make_unique<pp::RestrSet>();
  pp::RestrSet& task = *set;
  auto attribute = std::make_unique<TaskAttr>(NSModelFoundation::kAttrTask, set.release(), true);
  manikin.getAttrList().addAttribute(attribute.get(), true);
  attribute.release();
  task.setManikin(&manikin);
  return task;
}

// The restriction set of the manikin's attribute "Task", or null.
pp::RestrSet* taskOf(const KorvelManikin& manikin) {
  const auto* attribute = dynamic_cast<const TaskAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTask));
  return attribute ? attribute->get() : nullptr;
}

// The name of a face's n-th connecting curve: at least three digits.
std::string connectingCurveName(const std::string& face, int counter) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", counter);
  return face + "_TmpCons_" + digits;
}

// The connecting curves made while closing one face's loops; they are
// deleted from the archive again unless `keep` is called.
class ConnectingCurves {
 public:
  explicit ConnectingCurves(std::string face) : face_(std::move(face)) {}
  ConnectingCurves(const ConnectingCurves&) = delete;
  ConnectingCurves& operator=(const ConnectingCurves&) = delete;
  ~ConnectingCurves() {
    if (kept_) return;
    for (const std::string& name : names_) {
      try {
        pp::GeometryArchive::getInstance().deleteGeometryObject(name);
      } catch (...) {
        // A listener's failure must not hide the face's own error.
      }
    }
  }

  // A straight curve in the parameter plane from `from` to `to`, archived
  // under the face's next connecting-curve name.  Null, with nothing made,
  // when the archived object of that name is one the face needs (the
  // surface, a curve of `loops`, or what they are built on): replacing it
  // would delete it under the face.
  const pp::CurveOnSurface* make(const pp::BSplineSurface* surface, const Point2d& from,
                                 const Point2d& to, const std::vector<pp::Face::Loop>& loops) {
    const std::string name = connectingCurveName(face_, static_cast<int>(names_.size()) + 1);
    if (const pp::GeometryObject* replaced =
            pp::GeometryArchive::getInstance().findGeometryObject(name)) {
      if (static_cast<const pp::GeometryObject*>(surface) == replaced) return nullptr;
      for (const pp::Face::Loop& loop : loops) {
        for (const pp::Face::_dummy& segment : loop) {
          if (segment.cons && (segment.cons == replaced || isBuiltOn(*segment.cons, replaced)))
            return nullptr;
        }
      }
    }
    auto curve = std::make_unique<pp::CurveOnSurface>(
        name, surface, 2, std::vector<double>{0, 0, 1, 1}, std::vector<Point2d>{from, to},
        std::vector<double>{1, 1});
    names_.push_back(name);
    return archive(std::move(curve));
  }
  void keep() { kept_ = true; }

 private:
  std::string face_;
  std::vector<std::string> names_;
  bool kept_ = false;
};

// The loops with a connecting curve inserted wherever a segment ends where
// the next one starts in space but not in the parameter plane.  False when
// two consecutive segments are apart in space too, or a segment cannot be
// evaluated, or a connecting curve would replace an object the face needs;
// the curves made so far are then left to `curves`.
bool closeLoops(const pp::BSplineSurface* surface, std::vector<pp::Face::Loop>& loops,
                ConnectingCurves& curves) {
  if (!surface) return false;
  std::vector<pp::Face::Loop> closed;
  for (const pp::Face::Loop& loop : loops) {
    pp::Face::Loop segments;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const pp::Face::_dummy& a = loop[i];
      const pp::Face::_dummy& b = loop[(i + 1) % loop.size()];
      segments.push_back(a);
      if (!a.cons || !b.cons || !a.cons->getSurface() || !b.cons->getSurface()) return false;
      const Point2d end = a.cons->getPoint(a.upperLimit);
      const Point2d start = b.cons->getPoint(b.lowerLimit);
      if (pp::samePoint2d(end, start)) continue;
      if (!pp::samePoint3d(a.cons->pointAt(a.upperLimit), b.cons->pointAt(b.lowerLimit)))
        return false;
      const pp::CurveOnSurface* link = curves.make(surface, end, start, loops);
      if (!link) return false;
      segments.push_back({link, 0.0, 1.0});
    }
    closed.push_back(std::move(segments));
  }
  loops = std::move(closed);
  return true;
}

// The face made from the loops.  When the face constructor finds a loop
// that is not closed, connecting curves (made through `curves`) are
// inserted where consecutive segments meet in space but not in the
// parameter plane (a seam), and the face is made again; `closed` then
// becomes true.  When the loops cannot be closed, or the second attempt
// fails too, the constructor's first exception goes on.
std::unique_ptr<pp::Face> makeFace(const std::string& name, const pp::BSplineSurface* surface,
                                   std::vector<pp::Face::Loop> loops, ConnectingCurves& curves,
                                   bool& closed) {
  try {
    return std::make_unique<pp::Face>(name, surface, loops);
  } catch (const pp::PosturePredictionException& e) {
    if (e.getErrorNum() != pp::PosturePredictionException::kNumberOffset + 17) throw;
    const std::exception_ptr first = std::current_exception();
    bool closable = false;
    try {
      closable = closeLoops(surface, loops, curves);
    } catch (const NSModelFoundation::BaseException&) {
      closable = false;  // a segment that cannot be evaluated cannot be closed
    }
    if (!closable) std::rethrow_exception(first);
    std::unique_ptr<pp::Face> face;
    try {
      face = std::make_unique<pp::Face>(name, surface, loops);
    } catch (const NSModelFoundation::BaseException&) {
      std::rethrow_exception(first);
    }
    closed = true;
    return face;
  }
}

}  // namespace

const KorvelFactory* KorvelFactory::getInstance() {
  static const KorvelFactory factory;
  return &factory;
}

Manikin KorvelFactory::createManikin(const std::string& name, const std::string& gender) const {
  return guarded([&] {
    auto manikin = std::make_unique<KorvelManikin>(name, gender);
    pp::RestrSet& task = attachTask(*manikin);
    IfUtil::setStringInfo(*manikin, NSModelFoundation::kAttrPostureFileName,
                          BasicManikin::kPostureChanged, kNoFile);
    IfUtil::setStringInfo(*manikin, NSModelFoundation::kAttrFlexibilityFileName,
                          BasicManikin::kPostureLimitsChanged, kNoFile);
    IfUtil::setStringInfo(*manikin, NSModelFoundation::kAttrBodyMeasureFileName,
                          BasicManikin::kAnthropometryChanged, kNoFile);
    IfUtil::setStringInfo(*manikin, NSModelFoundation::kAttrExtObjectFileName,
                          BasicManikin::kAttachedObjectChanged, kNoFile);
    IfUtil::registerForTask(*manikin, task, kNoFile);
    IfUtil::registerForNamesAndBPActivity(*manikin, kNoFile);
    IfUtil::registerForRefPoints(*manikin, kNoFile);
    return Manikin(manikin.release(), false);
  });
}

namespace {

// A manikin restored from an opened model file, with its records of "none".
Manikin restoreManikin(NSModelFoundation::ModelFile& file, const std::string& name) {
  const NSModelFoundation::IModelNode top = file.getTopNode();
  auto manikin = name.empty() ? std::make_unique<KorvelManikin>(top)
                              : std::make_unique<KorvelManikin>(name, top);
  if (pp::RestrSet* task = taskOf(*manikin)) {
    task->setManikin(manikin.get());
    IfUtil::registerForTask(*manikin, *task, kNoFile);
  }
  IfUtil::setStringInfo(*manikin, NSModelFoundation::kAttrPostureFileName,
                        BasicManikin::kPostureChanged, kNoFile);
  IfUtil::setStringInfo(*manikin, NSModelFoundation::kAttrBodyMeasureFileName,
                        BasicManikin::kAnthropometryChanged, kNoFile);
  IfUtil::registerForNamesAndBPActivity(*manikin, kNoFile);
  IfUtil::registerForRefPoints(*manikin, kNoFile);
  return Manikin(manikin.release(), false);
}

}  // namespace

Manikin KorvelFactory::createMemoryManikin(const std::string& fileName,
                                           const std::string& name) const {
  return guarded([&] {
    NSModelFoundation::ModelFile file(fileName);
    return restoreManikin(file, name);
  });
}

Manikin KorvelFactory::createManikinFromText(const std::string& text,
                                             const std::string& name) const {
  return guarded([&] {
    std::string content = text;
    NSModelFoundation::ModelFile file(content, NSModelFoundation::ModelFile::StringIO);
    return restoreManikin(file, name);
  });
}

ITargetPoint KorvelFactory::createTargetPoint(const std::string& name, const Point3d& point) const {
  return guarded(
      [&] { return ITargetPoint(archive(std::make_unique<pp::Point>(name, point)), false); });
}

ITargetUnboundedLine KorvelFactory::createTargetUnboundedLine(const std::string& name,
                                                              const Vector3d& direction,
                                                              const Point3d& point) const {
  return guarded([&] {
    return ITargetUnboundedLine(archive(std::make_unique<pp::Line>(name, direction, point)), false);
  });
}

ITargetBoundedLine KorvelFactory::createTargetBoundedLine(const std::string& name,
                                                          const Vector3d& direction,
                                                          const Point3d& point) const {
  return guarded([&] {
    return ITargetBoundedLine(archive(std::make_unique<pp::BoundedLine>(name, direction, point)),
                              false);
  });
}

ITargetLineSegment KorvelFactory::createTargetLineSegment(const std::string& name,
                                                          const Point3d& start,
                                                          const Point3d& end) const {
  return guarded([&] {
    return ITargetLineSegment(archive(std::make_unique<pp::LineSegment>(name, start, end)), false);
  });
}

ITargetArc KorvelFactory::createTargetArc(const std::string& name, const Point3d& centre,
                                          double radius, const Vector3d& firstDirection,
                                          const Vector3d& secondDirection, double startAngle,
                                          double endAngle) const {
  return guarded([&] {
    return ITargetArc(archive(std::make_unique<pp::Arc>(name, centre, radius, firstDirection,
                                                        secondDirection, startAngle, endAngle)),
                      false);
  });
}

ITargetUnboundedPlane KorvelFactory::createTargetUnboundedPlane(const std::string& name,
                                                                const Vector3d& normal,
                                                                double distance) const {
  return guarded([&] {
    return ITargetUnboundedPlane(archive(std::make_unique<pp::Plane>(name, normal, distance)),
                                 false);
  });
}

ITargetPolygon KorvelFactory::createTargetPolygon(const std::string& name,
                                                  const std::vector<Point3d>& corners) const {
  return guarded(
      [&] { return ITargetPolygon(archive(std::make_unique<pp::Polygon>(name, corners)), false); });
}

ITargetBSplineCurve KorvelFactory::createTargetBSplineCurve(
    const std::string& name, int order, const std::vector<double>& knots,
    const std::vector<Point3d>& controlPoints, const std::vector<double>& weights) const {
  return guarded([&] {
    return ITargetBSplineCurve(
        archive(std::make_unique<pp::BSplineCurve>(name, order, knots, controlPoints, weights)),
        false);
  });
}

ITargetBSplineSurface KorvelFactory::createTargetBSplineSurface(
    const std::string& name, int orderU, int orderV, const std::vector<double>& knotsU,
    const std::vector<double>& knotsV, const std::vector<std::vector<Point3d>>& controlPoints,
    const std::vector<std::vector<double>>& weights) const {
  return guarded([&] {
    return ITargetBSplineSurface(archive(std::make_unique<pp::BSplineSurface>(
                                     name, orderU, orderV, knotsU, knotsV, controlPoints, weights)),
                                 false);
  });
}

ITargetCurveOnSurface KorvelFactory::createTargetCurveOnSurface(
    const std::string& name, const ITargetBSplineSurface& surface, int order,
    const std::vector<double>& knots, const std::vector<Point2d>& controlPoints,
    const std::vector<double>& weights) const {
  return guarded([&] {
    // A curve without surface could be archived but never evaluated.
    if (!surface.getObject()) {
      throw InterfaceException(InterfaceException::NULL_POINTER,
                               "Curve on surface " + name + " has no surface");
    }
    return ITargetCurveOnSurface(
        archive(std::make_unique<pp::CurveOnSurface>(name, surface.getObject(), order, knots,
                                                     controlPoints, weights)),
        false);
  });
}

ITargetGroup KorvelFactory::createTargetGroup(const std::string& name,
                                              const std::vector<std::string>& memberNames) const {
  return guarded(
      [&] { return ITargetGroup(archive(std::make_unique<pp::Group>(name, memberNames)), false); });
}

ITargetFace KorvelFactory::createTargetFace(const std::string& name,
                                            const ITargetBSplineSurface& surface,
                                            const std::vector<ITargetFaceBoundary>& boundaries,
                                            bool& closed) const {
  closed = false;
  return guarded([&] {
    std::vector<pp::Face::Loop> loops;
    for (const ITargetFaceBoundary& boundary : boundaries) {
      pp::Face::Loop loop;
      for (const ITargetFaceBoundarySegment& segment : boundary.getList()) {
        loop.push_back(
            {segment.getCons().getObject(), segment.getLowerLimit(), segment.getUpperLimit()});
      }
      loops.push_back(std::move(loop));
    }
    // Connecting curves leave the archive again unless the face enters it.
    ConnectingCurves curves(name);
    bool healed = false;
    std::unique_ptr<pp::Face> face =
        makeFace(name, surface.getObject(), std::move(loops), curves, healed);
    ITargetFace result(archive(std::move(face)), false);
    curves.keep();
    closed = healed;
    return result;
  });
}

ITargetObject KorvelFactory::findTargetObject(const std::string& name) const {
  return guarded([&] {
    pp::GeometryObject* object = pp::GeometryArchive::getInstance().findGeometryObject(name);
    if (!object) {
      throw InterfaceException(InterfaceException::UNKNOWN_TARGET_OBJECT, "unkown target object");
    }
    return ITargetObject(object, false);
  });
}

void KorvelFactory::removeAllTargetObjects() const {
  guarded([&] {
    pp::GeometryArchive& geometry = pp::GeometryArchive::getInstance();
    while (geometry.size() > 0) {
      const ITargetObject first(&*geometry.begin(), false);
      geometry.deleteGeometryObject(first.getName());
    }
  });
}

ITriangle3d KorvelFactory::createRenderTriangle(const Point3d& a, const Point3d& b,
                                                const Point3d& c) const {
  return ITriangle3d(new NSModelFoundation::Triangle3d(a, b, c), true);
}

}  // namespace NSInterface
}  // namespace NSKorvel
