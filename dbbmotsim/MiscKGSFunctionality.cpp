/*
 * Connects names of geometry objects, body points and skin surfaces with the geometry store and
 * the manikin kernel. Most geometry functions first resolve a name to a kind, a local and a global
 * index, then read the object by its local index into a ScopedGeoObject. Distances go through
 * temporary archive objects that are removed when the call ends. The manikin functions convert
 * degrees where the kernel works in radians, and move single postures or a whole key-frame motion.
 * Failures come back as small codes or kernel codes, so results are to be used only after checking
 * them.
 */
#include "dbbmotsim/MiscKGSFunctionality.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/kgsconvutil.h"
#include "base/matfunc.h"
#include "base/str.h"
#include "geom/evalbyid.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "misc/motion/inbetween.h"
#include "misc/tools/kv_utils.h"
#include "miscgeom/geoobjconv.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Multiply by kDeg to get from radians to degrees, by kRad for the way back.
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = 180.0 / kPi;
constexpr double kRad = kPi / 180.0;

int ReadData(long kind, long localIndex, kvs_geometry_object& data) {
  return static_cast<int>(KGS_GetData(kind, static_cast<unsigned long>(localIndex), &data));
}

// The direction of a line or segment, the normal of a plane.
t3DVector Direction(const kvs_geometry_object& o) {
  // A line already stores its direction in p2, whereas for a segment p2 is the end point and the
  // difference has to be formed. Other kinds give the zero vector.
  t3DVector d{0, 0, 0};
  if (o.type == GT_LINE) d = o.data.line.p2;
  if (o.type == GT_LINE_SEGMENT) MAT_VectorFromPoints(&d.x, &o.data.line.p1.x, &o.data.line.p2.x);
  if (o.type == GT_PLANE) d = o.data.planePV.normal;
  return d;
}

double AngleDeg(const t3DVector& a, const t3DVector& b) {
  const double r = MAT_Angle(&a.x, &b.x);
  // A result that is not finite counts as 0 degrees, so no NaN reaches the folding to 0 to 90
  // degrees in AC_ComputeObjectAngle.
  return std::isfinite(r) ? r * kDeg : 0.0;
}

bool IsAngleKind(long kind) {
  return kind == GT_LINE || kind == GT_LINE_SEGMENT || kind == GT_PLANE;
}

}  // namespace

// Codes: 4 for an empty name, 2 for a failed query, 5 for a name not found. The three outputs are
// written only on success, so callers keep their presets otherwise.
int AC_GetGeoObjectIdsByName(const std::string& name, long& globalIndex, long& localIndex,
                             long& kind) {
  if (name.empty()) return 4;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound) != 0) return 2;
  if (notFound != 0) return 5;
  globalIndex = static_cast<long>(global);
  localIndex = static_cast<long>(local);
  kind = type;
  return 0;
}

// On success the caller holds the contents of data and has to release them; the other functions
// here use ScopedGeoObject for that.
int AC_GetGeoObjectByName(const std::string& name, kvs_geometry_object& data, long& globalIndex,
                          long& localIndex, long& kind) {
  const int rc = AC_GetGeoObjectIdsByName(name, globalIndex, localIndex, kind);
  if (rc != 0) return rc;
  return ReadData(kind, localIndex, data) != 0 ? 2 : 0;
}

