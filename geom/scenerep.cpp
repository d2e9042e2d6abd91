// Parametric representations of scene files into modeller geometry: lines
// and circles into edges, NURBS curves into interpolated curves, planes,
// NURBS surfaces into spline surfaces, trimmed surfaces into faces whose
// loops come from the trim curves.  Piecewise polynomial data go through
// the curve library's conversion into NURBS form first.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/baseutils.h"
#include "base/memory.h"
#include "geom/scene_import.h"
#include "geomkvs/konvGOD.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/primitives.h"
#include "platform/modeller/queries.h"

// Turns one parametric scene representation into a modeller entity. convertRep picks the branch by
// the node's class and counts it in g_sceneCounters; piecewise polynomial data are first rewritten
// as NURBS data and then take the same path as data that were NURBS from the start. Surfaces end
// in trimSurface, which returns the bare surface when there are no trim loops and otherwise builds
// a face, one loop per trim and one coedge per trim curve. Failures come back as null, and
// modeller errors thrown on the way are caught here. Helper edges and faces serve just to obtain a
// curve or surface and are deleted once it has been taken off them.
SceneCounters g_sceneCounters;

namespace {

const char* const kModule = "scenerep.cxx";

// Room for n elements of the conversion records. A count of zero still gets one element, so the
// request is never for zero bytes. The arrays hang in a geometry record and are released with it
// by DestroyGeoObjCont.
template <class T>
T* Tracked(std::size_t n) {
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * (n == 0 ? 1 : n), kModule, __LINE__));
}

// Both overloads are needed because PolyToBSpline is a template: its choice between 0.0 and
// Z(c[k]) must compile for 2D points too, and these have no z().
double Z(const osg::Vec2d&) { return 0.0; }
double Z(const osg::Vec3d& v) { return v.z(); }

// A point that coincides with the one after it is moved by the resolution.
void SeparatePrevious(std::vector<SPAposition>& pts) {
  // For a coincident pair the earlier point moves by SPAresabs along each axis, about 1.73 times
  // the tolerance in all, so the pair no longer counts as one point. The last point of the list is
  // never moved.
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (distance_to_point(pts[i], pts[i - 1]) <= SPAresabs)
      pts[i - 1] = SPAposition(pts[i - 1].x() + SPAresabs, pts[i - 1].y() + SPAresabs,
                               pts[i - 1].z() + SPAresabs);
}

// A polynomial curve record (order, coefficients by ascending power) of the
// patches, converted into a B-spline curve record.  False when the
// conversion fails.
template <class Patch>
bool PolyToBSpline(const std::vector<Patch>& patches, bool twoD, tBSplineCurve& out,
                   kvs_geometry_object& dst) {
  // An empty list must be refused first, since patches.back() is read below for the closing limit.
  if (patches.empty()) return false;
  kvs_geometry_object src{};
  src.type = GT_POLYNOMIAL_CURVE;
  tPolyCurve& pc = src.data.polyCurve;
  pc.numOfSegments = static_cast<int>(patches.size());
  pc.polyType = BT_POLYNOMIAL;
  pc.segments = Tracked<tPolyCurveSegment>(patches.size());
  pc.limits = Tracked<double>(patches.size() + 1);
  for (std::size_t i = 0; i < patches.size(); ++i) {
    const auto& c = patches[i].coefficients;
    tPolyCurveSegment& s = pc.segments[i];
    // The order is the number of coefficients, so a cubic with four coefficients has order 4, and
    // patches of one curve may differ in order.
    s.order = static_cast<int>(c.size());
    s.weights = Tracked<tCoefficient>(c.size());
    s.denominator = Tracked<double>(c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
      s.weights[k].u = c[k].x();
      s.weights[k].v = c[k].y();
      s.weights[k].w = twoD ? 0.0 : Z(c[k]);
      // Denominators of 1 make each segment a plain polynomial; the field named weights holds its
      // coefficients.
      s.denominator[k] = 1.0;
    }
    pc.limits[i] = patches[i].lo;
  }
  // Only the last patch gives its upper end; each other patch ends where the next one begins.
  // Patches over 0 to 1 and 1 to 3 give the limits 0, 1, 3. The patches are thus taken to be in
  // order and without gaps.
  pc.limits[patches.size()] = patches.back().hi;
  dst = kvs_geometry_object{};
  const int r = konvGeoObjDataC(&src, GT_BSPLINE_CURVE, &dst);
  // The source arrays are freed before the result is tested, so both outcomes release them.
  DestroyGeoObjCont(&src);
  if (r != 0) return false;
  // This copies the record but not its arrays: out points into dst. The caller has to copy what it
  // needs before it destroys dst.
  out = dst.data.bsplineCurve;
  return true;
}

