// Named pinhole cameras for the sight analyses and lists of them.  A camera
// turns about its rotation centre by three limited angles (U about its left
// axis, V about its up axis, W about its view axis); from its current state
// it derives its eye point, its turned axes, the five planes of its view
// pyramid and the rectangle it sees at a distance, and it tests and clips
// triangles against the pyramid.  A list holds named cameras with an opaque
// user pointer each and saves and loads them in the camera definition file.
#ifndef KORVEL_MISC_SIGHT_CAMERA_H
#define KORVEL_MISC_SIGHT_CAMERA_H

#include <iosfwd>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "base/geomtypes.h"

// tPlane (base/geomtypes.h): a point p lies on its inner side when
// n·p − d ≥ 0.

class Camera {
 public:
  // Thrown by the constructor (in the order of its checks).
  enum ExceptionCode {
    SHORT_VIEW_DIRECTION = 0,
    SHORT_UP_VECTOR = 1,
    BAD_VERTICAL_OPENING = 2,
    BAD_HORIZONTAL_OPENING = 3,
    COLLINEAR_AXES = 4,
  };

  // Limits and current value of one turn, in degrees.
  struct Rotation {
    Rotation(double minimum = 0, double maximum = 0, double current = 0)
        : minAngle(minimum), maxAngle(maximum), currentAngle(current) {}
    double minAngle;
    double maxAngle;
    double currentAngle;
  };

  Camera(const std::string& name, const t3DPoint& rotationCenter, const t3DVector& viewDirection,
         const t3DVector& upVector, const t3DVector& offset, double openingAngleVertical,
         double openingAngleHorizontal, const std::string& baseFrame);

  std::string getName() const { return name_; }
  t3DPoint getRotationCenter() const { return center_; }
  t3DVector getViewDirection() const { return view_; }
  t3DVector getUpVector() const { return up_; }
  t3DVector getOffset() const { return offset_; }
  double getOpeningAngleVertical() const { return vertical_; }
  double getOpeningAngleHorizontal() const { return horizontal_; }
  std::string getBaseFrame() const { return baseFrame_; }
  Rotation getRotationU() const { return u_; }
  Rotation getRotationV() const { return v_; }
  Rotation getRotationW() const { return w_; }

  t3DVector getLeftVector() const;  // up × view
  t3DPoint getCameraCenter() const;
  t3DVector getRotatedViewDirection() const;
  t3DVector getRotatedUpVector() const;
  t3DVector getRotatedLeftVector() const;
  // Front, top, bottom, left, right; normals point into the pyramid.
  const tPlane* getViewPlanes() const { return planes_; }

  void setName(const std::string& name) { name_ = name; }
  // Store the limits only: current angle, matrix and planes stay.
  void setRotationLimitsU(double minimum, double maximum);
  void setRotationLimitsV(double minimum, double maximum);
  void setRotationLimitsW(double minimum, double maximum);
  // False, changing nothing, outside the limits (the limits are allowed).
  bool setRotationU(double angle);
  bool setRotationV(double angle);
  bool setRotationW(double angle);

  // True when all three corners lie strictly outside one side plane.
  // Conservative: false does not mean visible.  Allocates nothing.
  bool triangleOutsideViewFrustum(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c) const;
  // Corners of the pyramid's cross-section at `distance`: upper left, upper
  // right, lower right, lower left as the camera sees them.
  std::vector<t3DPoint> getViewPlanePoints(double distance) const;
  // The visible part of the triangle (side planes only), without repeating
  // its first corner; empty outside.
  std::vector<t3DPoint> clipTriangle(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c) const;
  // Clips a closed ring (last point = first) against one plane.
  static std::vector<t3DPoint> clipPolygon(const std::vector<t3DPoint>& ring, const tPlane& plane);
  static bool pointOnWrongSide(const t3DPoint& p, const tPlane& plane);

  // Writes one camera block; false without writing when the stream failed.
  bool saveCamera(std::ostream& out) const;

 private:
  void update();
  t3DVector turn(const t3DVector& v) const;

  std::string name_;
  t3DPoint center_;
  t3DVector view_;
  t3DVector up_;
  double matrix_[16];
  t3DVector offset_;
  double vertical_;
  double horizontal_;
  std::string baseFrame_;
  Rotation u_{-90, 90, 0};
  Rotation v_{-90, 90, 0};
  Rotation w_{-45, 45, 0};
  tPlane planes_[5];
};

class CameraList {
 public:
  bool addCamera(const Camera& camera, void* userData);
  // Copies of the other list's cameras; clashing names get " (n)".
  void addCameras(const CameraList& other);
  bool cameraNameAlreadyExists(const std::string& name) const;
  // The stored camera or null; valid until it is removed or replaced.
  Camera* getCameraDefinition(const std::string& name);
  // A copy; throws "*** ERROR Camera not found!" for an absent name.
  Camera getCameraDefinition(const std::string& name) const;
  std::list<std::string> getCameraNames() const;
  int getNumberCameras() const { return static_cast<int>(cameras_.size()); }
  void* getUserData(const std::string& name) const;
  void setUserData(const std::string& name, void* userData);
  bool rename(const std::string& oldName, const std::string& newName);
  bool removeCamera(const std::string& name);
  // Replaces the camera of the same name, keeping its user pointer, and
  // moves it to the end; false when there is none.
  bool replaceCamera(const Camera& camera);
  // Writes the camera definition file beside the target and renames it.
  bool saveCameras(const std::string& path) const;
  // Adds the cameras of a camera definition file (existing names are kept);
  // false on a wrong root or a camera that cannot be read.  A document that
  // cannot be parsed throws the XML layer's exception.
  bool loadCameras(const std::string& path);

 private:
  std::list<std::pair<Camera, void*>> cameras_;
};

#endif  // KORVEL_MISC_SIGHT_CAMERA_H
