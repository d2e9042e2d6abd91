// The scene-file layer: the kit's names over OpenSceneGraph.  The library
// start and configuration are the OSG registry (they cannot fail); files
// are read by the registry's plug-ins; coordinate systems are
// osg::MatrixTransform (static, pfSCS) and osg::PositionAttitudeTransform
// (dynamic, pfDCS); groups and geodes are osg::Group and osg::Geode, whose
// osg::Geometry drawables are the geometry sets.
//
// The parametric representations (pfRep and its kinds: 3D curves, plane,
// NURBS and piecewise polynomial surfaces with trim loops of 2D curves) are
// our own node classes derived from osg::Geode, with serializer wrappers in
// this library, so that .osgt, .osgb and .osgx files carry them.  Other
// formats the plug-ins read (.obj, .3ds, .flt, ...) bring groups,
// transforms and geodes only.
#ifndef KORVEL_PLATFORM_SCENE_SCENE_H
#define KORVEL_PLATFORM_SCENE_SCENE_H

#include <osg/Geode>
#include <osg/Matrixd>
#include <osg/Object>
#include <osg/Vec2d>
#include <osg/Vec3d>
#include <osg/ref_ptr>

#include <vector>

// ------------------------------------------------------------ library

// 1 (the registry is there); the kit's failing start keeps its codes in the
// import.
int pfInit();
int pfIsInited();
int pfConfig();
int pfIsConfiged();
// 1 when a plug-in reads files of the path's extension, else 0.
int pfdInitConverter(const char* path);
// A scene file's graph and every object its reading made.  A malformed
// file can make objects refer to each other in a cycle (an identifier
// naming an object still being read, as a child or user object); releasing
// the scene (reset, or the end of its life) takes apart the objects of the
// file that nothing outside them holds any more, so that such a cycle is
// freed too.  An object of the graph the caller still holds is kept whole,
// with whatever it refers to.
class pfScene {
 public:
  pfScene() = default;
  pfScene(pfScene&& o) noexcept;
  pfScene& operator=(pfScene&& o) noexcept;
  pfScene(const pfScene&) = delete;
  pfScene& operator=(const pfScene&) = delete;
  ~pfScene();
  osg::Node* get() const { return root_.get(); }
  explicit operator bool() const { return root_.valid(); }
  void reset();

 private:
  friend pfScene pfdLoadFile(const char* path);
  osg::ref_ptr<osg::Node> root_;
  std::vector<osg::ref_ptr<osg::Object>> read_;  // in the order they were read
};

// The file's graph, empty when it cannot be read.
pfScene pfdLoadFile(const char* path);

// Kinds of a matrix (bits): 1 translation, 2 rotation, 4 non-uniform
// scale, 8 not orthogonal, 16 projective, 32 uniform scale, 64 mirror; 0
// the identity.
enum {
  PFMAT_TRANS = 0x01,
  PFMAT_ROT = 0x02,
  PFMAT_SCALE = 0x04,
  PFMAT_NONORTHO = 0x08,
  PFMAT_PROJ = 0x10,
  PFMAT_HOM_SCALE = 0x20,
  PFMAT_MIRROR = 0x40
};
int pfGetMatType(const osg::Matrixd& m);

// ------------------------------------------------------------ 2D curves

