/*
 * Builds each parametric object around the origin and then scales, turns and moves it to its
 * place. The constructors fill in the kind's default parameters, createGeometry evaluates and
 * checks them and hands a record to the store, and placeGeometry applies the scale parameters and
 * the placed coordinate system. A user-defined object works from existing geometry instead: its
 * source is copied once and moved into the definition frame, and each build copies that working
 * copy. Unusable parameters are thrown as character strings, while an id of 0 tells that the store
 * made nothing.
 */
#include "app/scene/TemplateGeometry.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/rotategeo.h"
#include "app/geometry/translategeo.h"
#include "base/baseutils.h"
#include "base/eulerquat.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "geomkvs/CreateCylinder.h"
#include "geomkvs/DefaultColors.h"
#include "geomkvs/kvsutilfunc.h"
#include "graphic/kdsenviron.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Smallest accepted size of a vector, length or radius. It also keeps Normalised from dividing by
// zero. Circle and sphere compare the radius with it, the cylinder its diameter; negative sizes
// fail the same test.
constexpr double kTiny = 0.00001;

// The geometry type code of each kind's default colour.
const int kColourType[9] = {20301, 20302, 20313, 20305, 20306, 20309, 20305, 20309, 20309};

std::string Upper(const std::string& s) {
  std::string u = s;
  // The cast to unsigned char is required: std::toupper is undefined for negative values, which a
  // plain char can have for letters beyond ASCII.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

double Len(const double v[3]) { return MAT_VectorLen(v); }

// The vector must not have zero length, so callers test it against kTiny first. (3, 0, 4) has
// length 5 and becomes (0.6, 0, 0.8).
void Normalised(const double v[3], double out[3]) {
  const double l = Len(v);
  for (int k = 0; k < 3; ++k) out[k] = v[k] / l;
}

t3DPoint P(const double v[3]) { return t3DPoint{v[0], v[1], v[2]}; }

// The 4 × 4 matrix with the columns x, y, z.
void Columns(const double x[3], const double y[3], const double z[3], double m[16]) {
  MAT_FillMatrixByColumns(m, x, y, z, nullptr);
}

// Angles (a, b, c) with m = Rz(c)·Ry(b)·Rx(a), the three selections tried in
// turn; all 0 when none succeeds.
void EulerAngles(const double m[16], double angles[3]) {
  for (int mode : {MAT_EULER_FIRST, MAT_EULER_SMALLEST, MAT_EULER_PRINCIPAL}) {
    // Each selection gets its own copy, because the input must be unchanged for the next try.
    double copy[16];
    std::memcpy(copy, m, sizeof copy);
    if (MAT_RotMat2EulerAngle(copy, angles, mode) == 1) return;
  }
  angles[0] = angles[1] = angles[2] = 0.0;
}

}  // namespace

// ---- Object-level data ----------------------------------------------------------

ObjectParameter::ObjectParameter(const std::string& objectName, int geoType)
    : ObjectName(objectName), GeoName(Upper(objectName)), GeoType(geoType) {
  // The table has an entry for the kinds 0 to 8 only, so any other kind takes a constant colour
  // instead of reading past its end.
  const ColorMaterial* colour = geoType >= 0 && geoType <= 8
                                    ? DefCol_GetDefaultColorMaterial(kColourType[geoType])
                                    : CM_GetConstColor(static_cast<tColorEnum>(3));
  setMaterial(colour);
  // These nine exist for every kind, and placing relies on the three scales. With the defaults an
  // object is neither scaled nor shifted or turned against its reference.
  mergeParameters(
      &parameters,
      {ParameterValue("Scale-x", 1.0), ParameterValue("Scale-y", 1.0),
       ParameterValue("Scale-z", 1.0), ParameterValue("Rel-Origin-x", 0.0, ParameterValue::kAxisX),
       ParameterValue("Rel-Origin-y", 0.0, ParameterValue::kAxisY),
       ParameterValue("Rel-Origin-z", 0.0, ParameterValue::kAxisZ),
       ParameterValue("Rel-Angle-x", 0.0), ParameterValue("Rel-Angle-y", 0.0),
       ParameterValue("Rel-Angle-z", 0.0)},
      false);
}

