#include "platform/scene/scene.h"

#include <osg/Quat>
#include <osgDB/FileNameUtils>
#include <osgDB/InputStream>
#include <osgDB/ObjectWrapper>
#include <osgDB/OutputStream>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/Serializer>

#include <cmath>
#include <string>

int pfInit() { return osgDB::Registry::instance() != nullptr ? 1 : 0; }
int pfIsInited() { return osgDB::Registry::instance() != nullptr ? 1 : 0; }
int pfConfig() { return 1; }
int pfIsConfiged() { return 1; }

int pfdInitConverter(const char* path) {
  if (path == nullptr) return 0;
  const std::string ext = osgDB::getLowerCaseFileExtension(path);
  if (ext.empty()) return 0;
  return osgDB::Registry::instance()->getReaderWriterForExtension(ext) != nullptr ? 1 : 0;
}

osg::ref_ptr<osg::Node> pfdLoadFile(const char* path) {
  if (path == nullptr) return nullptr;
  return osgDB::readRefNodeFile(path);
}

int pfGetMatType(const osg::Matrixd& m) {
  const double eps = 1e-12;
  if (std::fabs(m(0, 3)) > eps || std::fabs(m(1, 3)) > eps || std::fabs(m(2, 3)) > eps)
    return PFMAT_PROJ;
  int type = 0;
  if (std::fabs(m(3, 0)) > eps || std::fabs(m(3, 1)) > eps || std::fabs(m(3, 2)) > eps)
    type |= PFMAT_TRANS;
  if (std::fabs(m(3, 3) - 1.0) > eps) type |= PFMAT_HOM_SCALE;
  osg::Vec3d rows[3];
  for (int r = 0; r < 3; ++r) rows[r] = osg::Vec3d(m(r, 0), m(r, 1), m(r, 2));
  const double len[3] = {rows[0].length(), rows[1].length(), rows[2].length()};
  if (std::fabs(len[0] - 1) > 1e-9 || std::fabs(len[1] - 1) > 1e-9 || std::fabs(len[2] - 1) > 1e-9)
    type |= PFMAT_SCALE;
  if (std::fabs(rows[0] * rows[1]) > 1e-9 * len[0] * len[1] ||
      std::fabs(rows[0] * rows[2]) > 1e-9 * len[0] * len[2] ||
      std::fabs(rows[1] * rows[2]) > 1e-9 * len[1] * len[2])
    type |= PFMAT_NONORTHO;
  if ((rows[0] ^ rows[1]) * rows[2] < 0) type |= PFMAT_MIRROR;
  // A rotation (or reflection) when the rows, made unit, are not the axes.
  for (int r = 0; r < 3; ++r) {
    if (len[r] <= eps) continue;
    const osg::Vec3d unit = rows[r] / len[r];
    const osg::Vec3d axis(r == 0, r == 1, r == 2);
    if ((unit - axis).length() > 1e-12) type |= PFMAT_ROT;
  }
  return type;
}

// ------------------------------------------------------------ serializers
//
// Lists are a count, then the items in brackets.  A count larger than the
// rest of a sane file could hold is refused before anything is allocated.

namespace {

constexpr unsigned kMaxItems = 1u << 22;

template <class T>
bool ReadList(osgDB::InputStream& is, std::vector<T>& out) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  out.clear();
  out.reserve(n);
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    T v;
    is >> v;
    out.push_back(v);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}

template <class T>
void WriteList(osgDB::OutputStream& os, const std::vector<T>& v) {
  os.writeSize(static_cast<unsigned>(v.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const T& x : v) os << x << std::endl;
  os << os.END_BRACKET << std::endl;
}

}  // namespace

#define KORVEL_LIST_SERIALIZER(CLASS, PROP, MEMBER)                                           \
  static bool check##PROP(const CLASS&) { return true; }                                      \
  static bool read##PROP(osgDB::InputStream& is, CLASS& c) { return ReadList(is, c.MEMBER); } \
  static bool write##PROP(osgDB::OutputStream& os, const CLASS& c) {                          \
    WriteList(os, c.MEMBER);                                                                  \
    return true;                                                                              \
  }