// Fills nurb from the converted record. Control points and weights are appended, so nurb must come
// in empty, as convertRep passes it. The control points are stored as they are, not multiplied by
// their weights, and nurbCurveToCurve reads them that way.
bool PolyCurveToNurb(const pfPieceWisePolyCurve3d& poly, pfNurbCurve3d& nurb) {
  for (const pfPolyPatch3d& p : poly.patches_)
    if (p.coefficients.empty()) return false;
  kvs_geometry_object dst{};
  tBSplineCurve b{};
  if (!PolyToBSpline(poly.patches_, false, b, dst)) return false;
  nurb.order_ = b.order;
  nurb.knots_.assign(b.knots, b.knots + b.numOfKnots);
  for (int i = 0; i < b.numOfControlPts; ++i) {
    nurb.hull_.emplace_back(b.controlPts[i].x, b.controlPts[i].y, b.controlPts[i].z);
    nurb.weights_.push_back(b.weights[i]);
  }
  nurb.setBeginT(b.tmin);
  nurb.setEndT(b.tmax);
  nurb.setClosed(poly.getClosed());
  // Knots, points and weights have been copied into nurb by now; b's pointers are dead after this
  // call.
  DestroyGeoObjCont(&dst);
  return true;
}

// The 2D counterpart, used for trim curves. It drops the third coordinate, which PolyToBSpline set
// to zero, and also needs an empty nurb. The begin and end parameters set here matter later,
// because NurbCurve2dToBs2 cuts the curve to them.
bool PolyCurveToNurb(const pfPieceWisePolyCurve2d& poly, pfNurbCurve2d& nurb) {
  for (const pfPolyPatch2d& p : poly.patches_)
    if (p.coefficients.empty()) return false;
  kvs_geometry_object dst{};
  tBSplineCurve b{};
  if (!PolyToBSpline(poly.patches_, true, b, dst)) return false;
  nurb.order_ = b.order;
  nurb.knots_.assign(b.knots, b.knots + b.numOfKnots);
  for (int i = 0; i < b.numOfControlPts; ++i) {
    nurb.hull_.emplace_back(b.controlPts[i].x, b.controlPts[i].y);
    nurb.weights_.push_back(b.weights[i]);
  }
  nurb.setBeginT(b.tmin);
  nurb.setEndT(b.tmax);
  nurb.setClosed(poly.getClosed());
  DestroyGeoObjCont(&dst);
  return true;
}