ObjectParameter::ObjectParameter(const ObjectParameter& other)
    : ObjectName(other.ObjectName),
      GeoName(other.GeoName),
      GeoType(other.GeoType),
      Layer(other.Layer),
      Active(other.Active),
      parameters(other.parameters) {
  // The material is duplicated, not shared, because each ObjectParameter destroys its own in the
  // destructor.
  setMaterial(other.material_);
}

ObjectParameter& ObjectParameter::operator=(const ObjectParameter& other) {
  // Without this test a self-assignment would destroy the material below before copying from it.
  if (this == &other) return *this;
  ObjectName = other.ObjectName;
  GeoName = other.GeoName;
  GeoType = other.GeoType;
  Layer = other.Layer;
  Active = other.Active;
  parameters = other.parameters;
  if (material_) CM_Destroy(&material_);
  setMaterial(other.material_);
  return *this;
}

ObjectParameter::~ObjectParameter() {
  if (material_) CM_Destroy(&material_);
}

// Takes a copy; the caller keeps the material passed in. Null or a failed copy leaves the present
// material as it is, since the old one is destroyed only once the new copy exists. That order also
// allows passing the object's own material.
void ObjectParameter::setMaterial(const ColorMaterial* material) {
  if (!material) return;
  ColorMaterial* copy = nullptr;
  if (CMU_ColorCM(material, &copy) != 0 || !copy) return;
  if (material_) CM_Destroy(&material_);
  material_ = copy;
}

// ---- The base --------------------------------------------------------------------

TemplateGeometry::TemplateGeometry(const ObjectParameter& parameter) : parameter_(parameter) {}

// An existing parameter is not overwritten, so values that came with the ObjectParameter win over
// the kind's defaults: a segment given Length 200 keeps it and does not get 500.
void TemplateGeometry::addDefault(const char* name, double value) {
  parameter_.parameters.emplace(name, ParameterValue(name, value));
}

void TemplateGeometry::setObjectParameter(const ObjectParameter& parameter) {
  // The old parameters are saved before the assignment replaces them and then fill the gaps
  // without overriding. A circle with Diameter 300 that receives a set without a Diameter keeps
  // 300, so the kind's own parameters do not get lost.
  const ParameterSet old = parameter_.parameters;
  parameter_ = parameter;
  mergeParameterSet(&parameter_.parameters, old, false);
}

// The pointer must be to a kvs_geometry_object, as the cast cannot check it. The name is read back
// from the store and used from then on, because a taken name is no failure here as long as an id
// was given.
TG_Built TemplateGeometry::createNamedGeometry(void* recordPointer) {
  auto* record = static_cast<kvs_geometry_object*>(recordPointer);
  long global = 0, local = 0;
  const int rc =
      KV_UtilCreateGeoObjectWithName(record, 1, &global, &local, parameter_.GeoName.c_str(), 0);
  TG_Built built;
  if ((rc != 0 && rc != KV_GEO_NAME_TAKEN) || global == 0) return built;
  KV_SetColorLayer(global, parameter_.Layer, parameter_.material());
  built.id = global;
  char* name = nullptr;
  if (KGS_GetName(static_cast<unsigned long>(global), &name) == 0 && name) built.name = name;
  StrFreeF2(&name, __FILE__, __LINE__);
  return built;
}