// Two answers: the return value tells whether the object was found and read, valid whether it has
// a usable position. A curve whose evaluation fails therefore gives true with valid false.
bool AC_GetGeoObjectPosition(const std::string& name, long& globalIndex, long& localIndex,
                             long& kind, t3DPoint& position, bool& valid) {
  if (name.empty()) return false;
  // An empty name returns before this reset and leaves the outputs untouched. On an unknown name
  // kind keeps the caller's value, while the indexes are -1.
  globalIndex = -1;
  localIndex = -1;
  position = t3DPoint{0, 0, 0};
  valid = false;
  long g = -1, l = -1, k = 0;
  if (AC_GetGeoObjectIdsByName(name, g, l, k) != 0) return false;
  globalIndex = g;
  localIndex = l;
  kind = k;
  // Sorts out kinds without a position before the object is read, so that its data is not fetched
  // for nothing.
  switch (k) {
    case GT_POINT:
    case GT_LINE:
    case GT_PLANE:
    case GT_LINE_SEGMENT:
    case GT_POLYLINE:
    case GT_POLYNOMIAL_CURVE:
    case GT_CONS:
    case GT_BSPLINE_CURVE:
    case GT_BSPLINE_SURFACE:
      break;
    default:
      return true;  // no position for this kind
  }
  ScopedGeoObject data;
  if (ReadData(k, l, data.r) != 0) return false;
  const kvs_geometry_object& o = data.r;
  t3DPoint p{0, 0, 0};
  switch (k) {
    case GT_POINT:
      position = o.data.point;
      valid = true;
      break;
    case GT_LINE:
    case GT_LINE_SEGMENT:
      position = o.data.line.p1;
      valid = true;
      break;
    case GT_PLANE:
      position = o.data.planePV.point;
      valid = true;
      break;
    case GT_POLYLINE:
      // An empty polyline is no error: the position stays at the origin with valid false.
      if (o.data.polyline.numOfPoints > 0 && o.data.polyline.points) {
        position = o.data.polyline.points[0];
        valid = true;
      }
      break;
    case GT_CONS: {
      const tCurveOnSurface& c = o.data.cons;
      // Index order - 1 is where a B-spline's parameter range begins: with order 4 and knots 0 0 0
      // 0 1 1 1 1 it is knot 3, value 0. An order that does not fit the knot count falls back to
      // the first knot, and no knots to 0.
      const int at = c.order > 0 && c.order <= c.numKnots ? c.order - 1 : 0;
      const double t = c.numKnots > 0 && c.knots ? c.knots[at] : 0.0;
      // Evaluated by the global index, although the data was read with the local one; the two must
      // not be swapped.
      if (EvalConS3DById(static_cast<unsigned long>(g), t, &p) == 0) {
        position = p;
        valid = true;
      }
      break;
    }
    case GT_BSPLINE_CURVE:
      if (EvalBSplineCurve(&o, o.data.bsplineCurve.tmin, &p) == 0) {
        position = p;
        valid = true;
      }
      break;
    case GT_BSPLINE_SURFACE:
      if (EvalBSplineSurfaceById(static_cast<unsigned long>(g), o.data.bsplineSurface.umin,
                                 o.data.bsplineSurface.vmin, &p) == 0) {
        position = p;
        valid = true;
      }
      break;
    default:
      break;
  }
  return true;
}

// The point is input as well as output: for lines and planes the given point is projected onto the
// object. Kinds not handled below leave it unchanged and still return 0.
int AC_GetGeoObjectReferencePoint(const std::string& name, t3DPoint& point) {
  long g = -1, l = -1, k = 0;
  const int rc = AC_GetGeoObjectIdsByName(name, g, l, k);
  if (rc != 0) return rc;
  ScopedGeoObject data;
  const int read = ReadData(k, l, data.r);
  if (read != 0) return read;
  const kvs_geometry_object& o = data.r;
  // Projection and evaluation work on this copy, so the caller's point changes only once a result
  // exists.
  t3DPoint p = point;
  switch (k) {
    case GT_POINT:
      point = o.data.point;
      break;
    case GT_LINE:
      MAT_ProjectPointToLine(&p.x, &o.data.line.p1.x, &o.data.line.p2.x);
      point = p;
      break;
    case GT_PLANE:
      MAT_ProjectPointToPlanePV(&p.x, &o.data.planePV);
      point = p;
      break;
    case GT_BSPLINE_CURVE: {
      // The middle of the range [tmin, tmax]; a failed evaluation leaves the
      // point as it was.
      const tBSplineCurve& c = o.data.bsplineCurve;
      if (EvalBSplineCurve(&o, c.tmin + (c.tmax - c.tmin) * 0.5, &p) == 0) point = p;
      break;
    }
    case GT_BSPLINE_SURFACE: {
      const tBSplineSurface& s = o.data.bsplineSurface;
      // Middle of both parameter ranges: u from 0 to 10 and v from 2 to 4 evaluate at (5, 3). This
      // is the middle in parameters, not necessarily in area.
      if (EvalBSplineSurfaceById(static_cast<unsigned long>(g), s.umin + (s.umax - s.umin) * 0.5,
                                 s.vmin + (s.vmax - s.vmin) * 0.5, &p) == 0)
        point = p;
      break;
    }
    default:
      break;
  }
  return 0;
}