// The polynomial surface as a NURBS surface; the breakpoints are 0, 1,
// 2, ... in each direction.
bool PolySurfaceToNurb(const pfPieceWisePolySurface& poly, pfNurbSurface& nurb) {
  const int nu = poly.uPatches_, nv = poly.vPatches_;
  // The patches form a full grid with v running fastest: for 2 by 3 patches, patch (1, 2) is at
  // index 5. A list of another length is refused, since the loops below index it without further
  // checks.
  if (nu <= 0 || nv <= 0 || static_cast<int>(poly.patches_.size()) != nu * nv) return false;
  for (const pfPolyPatchSurface& p : poly.patches_)
    if (p.uOrder < 1 || p.vOrder < 1 ||
        p.coefficients.size() != static_cast<std::size_t>(p.uOrder) * p.vOrder)
      return false;
  kvs_geometry_object src{};
  src.type = GT_POLYNOMIAL_SURFACE;
  tPolySurface& ps = src.data.polySurface;
  ps.numOfSegmentsU = nu;
  ps.numOfSegmentsV = nv;
  ps.polyType = BT_POLYNOMIAL;
  ps.limitsS = Tracked<double>(nu + 1);
  ps.limitsT = Tracked<double>(nv + 1);
  // Patch i covers i to i + 1 in u, and likewise in v, so three patches give the limits 0, 1, 2,
  // 3. The trim loops copied further down are read in this same parameter space.
  for (int i = 0; i <= nu; ++i) ps.limitsS[i] = i;
  for (int j = 0; j <= nv; ++j) ps.limitsT[j] = j;
  ps.segments = Tracked<tPolySurfacePatch*>(nu);
  for (int i = 0; i < nu; ++i) {
    ps.segments[i] = Tracked<tPolySurfacePatch>(nv);
    for (int j = 0; j < nv; ++j) {
      const pfPolyPatchSurface& p = poly.patches_[static_cast<std::size_t>(i) * nv + j];
      tPolySurfacePatch& s = ps.segments[i][j];
      s.ordU = p.uOrder;
      s.ordV = p.vOrder;
      s.weights = Tracked<tCoefficient*>(p.uOrder);
      s.denominators = Tracked<double*>(p.uOrder);
      for (int a = 0; a < p.uOrder; ++a) {
        s.weights[a] = Tracked<tCoefficient>(p.vOrder);
        s.denominators[a] = Tracked<double>(p.vOrder);
        for (int b = 0; b < p.vOrder; ++b) {
          // Coefficients are laid out like the patches, with the v power running fastest: with a v
          // order of 4, the coefficient of u power 1 and v power 2 is at index 6.
          const osg::Vec3d& c = p.coefficients[static_cast<std::size_t>(a) * p.vOrder + b];
          s.weights[a][b] = tCoefficient{c.x(), c.y(), c.z()};
          s.denominators[a][b] = 1.0;
        }
      }
    }
  }
  kvs_geometry_object dst{};
  const int r = konvGeoObjDataC(&src, GT_BSPLINE_SURFACE, &dst);
  DestroyGeoObjCont(&src);
  if (r != 0) return false;
  const tBSplineSurface& b = dst.data.bsplineSurface;
  nurb.uOrder_ = b.ordU;
  nurb.vOrder_ = b.ordV;
  nurb.uKnots_.assign(b.knotsU, b.knotsU + b.numOfKnotsU);
  nurb.vKnots_.assign(b.knotsV, b.knotsV + b.numOfKnotsV);
  nurb.uCount_ = b.numOfControlPtsU;
  nurb.vCount_ = b.numOfControlPtsV;
  for (int i = 0; i < b.numOfControlPtsU; ++i)
    for (int j = 0; j < b.numOfControlPtsV; ++j) {
      const double w = b.weights[i][j];
      // Surface control points are stored multiplied by their weight, unlike those of the curves,
      // because nurbSurfaceToSurface divides by the weight again. A point with x = 3 and weight 2
      // is stored as 6 and read back as 3. The two places must change together.
      nurb.hull_.emplace_back(w * b.controlPts[i][j].x, w * b.controlPts[i][j].y,
                              w * b.controlPts[i][j].z);
      nurb.weights_.push_back(w);
    }
  // The trims travel with the surface; without this line the converted surface would come out
  // untrimmed.
  nurb.loops_ = poly.loops_;
  DestroyGeoObjCont(&dst);
  return true;
}

// Takes the curve off a helper edge, which is deleted.
CURVE* KeepCurve(EDGE* edge) {
  // The extra use keeps the curve alive while the edge lets go of it and is deleted. remove(false)
  // then gives that use back without deleting the curve, so the caller receives it unowned.
  CURVE* c = edge->geometry();
  c->add();
  edge->set_geometry(nullptr);
  api_del_entity(edge);
  c->remove(false);
  return c;
}

