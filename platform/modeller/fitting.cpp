/*
 * Offers ray tests with a hit limit, edge splitting, curve and surface fitting, projection of
 * curves into a surface's parameters, and the farthest point of a shape in a direction. Points are
 * copied into Open CASCADE arrays, solved there and handed back as curve or surface records or as
 * entities. The curve and surface builders report trouble with a null result, the api functions
 * with an outcome. The output pointers face and sheet are nulled first, so a failed call leaves no
 * old value in them.
 */
#include "platform/modeller/fitting.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2dAPI_PointsToBSpline.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomProjLib.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"
#include "platform/modeller/queries.h"

using occt_util::Run;
using occt_util::ToPnt;
using occt_util::ToPos;

namespace {

// A max_hits of 0 or less means no limit. The list is cut at its end, so the hits that raytest put
// first survive.
void Keep(std::vector<ray_hit>& hits, int max_hits) {
  if (max_hits > 0 && static_cast<int>(hits.size()) > max_hits)
    hits.resize(static_cast<std::size_t>(max_hits));
}

bool Usable(bs3_curve c) { return c != nullptr && !c->curve.IsNull(); }
bool Usable(bs3_surface s) { return s != nullptr && !s->surface.IsNull(); }

// The B-spline surface of a body's first face (null when there is none).
Handle(Geom_BSplineSurface) FirstSurface(const TopoDS_Shape& shape) {
  // Looks at the first face alone. The result is also null when that face lies on another kind of
  // surface, because DownCast then yields a null handle.
  TopExp_Explorer f(shape, TopAbs_FACE);
  if (!f.More()) return nullptr;
  TopLoc_Location loc;
  Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(f.Current()), loc);
  return Handle(Geom_BSplineSurface)::DownCast(s);
}

// A sheet body of one loop-free face on the surface.
BODY* SheetOf(const Handle(Geom_BSplineSurface) & s) {
  BODY* body = nullptr;
  auto* spline = new SPLINE(bs3_surface_of(s));
  auto* face = new FACE(nullptr, nullptr, spline);
  check_outcome(api_mk_by_faces(nullptr, 1, &face, body));
  return body;
}

// The first curve of a wire body, with its range.
Handle(Geom_Curve) WireCurve(const BODY* body, double& lo, double& hi) {
  // lo and hi are the bounds of the edge, which may cover just a part of the returned curve, so
  // callers have to keep to them.
  TopoDS_Shape shape;
  check_outcome(occt_shape_of(body, shape));
  TopExp_Explorer e(shape, TopAbs_EDGE);
  if (!e.More()) sys_error(BAD_GEOMETRY);
  Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), lo, hi);
  if (c.IsNull()) sys_error(BAD_GEOMETRY);
  return c;
}

// The grid is stored with v running fastest, while the array counts from 1. With num_v = 3, the
// point at i = 1, j = 2 is read from grid[5] and goes to cell (2, 3).
void FillGrid(int num_u, int num_v, const SPAposition* grid, TColgp_Array2OfPnt& pts) {
  for (int i = 0; i < num_u; ++i)
    for (int j = 0; j < num_v; ++j) pts.SetValue(i + 1, j + 1, ToPnt(grid[i * num_v + j]));
}

}  // namespace

// ---------------------------------------------------------------- rays and splitting

outcome raytest_edge(const ray& r, const EDGE* edge, std::vector<ray_hit>& hits, int max_hits) {
  hits.clear();
  const outcome o = raytest(r, edge, hits);
  Keep(hits, max_hits);
  return o;
}

outcome raytest_body(const ray& r, const BODY* body, std::vector<ray_hit>& hits, int max_hits) {
  hits.clear();
  const outcome o = raytest(r, body, hits);
  Keep(hits, max_hits);
  return o;
}