namespace {

// Reads a part of a face from the store, converts it for the kernel and
// defines it as a target object.
int DefineFacePart(long manikin, const kvs_geometry_object_ref& ref, long& kernelObjectId) {
  ScopedGeoObject part;
  int rc = ReadData(ref.typeOfObj, ref.objLocalID, part.r);
  if (rc != 0) return rc;
  rc = ConvertGeoBaseObjectToTempArchObject(&part.r);
  if (rc != 0) return rc;
  return static_cast<int>(KVS_DefineTargetRestriObject(manikin, &part.r, &kernelObjectId));
}

}  // namespace

// The object is read, renamed to objectName, brought into the form the kernel takes and defined. A
// face needs its surface and boundary curves defined beforehand.
int AC_DefineTargetRestrictionObject(long manikin, long kind, long localIndex,
                                     const std::string& objectName, long& kernelObjectId) {
  ScopedGeoObject data;
  const int read = ReadData(kind, localIndex, data.r);
  if (read != 0) return read;
  // The stored name is released before the new one takes its place. The replacement comes from the
  // matching string allocator, since it is released together with the object.
  StrFreeF2(&data.r.name, __FILE__, __LINE__);
  data.r.name = StrNewF2(objectName.c_str(), __FILE__, __LINE__);
  switch (kind) {
    case GT_PLANE: {
      // Converted through locals, so the point and normal form is fully read before data.plane is
      // written.
      const CPlanePV pv = data.r.data.planePV;
      CPlane plane{};
      CPlanePVToCPlane(&pv, &plane);
      data.r.data.plane = plane;
      break;
    }
    case GT_CONS:
      // A curve on a surface is refused as a target of its own; it gets to the kernel only as a
      // boundary part of a face.
      return -1;
    case GT_FACE: {
      const tFace& face = data.r.data.face;
      // The surface goes first, then the curves loop by loop, then the face itself. Each
      // definition overwrites kernelObjectId, so after success it holds the id of the face, which
      // is defined last.
      int rc = DefineFacePart(manikin, face.actualSurface, kernelObjectId);
      if (rc != 0) return rc;
      for (int b = 0; b < face.numOfBoundaries; ++b) {
        const tFaceBoundary& loop = face.boundaries[b];
        for (int c = 0; c < loop.numOfCurveOnSurface; ++c) {
          rc =
              DefineFacePart(manikin, loop.curveOnSurfaceParts[c].curveOnSurfaceId, kernelObjectId);
          if (rc != 0) return rc;
        }
      }
      // Must wait until the loops are done: they read the references to the parts through face,
      // which refers into this very object.
      rc = ConvertGeoBaseObjectToTempArchObject(&data.r);
      if (rc != 0) return rc;
      break;
    }
    default:
      break;
  }
  return static_cast<int>(KVS_DefineTargetRestriObject(manikin, &data.r, &kernelObjectId));
}

namespace {

// The temporary archive objects of one distance computation, removed when it
// ends.
class TempObjects {
 public:
  // Runs on each way out of the distance computation, so early returns need no clean-up of their
  // own. Negative ids stand for objects that were not created and are skipped.
  ~TempObjects() {
    for (long id : ids_)
      if (id >= 0) KGS_GtmpArchDeleteObject(static_cast<unsigned long>(id));
  }
  void add(long id) { ids_.push_back(id); }

 private:
  std::vector<long> ids_;
};

// A name as a temporary archive object; 0 or the distance's error code.
int ToArchive(const std::string& name, bool haveManikin, long manikin, TempObjects& temps,
              long& id) {
  // Names are tried as geometry object, then body point, then skin surface, so a geometry object
  // hides a body point of the same name. A 0 only means the name was resolved; the id can still be
  // negative, which the caller has to check.
  long g = -1, l = -1, k = 0;
  if (AC_GetGeoObjectIdsByName(name, g, l, k) == 0) {
    id = KGS_GtmpArchAddGeomObject(k, static_cast<unsigned long>(g));
    temps.add(id);
    return 0;
  }
  // Without an active manikin just geometry objects can be found, and other names end as unknown,
  // code 6.
  if (!haveManikin) return 6;
  long pointId = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &pointId) == KVSERR_OK) {
    t3DPoint c{};
    // The point is archived with its present coordinates, so the distance belongs to the manikin's
    // current posture.
    if (KVS_GetBodyPointCoords(manikin, pointId, &c) != KVSERR_OK) return 7;
    id = KGS_GtmpArchAddManikinPoint(c.x, c.y, c.z, manikin, name.c_str());
    temps.add(id);
    return 0;
  }
  long surfaceId = 0;
  if (KVS_MapName2Id(manikin, MPM_SKIN_SURFACE, name.c_str(), &surfaceId) == KVSERR_OK) {
    ScopedGeoObject surface;
    if (AC_CalcSkinSurface(manikin, name, surface.r) != 0) return 7;
    id = KGS_GtmpArchAddManikinSurface(&surface.r, manikin, name.c_str());
    temps.add(id);
    return 0;
  }
  return 6;
}

}  // namespace