// A curve in a surface's parameter space over [BeginT, EndT].
class pfCurve2d : public osg::Object {
 public:
  pfCurve2d() = default;
  pfCurve2d(const pfCurve2d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : osg::Object(o, op), begin_(o.begin_), end_(o.end_), closed_(o.closed_) {}
  META_Object(korvel, pfCurve2d) double getBeginT() const { return begin_; }
  void setBeginT(double t) { begin_ = t; }
  double getEndT() const { return end_; }
  void setEndT(double t) { end_ = t; }
  bool getClosed() const { return closed_; }
  void setClosed(bool c) { closed_ = c; }
  bool nb_getClosed() const { return closed_; }

 private:
  double begin_ = 0.0, end_ = 1.0;
  bool closed_ = false;
};

class pfLine2d : public pfCurve2d {
 public:
  pfLine2d() = default;
  pfLine2d(const pfLine2d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve2d(o, op), p1_(o.p1_), p2_(o.p2_) {}
  META_Object(korvel, pfLine2d) const osg::Vec2d& getPoint1() const { return p1_; }
  void setPoint1(const osg::Vec2d& p) { p1_ = p; }
  const osg::Vec2d& getPoint2() const { return p2_; }
  void setPoint2(const osg::Vec2d& p) { p2_ = p; }

 private:
  osg::Vec2d p1_, p2_;
};

// A circle about Origin: Origin + Radius (cos t, sin t).
class pfCircle2d : public pfCurve2d {
 public:
  pfCircle2d() = default;
  pfCircle2d(const pfCircle2d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve2d(o, op), origin_(o.origin_), radius_(o.radius_) {}
  META_Object(korvel, pfCircle2d) const osg::Vec2d& getOrigin() const { return origin_; }
  void setOrigin(const osg::Vec2d& p) { origin_ = p; }
  double getRadius() const { return radius_; }
  void setRadius(double r) { radius_ = r; }

 private:
  osg::Vec2d origin_;
  double radius_ = 1.0;
};

// Control points (x, y) and weights, the full knot vector.
class pfNurbCurve2d : public pfCurve2d {
 public:
  pfNurbCurve2d() = default;
  pfNurbCurve2d(const pfNurbCurve2d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve2d(o, op),
        order_(o.order_),
        knots_(o.knots_),
        hull_(o.hull_),
        weights_(o.weights_) {}
  META_Object(korvel, pfNurbCurve2d) int getOrder() const { return order_; }
  void setOrder(int o) { order_ = o; }
  int order_ = 2;
  std::vector<double> knots_;
  std::vector<osg::Vec2d> hull_;
  std::vector<double> weights_;
};

// Patches of a polynomial curve: per patch its order and coefficients (by
// ascending power of the local parameter normalised to [0, 1]) between its
// lower and upper limit parameter.
struct pfPolyPatch2d {
  double lo = 0.0, hi = 1.0;
  std::vector<osg::Vec2d> coefficients;
};
class pfPieceWisePolyCurve2d : public pfCurve2d {
 public:
  pfPieceWisePolyCurve2d() = default;
  pfPieceWisePolyCurve2d(const pfPieceWisePolyCurve2d& o,
                         const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve2d(o, op), patches_(o.patches_) {}
  META_Object(korvel, pfPieceWisePolyCurve2d) std::vector<pfPolyPatch2d> patches_;
};

// ------------------------------------------------------------ representations

// A parametric representation placed by its orientation (applied first)
// and its origin.
class pfRep : public osg::Geode {
 public:
  pfRep() = default;
  pfRep(const pfRep& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : osg::Geode(o, op), origin_(o.origin_), orientation_(o.orientation_) {}
  META_Node(korvel, pfRep) const osg::Vec3d& getOrigin() const { return origin_; }
  void setOrigin(const osg::Vec3d& p) { origin_ = p; }
  const osg::Matrixd& getOrientation() const { return orientation_; }
  void setOrientation(const osg::Matrixd& m) { orientation_ = m; }

 private:
  osg::Vec3d origin_;
  osg::Matrixd orientation_;
};

class pfCurve3d : public pfRep {
 public:
  pfCurve3d() = default;
  pfCurve3d(const pfCurve3d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfRep(o, op), begin_(o.begin_), end_(o.end_), closed_(o.closed_) {}
  META_Node(korvel, pfCurve3d) double getBeginT() const { return begin_; }
  void setBeginT(double t) { begin_ = t; }
  double getEndT() const { return end_; }
  void setEndT(double t) { end_ = t; }
  bool getClosed() const { return closed_; }
  void setClosed(bool c) { closed_ = c; }
  bool nb_getClosed() const { return closed_; }

 private:
  double begin_ = 0.0, end_ = 1.0;
  bool closed_ = false;
};

class pfLine3d : public pfCurve3d {
 public:
  pfLine3d() = default;
  pfLine3d(const pfLine3d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve3d(o, op), p1_(o.p1_), p2_(o.p2_) {}
  META_Node(korvel, pfLine3d) const osg::Vec3d& getPoint1() const { return p1_; }
  void setPoint1(const osg::Vec3d& p) { p1_ = p; }
  const osg::Vec3d& getPoint2() const { return p2_; }
  void setPoint2(const osg::Vec3d& p) { p2_ = p; }

 private:
  osg::Vec3d p1_, p2_;
};

// A circle of Radius about the origin in the x-y plane, from BeginT to EndT.
class pfCircle3d : public pfCurve3d {
 public:
  pfCircle3d() = default;
  pfCircle3d(const pfCircle3d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve3d(o, op), radius_(o.radius_) {}
  META_Node(korvel, pfCircle3d) double getRadius() const { return radius_; }
  void setRadius(double r) { radius_ = r; }

 private:
  double radius_ = 1.0;
};

class pfNurbCurve3d : public pfCurve3d {
 public:
  pfNurbCurve3d() = default;
  pfNurbCurve3d(const pfNurbCurve3d& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve3d(o, op),
        order_(o.order_),
        knots_(o.knots_),
        hull_(o.hull_),
        weights_(o.weights_) {}
  META_Node(korvel, pfNurbCurve3d) int getOrder() const { return order_; }
  void setOrder(int o) { order_ = o; }
  int order_ = 2;
  std::vector<double> knots_;
  std::vector<osg::Vec3d> hull_;
  std::vector<double> weights_;
};

struct pfPolyPatch3d {
  double lo = 0.0, hi = 1.0;
  std::vector<osg::Vec3d> coefficients;
};
class pfPieceWisePolyCurve3d : public pfCurve3d {
 public:
  pfPieceWisePolyCurve3d() = default;
  pfPieceWisePolyCurve3d(const pfPieceWisePolyCurve3d& o,
                         const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfCurve3d(o, op), patches_(o.patches_) {}
  META_Node(korvel, pfPieceWisePolyCurve3d) std::vector<pfPolyPatch3d> patches_;
};

// A trim curve of a loop: its continuous curve.
class pfEdge {
 public:
  pfCurve2d* getContCurve() const { return curve_.get(); }
  void setContCurve(pfCurve2d* c) { curve_ = c; }