// Cuts the edge at the curve point nearest to the given position. The edge itself is shortened to
// the lower part of its range, and a new edge on the same curve takes the rest: a range of 0 to 10
// cut at 4 leaves 0 to 4 in edge and 4 to 10 in rest. The geometric checks come before the first
// change, so a refused cut leaves the edge as it was.
outcome api_split_curve(EDGE* edge, const SPAposition* at, const SPAposition* second,
                        ENTITY_LIST& pieces) {
  if (edge == nullptr || at == nullptr) return outcome(NULL_ENTITY);
  if (edge->geometry() == nullptr) return outcome(BAD_GEOMETRY);
  // Declared outside the lambda, because the new edge is still needed after Run to fill pieces.
  EDGE* rest = nullptr;
  const outcome r = Run([&] {
    Handle(Geom_Curve) c = occt_curve_of(edge->geometry());
    const double a = std::min(edge->start_param(), edge->end_param());
    const double b = std::max(edge->start_param(), edge->end_param());
    // Finds perpendicular feet between a and b. A position beyond the end of a straight edge has
    // none, and the cut fails.
    GeomAPI_ProjectPointOnCurve proj(ToPnt(*at), c, a, b);
    if (proj.NbPoints() == 0) sys_error(BAD_GEOMETRY);
    const double t = proj.LowerDistanceParameter();
    const SPAposition pt = ToPos(c->Value(t));
    // A cut within SPAresabs of an end would leave a piece of practically no length.
    if (distance_to_point(pt, ToPos(c->Value(a))) <= SPAresabs ||
        distance_to_point(pt, ToPos(c->Value(b))) <= SPAresabs)
      sys_error(BAD_GEOMETRY);
    // The vertex at parameter b goes with the new edge; the old edge ends at
    // a new vertex at t.
    const SPAposition pb = ToPos(c->Value(b));
    VERTEX* vs = edge->start();
    VERTEX* ve = edge->end();
    // Which vertex sits at parameter b depends on the sense of the edge, so it is decided by
    // distance to the curve point there. On a tie the end vertex is taken.
    const bool end_at_b = ve != nullptr && ve->geometry() != nullptr &&
                          (vs == nullptr || vs->geometry() == nullptr ||
                           distance_to_point(ve->geometry()->coords(), pb) <=
                               distance_to_point(vs->geometry()->coords(), pb));
    VERTEX* vb = end_at_b ? ve : vs;
    // A closed edge has one vertex at both ends. The old edge keeps it at parameter a, and the new
    // edge gets its own vertex at b, in the same place.
    if (vb == vs && vs == ve) vb = new VERTEX(new APOINT(pb));  // a closed edge
    // Two separate vertices at the same point: the pieces do not share one.
    auto* vt_old = new VERTEX(new APOINT(pt));
    auto* vt_new = new VERTEX(new APOINT(pt));
    if (end_at_b)
      edge->set_end(vt_old);
    else
      edge->set_start(vt_old);
    vt_old->set_edge(edge);
    edge->set_param_range(a, t);
    // A reversed edge runs from high to low parameters, so the new one starts at vb and ends at
    // the cut. A forward one starts at the cut and ends at vb.
    rest = edge->sense() ? new EDGE(vb, vt_new, edge->geometry(), true, t, b)
                         : new EDGE(vt_new, vb, edge->geometry(), false, t, b);
    vb->set_edge(rest);
  });
  if (!r.ok()) return r;
  // The lookup avoids listing an edge twice: in the nested call below, edge is the rest that has
  // just been added.
  if (pieces.lookup(edge) < 0) pieces.add(edge);
  pieces.add(rest);
  // The second position is looked for on the new edge, between t and b. Passing null as its second
  // point ends the recursion after one level.
  if (second != nullptr) api_split_curve(rest, second, nullptr, pieces);
  return r;
}

// ---------------------------------------------------------------- curves

