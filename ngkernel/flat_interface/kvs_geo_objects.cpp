#include "ngkernel/flat_interface/kvs_geo_objects.h"

#include <vector>

#include "base/str.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/korvel_factory.h"

using namespace NSKorvel::NSInterface;

namespace {

const char* const kModule = "KvsGeoObjects";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

constexpr double kPi = 3.141592653589793;

Point3d pointOf(const t3DPoint& p) { return Point3d(p.x, p.y, p.z); }

// The number of entries of an array the record counts: 90006 for a negative
// count, 90029 for entries without array.
template <class T>
std::size_t checkedCount(long count, const T* array) {
  if (count < 0) RAISE(DEFINE_TARGET_OBJECT);
  if (count > 0 && array == nullptr) RAISE(NULL_POINTER);
  return static_cast<std::size_t>(count);
}

template <class T>
std::vector<T> values(long count, const T* array) {
  const std::size_t n = checkedCount(count, array);
  return std::vector<T>(array, array + n);
}

std::vector<Point3d> points(long count, const t3DPoint* array) {
  const std::size_t n = checkedCount(count, array);
  std::vector<Point3d> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(pointOf(array[i]));
  return out;
}

// Rows of a surface's control net or weights; every row pointer is checked
// before a row is read.
template <class T, class Out, class Convert>
std::vector<std::vector<Out>> rows(long count_u, long count_v, T* const* array, Convert convert) {
  const std::size_t nu = checkedCount(count_u, array);
  if (count_v < 0) RAISE(DEFINE_TARGET_OBJECT);
  const std::size_t nv = static_cast<std::size_t>(count_v);
  for (std::size_t i = 0; i < nu; ++i) checkedCount(count_v, array[i]);
  std::vector<std::vector<Out>> out(nu);
  for (std::size_t i = 0; i < nu; ++i) {
    out[i].reserve(nv);
    for (std::size_t j = 0; j < nv; ++j) out[i].push_back(convert(array[i][j]));
  }
  return out;
}

// The referenced target object as the kind the record needs; 90006 when it
// names none of that kind.
template <class Facade>
Facade referenced(const kvs_geometry_object_ref& ref) {
  Facade object(KvsId::getGeometryObject(ref.objGlobalID));
  if (!object.isValid()) RAISE(DEFINE_TARGET_OBJECT);
  return object;
}

// Every count and array of the record is checked before the first object is
// made, so that a refused record leaves the archive as it was.
long create(const std::string& n, const kvs_geometry_object& o, bool& healed) {
  const KorvelFactory& f = *KorvelFactory::getInstance();
  switch (o.type) {
    case GT_POINT:
      return KvsId::getId(f.createTargetPoint(n, pointOf(o.data.point)));
    case GT_LINE:
      return KvsId::getId(f.createTargetUnboundedLine(n, KvsEnum::mapVector(o.data.line.p2),
                                                      pointOf(o.data.line.p1)));
    case GT_POLYLINE:
      return KvsId::getId(
          f.createTargetPolygon(n, points(o.data.polyline.numOfPoints, o.data.polyline.points)));
    case GT_CIRCLE: {
      const tCircle& c = o.data.circle;
      return KvsId::getId(f.createTargetArc(
          n, pointOf(c.center), c.radius, KvsEnum::mapVector(c.majorAxis),
          KvsEnum::mapVector(c.minorAxis), c.startAngle * kPi / 180, c.endAngle * kPi / 180));
    }
    case GT_PLANE: {
      const CPlane& p = o.data.plane;
      return KvsId::getId(f.createTargetUnboundedPlane(n, Vector3d(p.nx, p.ny, p.nz), p.d));
    }
    case GT_BSPLINE_CURVE: {
      const tBSplineCurve& c = o.data.bsplineCurve;
      const std::vector<double> knots = values<double>(c.numOfKnots, c.knots);
      const std::vector<Point3d> control = points(c.numOfControlPts, c.controlPts);
      const std::vector<double> weights = c.bspType == BT_RATIONAL
                                              ? values<double>(c.numOfControlPts, c.weights)
                                              : std::vector<double>();
      return KvsId::getId(f.createTargetBSplineCurve(n, c.order, knots, control, weights));
    }
    case GT_BSPLINE_SURFACE: {
      const tBSplineSurface& s = o.data.bsplineSurface;
      const std::vector<double> knots_u = values<double>(s.numOfKnotsU, s.knotsU);
      const std::vector<double> knots_v = values<double>(s.numOfKnotsV, s.knotsV);
      const auto control =
          rows<t3DPoint, Point3d>(s.numOfControlPtsU, s.numOfControlPtsV, s.controlPts, pointOf);
      std::vector<std::vector<double>> weights;
      if (s.bspType == BT_RATIONAL) {
        weights = rows<double, double>(s.numOfControlPtsU, s.numOfControlPtsV, s.weights,
                                       [](double w) { return w; });
      }
      return KvsId::getId(
          f.createTargetBSplineSurface(n, s.ordU, s.ordV, knots_u, knots_v, control, weights));
    }
    case GT_CONS: {
      const tCurveOnSurface& c = o.data.cons;
      const std::vector<double> knots = values<double>(c.numKnots, c.knots);
      const std::size_t count = checkedCount(c.numCtrlPoints, c.ctrlPoints);
      std::vector<Point2d> control;
      control.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        control.emplace_back(c.ctrlPoints[i].u, c.ctrlPoints[i].v);
      }
      const std::vector<double> weights =
          c.weights ? std::vector<double>(c.weights, c.weights + count) : std::vector<double>();
      const auto surface = referenced<ITargetBSplineSurface>(c.actualSurface);
      return KvsId::getId(
          f.createTargetCurveOnSurface(n, surface, c.order, knots, control, weights));
    }
    case GT_FACE: {
      const tFace& face = o.data.face;
      const std::size_t count = checkedCount(face.numOfBoundaries, face.boundaries);
      for (std::size_t b = 0; b < count; ++b) {
        checkedCount(face.boundaries[b].numOfCurveOnSurface,
                     face.boundaries[b].curveOnSurfaceParts);
      }
      const auto surface = referenced<ITargetBSplineSurface>(face.actualSurface);
      std::vector<ITargetFaceBoundary> boundaries;
      for (std::size_t b = 0; b < count; ++b) {
        const tFaceBoundary& boundary = face.boundaries[b];
        std::vector<ITargetFaceBoundarySegment> segments;
        for (int i = 0; i < boundary.numOfCurveOnSurface; ++i) {
          const tCurveOnSurfacePart& part = boundary.curveOnSurfaceParts[i];
          segments.emplace_back(referenced<ITargetCurveOnSurface>(part.curveOnSurfaceId),
                                part.curveOnSurfaceLower, part.curveOnSurfaceUpper);
        }
        boundaries.emplace_back(segments);
      }
      return KvsId::getId(f.createTargetFace(n, surface, boundaries, healed));
    }
    case GT_GROUP: {
      const tGroup& g = o.data.group;
      const std::size_t count = checkedCount(g.numOfObjects, g.objects);
      std::vector<std::string> names;
      for (std::size_t i = 0; i < count; ++i) {
        names.push_back(referenced<ITargetObject>(g.objects[i]).getName());
      }
      return KvsId::getId(f.createTargetGroup(n, names));
    }
    case GT_LINE_SEGMENT:
      return KvsId::getId(
          f.createTargetLineSegment(n, pointOf(o.data.line.p1), pointOf(o.data.line.p2)));
    default:
      RAISE(UNKNOWN_OBJECT_TYPE);
  }
}

}  // namespace

KvsGeoObjects& KvsGeoObjects::getInstance() {
  static KvsGeoObjects instance;
  return instance;
}

long KvsGeoObjects::createObject(const kvs_geometry_object* object, bool& healed) {
  if (object == nullptr) RAISE(NULL_POINTER);
  if (StrIsEmpty(object->name)) RAISE(DEFINE_TARGET_OBJECT);
  healed = false;
  const std::string name = object->name;
  // A new object replaces an archived one of its name, which a running
  // computation may hold.
  if (NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance().findGeometryObject(name)) {
    KvsInterf::getInstance().checkNotComputing();
  }
  return create(name, *object, healed);
}

ITargetObject KvsGeoObjects::findObject(const std::string& name) {
  return KorvelFactory::getInstance()->findTargetObject(name);
}

void KvsGeoObjects::removeObject(const std::string& name) {
  ITargetObject object = findObject(name);
  KvsInterf::getInstance().checkNotComputing();
  object.destroy();
}

void KvsGeoObjects::removeAllObjects() {
  KvsInterf::getInstance().checkNotComputing();
  KorvelFactory::getInstance()->removeAllTargetObjects();
}