// Codes: 4 empty name, 6 unknown name, 7 manikin data not available, 8 archive or computation
// failed. The closest points are set to the origin before the names are resolved.
int AC_ComputeObjectDistance(const std::string& first, const std::string& second, double& distance,
                             double& dx, double& dy, double& dz, t3DPoint& closestOnFirst,
                             t3DPoint& closestOnSecond) {
  if (first.empty() || second.empty()) return 4;
  closestOnFirst = t3DPoint{0, 0, 0};
  closestOnSecond = t3DPoint{0, 0, 0};
  long manikin = 0;
  // A missing manikin is no error yet, because two geometry objects can be measured without one.
  const bool haveManikin = KVS_GetActiveManikin(&manikin) == KVSERR_OK;
  // Declared before the first object is created, so that when the second name fails the object of
  // the first is removed too.
  TempObjects temps;
  long a = -1, b = -1;
  int rc = ToArchive(first, haveManikin, manikin, temps, a);
  if (rc != 0) return rc;
  rc = ToArchive(second, haveManikin, manikin, temps, b);
  if (rc != 0) return rc;
  if (a < 0 || b < 0) return 8;
  unsigned long pa = 0, pb = 0;
  const long d = KGS_GtmpArchCompDistance(
      static_cast<unsigned long>(a), static_cast<unsigned long>(b), 1, &dx, &dy, &dz, &distance,
      &pa, &pb, &closestOnFirst.x, &closestOnFirst.y, &closestOnFirst.z, &closestOnSecond.x,
      &closestOnSecond.y, &closestOnSecond.z);
  // The computation leaves two point objects at the closest points: they
  // belong to this call as well.
  if (d == 0) {
    // Registered only after success, since the ids are not known to be set otherwise.
    temps.add(static_cast<long>(pa));
    temps.add(static_cast<long>(pb));
  }
  return d != 0 ? 8 : 0;
}

// Gives the acute angle between lines, segments and planes, in degrees. Codes: 5 a name not
// resolved, 6 a kind without direction, 2 a failed read; the angle is then 0.
int AC_ComputeObjectAngle(const std::string& first, const std::string& second, double& angle) {
  angle = 0.0;
  long g1 = -1, l1 = -1, k1 = 0, g2 = -1, l2 = -1, k2 = 0;
  if (AC_GetGeoObjectIdsByName(first, g1, l1, k1) != 0 ||
      AC_GetGeoObjectIdsByName(second, g2, l2, k2) != 0)
    return 5;
  if (!IsAngleKind(k1) || !IsAngleKind(k2)) return 6;
  ScopedGeoObject o1, o2;
  if (ReadData(k1, l1, o1.r) != 0 || ReadData(k2, l2, o2.r) != 0) return 2;
  const t3DVector d1 = Direction(o1.r), d2 = Direction(o2.r);
  double a;
  // Two lines or two planes are compared directly. In the mixed case the plane is represented by
  // its normal, so 90 degrees minus that angle is the angle to the plane itself: 30 to the normal
  // means 60 to the plane.
  if (k1 != GT_PLANE && k2 != GT_PLANE)
    a = AngleDeg(d1, d2);
  else if (k1 != GT_PLANE)
    a = 90.0 - AngleDeg(d1, d2);  // line against the second's normal
  else if (k2 != GT_PLANE)
    a = 90.0 - AngleDeg(d2, d1);  // the second's direction against the first's normal
  else
    a = AngleDeg(d1, d2);
  // Folds the result into 0 to 90, because the sign of a direction or normal has no meaning here.
  // A line at 120 to a normal gives -30 and so 30; two lines at 150 give 30.
  if (a < 0) a = -a;
  if (a > 90.0) a = 180.0 - a;
  angle = a;
  return 0;
}