namespace w_curve2d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCurve2d, new pfCurve2d, pfCurve2d, "korvel::pfCurve2d",
                         "osg::Object korvel::pfCurve2d") {
  ADD_DOUBLE_SERIALIZER(BeginT, 0.0);
  ADD_DOUBLE_SERIALIZER(EndT, 1.0);
  ADD_BOOL_SERIALIZER(Closed, false);
}
}  // namespace w_curve2d

namespace w_line2d {
REGISTER_OBJECT_WRAPPER2(korvel_pfLine2d, new pfLine2d, pfLine2d, "korvel::pfLine2d",
                         "osg::Object korvel::pfCurve2d korvel::pfLine2d") {
  ADD_VEC2D_SERIALIZER(Point1, osg::Vec2d());
  ADD_VEC2D_SERIALIZER(Point2, osg::Vec2d());
}
}  // namespace w_line2d

namespace w_circle2d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCircle2d, new pfCircle2d, pfCircle2d, "korvel::pfCircle2d",
                         "osg::Object korvel::pfCurve2d korvel::pfCircle2d") {
  ADD_VEC2D_SERIALIZER(Origin, osg::Vec2d());
  ADD_DOUBLE_SERIALIZER(Radius, 1.0);
}
}  // namespace w_circle2d

namespace w_nurb2d {
KORVEL_LIST_SERIALIZER(pfNurbCurve2d, Knots, knots_)
KORVEL_LIST_SERIALIZER(pfNurbCurve2d, ControlHull, hull_)
KORVEL_LIST_SERIALIZER(pfNurbCurve2d, Weights, weights_)
REGISTER_OBJECT_WRAPPER2(korvel_pfNurbCurve2d, new pfNurbCurve2d, pfNurbCurve2d,
                         "korvel::pfNurbCurve2d",
                         "osg::Object korvel::pfCurve2d korvel::pfNurbCurve2d") {
  ADD_INT_SERIALIZER(Order, 2);
  ADD_USER_SERIALIZER(Knots);
  ADD_USER_SERIALIZER(ControlHull);
  ADD_USER_SERIALIZER(Weights);
}
}  // namespace w_nurb2d

namespace w_poly2d {
static bool checkPatches(const pfPieceWisePolyCurve2d&) { return true; }
static bool readPatches(osgDB::InputStream& is, pfPieceWisePolyCurve2d& c) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  c.patches_.clear();
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    pfPolyPatch2d p;
    is >> p.lo >> p.hi;
    if (!ReadList(is, p.coefficients)) return false;
    c.patches_.push_back(p);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}
static bool writePatches(osgDB::OutputStream& os, const pfPieceWisePolyCurve2d& c) {
  os.writeSize(static_cast<unsigned>(c.patches_.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const pfPolyPatch2d& p : c.patches_) {
    os << p.lo << p.hi;
    WriteList(os, p.coefficients);
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfPieceWisePolyCurve2d, new pfPieceWisePolyCurve2d,
                         pfPieceWisePolyCurve2d, "korvel::pfPieceWisePolyCurve2d",
                         "osg::Object korvel::pfCurve2d korvel::pfPieceWisePolyCurve2d") {
  ADD_USER_SERIALIZER(Patches);
}
}  // namespace w_poly2d

namespace w_rep {
REGISTER_OBJECT_WRAPPER2(korvel_pfRep, new pfRep, pfRep, "korvel::pfRep",
                         "osg::Object osg::Node osg::Geode korvel::pfRep") {
  ADD_VEC3D_SERIALIZER(Origin, osg::Vec3d());
  ADD_MATRIXD_SERIALIZER(Orientation, osg::Matrixd());
}
}  // namespace w_rep

#define KORVEL_REP_CHAIN "osg::Object osg::Node osg::Geode korvel::pfRep "

namespace w_curve3d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCurve3d, new pfCurve3d, pfCurve3d, "korvel::pfCurve3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d") {
  ADD_DOUBLE_SERIALIZER(BeginT, 0.0);
  ADD_DOUBLE_SERIALIZER(EndT, 1.0);
  ADD_BOOL_SERIALIZER(Closed, false);
}
}  // namespace w_curve3d

