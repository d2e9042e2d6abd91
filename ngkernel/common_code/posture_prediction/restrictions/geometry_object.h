// Target geometry of the restrictions: a named object that restrictions find
// in the geometry archive.  An object has no behaviour towards restrictions
// of its own: dispatchValues and dispatchDerivatives call back the
// restriction's operation for the object's concrete class (double
// dispatch), so that each pair of restriction class and geometry class has
// its own code.  Objects do not change after construction; the bounding box
// is computed on first request and cached.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GEOMETRY_OBJECT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GEOMETRY_OBJECT_H

#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bounding_box.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class GeomDepRestriction;

class GeometryObject {
 public:
  explicit GeometryObject(const std::string& name) : name_(name) {}
  virtual ~GeometryObject();
  GeometryObject(const GeometryObject&) = delete;
  GeometryObject& operator=(const GeometryObject&) = delete;

  // The restriction's values (derivatives) for this object's class.
  virtual ValueVector dispatchValues(const GeomDepRestriction& restriction) const = 0;
  virtual DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                            const DOFSet& dofs) const = 0;
  // A representative point of the object.
  virtual Point3d getMidPoint() const = 0;
  // The number of free parameters of a point on the object; 3 here.
  virtual int getDimension() const { return 3; }
  // The archived objects this object is built on; none here.
  virtual std::vector<GeometryObject*> getSubObjects() const { return {}; }
  // Writes the box; every output starts as the empty box.
  virtual void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                                  double& z_min, double& z_max) const = 0;

  const std::string& getName() const { return name_; }
  // The cached box, computed on the first call only.
  const BoundingBox& getBoundingBox() const;

  // The line written by operations an object class declares but does not
  // provide: "Method <class>::<method> not yet implemented in file
  // <source>, line <line>".
  static void notImplemented(const std::string& class_name, const std::string& method,
                             const std::string& source, int line);

 private:
  std::string name_;
  mutable BoundingBox box_;
  mutable bool box_valid_ = false;
};

// A curve (one parameter) or surface (two) given by a parametrisation.
class ParametrizedGeometryObject : public GeometryObject {
 public:
  int getDimension() const override { return getParamDimension(); }

  virtual int getParamDimension() const = 0;
  // The domain [lower, upper] of parameter `index`.
  virtual void getParamLimits(int index, double& lower, double& upper) const = 0;
  virtual Point3d evalAt(const std::vector<double>& params) const = 0;
  // The derivative of evalAt by parameter `index`.
  virtual Vector3d evalDerAt(const std::vector<double>& params, int index) const = 0;
  // Not provided here: writes the not-implemented line and returns zero.
  virtual Vector3d evalDer2At(const std::vector<double>& params, int i, int j) const;

 protected:
  explicit ParametrizedGeometryObject(const std::string& name) : GeometryObject(name) {}
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_GEOMETRY_OBJECT_H