// Builds one matrix from the z, y and x turns. Turns about different axes do not commute, so the
// order of the multiplications must stay.
void AC_RotateVectorXYZ(t3DVector& v, const t3DVector& anglesDegrees) {
  double rx[16], ry[16], m[16];
  MAT_MakeRotx(rx, anglesDegrees.x * kRad);
  MAT_MakeRoty(ry, anglesDegrees.y * kRad);
  MAT_MakeRotz(m, anglesDegrees.z * kRad);
  MAT_MulMat(m, ry);
  MAT_MulMat(m, rx);
  // The product goes into a separate vector because v is still being read as the input.
  t3DVector r{};
  MAT_MulMV(&r.x, m, &v.x);
  v = r;
}

// The kernel's radians are returned as degrees. When the kernel call fails, position and angles
// are zero; for an invalid manikin number they are not touched.
int AC_GetStartElementCoordSys(long manikin, t3DPoint& position, t3DVector& anglesDegrees) {
  if (manikin <= 0) return KVSERR_NO_ACTIVE_MANIKIN;
  position = t3DPoint{0, 0, 0};
  anglesDegrees = t3DVector{0, 0, 0};
  t3DPoint p{};
  t3DAngle a = {0, 0, 0};
  const long rc = KVS_GetStartElementCoordSys(manikin, &p, &a);
  if (rc != KVSERR_OK) return static_cast<int>(rc);
  position = p;
  anglesDegrees = t3DVector{a[0] * kDeg, a[1] * kDeg, a[2] * kDeg};
  return 0;
}

// Counterpart of the getter: takes degrees and hands radians to the kernel, so 180 becomes pi.
int AC_SetStartElementCoordSys(long manikin, const t3DPoint& position,
                               const t3DVector& anglesDegrees) {
  if (manikin <= 0) return KVSERR_NO_ACTIVE_MANIKIN;
  const t3DAngle a = {anglesDegrees.x * kRad, anglesDegrees.y * kRad, anglesDegrees.z * kRad};
  return static_cast<int>(KVS_SetStartElementCoordSys(manikin, &position, &a));
}

// The angles are passed on in the kernel's unit without conversion. An unknown joint or a failed
// read gives zeros, which a caller cannot tell from a joint that really stands at 0.
t3DVector AC_GetJointAngles(long manikin, const std::string& jointName) {
  long id = 0;
  t3DAngle a = {0, 0, 0};
  if (KVS_MapPointName2Id(manikin, jointName.c_str(), &id) != KVSERR_OK ||
      KVS_GetJointAngles(manikin, id, &a) != KVSERR_OK)
    return t3DVector{0, 0, 0};
  return t3DVector{a[0], a[1], a[2]};
}

int AC_GetBodyMeasure(long manikin, const std::string& measureName, double& value) {
  value = 0.0;
  if (manikin <= 0) return KVSERR_NO_ACTIVE_MANIKIN;
  // These two are taken from the manikin's state rather than from the list of calculated measures.
  if (measureName == "BODY_HEIGHT" || measureName == "SITTING_HEIGHT") {
    tManState state{};
    const long rc = KVS_GetManState(manikin, &state);
    if (rc != KVSERR_OK) return static_cast<int>(rc);
    // The state read also brings a shoe name that is not needed here but has to be released.
    StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
    value = measureName == "BODY_HEIGHT" ? state.leadMeasures[0] : state.leadMeasures[2];
    return 0;
  }
  tListObject object{};
  // The list is a part of object, so destroying the object's contents releases it. Both the
  // failure path and the normal end do this.
  tAnthroIDList& list = object.bodyMeasIds;
  long rc = KVS_CalcBodyMeasures(manikin, BMD_SYSTEM, &list);
  if (rc != KVSERR_OK) {
    DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
    return static_cast<int>(rc);
  }
  // A name the kernel does not know is not among the measures either: -1.
  long id = 0;
  int result = -1;
  if (KVS_MapName2Id(manikin, MPM_BODYMEAS, measureName.c_str(), &id) == KVSERR_OK) {
    // Ids and values run in parallel: the value belongs to the id at the same index.
    for (int i = 0; i < list.count; ++i)
      if (list.ids[i] == id) {
        value = list.values[i];
        result = 0;
        break;
      }
  }
  DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
  return result;
}