TG_Built TemplateGeometry::placeGeometry() {
  const TG_Built built = createGeometry();
  // Nothing to place; the caller recognises the failure by the id 0.
  if (built.id == 0) return built;
  // Scale about the origin, every element of the geometry.
  const t3DVector factors{eval("Scale-x"), eval("Scale-y"), eval("Scale-z")};
  tIDList elements{0, nullptr};
  if (KGSU_GetObjectsOfGroup(static_cast<unsigned long>(built.id), KGSU_MASK_ALL_TYPES,
                             &elements) == 0) {
    // Elements are scaled one by one about the common origin, so they keep their arrangement: with
    // Scale-x 2 a point at x = 10 goes to x = 20. Scaling has to precede the turn, or the factors
    // would act along the scene's axes instead of the object's own.
    for (int k = 0; k < elements.count; ++k) {
      long type = 0, layer = 0;
      const unsigned long id = static_cast<unsigned long>(elements.ids[k]);
      KGS_GetTypeAndLayer(id, &type, &layer);
      KGS_Scale(type, id, t3DPoint{0, 0, 0}, factors);
      TG_RedrawGeometry(static_cast<long>(id));
    }
  }
  MemFreeF2(&elements.ids, __FILE__, __LINE__);
  // Turn into the placed axes, then move to the placed origin.
  double m[16], angles[3];
  Columns(placedCoordSys.AxisX, placedCoordSys.AxisY, placedCoordSys.AxisZ, m);
  EulerAngles(m, angles);
  const char* axes[3] = {"X", "Y", "Z"};
  // The angles belong to m = Rz·Ry·Rx, in which the rightmost factor acts first. The turns about
  // the fixed axes must therefore run X, Y, Z; another order gives another orientation.
  for (int k = 0; k < 3; ++k)
    if (angles[k] != 0.0)
      KV_RotateObjectRotCenter(axes[k], static_cast<unsigned long>(built.id),
                               angles[k] * 180.0 / kPi, 0, 0, 0);
  // The move comes last because the turns are about (0, 0, 0); moved earlier, the object would
  // swing around the origin.
  const double* o = placedCoordSys.Origin;
  if (o[0] != 0.0 || o[1] != 0.0 || o[2] != 0.0)
    KV_TranslateObject(static_cast<unsigned long>(built.id), o[0], o[1], o[2]);
  return built;
}

// ---- The kinds -------------------------------------------------------------------