 private:
  osg::ref_ptr<pfCurve2d> curve_;
};

// A surface with its trim loops (none: the untrimmed surface).
class pfParaSurface : public pfRep {
 public:
  pfParaSurface() = default;
  pfParaSurface(const pfParaSurface& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfRep(o, op), loops_(o.loops_) {}
  META_Node(korvel, pfParaSurface) int getTrimLoopCount() const {
    return static_cast<int>(loops_.size());
  }
  std::vector<std::vector<pfEdge>> loops_;
};

class pfPlaneSurface : public pfParaSurface {
 public:
  pfPlaneSurface() = default;
  pfPlaneSurface(const pfPlaneSurface& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfParaSurface(o, op), p1_(o.p1_), p2_(o.p2_), p3_(o.p3_) {}
  META_Node(korvel, pfPlaneSurface) const osg::Vec3d& getPoint1() const { return p1_; }
  void setPoint1(const osg::Vec3d& p) { p1_ = p; }
  const osg::Vec3d& getPoint2() const { return p2_; }
  void setPoint2(const osg::Vec3d& p) { p2_ = p; }
  const osg::Vec3d& getPoint3() const { return p3_; }
  void setPoint3(const osg::Vec3d& p) { p3_ = p; }

 private:
  osg::Vec3d p1_, p2_, p3_;
};

// Control hull in rows along u (uCount rows of vCount points, weighted:
// each point holds weight times position), weights, full knot vectors.
class pfNurbSurface : public pfParaSurface {
 public:
  pfNurbSurface() = default;
  pfNurbSurface(const pfNurbSurface& o, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfParaSurface(o, op),
        uOrder_(o.uOrder_),
        vOrder_(o.vOrder_),
        uKnots_(o.uKnots_),
        vKnots_(o.vKnots_),
        uCount_(o.uCount_),
        vCount_(o.vCount_),
        hull_(o.hull_),
        weights_(o.weights_) {}
  META_Node(korvel, pfNurbSurface) int getUOrder() const { return uOrder_; }
  void setUOrder(int o) { uOrder_ = o; }
  int getVOrder() const { return vOrder_; }
  void setVOrder(int o) { vOrder_ = o; }
  int uOrder_ = 2, vOrder_ = 2;
  std::vector<double> uKnots_, vKnots_;
  int uCount_ = 0, vCount_ = 0;
  std::vector<osg::Vec3d> hull_;  // uCount rows of vCount
  std::vector<double> weights_;
};

// Patches of a polynomial surface, u patches by v patches (u-major), each
// with its orders and its uOrder rows of vOrder coefficients.
struct pfPolyPatchSurface {
  int uOrder = 1, vOrder = 1;
  std::vector<osg::Vec3d> coefficients;
};
class pfPieceWisePolySurface : public pfParaSurface {
 public:
  pfPieceWisePolySurface() = default;
  pfPieceWisePolySurface(const pfPieceWisePolySurface& o,
                         const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
      : pfParaSurface(o, op),
        uPatches_(o.uPatches_),
        vPatches_(o.vPatches_),
        patches_(o.patches_) {}
  META_Node(korvel, pfPieceWisePolySurface) int uPatches_ = 0, vPatches_ = 0;
  std::vector<pfPolyPatchSurface> patches_;
};

#endif  // KORVEL_PLATFORM_SCENE_SCENE_H