bs3_curve bs3_curve_interp(int count, const SPAposition* points, const SPAunit_vector* start_dir,
                           const SPAunit_vector* end_dir, double fit_tol, double* actual_fit) {
  if (actual_fit != nullptr) *actual_fit = 0.0;
  if (count < 2 || points == nullptr) return nullptr;
  // Equal neighbours would get equal chord-length parameters, which neither the fit nor the
  // interpolation can work with.
  for (int i = 1; i < count; ++i)
    if (distance_to_point(points[i - 1], points[i]) <= SPAresabs) return nullptr;
  Handle(Geom_BSplineCurve) c;
  try {
    // Approximates when there is a tolerance and at least four points, with degrees 3 to 8 and C2
    // continuity. If the fit is not done, c stays null and the interpolation below takes over. The
    // end directions play a part in the interpolation alone.
    if (fit_tol > 0.0 && count > 3) {
      TColgp_Array1OfPnt pts(1, count);
      for (int i = 0; i < count; ++i) pts.SetValue(i + 1, ToPnt(points[i]));
      GeomAPI_PointsToBSpline fit(pts, Approx_ChordLength, 3, 8, GeomAbs_C2, fit_tol);
      if (fit.IsDone()) c = fit.Curve();
    }
    if (c.IsNull()) {
      Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, count);
      for (int i = 0; i < count; ++i) pts->SetValue(i + 1, ToPnt(points[i]));
      GeomAPI_Interpolate in(pts, Standard_False, Precision::Confusion());
      // The directions are loaded as a pair. If one is missing or zero, both ends stay free.
      const bool s = start_dir != nullptr && !start_dir->is_zero();
      const bool e = end_dir != nullptr && !end_dir->is_zero();
      // The interpolation's parameters are accumulated chord lengths, so
      // the curve's own speed is about one: the unit directions are the end
      // derivatives as they stand (scaling them by the parameter span bends
      // the ends outwards, by 4 % of the radius on a quarter ellipse).
      if (s && e)
        in.Load(gp_Vec(start_dir->x(), start_dir->y(), start_dir->z()),
                gp_Vec(end_dir->x(), end_dir->y(), end_dir->z()), Standard_False);
      in.Perform();
      if (!in.IsDone()) return nullptr;
      c = in.Curve();
    }
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  // Reports the largest distance from an input point to the finished curve; a point without a
  // perpendicular foot on it does not count.
  if (actual_fit != nullptr) {
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
      GeomAPI_ProjectPointOnCurve p(ToPnt(points[i]), c);
      if (p.NbPoints() > 0) worst = std::max(worst, p.LowerDistance());
    }
    *actual_fit = worst;
  }
  return bs3_curve_of(c);
}

// Takes the same course as bs3_curve_interp, but in the parameter plane: approximation first if
// asked for, interpolation otherwise or as the fallback.
bs2_curve bs2_curve_interp(int count, const SPApar_pos* points, const SPAvector* start_dir,
                           const SPAvector* end_dir, double fit_tol) {
  if (count < 2 || points == nullptr) return nullptr;
  for (int i = 1; i < count; ++i)
    if (std::hypot(points[i].u - points[i - 1].u, points[i].v - points[i - 1].v) <= SPAresabs)
      return nullptr;
  // The directions come as plain vectors here, so they are brought to length 1 first, ignoring z:
  // (3, 4, 0) becomes (0.6, 0.8). One without length in the plane gives false, and no end tangents
  // are loaded.
  auto unit = [](const SPAvector& d, gp_Vec2d& out) {
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0.0)) return false;
    out = gp_Vec2d(d.x() / len, d.y() / len);
    return true;
  };
  Handle(Geom2d_BSplineCurve) c;
  try {
    if (fit_tol > 0.0 && count > 3) {
      TColgp_Array1OfPnt2d pts(1, count);
      for (int i = 0; i < count; ++i) pts.SetValue(i + 1, gp_Pnt2d(points[i].u, points[i].v));
      Geom2dAPI_PointsToBSpline fit(pts, Approx_ChordLength, 3, 8, GeomAbs_C2, fit_tol);
      if (fit.IsDone()) c = fit.Curve();
    }
    if (c.IsNull()) {
      Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, count);
      for (int i = 0; i < count; ++i) pts->SetValue(i + 1, gp_Pnt2d(points[i].u, points[i].v));
      Geom2dAPI_Interpolate in(pts, Standard_False, Precision::Confusion());
      gp_Vec2d d0, d1;
      // Unit directions as the end derivatives, as for space curves.
      if (start_dir != nullptr && end_dir != nullptr && unit(*start_dir, d0) && unit(*end_dir, d1))
        in.Load(d0, d1, Standard_False);
      in.Perform();
      if (!in.IsDone()) return nullptr;
      c = in.Curve();
    }
  } catch (const Standard_Failure&) {
    return nullptr;
  }
  return bs2_curve_of(c);
}