TG_Point::TG_Point(const ObjectParameter& p) : TemplateGeometry(p) {}
// A point has no parameters of its own: it is made at the origin and gets its position from the
// placing alone.
TG_Built TG_Point::createGeometry() {
  ScopedGeoObject rec;
  rec.r.type = GT_POINT;
  rec.r.data.point = t3DPoint{0, 0, 0};
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Point::clone() const {
  return std::make_unique<TG_Point>(*this);
}

TG_Line::TG_Line(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("Direction-u", 1);
  addDefault("Direction-v", 0);
  addDefault("Direction-w", 0);
}
TG_Built TG_Line::createGeometry() {
  const double d[3] = {eval("Direction-u"), eval("Direction-v"), eval("Direction-w")};
  if (Len(d) < kTiny) throw "Error creating Line: invalid direction!";
  ScopedGeoObject rec;
  rec.r.type = GT_LINE;
  rec.r.data.line.p1 = t3DPoint{0, 0, 0};
  // The direction is used as it is, not normalised: (0, 0, 2) puts the second point at (0, 0, 2).
  rec.r.data.line.p2 = P(d);
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Line::clone() const {
  return std::make_unique<TG_Line>(*this);
}

TG_LineSegment::TG_LineSegment(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("Direction-u", 1);
  addDefault("Direction-v", 0);
  addDefault("Direction-w", 0);
  addDefault("Length", 500);
}
TG_Built TG_LineSegment::createGeometry() {
  const double d[3] = {eval("Direction-u"), eval("Direction-v"), eval("Direction-w")};
  const double length = eval("Length");
  if (Len(d) < kTiny) throw "Error creating LineSegment: invalid direction!";
  double n[3];
  Normalised(d, n);
  ScopedGeoObject rec;
  rec.r.type = GT_LINE_SEGMENT;
  rec.r.data.line.p1 = t3DPoint{0, 0, 0};
  // Only Length decides how long the segment is, whatever the length of the direction: direction
  // (0, 3, 4) with Length 500 ends at (0, 300, 400).
  rec.r.data.line.p2 = t3DPoint{length * n[0], length * n[1], length * n[2]};
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_LineSegment::clone() const {
  return std::make_unique<TG_LineSegment>(*this);
}

TG_Circle::TG_Circle(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("Normal-u", 1);
  addDefault("Normal-v", 0);
  addDefault("Normal-w", 0);
  addDefault("Diameter", 500);
}
TG_Built TG_Circle::createGeometry() {
  const double radius = eval("Diameter") / 2.0;
  const double normal[3] = {eval("Normal-u"), eval("Normal-v"), eval("Normal-w")};
  if (radius < kTiny) throw "Error creating Circle: invalid diameter!";
  if (Len(normal) < kTiny) throw "Error creating Circle: invalid normal!";
  double n[3], u[3], v[3];
  Normalised(normal, n);
  // The normal does not fix how the circle is turned in its plane; the two spanning vectors supply
  // the missing axes for the record. They are computed from the unit normal, hence the checks and
  // Normalised before.
  MAT_SpanningVectorsFromNormal(u, v, n);
  ScopedGeoObject rec;
  rec.r.type = GT_CIRCLE;
  rec.r.data.circle.radius = radius;
  rec.r.data.circle.startAngle = 0.0;
  // Two pi, so that together with the start angle 0 the circle is closed.
  rec.r.data.circle.endAngle = 6.283185307179586;
  rec.r.data.circle.center = t3DPoint{0, 0, 0};
  rec.r.data.circle.majorAxis = P(u);
  rec.r.data.circle.minorAxis = P(v);
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Circle::clone() const {
  return std::make_unique<TG_Circle>(*this);
}

TG_Plane::TG_Plane(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("Normal-u", 1);
  addDefault("Normal-v", 0);
  addDefault("Normal-w", 0);
}
TG_Built TG_Plane::createGeometry() {
  const double normal[3] = {eval("Normal-u"), eval("Normal-v"), eval("Normal-w")};
  // Tested before the division in Normalised; the length of an accepted normal has no influence on
  // the plane.
  if (Len(normal) < kTiny) throw "Error creating Plane: invalid normal!";
  double n[3], u[3], v[3];
  Normalised(normal, n);
  MAT_SpanningVectorsFromNormal(u, v, n);
  ScopedGeoObject rec;
  rec.r.type = GT_PLANE;
  rec.r.data.planePV = CPlanePV{t3DPoint{0, 0, 0}, P(u), P(v), P(n)};
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Plane::clone() const {
  return std::make_unique<TG_Plane>(*this);
}

TG_Parallelogram::TG_Parallelogram(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("SpawningVector1-u", 1);
  addDefault("SpawningVector1-v", 0);
  addDefault("SpawningVector1-w", 0);
  addDefault("SpawningVector2-u", 0);
  addDefault("SpawningVector2-v", 1);
  addDefault("SpawningVector2-w", 0);
  addDefault("Length1", 500);
  addDefault("Length2", 500);
}
TG_Built TG_Parallelogram::createGeometry() {
  const double v1[3] = {eval("SpawningVector1-u"), eval("SpawningVector1-v"),
                        eval("SpawningVector1-w")};
  const double v2[3] = {eval("SpawningVector2-u"), eval("SpawningVector2-v"),
                        eval("SpawningVector2-w")};
  const double l1 = eval("Length1"), l2 = eval("Length2");
  if (Len(v1) < kTiny) throw "Error creating Parallelogram: invalid spawning vector 1!";
  if (Len(v2) < kTiny) throw "Error creating Parallelogram: invalid spawning vector 2!";
  if (l1 < kTiny) throw "Error creating Parallelogram: invalid length 1!";
  if (l2 < kTiny) throw "Error creating Parallelogram: invalid length 2!";
  double s1[3], s2[3];
  Normalised(v1, s1);
  Normalised(v2, s2);
  // The corners run around the outline, with the sum of both sides in third place. The defaults
  // give (0, 0, 0), (500, 0, 0), (500, 500, 0) and (0, 500, 0). Both vectors are unit vectors
  // here, so the side lengths come from Length1 and Length2 only.
  const t3DPoint corners[4] = {
      t3DPoint{0, 0, 0}, t3DPoint{l1 * s1[0], l1 * s1[1], l1 * s1[2]},
      t3DPoint{l1 * s1[0] + l2 * s2[0], l1 * s1[1] + l2 * s2[1], l1 * s1[2] + l2 * s2[2]},
      t3DPoint{l2 * s2[0], l2 * s2[1], l2 * s2[2]}};
  ScopedGeoObject rec;
  rec.r.type = GT_BSPLINE_SURFACE;
  if (KVSU_ComputeSurfaceThroughPoints(corners, &rec.r) != 0)
    throw "Error creating Parallelogram: KVSU_ComputeSurfaceThroughPoints()";
  // Set again after the call, so the record is stored as this type whatever the call left in the
  // field.
  rec.r.type = GT_BSPLINE_SURFACE;
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Parallelogram::clone() const {
  return std::make_unique<TG_Parallelogram>(*this);
}

TG_Sphere::TG_Sphere(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("Diameter", 100);
}
TG_Built TG_Sphere::createGeometry() {
  // The parameter is a diameter and the record takes a radius: the default 100 gives 50.
  const double radius = eval("Diameter") / 2.0;
  if (radius < kTiny) throw "Error creating Sphere: invalid diameter!";
  ScopedGeoObject rec;
  rec.r.type = GT_SPHERE;
  rec.r.data.sphere.center = t3DPoint{0, 0, 0};
  rec.r.data.sphere.radius = radius;
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Sphere::clone() const {
  return std::make_unique<TG_Sphere>(*this);
}

TG_Cylinder::TG_Cylinder(const ObjectParameter& p) : TemplateGeometry(p) {
  addDefault("Axis-u", 1);
  addDefault("Axis-v", 0);
  addDefault("Axis-w", 0);
  addDefault("Diameter", 50);
  addDefault("Height", 100);
}
TG_Built TG_Cylinder::createGeometry() {
  const double axis[3] = {eval("Axis-u"), eval("Axis-v"), eval("Axis-w")};
  const double diameter = eval("Diameter"), height = eval("Height");
  if (diameter < kTiny) throw "Error creating Cylinder: invalid diameter!";
  if (height < kTiny) throw "Error creating Cylinder: invalid height!";
  if (Len(axis) < kTiny) throw "Error creating Cylinder: invalid axis!";
  double a[3];
  Normalised(axis, a);
  // The axis starts at the origin, so the placed origin lies at the cylinder's base and not at
  // half its height. With the defaults the top is at (100, 0, 0).
  const t3DPoint base{0, 0, 0};
  const t3DPoint top{height * a[0], height * a[1], height * a[2]};
  ScopedGeoObject rec;
  rec.r.type = GT_BSPLINE_SURFACE;
  if (KGSU_CreateCylinder(&base, &top, diameter, &rec.r) != 0) throw "KVS-Error";
  rec.r.type = GT_BSPLINE_SURFACE;
  return createNamedGeometry(&rec.r);
}
std::unique_ptr<TemplateGeometry> TG_Cylinder::clone() const {
  return std::make_unique<TG_Cylinder>(*this);
}

// ---- Copies of existing geometry ---------------------------------------------------

TG_UserDefined::TG_UserDefined(const ObjectParameter& p, const std::string& source,
                               const ParaCoordSys& placed)
    : TemplateGeometry(p), sourceName(source) {
  placedCoordSys = placed;
  // Looks for a copy already in the store under the name this object and source would give it, and
  // adopts it if found. An adopted copy is not owned, so destroying this object leaves it in place
  // until ownership is set.
  const std::string name = makeCopyName(source);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound) == 0 &&
      notFound == 0) {
    copyName = name;
    copyId = static_cast<long>(global);
    ownsCopy = false;
  }
}

// Several objects can refer to one copy, but only one that has ownsCopy set removes it from the
// store.
TG_UserDefined::~TG_UserDefined() {
  if (ownsCopy) deleteCopy();
}

std::unique_ptr<TemplateGeometry> TG_UserDefined::clone() const {
  std::unique_ptr<TG_UserDefined> copy(new TG_UserDefined(*this));
  // The clone refers to the same copy by name and id. It must not own it, or its destruction would
  // take the geometry away from the original.
  copy->ownsCopy = false;
  return copy;
}

// Only the object name is put in upper case; the source name stays as it is. Object "Arm1" with
// source "Box" gives "PARA_SCENE_COPY_ARM1_Box".
std::string TG_UserDefined::makeCopyName(const std::string& source) const {
  return "PARA_SCENE_COPY_" + Upper(parameter_.ObjectName) + "_" + source;
}

TG_Built TG_UserDefined::createGeometry() {
  TG_Built built;
  char* name = nullptr;
  long global = 0;
  // Copies the working copy, not the source, so the result is already expressed in the definition
  // frame. A failure is not thrown: the id stays 0, and apply then lists the object under its
  // geometry name.
  if (KV_CopyGeometry(copyName.c_str(), parameter_.GeoName.c_str(), parameter_.Layer,
                      parameter_.material(), &name, &global) == 0 &&
      global != 0) {
    built.id = global;
    built.name = name ? name : "";
  }
  StrFreeF2(&name, __FILE__, __LINE__);
  return built;
}

void TG_UserDefined::deleteCopy() {
  if (copyId != 0) KV_UtilDeleteGeoObject(copyName.c_str());
  // Id and name are reset so that a further call, for example from the destructor, does not delete
  // again.
  copyId = 0;
  copyName.clear();
}

// The previous copy goes first, in any case. If the new one cannot be made, the object has no copy
// and sourceName keeps its old value.
void TG_UserDefined::setSourceGeometry(const std::string& source) {
  deleteCopy();
  char* name = nullptr;
  long global = 0;
  if (KV_CopyGeometry(source.c_str(), makeCopyName(source).c_str(), KV_GetDefaultLayer(3),
                      parameter_.material(), &name, &global) != 0 ||
      global == 0) {
    StrFreeF2(&name, __FILE__, __LINE__);
    return;
  }
  // The name reported by the store counts, since later copying and deleting go by name.
  copyName = name ? name : makeCopyName(source);
  copyId = global;
  sourceName = source;
  StrFreeF2(&name, __FILE__, __LINE__);
  const double* o = definitionCoordSys.Origin;
  const unsigned long id = static_cast<unsigned long>(copyId);
  // Moves the copy from the scene into the definition frame by undoing that frame: first the
  // origin is subtracted, then the inverse rotation follows about (0, 0, 0). With the origin at
  // (100, 0, 0), a point at (150, 0, 0) goes to (50, 0, 0). Placing the object later applies the
  // opposite steps in the opposite order.
  if (o[0] != 0.0 || o[1] != 0.0 || o[2] != 0.0) KV_TranslateObject(id, -o[0], -o[1], -o[2]);
  double m[16], inverse[16];
  Columns(definitionCoordSys.AxisX, definitionCoordSys.AxisY, definitionCoordSys.AxisZ, m);
  if (MAT_InvertTransRotMatrix(inverse, m) != 1) return;
  double w = 1.0, v[3] = {0, 0, 0};
  MAT_RotMat2Quat(&w, v, inverse);
  // Rounding can push w slightly past 1, for which acos gives no number.
  w = std::max(-1.0, std::min(1.0, w));
  // w is the cosine of half the angle: about 0.7071 gives 90 degrees, and 1 gives 0, meaning no
  // turn. In that last case v has no length and could not serve as an axis, which is why both are
  // tested.
  const double angle = 2.0 * std::acos(w) * 180.0 / kPi;
  if (angle != 0.0 && Len(v) > 0.0)
    KV_RotateAxisObjectRotCenter(id, angle, 0, 0, 0, v[0], v[1], v[2], 0, 0, 0);
}

void TG_UserDefined::setDefinitionOrigin(const double p[3]) {
  // Both frames get the same origin, so the object is first placed just where its source lies;
  // later relation updates move only the placed one. The copy was shifted by the old origin and is
  // dropped, to be made anew by setSourceGeometry.
  for (int k = 0; k < 3; ++k) definitionCoordSys.Origin[k] = placedCoordSys.Origin[k] = p[k];
  deleteCopy();
}

void TG_UserDefined::setDefinitionAxes(const double x[3], const double y[3], const double z[3]) {
  for (int k = 0; k < 3; ++k) {
    definitionCoordSys.AxisX[k] = placedCoordSys.AxisX[k] = x[k];
    definitionCoordSys.AxisY[k] = placedCoordSys.AxisY[k] = y[k];
    definitionCoordSys.AxisZ[k] = placedCoordSys.AxisZ[k] = z[k];
  }
  // The copy was turned by the old axes and no longer fits the frame.
  deleteCopy();
}

// ---- The factory ---------------------------------------------------------------------

std::unique_ptr<TemplateGeometry> TG_Create(const ObjectParameter& parameter) {
  switch (parameter.GeoType) {
    case TG_POINT:
      return std::make_unique<TG_Point>(parameter);
    case TG_LINE:
      return std::make_unique<TG_Line>(parameter);
    case TG_LINE_SEGMENT:
      return std::make_unique<TG_LineSegment>(parameter);
    case TG_CIRCLE:
      return std::make_unique<TG_Circle>(parameter);
    case TG_PLANE:
      return std::make_unique<TG_Plane>(parameter);
    case TG_PARALLELOGRAM:
      return std::make_unique<TG_Parallelogram>(parameter);
    case TG_SPHERE:
      return std::make_unique<TG_Sphere>(parameter);
    case TG_CYLINDER:
      return std::make_unique<TG_Cylinder>(parameter);
    default:
      // Also reached for the user-defined kind, which needs a source and a placement and is made
      // by TG_CreateUserDefined. Callers have to expect null.
      return nullptr;
  }
}

std::unique_ptr<TemplateGeometry> TG_CreateUserDefined(const ObjectParameter& parameter,
                                                       const std::string& source,
                                                       const ParaCoordSys& placed) {
  return std::make_unique<TG_UserDefined>(parameter, source, placed);
}

// Finds the display record step by step: global id to type and local index, then the graph of
// environment 1, then the object's graph in it. If any lookup fails, nothing is redrawn and
// nothing is reported.
void TG_RedrawGeometry(long id) {
  long type = 0;
  unsigned long local = 0;
  int env = 0, graph = 0;
  if (KGS_GetLocalIndex(static_cast<unsigned long>(id), &type, &local) != 0 ||
      KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local), &graph) !=
          0)
    return;
  if (KDS_EnvironObjRec* display = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_Update(display);
}

// The texts are indexed by kind, so their order must follow the kind codes 0 to 8. Any other code
// gives null, which callers must handle.
const char* TG_KindTextObject(int geoType) {
  static const char* const kTexts[9] = {"TX_KV_Point",  "TX_KV_Line",     "TX_KV_LineSegment",
                                        "TX_KV_Circle", "TX_KV_Plane",    "TX_KV_Parallelogram",
                                        "TX_KV_Sphere", "TX_KV_Cylinder", "TX_KV_UserDefined2"};
  return geoType >= 0 && geoType <= 8 ? kTexts[geoType] : nullptr;
}