// The calculation is asked for by the generic name, so an individual surface name is translated
// first. If that lookup fails or gives nothing, the name is used as given. Returns 1 for an empty
// name and 2 for a failed calculation.
int AC_CalcSkinSurface(long manikin, const std::string& surfaceName, kvs_geometry_object& surface) {
  if (surfaceName.empty()) return 1;
  std::string generic = surfaceName;
  long form = 0;
  char* other = nullptr;
  if (GenOrIndName(manikin, surfaceName.c_str(), MPM_SKIN_SURFACE, &form, &other) == 0 &&
      form == OF_INDIVIDUAL && other && other[0] != '\0')
    generic = other;
  StrFreeF2(&other, __FILE__, __LINE__);
  return KVS_CalcSkinSurf(manikin, generic.c_str(), &surface) != KVSERR_OK ? 2 : 0;
}

// Turns the manikin about its hip centre and then shifts it. The kernel turns about global axes,
// so "GHZ" is moved to the origin, the turns are made, and it is moved back: with "GHZ" at (100,
// 0, 900) it is there again before the shift.
int AC_RotateAndTranslateManikin(long manikin, const t3DVector& translation,
                                 const t3DVector& anglesDegrees) {
  if (manikin <= 0) return KVSERR_NO_ACTIVE_MANIKIN;
  long ghz = 0;
  long rc = KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz);
  if (rc != KVSERR_OK) return static_cast<int>(rc);
  // A turn by 0 is none: the kernel's turn recomputes the root joint's
  // angles and would snap those below a hundredth of a degree to 0.
  const bool turns = anglesDegrees.x != 0 || anglesDegrees.y != 0 || anglesDegrees.z != 0;
  if (turns) {
    // Has to be read before the move to the origin, as it is the only record of where the manikin
    // stood.
    t3DPoint c{};
    if ((rc = KVS_GetBodyPointCoords(manikin, ghz, &c)) != KVSERR_OK) return static_cast<int>(rc);
    const t3DPoint origin{0, 0, 0};
    if ((rc = KVS_TranslateManikin(manikin, AM_ABSOLUTE, &origin, ghz)) != KVSERR_OK)
      return static_cast<int>(rc);
    const std::pair<double, long> axes[3] = {{anglesDegrees.x, AOR_GLOBAL_X},
                                             {anglesDegrees.y, AOR_GLOBAL_Y},
                                             {anglesDegrees.z, AOR_GLOBAL_Z}};
    // Order x, y, z matters, because each turn acts on the result of the one before. The angles
    // are passed on in degrees, unlike those of the start element's coordinate system.
    for (const auto& [angle, axis] : axes) {
      if (angle == 0) continue;
      if ((rc = KVS_RotateManikin(manikin, angle, axis)) != KVSERR_OK) return static_cast<int>(rc);
    }
    if ((rc = KVS_TranslateManikin(manikin, AM_ABSOLUTE, &c, ghz)) != KVSERR_OK)
      return static_cast<int>(rc);
  }
  // Added after the turns, so the translation is along the global axes and is not turned itself.
  return static_cast<int>(KVS_TranslateManikin(manikin, AM_INCREMENTAL, &translation, -1));
}

// Gives each key frame the same turn and shift, each about that frame's own hip centre. The
// manikin itself is used for this and ends up in the posture of the last key frame; without key
// frames nothing happens and 0 is returned.
int AC_PlaceKeyFrameMotion(long manikin, const t3DVector& translation,
                           const t3DVector& anglesDegrees) {
  if (manikin < 1) return KVSERR_NO_ACTIVE_MANIKIN;
  const long n = TW_GetNumOfKeyFrames(manikin);
  for (long i = 1; i <= n; ++i) {
    // Key frames are numbered from 1, but the posture is calculated for a frame number, so the
    // number is mapped first.
    const long frame = TW_MapKeyFrameNumToFrameNum(manikin, i);
    long rc = TW_CalcPosture(manikin, frame);
    if (rc != 0) return static_cast<int>(rc);
    rc = AC_RotateAndTranslateManikin(manikin, translation, anglesDegrees);
    if (rc != 0) return static_cast<int>(rc);
    // Stores the moved posture under the same key frame number, so n and the numbers still to come
    // stay valid during the loop.
    rc = TW_ReplaceKeyFrame(manikin, i);
    if (rc != 0) return static_cast<int>(rc);
  }
  return 0;
}