// Builds the parameter-space curve of a trim with z set to 0 and cuts it to the begin and end
// parameters. Null for missing points, a weight count that differs from the point count, or an
// order below 2, which would mean a degree of 0. The caller owns the result.
bs2_curve NurbCurve2dToBs2(const pfNurbCurve2d& c) {
  const std::size_t n = c.hull_.size();
  if (n == 0 || c.weights_.size() != n || c.order_ < 2) return nullptr;
  std::vector<SPAposition> pts;
  bool rational = false;
  for (std::size_t i = 0; i < n; ++i) {
    pts.emplace_back(c.hull_[i].x(), c.hull_[i].y(), 0.0);
    // A single weight other than exactly 1 makes the whole curve rational.
    if (c.weights_[i] != 1.0) rational = true;
  }
  SeparatePrevious(pts);
  bs2_curve b = bs2_curve_from_ctrlpts(
      c.order_ - 1, rational, c.nb_getClosed(), false, static_cast<int>(n), pts.data(),
      c.weights_.data(), SPAresabs, static_cast<int>(c.knots_.size()), c.knots_.data(), SPAresabs);
  if (b == nullptr) return nullptr;
  bs2_curve cut = bs2_curve_subset(b, SPAinterval(c.getBeginT(), c.getEndT()));
  bs2_curve_delete(b);
  return cut;
}

}  // namespace

// Makes an edge through the modeller and keeps just its curve. The weights are always passed on as
// rational, even when they are all 1. The same input checks as for 2D curves guard the raw arrays
// handed over.
CURVE* nurbCurveToCurve(const pfNurbCurve3d& c) {
  const std::size_t n = c.hull_.size();
  if (n == 0 || c.weights_.size() != n || c.order_ < 2) return nullptr;
  std::vector<SPAposition> pts;
  for (const osg::Vec3d& p : c.hull_) pts.emplace_back(p.x(), p.y(), p.z());
  SeparatePrevious(pts);
  EDGE* edge = nullptr;
  if (!api_mk_ed_int_ctrlpts(c.order_ - 1, true, c.nb_getClosed(), false, static_cast<int>(n),
                             pts.data(), c.weights_.data(), SPAresabs,
                             static_cast<int>(c.knots_.size()), c.knots_.data(), SPAresabs, edge)
           .ok() ||
      edge == nullptr)
    return nullptr;
  return KeepCurve(edge);
}

