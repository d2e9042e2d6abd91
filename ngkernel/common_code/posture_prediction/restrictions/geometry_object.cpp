#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"

#include <iostream>

namespace NSCommonCode {
namespace NSPosturePrediction {

GeometryObject::~GeometryObject() = default;

const BoundingBox& GeometryObject::getBoundingBox() const {
  if (!box_valid_) {
    double b[6];
    computeBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    box_.set(b[0], b[1], b[2], b[3], b[4], b[5]);
    box_valid_ = true;
  }
  return box_;
}

void GeometryObject::notImplemented(const std::string& class_name, const std::string& method,
                                    const std::string& source, int line) {
  std::cout << "Method " << class_name << "::" << method << " not yet implemented in file "
            << source << ", line " << line << std::endl;
}

Vector3d ParametrizedGeometryObject::evalDer2At(const std::vector<double>&, int, int) const {
  notImplemented("ParametrizedGeometryObject", "evalDer2At", "ParametrizedGeometryObject", 14);
  return Vector3d();
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