namespace w_line3d {
REGISTER_OBJECT_WRAPPER2(korvel_pfLine3d, new pfLine3d, pfLine3d, "korvel::pfLine3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfLine3d") {
  ADD_VEC3D_SERIALIZER(Point1, osg::Vec3d());
  ADD_VEC3D_SERIALIZER(Point2, osg::Vec3d());
}
}  // namespace w_line3d

namespace w_circle3d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCircle3d, new pfCircle3d, pfCircle3d, "korvel::pfCircle3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfCircle3d") {
  ADD_DOUBLE_SERIALIZER(Radius, 1.0);
}
}  // namespace w_circle3d

namespace w_nurb3d {
KORVEL_LIST_SERIALIZER(pfNurbCurve3d, Knots, knots_)
KORVEL_LIST_SERIALIZER(pfNurbCurve3d, ControlHull, hull_)
KORVEL_LIST_SERIALIZER(pfNurbCurve3d, Weights, weights_)
REGISTER_OBJECT_WRAPPER2(korvel_pfNurbCurve3d, new pfNurbCurve3d, pfNurbCurve3d,
                         "korvel::pfNurbCurve3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfNurbCurve3d") {
  ADD_INT_SERIALIZER(Order, 2);
  ADD_USER_SERIALIZER(Knots);
  ADD_USER_SERIALIZER(ControlHull);
  ADD_USER_SERIALIZER(Weights);
}
}  // namespace w_nurb3d

namespace w_poly3d {
static bool checkPatches(const pfPieceWisePolyCurve3d&) { return true; }
static bool readPatches(osgDB::InputStream& is, pfPieceWisePolyCurve3d& c) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  c.patches_.clear();
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    pfPolyPatch3d p;
    is >> p.lo >> p.hi;
    if (!ReadList(is, p.coefficients)) return false;
    c.patches_.push_back(p);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}