// Expects control points multiplied by their weights, with v running fastest. s supplies the
// geometry and node the trim loops; convertRep passes the same object for both. The result is a
// spline surface, or a face when node has loops.
ENTITY* nurbSurfaceToSurface(const pfNurbSurface& s, pfParaSurface* node, bool noCheck) {
  const int nu = s.uCount_, nv = s.vCount_;
  if (nu <= 0 || nv <= 0 || s.hull_.size() != static_cast<std::size_t>(nu) * nv ||
      s.weights_.size() != s.hull_.size() || s.uOrder_ < 2 || s.vOrder_ < 2)
    return nullptr;
  std::vector<SPAposition> pts;
  for (std::size_t k = 0; k < s.hull_.size(); ++k) {
    const double w = s.weights_[k];
    // The division below needs a positive weight; written this way, the test also refuses a weight
    // that is not a number.
    if (!(w > 0.0)) return nullptr;
    pts.emplace_back(s.hull_[k].x() / w, s.hull_[k].y() / w, s.hull_[k].z() / w);
  }
  auto at = [&](int i, int j) -> SPAposition& { return pts[static_cast<std::size_t>(i) * nv + j]; };
  const SPAvector shift(SPAresabs, SPAresabs, SPAresabs);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      // A point is compared with its neighbours before it in v and in u, which have already been
      // through this step, so a moved neighbour is seen at its new place.
      if ((j > 0 && distance_to_point(at(i, j), at(i, j - 1)) <= SPAresabs) ||
          (i > 0 && distance_to_point(at(i, j), at(i - 1, j)) <= SPAresabs))
        at(i, j) = at(i, j) + shift;
    }
  // A direction with a single row starts as not closed, since comparing that row with itself would
  // always report closure. One row whose ends differ is enough to make the direction open.
  bool closedU = nu > 1, closedV = nv > 1;
  for (int j = 0; j < nv && closedU; ++j)
    closedU = distance_to_point(at(nu - 1, j), at(0, j)) <= SPAresabs;
  for (int i = 0; i < nu && closedV; ++i)
    closedV = distance_to_point(at(i, nv - 1), at(i, 0)) <= SPAresabs;
  FACE* face = nullptr;
  if (!api_mk_fa_spl_ctrlpts(s.uOrder_ - 1, true, closedU, false, nu, s.vOrder_ - 1, true, closedV,
                             false, nv, pts.data(), s.weights_.data(), SPAresabs,
                             static_cast<int>(s.uKnots_.size()), s.uKnots_.data(),
                             static_cast<int>(s.vKnots_.size()), s.vKnots_.data(), SPAresabs, face)
           .ok() ||
      face == nullptr)
    return nullptr;
  auto* surface = static_cast<SPLINE*>(face->geometry());
  // Same hand-over as in KeepCurve: the added use carries the surface past the deletion of its
  // helper face.
  surface->add();
  face->set_geometry(nullptr);
  api_del_entity(face);
  surface->remove(false);
  return trimSurface(surface, node, noCheck);
}

// Converts one trim curve for use on the given surface. The new PCURVE receives the 2D curve and
// its own copy of the surface definition. Null for an unsupported class or a failed conversion,
// which makes trimSurface give up the whole face.
PCURVE* trimCurveToPcurve(const pfCurve2d* curve, const SPLINE* surface) {
  if (curve == nullptr || surface == nullptr || surface->def() == nullptr) return nullptr;
  try {
    bs2_curve b = nullptr;
    if (const auto* l = dynamic_cast<const pfLine2d*>(curve)) {
      ++g_sceneCounters.Line2d;
      const SPAposition pts[2] = {SPAposition(l->getPoint1().x(), l->getPoint1().y(), 0),
                                  SPAposition(l->getPoint2().x(), l->getPoint2().y(), 0)};
      // Degree 1 with these knots runs from the first point at 0 to the second at 1: from (0, 0)
      // to (2, 4), parameter 0.5 gives (1, 2). With no weights the curve must be marked as not
      // rational.
      const double knots[4] = {0, 0, 1, 1};
      b = bs2_curve_from_ctrlpts(1, false, false, false, 2, pts, nullptr, SPAresabs, 4, knots,
                                 SPAresnor);
    } else if (const auto* c = dynamic_cast<const pfCircle2d*>(curve)) {
      ++g_sceneCounters.Circle2d;
      auto* arc = new ELLIPSE(SPAposition(c->getOrigin().x(), c->getOrigin().y(), 0),
                              SPAunit_vector(0, 0, 1), SPAvector(c->getRadius(), 0, 0), 1.0);
      bs3_curve b3 = nullptr;
      try {
        // At most one full turn: files written with few digits may give an
        // end a little beyond it.
        const double end = std::min(c->getEndT(), c->getBeginT() + 2.0 * M_PI);
        b3 = bs3_curve_make_cur(arc, SPAinterval(c->getBeginT(), end), SPAresabs);
      } catch (...) {
        // The arc is a helper and has to be released on this path as well; the error then goes on
        // to the outer handler, which turns a modeller error into null.
        arc->lose();
        throw;
      }
      arc->lose();
      b = bs3_curve_to_bs2_curve(b3);
      if (b3 != nullptr) bs3_curve_delete(b3);
    } else if (const auto* p = dynamic_cast<const pfPieceWisePolyCurve2d*>(curve)) {
      ++g_sceneCounters.PieceWisePolyCurve2d;
      pfNurbCurve2d nurb;
      if (!PolyCurveToNurb(*p, nurb)) return nullptr;
      // A converted curve is counted twice, under its own kind and as a NURBS curve; the 3D curves
      // and the surfaces do the same.
      ++g_sceneCounters.NurbCurve2d;
      b = NurbCurve2dToBs2(nurb);
    } else if (const auto* n = dynamic_cast<const pfNurbCurve2d*>(curve)) {
      ++g_sceneCounters.NurbCurve2d;
      b = NurbCurve2dToBs2(*n);
    }
    if (b == nullptr) return nullptr;
    return new PCURVE(b, bs3_surface_copy(surface->def()));
  } catch (const modeller_error&) {
    return nullptr;
  }
}

