#include "misc/sight/camera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <set>

#include "base/host.h"
#include "misc/CreateUniqueName.h"
#include "misc/XMLIO_Wrapper.h"
#include "misc/sight/obj_header.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

t3DVector add(const t3DVector& a, const t3DVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
t3DVector sub(const t3DVector& a, const t3DVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t3DVector scale(const t3DVector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const t3DVector& a, const t3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DVector cross(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const t3DVector& a) { return std::sqrt(dot(a, a)); }

tPlane plane(const t3DVector& n, const t3DPoint& through) {
  return {n.x, n.y, n.z, dot(n, through)};
}

// 3×3 product of row-major matrices.
void mul3(const double a[9], const double b[9], double r[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a[3 * i + k] * b[3 * k + j];
      r[3 * i + j] = s;
    }
}

// The five characters XML reserves, and line breaks and tabs as character
// references so that attribute normalisation does not change them.
std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::ostream& triple(std::ostream& out, const t3DPoint& p) {
  return out << p.x << ' ' << p.y << ' ' << p.z;
}

std::string limited(const char* value, std::size_t limit) {
  std::string s = value;
  if (s.size() > limit) s.resize(limit);
  return s;
}

}  // namespace

Camera::Camera(const std::string& name, const t3DPoint& rotationCenter,
               const t3DVector& viewDirection, const t3DVector& upVector, const t3DVector& offset,
               double openingAngleVertical, double openingAngleHorizontal,
               const std::string& baseFrame)
    : name_(name),
      center_(rotationCenter),
      view_(viewDirection),
      up_(upVector),
      matrix_{},
      offset_(offset),
      vertical_(openingAngleVertical),
      horizontal_(openingAngleHorizontal),
      baseFrame_(baseFrame),
      planes_{} {
  // The negated comparisons refuse NaN as well.
  if (!(length(viewDirection) >= 0.00001)) throw SHORT_VIEW_DIRECTION;
  if (!(length(upVector) >= 0.00001)) throw SHORT_UP_VECTOR;
  if (!(openingAngleVertical >= 0.00001 && openingAngleVertical <= 179)) throw BAD_VERTICAL_OPENING;
  if (!(openingAngleHorizontal >= 0.00001 && openingAngleHorizontal <= 179))
    throw BAD_HORIZONTAL_OPENING;
  if (length(cross(viewDirection, upVector)) == 0) throw COLLINEAR_AXES;
  view_ = scale(viewDirection, 1.0 / length(viewDirection));
  up_ = sub(upVector, scale(view_, dot(upVector, view_)));
  double l = length(up_);
  if (!(l > 0)) throw COLLINEAR_AXES;
  up_ = scale(up_, 1.0 / l);
  update();
}

t3DVector Camera::turn(const t3DVector& v) const {
  const double* m = matrix_;
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

t3DVector Camera::getLeftVector() const { return cross(up_, view_); }
t3DPoint Camera::getCameraCenter() const { return add(center_, turn(offset_)); }
t3DVector Camera::getRotatedViewDirection() const { return turn(view_); }
t3DVector Camera::getRotatedUpVector() const { return turn(up_); }
t3DVector Camera::getRotatedLeftVector() const { return turn(getLeftVector()); }

void Camera::update() {
  // R = M · Rz(W) · Ry(V) · Rx(U) · Mᵀ, M with the columns left, up, view.
  const t3DVector l = getLeftVector();
  const double m[9] = {l.x, up_.x, view_.x, l.y, up_.y, view_.y, l.z, up_.z, view_.z};
  const double mt[9] = {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
  const double a = u_.currentAngle * kDeg, b = v_.currentAngle * kDeg, c = w_.currentAngle * kDeg;
  const double rx[9] = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
  const double ry[9] = {std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b)};
  const double rz[9] = {std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1};
  double t1[9], t2[9], t3[9], r[9];
  mul3(m, rz, t1);
  mul3(t1, ry, t2);
  mul3(t2, rx, t3);
  mul3(t3, mt, r);
  for (int i = 0; i < 16; ++i) matrix_[i] = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix_[4 * i + j] = r[3 * i + j];
  matrix_[15] = 1;

  const t3DPoint cc = getCameraCenter();
  const t3DVector v = getRotatedViewDirection(), u = getRotatedUpVector(),
                  lv = getRotatedLeftVector();
  const double alpha = vertical_ / 2 * kDeg, beta = horizontal_ / 2 * kDeg;
  planes_[0] = plane(v, cc);
  planes_[1] = plane(add(scale(u, -std::cos(alpha)), scale(v, std::sin(alpha))), cc);
  planes_[2] = plane(add(scale(u, std::cos(alpha)), scale(v, std::sin(alpha))), cc);
  planes_[3] = plane(add(scale(lv, -std::cos(beta)), scale(v, std::sin(beta))), cc);
  planes_[4] = plane(add(scale(lv, std::cos(beta)), scale(v, std::sin(beta))), cc);
}

void Camera::setRotationLimitsU(double minimum, double maximum) {
  u_.minAngle = minimum;
  u_.maxAngle = maximum;
}
void Camera::setRotationLimitsV(double minimum, double maximum) {
  v_.minAngle = minimum;
  v_.maxAngle = maximum;
}
void Camera::setRotationLimitsW(double minimum, double maximum) {
  w_.minAngle = minimum;
  w_.maxAngle = maximum;
}

namespace {
bool setWithin(Camera::Rotation& r, double angle) {
  if (!(angle >= r.minAngle && angle <= r.maxAngle)) return false;
  r.currentAngle = angle;
  return true;
}
}  // namespace

bool Camera::setRotationU(double angle) {
  if (!setWithin(u_, angle)) return false;
  update();
  return true;
}
bool Camera::setRotationV(double angle) {
  if (!setWithin(v_, angle)) return false;
  update();
  return true;
}
bool Camera::setRotationW(double angle) {
  if (!setWithin(w_, angle)) return false;
  update();
  return true;
}

bool Camera::pointOnWrongSide(const t3DPoint& p, const tPlane& pl) {
  return pl.nx * p.x + pl.ny * p.y + pl.nz * p.z - pl.d < 0;
}

bool Camera::triangleOutsideViewFrustum(const t3DPoint& a, const t3DPoint& b,
                                        const t3DPoint& c) const {
  for (int i = 1; i < 5; ++i) {
    const tPlane& p = planes_[i];
    if (pointOnWrongSide(a, p) && pointOnWrongSide(b, p) && pointOnWrongSide(c, p)) return true;
  }
  return false;
}

std::vector<t3DPoint> Camera::getViewPlanePoints(double distance) const {
  const double w = 2 * distance * std::tan(horizontal_ / 2 * kDeg);
  const double h = 2 * distance * std::tan(vertical_ / 2 * kDeg);
  t3DVector left = getLeftVector();
  left = scale(left, 1.0 / length(left));
  const t3DVector q = scale(view_, distance);
  const t3DPoint c = getCameraCenter();
  const double sl[4] = {1, -1, -1, 1}, su[4] = {1, 1, -1, -1};
  std::vector<t3DPoint> corners;
  for (int i = 0; i < 4; ++i)
    corners.push_back(
        add(c, turn(add(q, add(scale(left, sl[i] * w / 2), scale(up_, su[i] * h / 2))))));
  return corners;
}

std::vector<t3DPoint> Camera::clipPolygon(const std::vector<t3DPoint>& ring, const tPlane& pl) {
  std::vector<t3DPoint> out;
  if (ring.empty()) return out;
  const t3DVector n{pl.nx, pl.ny, pl.nz};
  const bool firstInside = !pointOnWrongSide(ring[0], pl);
  if (firstInside) out.push_back(ring[0]);
  for (std::size_t i = 1; i < ring.size(); ++i) {
    const t3DPoint& p = ring[i - 1];
    const t3DPoint& q = ring[i];
    const bool pin = !pointOnWrongSide(p, pl), qin = !pointOnWrongSide(q, pl);
    if (!pin && !qin) continue;
    if (pin && qin) {
      out.push_back(q);
      continue;
    }
    const t3DVector d = sub(q, p);
    const double nd = dot(n, d);
    if (nd != 0) {
      const double t = (pl.d - dot(n, p)) / nd;
      if (t > 0 && t < 1) out.push_back(add(p, scale(d, t)));
    }
    if (qin) out.push_back(q);
  }
  if (!firstInside && !out.empty()) out.push_back(out.front());
  return out;
}

std::vector<t3DPoint> Camera::clipTriangle(const t3DPoint& a, const t3DPoint& b,
                                           const t3DPoint& c) const {
  std::vector<t3DPoint> ring{a, b, c, a};
  // Top, right, bottom, left.
  for (int i : {1, 4, 2, 3}) ring = clipPolygon(ring, planes_[i]);
  if (!ring.empty()) ring.pop_back();
  return ring;
}

bool Camera::saveCamera(std::ostream& out) const {
  if (!out) return false;
  out << "<Camera Name=\"" << escape(name_) << "\">\n";
  out << "  <CoordinateSystem>\n";
  triple(out << "    <RotationCenter coords=\"", center_) << "\"/>\n";
  triple(out << "    <ViewingDirection vector=\"", view_) << "\"/>\n";
  triple(out << "    <UpVector vector=\"", up_) << "\"/>\n";
  out << "  </CoordinateSystem>\n";
  out << "  <Geometry>\n";
  triple(out << "    <Offset vector=\"", offset_) << "\"/>\n";
  out << "    <OpeningAngleVertical value=\"" << vertical_ << "\"/>\n";
  out << "    <OpeningAngleHorizontal value=\"" << horizontal_ << "\"/>\n";
  out << "    <BaseFrame value=\"" << escape(baseFrame_) << "\"/>\n";
  out << "  </Geometry>\n";
  out << "  <DOFs>\n";
  const std::pair<const char*, const Rotation*> dofs[3] = {
      {"RotationU", &u_}, {"RotationV", &v_}, {"RotationW", &w_}};
  for (const auto& d : dofs)
    out << "    <" << d.first << " minAngle=\"" << d.second->minAngle << "\" maxAngle=\""
        << d.second->maxAngle << "\" currentAngle=\"" << d.second->currentAngle << "\"/>\n";
  out << "  </DOFs>\n";
  out << "</Camera>\n";
  return true;
}

bool CameraList::addCamera(const Camera& camera, void* userData) {
  if (cameraNameAlreadyExists(camera.getName())) return false;
  cameras_.emplace_back(camera, userData);
  return true;
}

void CameraList::addCameras(const CameraList& other) {
  std::set<std::string> names;
  for (const auto& entry : cameras_) names.insert(entry.first.getName());
  for (const auto& entry : other.cameras_) {
    Camera copy = entry.first;
    copy.setName(createUniqueName(copy.getName(), names, " (%u)"));
    addCamera(copy, entry.second);
  }
}

bool CameraList::cameraNameAlreadyExists(const std::string& name) const {
  for (const auto& entry : cameras_)
    if (entry.first.getName() == name) return true;
  return false;
}

Camera* CameraList::getCameraDefinition(const std::string& name) {
  for (auto& entry : cameras_)
    if (entry.first.getName() == name) return &entry.first;
  return nullptr;
}

Camera CameraList::getCameraDefinition(const std::string& name) const {
  for (const auto& entry : cameras_)
    if (entry.first.getName() == name) return entry.first;
  throw "*** ERROR Camera not found!";
}

std::list<std::string> CameraList::getCameraNames() const {
  std::list<std::string> names;
  for (const auto& entry : cameras_) names.push_back(entry.first.getName());
  return names;
}

void* CameraList::getUserData(const std::string& name) const {
  for (const auto& entry : cameras_)
    if (entry.first.getName() == name) return entry.second;
  return nullptr;
}

void CameraList::setUserData(const std::string& name, void* userData) {
  for (auto& entry : cameras_)
    if (entry.first.getName() == name) {
      entry.second = userData;
      return;
    }
}

bool CameraList::rename(const std::string& oldName, const std::string& newName) {
  Camera* camera = getCameraDefinition(oldName);
  if (!camera) return false;
  camera->setName(newName);
  return true;
}

bool CameraList::removeCamera(const std::string& name) {
  for (auto it = cameras_.begin(); it != cameras_.end(); ++it)
    if (it->first.getName() == name) {
      cameras_.erase(it);
      return true;
    }
  return false;
}

bool CameraList::replaceCamera(const Camera& camera) {
  for (auto it = cameras_.begin(); it != cameras_.end(); ++it)
    if (it->first.getName() == camera.getName()) {
      void* user = it->second;
      cameras_.erase(it);
      cameras_.emplace_back(camera, user);
      return true;
    }
  return false;
}

bool CameraList::saveCameras(const std::string& path) const {
  char user[64] = {0};
  BaseGetUserName(user, 51);
  const std::string author = user[0] ? limited(user, 50) : "[unknown]";
  const char* system = std::getenv("SYSTEM");
  const std::string systemName = system ? limited(system, 50) : "[unknown]";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char minutes[8];
  std::snprintf(minutes, sizeof minutes, "%02d", local.tm_min);
  return writeTextFileReplacing(path, [&](std::ostream& out) {
    out << "<CameraDefinition Version = \"1\" Revision = \"0\">\n";
    out << "<FileInfo>\n";
    out << "   <Korvel Version=\"3\" Revison=\"9\" PatchLevel=\"17\"/>\n";
    out << "    <Author Name=\"" << escape(author) << "\"/>\n";
    out << "    <CreationDate Month=\"" << local.tm_mon + 1 << "\" Day=\"" << local.tm_mday
        << "\" Year=\"" << local.tm_year + 1900 << "\" Hour=\"" << local.tm_hour << "\" Min=\""
        << minutes << "\"/>\n";
    out << "    <System System=\"" << escape(systemName) << "\"/>\n";
    out << "</FileInfo>\n";
    for (const auto& entry : cameras_) entry.first.saveCamera(out);
    out << "</CameraDefinition>\n";
  });
}

namespace {
struct NodeDeleter {
  void operator()(XMLIO_Node* node) const { XMLIO_deleteNode(node); }
};
using Node = std::unique_ptr<XMLIO_Node, NodeDeleter>;
Node child(const XMLIO_Node* node, const char* name) { return Node(XMLIO_getNode(node, name)); }
}  // namespace

bool CameraList::loadCameras(const std::string& path) {
  Node root(XMLIO_openFile(path.c_str(), 0));
  struct Closer {
    const std::string& path;
    ~Closer() { XMLIO_closeFile(path.c_str()); }
  } closer{path};
  if (std::string(XMLIO_getNodeName(root.get())) != "CameraDefinition") return false;
  int count = 0;
  XMLIO_Node** nodes = XMLIO_getNodes(root.get(), "Camera", &count);
  struct Nodes {
    XMLIO_Node** nodes;
    int count;
    ~Nodes() { XMLIO_deleteNodes(nodes, count); }
  } owned{nodes, count};
  for (int i = 0; i < count; ++i) {
    const XMLIO_Node* cam = nodes[i];
    try {
      const std::string name = XMLIO_getStringAttribute(cam, "Name");
      Node cs = child(cam, "CoordinateSystem");
      const t3DPoint centre =
          XMLIO_getPointAttribute(child(cs.get(), "RotationCenter").get(), "coords");
      const t3DVector view =
          XMLIO_getVectorAttribute(child(cs.get(), "ViewingDirection").get(), "vector");
      const t3DVector up = XMLIO_getVectorAttribute(child(cs.get(), "UpVector").get(), "vector");
      Node geo = child(cam, "Geometry");
      const t3DVector offset = XMLIO_getVectorAttribute(child(geo.get(), "Offset").get(), "vector");
      const double vertical =
          XMLIO_getDoubleAttribute(child(geo.get(), "OpeningAngleVertical").get(), "value");
      const double horizontal =
          XMLIO_getDoubleAttribute(child(geo.get(), "OpeningAngleHorizontal").get(), "value");
      const std::string frame =
          XMLIO_getStringAttribute(child(geo.get(), "BaseFrame").get(), "value");
      Camera camera(name, centre, view, up, offset, vertical, horizontal, frame);
      Node dofs = child(cam, "DOFs");
      const char* names[3] = {"RotationU", "RotationV", "RotationW"};
      for (int k = 0; k < 3; ++k) {
        Node r = child(dofs.get(), names[k]);
        const double lo = XMLIO_getDoubleAttribute(r.get(), "minAngle");
        const double hi = XMLIO_getDoubleAttribute(r.get(), "maxAngle");
        const double current = XMLIO_getDoubleAttribute(r.get(), "currentAngle");
        if (k == 0) {
          camera.setRotationLimitsU(lo, hi);
          camera.setRotationU(current);
        } else if (k == 1) {
          camera.setRotationLimitsV(lo, hi);
          camera.setRotationV(current);
        } else {
          camera.setRotationLimitsW(lo, hi);
          camera.setRotationW(current);
        }
      }
      addCamera(camera, nullptr);
    } catch (...) {
      return false;
    }
  }
  return true;
}
