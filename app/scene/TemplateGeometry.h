// Template geometry of the parametric scene: nine kinds of objects (point,
// line, line segment, circle, plane, parallelogram, sphere, cylinder, a
// copy of existing geometry), each described by its object-level data and
// its parameters.  An object builds its geometry in the store at the
// global origin (createGeometry) and places it: scaled by Scale-x/-y/-z
// about the origin, turned into the placed coordinate system's axes and
// moved to its origin, so a template point p ends at Origin + R·(S·p).
//
// Invalid kind parameters throw the kind's text as a plain character
// string and build nothing; a missing parameter throws evalParameter's
// text.  A failed creation gives identifier 0 without an exception.
// GUI thread only.
//
// The nine kinds (point, line, line segment, circle, plane, parallelogram,
// sphere, cylinder, a copy of existing geometry) built at the origin and
// placed: scaled about the origin, turned into the placed axes, moved to the
// placed origin.
#ifndef KORVEL_APP_SCENE_TEMPLATEGEOMETRY_H
#define KORVEL_APP_SCENE_TEMPLATEGEOMETRY_H

#include <memory>
#include <string>

#include "app/scene/ParameterValue.h"
#include "base/cm_interface.h"

struct ParaCoordSys {
  double Origin[3] = {0, 0, 0};
  double AxisX[3] = {1, 0, 0};
  double AxisY[3] = {0, 1, 0};
  double AxisZ[3] = {0, 0, 1};
};

enum {
  TG_POINT = 0,
  TG_LINE = 1,
  TG_LINE_SEGMENT = 2,
  TG_CIRCLE = 3,
  TG_PLANE = 4,
  TG_PARALLELOGRAM = 5,
  TG_SPHERE = 6,
  TG_CYLINDER = 7,
  TG_USER_DEFINED = 8,
};

// The object-level data.  The material is an owned copy (CMU_ColorCM).
class ObjectParameter {
 public:
  // Name, upper-case geometry name, kind, layer 0, the kind's default
  // colour, active, and the nine placement parameters.
  ObjectParameter(const std::string& objectName, int geoType);
  ObjectParameter(const ObjectParameter& other);
  ObjectParameter& operator=(const ObjectParameter& other);
  ~ObjectParameter();

  const ColorMaterial* material() const { return material_; }
  // A copy of the material (null keeps the current one).
  void setMaterial(const ColorMaterial* material);

  std::string ObjectName;
  std::string GeoName;
  int GeoType = 0;
  long Layer = 0;
  bool Active = true;
  ParameterSet parameters;

 private:
  ColorMaterial* material_ = nullptr;
};

// The geometry built: its identifier (0 when nothing was built) and name.
struct TG_Built {
  long id = 0;
  std::string name;
};

class TemplateGeometry {
 public:
  explicit TemplateGeometry(const ObjectParameter& parameter);
  virtual ~TemplateGeometry() = default;

  // Builds the kind's geometry at the global origin.
  virtual TG_Built createGeometry() = 0;
  virtual std::unique_ptr<TemplateGeometry> clone() const = 0;

  // createGeometry, then scale, rotation and translation into the placed
  // coordinate system.
  TG_Built placeGeometry();
  // Replaces the object-level data; the old parameters are merged back
  // without replacing.
  void setObjectParameter(const ObjectParameter& parameter);

  ObjectParameter& objectParameter() { return parameter_; }
  const ObjectParameter& objectParameter() const { return parameter_; }
  ParaCoordSys placedCoordSys;
  ParaCoordSys definitionCoordSys;

 protected:
  TemplateGeometry(const TemplateGeometry&) = default;
  // Adds a fixed default for each name the object does not have yet.
  void addDefault(const char* name, double value);
  double eval(const char* name) const { return evalParameter(parameter_.parameters, name); }
  // Creates the record's object under the geometry name with the object's
  // layer and material; 0 and an empty name on failure.
  TG_Built createNamedGeometry(void* record);

  ObjectParameter parameter_;
};

class TG_Point : public TemplateGeometry {
 public:
  explicit TG_Point(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_Line : public TemplateGeometry {
 public:
  explicit TG_Line(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_LineSegment : public TemplateGeometry {
 public:
  explicit TG_LineSegment(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_Circle : public TemplateGeometry {
 public:
  explicit TG_Circle(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_Plane : public TemplateGeometry {
 public:
  explicit TG_Plane(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_Parallelogram : public TemplateGeometry {
 public:
  explicit TG_Parallelogram(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_Sphere : public TemplateGeometry {
 public:
  explicit TG_Sphere(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};
class TG_Cylinder : public TemplateGeometry {
 public:
  explicit TG_Cylinder(const ObjectParameter& p);
  TG_Built createGeometry() override;
  std::unique_ptr<TemplateGeometry> clone() const override;
};

// A copy of existing geometry, kept in the local frame of its definition
// coordinate system.
class TG_UserDefined : public TemplateGeometry {
 public:
  // Placed in `placed`; takes an existing store object of the copy name as
  // its copy (not owned then).
  TG_UserDefined(const ObjectParameter& p, const std::string& source, const ParaCoordSys& placed);
  ~TG_UserDefined() override;
  TG_Built createGeometry() override;
  // A copy that shares the copy geometry without owning it.
  std::unique_ptr<TemplateGeometry> clone() const override;

  // "PARA_SCENE_COPY_" + upper-case object name + "_" + source.
  std::string makeCopyName(const std::string& source) const;
  bool isCopyOf(const std::string& source) const { return copyName == makeCopyName(source); }
  // Makes a fresh copy of the source, expressed in the definition frame.
  void setSourceGeometry(const std::string& source);
  void deleteCopy();
  void setDefinitionOrigin(const double p[3]);
  void setDefinitionAxes(const double x[3], const double y[3], const double z[3]);

  std::string sourceName;
  std::string copyName;
  long copyId = 0;
  bool ownsCopy = true;

 private:
  TG_UserDefined(const TG_UserDefined&) = default;
};

// The kind's object for GeoType 0..7 (null otherwise); TG_CreateUserDefined
// for kind 8.
std::unique_ptr<TemplateGeometry> TG_Create(const ObjectParameter& parameter);
std::unique_ptr<TemplateGeometry> TG_CreateUserDefined(const ObjectParameter& parameter,
                                                       const std::string& source,
                                                       const ParaCoordSys& placed);
// Redraws the display object of the store object (nothing when it has none).
void TG_RedrawGeometry(long id);
// The display text object of the kind ("TX_KV_Point" ...), or null.
const char* TG_KindTextObject(int geoType);

#endif  // KORVEL_APP_SCENE_TEMPLATEGEOMETRY_H