ENTITY* trimSurface(SPLINE* surface, pfParaSurface* node, bool noCheck) {
  ++g_sceneCounters.ParaSurface;
  // Without trim loops the surface itself is the result; no face is made and no check is run,
  // whatever noCheck says.
  if (node == nullptr || node->loops_.empty()) return surface;
  auto* face = new FACE(nullptr, nullptr, surface);
  face->set_sides(true, false);
  LOOP* lastLoop = nullptr;
  // From here on every failure discards the face, so one bad trim curve loses the whole face and
  // never yields a partly trimmed one.
  auto fail = [&]() -> ENTITY* {
    api_del_entity(face);
    return nullptr;
  };
  for (const std::vector<pfEdge>& trim : node->loops_) {
    if (trim.empty()) return fail();
    auto* loop = new LOOP(nullptr, nullptr);
    loop->set_face(face);
    if (lastLoop == nullptr)
      face->set_loop(loop);
    else
      lastLoop->set_next(loop);
    lastLoop = loop;
    COEDGE* first = nullptr;
    COEDGE* previous = nullptr;
    for (const pfEdge& e : trim) {
      const pfCurve2d* cont = e.getContCurve();
      if (cont == nullptr) return fail();
      PCURVE* pcurve = trimCurveToPcurve(cont, surface);
      if (pcurve == nullptr) return fail();
      auto* coedge = new COEDGE(nullptr, false, previous, nullptr);
      coedge->set_loop(loop);
      coedge->set_geometry(pcurve);
      if (first == nullptr) {
        first = coedge;
        loop->set_start(coedge);
      }
      previous = coedge;
      EDGE* edge = nullptr;
      try {
        // The space curve is derived from the trim curve on its surface, so that edge and pcurve
        // describe the same path.
        bs3_curve c3 = par_int_interp(pcurve->def(), pcurve->surface(), 20, SPAresabs);
        auto* curve = new INTCURVE(c3);
        const outcome r = api_make_edge_from_curve(curve, edge);
        curve->lose();
        if (!r.ok()) edge = nullptr;
      } catch (const modeller_error&) {
        edge = nullptr;
      }
      if (edge == nullptr) return fail();
      COEDGE* before = coedge->previous();
      // The first coedge of a loop finds no earlier edge here, as its own is attached only further
      // down. For the others, the new edge takes over the end vertex of the one before it.
      // Distances are not compared: the trim curves must be listed in order, each starting where
      // the last one ended.
      if (before != nullptr && before->edge() != nullptr) {
        VERTEX* old = edge->start();
        VERTEX* shared = before->edge()->end();
        if (old != shared) {
          edge->set_start(shared);
          // On a closed edge the old start vertex is also the end vertex and still in use, so it
          // must not be deleted.
          if (old != edge->end()) api_del_entity(old);
        }
      }
      coedge->set_edge(edge);
      edge->set_coedge(coedge);
    }
    // first and previous are set here because empty trims were refused above. A loop of one coedge
    // is linked to itself.
    previous->set_next(first);
    first->set_previous(previous);
    // The ring closes on the first coedge's start vertex.
    EDGE* lastEdge = previous->edge();
    VERTEX* start = first->edge()->start();
    // A single closed edge already ends in its start vertex, so nothing is replaced then.
    if (lastEdge->end() != start) {
      VERTEX* old = lastEdge->end();
      lastEdge->set_end(start);
      if (old != lastEdge->start()) api_del_entity(old);
    }
  }
  ENTITY* result = face;
  // The check may delete the face and set the pointer to null, so the face must be returned
  // through result and not touched after this.
  if (!noCheck) dropInsaneEntity(result);
  return result;
}