double bs3_curve_estimate_param(bs3_curve curve, const SPAposition& position) {
  if (!Usable(curve)) return 0.0;
  // Takes the nearest perpendicular foot. When there is none, as for a point past the end of a
  // straight curve, or when the projection fails, control falls through to the choice between the
  // two ends.
  try {
    GeomAPI_ProjectPointOnCurve p(ToPnt(position), curve->curve);
    if (p.NbPoints() > 0) return p.LowerDistanceParameter();
  } catch (const Standard_Failure&) {
  }
  // The nearer end.
  const double a = curve->curve->FirstParameter(), b = curve->curve->LastParameter();
  const gp_Pnt q = ToPnt(position);
  return q.Distance(curve->curve->Value(a)) <= q.Distance(curve->curve->Value(b)) ? a : b;
}

// ---------------------------------------------------------------- surfaces

bs3_surface bs3_surface_intp(int num_u, int num_v, const SPAposition* grid) {
  if (num_u < 2 || num_v < 2 || grid == nullptr) return nullptr;
  try {
    TColgp_Array2OfPnt pts(1, num_u, 1, num_v);
    FillGrid(num_u, num_v, grid, pts);
    GeomAPI_PointsToBSplineSurface s;
    // Passes through the grid points themselves; no tolerance is involved, unlike in
    // bs3_surface_fit below.
    s.Interpolate(pts);
    if (!s.IsDone()) return nullptr;
    return bs3_surface_of(s.Surface());
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

bs3_surface bs3_surface_fit(double tol, int num_u, int num_v, const SPAposition* grid) {
  if (num_u < 2 || num_v < 2 || grid == nullptr) return nullptr;
  try {
    TColgp_Array2OfPnt pts(1, num_u, 1, num_v);
    FillGrid(num_u, num_v, grid, pts);
    // Approximates with degrees 3 to 8 and C2 continuity. The tolerance is raised to at least
    // Precision::Confusion(), 1e-7, so a tol of 0 or less can be passed.
    GeomAPI_PointsToBSplineSurface s(pts, 3, 8, GeomAbs_C2, std::max(tol, Precision::Confusion()));
    if (!s.IsDone()) return nullptr;
    return bs3_surface_of(s.Surface());
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

namespace {

// Parameters along a sequence of polylines of equal length: the mean of
// their accumulated chord lengths.  Empty when two neighbours coincide on
// every polyline.
std::vector<double> MeanChordParameters(int count, int lines,
                                        const std::function<gp_Pnt(int line, int k)>& at) {
  // Starts at 0 and adds the mean step over the lines: steps of 1 and 3 on two lines advance the
  // parameter by 2.
  std::vector<double> t(static_cast<std::size_t>(count), 0.0);
  for (int k = 1; k < count; ++k) {
    double step = 0.0;
    for (int l = 0; l < lines; ++l) step += at(l, k).Distance(at(l, k - 1));
    step /= lines;
    // Keeps the parameters strictly rising, as the interpolation needs. The mean decides, so
    // neighbours may coincide on one line as long as others move on. The caller takes the empty
    // list as a refusal.
    if (!(step > Precision::Confusion())) return {};
    t[static_cast<std::size_t>(k)] = t[static_cast<std::size_t>(k) - 1] + step;
  }
  return t;
}

Handle(TColStd_HArray1OfReal) ToHArray(const std::vector<double>& t) {
  Handle(TColStd_HArray1OfReal) a = new TColStd_HArray1OfReal(1, static_cast<int>(t.size()));
  for (std::size_t i = 0; i < t.size(); ++i) a->SetValue(static_cast<int>(i) + 1, t[i]);
  return a;
}

}  // namespace

// Skins a surface through rows of points with given directions at both ends of each row, so
// start_dirs and end_dirs need num_rows entries each. One pass puts a curve through every row, a
// second puts curves through the poles of equal number. Interpolation at fixed parameters is
// linear in its points, so the surface meets row r again at v[r].
bs3_surface bs3_surface_fit(double tol, int num_rows, int row_len, const SPAposition* rows,
                            const SPAunit_vector* start_dirs, const SPAunit_vector* end_dirs) {
  if (num_rows < 2 || row_len < 2 || rows == nullptr || start_dirs == nullptr ||
      end_dirs == nullptr)
    return nullptr;
  (void)tol;  // the surface interpolates: nothing is left to approximate
  auto grid = [&](int r, int k) { return ToPnt(rows[static_cast<std::size_t>(r) * row_len + k]); };
  const std::vector<double> u = MeanChordParameters(row_len, num_rows, grid);
  // The same helper with the indices swapped: the polylines now run across the rows, one for each
  // position in a row.
  const std::vector<double> v =
      MeanChordParameters(num_rows, row_len, [&](int k, int r) { return grid(r, k); });
  if (u.empty() || v.empty()) return nullptr;
  try {
    // Every row through the same parameters, so that all share one knot
    // vector; the rows' poles are then interpolated along v.
    std::vector<Handle(Geom_BSplineCurve)> across;
    for (int r = 0; r < num_rows; ++r) {
      Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, row_len);
      for (int k = 0; k < row_len; ++k) pts->SetValue(k + 1, grid(r, k));
      GeomAPI_Interpolate in(pts, ToHArray(u), Standard_False, Precision::Confusion());
      const SPAunit_vector& a = start_dirs[r];
      const SPAunit_vector& b = end_dirs[r];
      in.Load(gp_Vec(a.x(), a.y(), a.z()), gp_Vec(b.x(), b.y(), b.z()), Standard_False);
      in.Perform();
      if (!in.IsDone()) return nullptr;
      across.push_back(in.Curve());
      // The second pass joins pole k of every row, so the rows must agree in their number of
      // poles.
      if (across.back()->NbPoles() != across.front()->NbPoles()) return nullptr;
    }
    const Handle(Geom_BSplineCurve)& first = across.front();
    const int nu = first->NbPoles();
    std::vector<Handle(Geom_BSplineCurve)> along;
    // The poles are treated as points here: the k-th poles of all rows, in row order, become one
    // curve along v.
    for (int k = 1; k <= nu; ++k) {
      Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, num_rows);
      for (int r = 0; r < num_rows; ++r) pts->SetValue(r + 1, across[r]->Pole(k));
      // Poles may lie closer together than the given points, so the tolerance for telling them
      // apart is a thousandth of the usual one, 1e-10.
      GeomAPI_Interpolate in(pts, ToHArray(v), Standard_False, Precision::Confusion() * 1e-3);
      in.Perform();
      if (!in.IsDone()) return nullptr;
      along.push_back(in.Curve());
      if (along.back()->NbPoles() != along.front()->NbPoles()) return nullptr;
    }
    const Handle(Geom_BSplineCurve)& side = along.front();
    const int nv = side->NbPoles();
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int k = 1; k <= nu; ++k)
      for (int j = 1; j <= nv; ++j) poles.SetValue(k, j, along[k - 1]->Pole(j));
    // The knots and multiplicities of one curve stand for its whole direction, because all curves
    // of a pass were interpolated at the same parameters. The rows supply u, the pole curves v.
    Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(poles, first->Knots(), side->Knots(), first->Multiplicities(),
                                side->Multiplicities(), first->Degree(), side->Degree());
    return bs3_surface_of(surface);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

void splgrid::set_gridpts_array(int num_u, int num_v, const SPAposition* grid) {
  // Negative counts become 0 and give an empty grid. The points are copied, so the caller's array
  // is not needed afterwards.
  nu_ = std::max(num_u, 0);
  nv_ = std::max(num_v, 0);
  pts_.assign(grid, grid + static_cast<std::size_t>(nu_) * static_cast<std::size_t>(nv_));
}

outcome api_face_spl_apprx(const splgrid& grid, double tol, FACE*& face) {
  face = nullptr;
  // Four arguments select the approximating overload. A grid smaller than 2 by 2 comes back as
  // null and ends as BAD_GEOMETRY.
  bs3_surface s = bs3_surface_fit(tol, grid.num_u(), grid.num_v(), grid.points().data());
  if (s == nullptr) return outcome(BAD_GEOMETRY);
  face = new FACE(nullptr, nullptr, new SPLINE(s));
  return outcome();
}

// Skinning keeps no state here, so both calls simply succeed and may come in either order.
outcome api_initialize_skinning() { return outcome(); }
outcome api_terminate_skinning() { return outcome(); }

outcome api_skin_wires(int count, BODY* wires[], BODY*& sheet) {
  sheet = nullptr;
  if (count < 2 || wires == nullptr) return outcome(BAD_GEOMETRY);
  return Run([&] {
    // The two flags ask for a shell instead of a solid, and for one smooth surface instead of
    // ruled strips between neighbouring wires.
    BRepOffsetAPI_ThruSections loft(Standard_False, Standard_False, Precision::Confusion());
    // With this step off, the wires are lofted as they stand. Edge counts, directions and starting
    // points are not matched up, so the caller has to pass wires that already correspond.
    loft.CheckCompatibility(Standard_False);
    int added = 0;
    for (int i = 0; i < count; ++i) {
      // Entries that are null, have no shape or contain no wire are passed over. What counts is
      // that two are left: five entries with three unusable ones still make a sheet.
      if (wires[i] == nullptr) continue;
      TopoDS_Shape shape;
      if (!occt_shape_of(wires[i], shape).ok()) continue;
      TopExp_Explorer w(shape, TopAbs_WIRE);
      if (!w.More()) continue;
      loft.AddWire(TopoDS::Wire(w.Current()));
      ++added;
    }
    if (added < 2) sys_error(BAD_GEOMETRY);
    loft.Build();
    if (!loft.IsDone()) sys_error(BAD_GEOMETRY);
    Handle(Geom_BSplineSurface) s = FirstSurface(loft.Shape());
    if (s.IsNull()) sys_error(BAD_GEOMETRY);
    // A copy keeps the sheet's surface separate from the shape that the loft built.
    sheet = SheetOf(Handle(Geom_BSplineSurface)::DownCast(s->Copy()));
  });
}

outcome api_net_wires(int count_first, BODY* first[], int count_second, BODY* second[],
                      BODY*& sheet, double tol) {
  sheet = nullptr;
  if (count_first < 2 || count_second < 2 || first == nullptr || second == nullptr)
    return outcome(BAD_GEOMETRY);
  return Run([&] {
    std::vector<Handle(Geom_Curve)> a, b;
    // Index i of a, alo and ahi belongs to one wire of the first set, index j of b, blo and bhi to
    // one of the second.
    std::vector<double> alo, ahi, blo, bhi;
    for (int i = 0; i < count_first; ++i) {
      double lo, hi;
      if (first[i] == nullptr) sys_error(BAD_GEOMETRY);
      a.push_back(WireCurve(first[i], lo, hi));
      alo.push_back(lo);
      ahi.push_back(hi);
    }
    for (int j = 0; j < count_second; ++j) {
      double lo, hi;
      if (second[j] == nullptr) sys_error(BAD_GEOMETRY);
      b.push_back(WireCurve(second[j], lo, hi));
      blo.push_back(lo);
      bhi.push_back(hi);
    }
    // The crossings of the net: node (i, j) of curve i of the first set and
    // curve j of the second.
    const double limit = std::max(tol, Precision::Confusion()) * 2.0;
    TColgp_Array2OfPnt nodes(1, count_first, 1, count_second);
    for (int i = 0; i < count_first; ++i)
      for (int j = 0; j < count_second; ++j) {
        // The search is confined to the ranges of the two edges. Each curve of one set has to meet
        // each curve of the other, so a single missing crossing fails the whole net.
        GeomAPI_ExtremaCurveCurve ex(a[i], b[j], alo[i], ahi[i], blo[j], bhi[j]);
        if (ex.NbExtrema() == 0 || ex.LowerDistance() > limit) sys_error(BAD_GEOMETRY);
        gp_Pnt p, q;
        ex.NearestPoints(p, q);
        // The curves may pass each other within the limit; the node is set halfway between their
        // nearest points.
        nodes.SetValue(i + 1, j + 1, gp_Pnt((p.XYZ() + q.XYZ()) / 2.0));
      }
    GeomAPI_PointsToBSplineSurface s;
    // The surface passes through the crossings; the course of the curves between them does not
    // enter into it.
    s.Interpolate(nodes);
    if (!s.IsDone()) sys_error(BAD_GEOMETRY);
    sheet = SheetOf(s.Surface());
  });
}

// Projects the space curve into the parameter plane of the surface. surface_ is set in any case,
// curve_ just when the projection gives a result, so callers have to expect a pcurve without a
// curve.
pcurve::pcurve(bs3_curve curve, bs3_surface surface, double fit_tol) : surface_(surface) {
  if (!Usable(curve) || !Usable(surface)) return;
  // A surface shrunk to a point holds no curve (and the projection would
  // search for one for a long time).
  Bnd_Box poles;
  // A B-spline surface with positive weights lies within the hull of its poles, so a tiny box
  // round the poles proves a tiny surface without evaluating it.
  const TColgp_Array2OfPnt& net = surface->surface->Poles();
  for (int i = net.LowerRow(); i <= net.UpperRow(); ++i)
    for (int j = net.LowerCol(); j <= net.UpperCol(); ++j) poles.Add(net(i, j));
  if (poles.IsVoid() || poles.SquareExtent() <= SPAresabs * SPAresabs) return;
  try {
    // Not const, because Curve2d takes it by reference and writes back the tolerance it reached.
    double tol = std::max(fit_tol, Precision::Confusion());
    Handle(Geom2d_Curve) c2 =
        GeomProjLib::Curve2d(curve->curve, curve->curve->FirstParameter(),
                             curve->curve->LastParameter(), surface->surface, tol);
    if (c2.IsNull()) return;
    // The projection may come back as a simpler curve such as a line, for which DownCast gives
    // null; that one is converted.
    Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(c2);
    if (b.IsNull()) b = Geom2dConvert::CurveToBSplineCurve(c2);
    if (!b.IsNull()) curve_ = bs2_curve_of(b);
  } catch (const Standard_Failure&) {
    curve_ = nullptr;
  }
}

// ---------------------------------------------------------------- extrema

outcome api_entity_extrema(const ENTITY* entity, const SPAvector& direction, SPAposition& point) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  if (direction.is_zero(1e-12)) return outcome(BAD_GEOMETRY);
  // Faces, edges and vertices each propose their highest points to keep, which holds the best of
  // all. The edges matter for trimmed faces, where the maximum often lies on a border that the
  // search inside the face just approaches.
  return Run([&] {
    TopoDS_Shape shape;
    check_outcome(occt_shape_of(entity, shape));
    const gp_Vec d(direction.x(), direction.y(), direction.z());
    bool found = false;
    double best = -RealLast();
    gp_Pnt best_p;
    auto keep = [&](const gp_Pnt& p) {
      // The height is the dot product with the direction as given. Its length scales all heights
      // alike and so does not affect the choice.
      const double h = gp_Vec(p.XYZ()) * d;
      // The comparison is strict, so on equal heights the point proposed first stays: faces before
      // edges, edges before vertices.
      if (!found || h > best) {
        best = h;
        best_p = p;
        found = true;
      }
    };
    // Faces: the best of a grid of parameters inside the face, refined by a
    // shrinking pattern search.
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
      const TopoDS_Face& face = TopoDS::Face(f.Current());
      BRepAdaptor_Surface s(face);
      double u0, u1, v0, v1;
      BRepTools::UVBounds(face, u0, u1, v0, v1);
      BRepClass_FaceClassifier inside;
      // The box test comes first, so trial steps that leave the parameter range never reach the
      // classifier. Points on the border count as inside.
      auto in = [&](double u, double v) {
        if (u < u0 || u > u1 || v < v0 || v > v1) return false;
        inside.Perform(face, gp_Pnt2d(u, v), Precision::PConfusion());
        return inside.State() != TopAbs_OUT;
      };
      auto height = [&](double u, double v) { return gp_Vec(s.Value(u, v).XYZ()) * d; };
      const int n = 40;
      bool any = false;
      double bu = 0, bv = 0, bh = -RealLast();
      // 41 by 41 samples including both ends of each range; those outside the trimmed region are
      // left out.
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
          const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
          if (!in(u, v)) continue;
          const double h = height(u, v);
          if (!any || h > bh) {
            bu = u;
            bv = v;
            bh = h;
            any = true;
          }
        }
      // A face so narrow that no sample falls inside is left to its edges and vertices.
      if (!any) continue;
      double su = (u1 - u0) / n, sv = (v1 - v0) / n;
      // Starts with the grid spacing and halves both steps whenever none of the four neighbours is
      // higher. For a range 40 wide, the steps are 1, 0.5, 0.25 and so on, and that side is done
      // at 4.1e-11 or less.
      while (su > 1e-12 * (1 + std::fabs(u1 - u0)) || sv > 1e-12 * (1 + std::fabs(v1 - v0))) {
        bool moved = false;
        // The step sizes are fixed for the round, while bu and bv move on as soon as one step
        // gains, so one round can climb in both directions.
        const double steps[4][2] = {{su, 0}, {-su, 0}, {0, sv}, {0, -sv}};
        for (const auto& st : steps) {
          const double u = bu + st[0], v = bv + st[1];
          if (in(u, v) && height(u, v) > bh) {
            bu = u;
            bv = v;
            bh = height(u, v);
            moved = true;
          }
        }
        if (!moved) {
          su /= 2;
          sv /= 2;
        }
      }
      keep(s.Value(bu, bv));
    }
    // Edges (the borders of trimmed faces, and wires): sampled and refined
    // the same way.
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      // A degenerated edge, as at the pole of a sphere, has no space curve to evaluate; its point
      // is picked up by the vertex pass.
      if (BRep_Tool::Degenerated(edge)) continue;
      BRepAdaptor_Curve c(edge);
      const double a = c.FirstParameter(), b = c.LastParameter();
      auto height = [&](double t) { return gp_Vec(c.Value(t).XYZ()) * d; };
      const int n = 100;
      double bt = a, bh = height(a);
      for (int i = 1; i <= n; ++i) {
        const double t = a + (b - a) * i / n;
        if (height(t) > bh) {
          bt = t;
          bh = height(t);
        }
      }
      // The header has no increment: st shrinks just when neither side gains, and every move
      // raises bh. The range is tested before the height, so the curve is not evaluated outside a
      // to b.
      for (double st = (b - a) / n; st > 1e-12 * (1 + std::fabs(b - a));) {
        if (bt + st <= b && height(bt + st) > bh) {
          bt += st;
          bh = height(bt);
        } else if (bt - st >= a && height(bt - st) > bh) {
          bt -= st;
          bh = height(bt);
        } else {
          st /= 2;
        }
      }
      keep(c.Value(bt));
    }
    // Vertices need no search and give corner points exactly. They also serve shapes that have
    // neither faces nor edges.
    for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More(); v.Next())
      keep(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())));
    // Nothing was proposed, as for an empty shape; point is then left unwritten.
    if (!found) sys_error(BAD_GEOMETRY);
    point = ToPos(best_p);
  });
}