static bool writePatches(osgDB::OutputStream& os, const pfPieceWisePolyCurve3d& c) {
  os.writeSize(static_cast<unsigned>(c.patches_.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const pfPolyPatch3d& p : c.patches_) {
    os << p.lo << p.hi;
    WriteList(os, p.coefficients);
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfPieceWisePolyCurve3d, new pfPieceWisePolyCurve3d,
                         pfPieceWisePolyCurve3d, "korvel::pfPieceWisePolyCurve3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfPieceWisePolyCurve3d") {
  ADD_USER_SERIALIZER(Patches);
}
}  // namespace w_poly3d

namespace w_para {
static bool checkTrimLoops(const pfParaSurface&) { return true; }
static bool readTrimLoops(osgDB::InputStream& is, pfParaSurface& s) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  s.loops_.clear();
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    const unsigned m = is.readSize();
    if (m > kMaxItems || (is.getException() != nullptr)) return false;
    std::vector<pfEdge> loop;
    is >> is.BEGIN_BRACKET;
    for (unsigned k = 0; k < m && !(is.getException() != nullptr); ++k) {
      osg::ref_ptr<osg::Object> o = is.readObject();
      pfEdge e;
      e.setContCurve(dynamic_cast<pfCurve2d*>(o.get()));
      loop.push_back(e);
    }
    is >> is.END_BRACKET;
    s.loops_.push_back(loop);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}
static bool writeTrimLoops(osgDB::OutputStream& os, const pfParaSurface& s) {
  os.writeSize(static_cast<unsigned>(s.loops_.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const std::vector<pfEdge>& loop : s.loops_) {
    os.writeSize(static_cast<unsigned>(loop.size()));
    os << os.BEGIN_BRACKET << std::endl;
    for (const pfEdge& e : loop) os.writeObject(e.getContCurve());
    os << os.END_BRACKET << std::endl;
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfParaSurface, new pfParaSurface, pfParaSurface,
                         "korvel::pfParaSurface", KORVEL_REP_CHAIN "korvel::pfParaSurface") {
  ADD_USER_SERIALIZER(TrimLoops);
}
}  // namespace w_para

namespace w_plane {
REGISTER_OBJECT_WRAPPER2(korvel_pfPlaneSurface, new pfPlaneSurface, pfPlaneSurface,
                         "korvel::pfPlaneSurface",
                         KORVEL_REP_CHAIN "korvel::pfParaSurface korvel::pfPlaneSurface") {
  ADD_VEC3D_SERIALIZER(Point1, osg::Vec3d());
  ADD_VEC3D_SERIALIZER(Point2, osg::Vec3d());
  ADD_VEC3D_SERIALIZER(Point3, osg::Vec3d());
}
}  // namespace w_plane

namespace w_nurbsurf {
KORVEL_LIST_SERIALIZER(pfNurbSurface, UKnots, uKnots_)
KORVEL_LIST_SERIALIZER(pfNurbSurface, VKnots, vKnots_)
KORVEL_LIST_SERIALIZER(pfNurbSurface, Weights, weights_)
static bool checkControlHull(const pfNurbSurface&) { return true; }
static bool readControlHull(osgDB::InputStream& is, pfNurbSurface& s) {
  int u = 0, v = 0;
  is >> u >> v;
  if ((is.getException() != nullptr) || u < 0 || v < 0 || static_cast<long long>(u) * v > kMaxItems)
    return false;
  if (!ReadList(is, s.hull_) || s.hull_.size() != static_cast<std::size_t>(u) * v) return false;
  s.uCount_ = u;
  s.vCount_ = v;
  return true;
}
static bool writeControlHull(osgDB::OutputStream& os, const pfNurbSurface& s) {
  os << s.uCount_ << s.vCount_;
  WriteList(os, s.hull_);
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfNurbSurface, new pfNurbSurface, pfNurbSurface,
                         "korvel::pfNurbSurface",
                         KORVEL_REP_CHAIN "korvel::pfParaSurface korvel::pfNurbSurface") {
  ADD_INT_SERIALIZER(UOrder, 2);
  ADD_INT_SERIALIZER(VOrder, 2);
  ADD_USER_SERIALIZER(UKnots);
  ADD_USER_SERIALIZER(VKnots);
  ADD_USER_SERIALIZER(ControlHull);
  ADD_USER_SERIALIZER(Weights);
}
}  // namespace w_nurbsurf

namespace w_polysurf {
static bool checkPatches(const pfPieceWisePolySurface&) { return true; }
static bool readPatches(osgDB::InputStream& is, pfPieceWisePolySurface& s) {
  int u = 0, v = 0;
  is >> u >> v;
  if ((is.getException() != nullptr) || u < 0 || v < 0 || static_cast<long long>(u) * v > kMaxItems)
    return false;
  s.patches_.clear();
  is >> is.BEGIN_BRACKET;
  for (long long i = 0; i < static_cast<long long>(u) * v && !(is.getException() != nullptr); ++i) {
    pfPolyPatchSurface p;
    is >> p.uOrder >> p.vOrder;
    if (!ReadList(is, p.coefficients)) return false;
    s.patches_.push_back(p);
  }
  is >> is.END_BRACKET;
  s.uPatches_ = u;
  s.vPatches_ = v;
  return !(is.getException() != nullptr);
}
static bool writePatches(osgDB::OutputStream& os, const pfPieceWisePolySurface& s) {
  os << s.uPatches_ << s.vPatches_;
  os << os.BEGIN_BRACKET << std::endl;
  for (const pfPolyPatchSurface& p : s.patches_) {
    os << p.uOrder << p.vOrder;
    WriteList(os, p.coefficients);
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfPieceWisePolySurface, new pfPieceWisePolySurface,
                         pfPieceWisePolySurface, "korvel::pfPieceWisePolySurface",
                         KORVEL_REP_CHAIN "korvel::pfParaSurface korvel::pfPieceWisePolySurface") {
  ADD_USER_SERIALIZER(Patches);
}
}  // namespace w_polysurf