// Tries the supported classes in turn. Only a node that matches none of them is counted as
// unknown; a null node or a failed construction returns null without that count.
ENTITY* convertRep(pfRep* node, bool noCheck) {
  if (node == nullptr) return nullptr;
  try {
    if (auto* l = dynamic_cast<pfLine3d*>(node)) {
      ++g_sceneCounters.Line3d;
      const osg::Vec3d a = l->getPoint1(), b = l->getPoint2();
      EDGE* edge = nullptr;
      if (!api_mk_ed_line(SPAposition(a.x(), a.y(), a.z()), SPAposition(b.x(), b.y(), b.z()), edge)
               .ok())
        return nullptr;
      return edge;
    }
    if (auto* c = dynamic_cast<pfCircle3d*>(node)) {
      ++g_sceneCounters.Circle3d;
      // The end is held to 2π, so an end of 6.29 becomes about 6.2832. The arc lies about the
      // origin in the xy plane, starting from the x axis.
      const double end = std::min(c->getEndT(), 2.0 * M_PI);
      return make_edge(bounded_arc(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1),
                                   SPAvector(c->getRadius(), 0, 0), c->getBeginT(), end, 1.0));
    }
    if (auto* p = dynamic_cast<pfPieceWisePolyCurve3d*>(node)) {
      ++g_sceneCounters.PieceWisePolyCurve3d;
      osg::ref_ptr<pfNurbCurve3d> nurb = new pfNurbCurve3d;
      if (!PolyCurveToNurb(*p, *nurb)) return nullptr;
      ++g_sceneCounters.NurbCurve3d;
      return nurbCurveToCurve(*nurb);
    }
    if (auto* n = dynamic_cast<pfNurbCurve3d*>(node)) {
      ++g_sceneCounters.NurbCurve3d;
      return nurbCurveToCurve(*n);
    }
    if (auto* pl = dynamic_cast<pfPlaneSurface*>(node)) {
      ++g_sceneCounters.PlaneSurface;
      const osg::Vec3d n =
          (pl->getPoint2() - pl->getPoint1()) ^ (pl->getPoint3() - pl->getPoint1());
      // Three points on one line give a cross product of length zero and no normal, hence null.
      // Points (0,0,0), (1,0,0) and (0,1,0) give the normal (0,0,1), so their order decides which
      // way the plane faces.
      if (n.length() <= SPAresnor) return nullptr;
      const osg::Vec3d& r = pl->getPoint1();
      return new PLANE(SPAposition(r.x(), r.y(), r.z()), SPAunit_vector(n.x(), n.y(), n.z()));
    }
    if (auto* s = dynamic_cast<pfNurbSurface*>(node)) {
      ++g_sceneCounters.NurbSurface;
      return nurbSurfaceToSurface(*s, s, noCheck);
    }
    if (auto* ps = dynamic_cast<pfPieceWisePolySurface*>(node)) {
      ++g_sceneCounters.PieceWisePolySurface;
      osg::ref_ptr<pfNurbSurface> nurb = new pfNurbSurface;
      if (!PolySurfaceToNurb(*ps, *nurb)) return nullptr;
      ++g_sceneCounters.NurbSurface;
      // The temporary surface serves as node too, since it carries the copied trim loops. It is
      // released on return.
      return nurbSurfaceToSurface(*nurb, nurb.get(), noCheck);
    }
  } catch (const modeller_error&) {
    return nullptr;
  }
  ++g_sceneCounters.unknown;
  return nullptr;
}
