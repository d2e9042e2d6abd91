#include "platform/modeller/construct.h"

#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <vector>

#include "platform/modeller/occt_geometry.h"

namespace {

// Distinct knots and their multiplicities of a full knot vector; false when
// it decreases or does not add up to num + degree + 1.
bool SplitKnots(const double* knots, int count, int num, int degree, double tol,
                std::vector<double>& values, std::vector<int>& mults) {
  if (knots == nullptr || count != num + degree + 1) return false;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(knots[i])) return false;
    if (!values.empty() && knots[i] < values.back() - tol) return false;
    if (!values.empty() && knots[i] - values.back() <= tol) {
      ++mults.back();
    } else {
      values.push_back(knots[i]);
      mults.push_back(1);
    }
  }
  return values.size() >= 2;
}

template <class T>
void Fill(const std::vector<T>& in, NCollection_Array1<T>& out) {
  for (size_t i = 0; i < in.size(); ++i) out.SetValue(static_cast<int>(i) + 1, in[i]);
}

}  // namespace

bs3_surface bs3_surface_from_ctrlpts(int degree_u, bool rational_u, int form_u, int num_u,
                                     int degree_v, bool rational_v, int form_v, int num_v,
                                     const SPAposition* ctrlpts, const double* weights,
                                     double /*point_tol*/, int num_knots_u, const double* knots_u,
                                     int num_knots_v, const double* knots_v, double knot_tol) {
  const bool rational = rational_u || rational_v;
  if (form_u != BS_OPEN || form_v != BS_OPEN || ctrlpts == nullptr ||
      (rational && weights == nullptr))
    return nullptr;
  if (degree_u < 1 || degree_v < 1 || num_u <= degree_u || num_v <= degree_v ||
      degree_u > Geom_BSplineSurface::MaxDegree() || degree_v > Geom_BSplineSurface::MaxDegree())
    return nullptr;
  std::vector<double> uk, vk;
  std::vector<int> um, vm;
  if (!SplitKnots(knots_u, num_knots_u, num_u, degree_u, knot_tol, uk, um) ||
      !SplitKnots(knots_v, num_knots_v, num_v, degree_v, knot_tol, vk, vm))
    return nullptr;
  TColgp_Array2OfPnt poles(1, num_u, 1, num_v);
  TColStd_Array2OfReal w(1, num_u, 1, num_v);
  for (int i = 0; i < num_u; ++i)
    for (int j = 0; j < num_v; ++j) {
      const SPAposition& p = ctrlpts[static_cast<size_t>(i) * num_v + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x(), p.y(), p.z()));
      const double wt = rational ? weights[static_cast<size_t>(i) * num_v + j] : 1.0;
      if (!(wt > 0.0) || !std::isfinite(wt)) return nullptr;
      w.SetValue(i + 1, j + 1, wt);
    }
  TColStd_Array1OfReal ukn(1, static_cast<int>(uk.size())), vkn(1, static_cast<int>(vk.size()));
  TColStd_Array1OfInteger umu(1, static_cast<int>(um.size())), vmu(1, static_cast<int>(vm.size()));
  Fill(uk, ukn);
  Fill(vk, vkn);
  Fill(um, umu);
  Fill(vm, vmu);
  try {
    Handle(Geom_BSplineSurface) s =
        rational ? new Geom_BSplineSurface(poles, w, ukn, vkn, umu, vmu, degree_u, degree_v)
                 : new Geom_BSplineSurface(poles, ukn, vkn, umu, vmu, degree_u, degree_v);
    return bs3_surface_of(s);
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

namespace {
template <class Knots, class Mults>
void FlatKnots(const Knots& k, const Mults& m, std::vector<double>& out) {
  out.clear();
  for (int i = k.Lower(); i <= k.Upper(); ++i)
    for (int j = 0; j < m(i); ++j) out.push_back(k(i));
}
}  // namespace

bool bs3_curve_to_array(bs3_curve c, int& degree, bool& rational, std::vector<SPAposition>& ctrlpts,
                        std::vector<double>& weights, std::vector<double>& knots) {
  if (c == nullptr || c->curve.IsNull()) return false;
  const Handle(Geom_BSplineCurve)& g = c->curve;
  degree = g->Degree();
  rational = g->IsRational();
  ctrlpts.clear();
  weights.clear();
  for (int i = 1; i <= g->NbPoles(); ++i) {
    const gp_Pnt p = g->Pole(i);
    ctrlpts.emplace_back(p.X(), p.Y(), p.Z());
    weights.push_back(g->Weight(i));
  }
  FlatKnots(g->Knots(), g->Multiplicities(), knots);
  return true;
}

bool bs3_surface_to_array(bs3_surface s, int& degree_u, int& degree_v, bool& rational, int& num_u,
                          int& num_v, std::vector<SPAposition>& ctrlpts,
                          std::vector<double>& weights, std::vector<double>& knots_u,
                          std::vector<double>& knots_v) {
  if (s == nullptr || s->surface.IsNull()) return false;
  const Handle(Geom_BSplineSurface)& g = s->surface;
  degree_u = g->UDegree();
  degree_v = g->VDegree();
  rational = g->IsURational() || g->IsVRational();
  num_u = g->NbUPoles();
  num_v = g->NbVPoles();
  ctrlpts.clear();
  weights.clear();
  for (int i = 1; i <= num_u; ++i)
    for (int j = 1; j <= num_v; ++j) {
      const gp_Pnt p = g->Pole(i, j);
      ctrlpts.emplace_back(p.X(), p.Y(), p.Z());
      weights.push_back(g->Weight(i, j));
    }
  FlatKnots(g->UKnots(), g->UMultiplicities(), knots_u);
  FlatKnots(g->VKnots(), g->VMultiplicities(), knots_v);
  return true;
}

outcome api_mk_ed_int_ctrlpts(int degree, bool rational, bool closed, bool periodic, int num_pts,
                              const SPAposition* ctrlpts, const double* weights,
                              double /*point_tol*/, int num_knots, const double* knots,
                              double knot_tol, EDGE*& edge) {
  edge = nullptr;
  if (closed || periodic || ctrlpts == nullptr || (rational && weights == nullptr) || degree < 1 ||
      num_pts <= degree || degree > Geom_BSplineCurve::MaxDegree())
    return outcome(BAD_GEOMETRY);
  std::vector<double> values;
  std::vector<int> mults;
  if (!SplitKnots(knots, num_knots, num_pts, degree, knot_tol, values, mults))
    return outcome(BAD_GEOMETRY);
  TColgp_Array1OfPnt poles(1, num_pts);
  TColStd_Array1OfReal w(1, num_pts);
  for (int i = 0; i < num_pts; ++i) {
    poles.SetValue(i + 1, gp_Pnt(ctrlpts[i].x(), ctrlpts[i].y(), ctrlpts[i].z()));
    const double wt = rational ? weights[i] : 1.0;
    if (!(wt > 0.0) || !std::isfinite(wt)) return outcome(BAD_GEOMETRY);
    w.SetValue(i + 1, wt);
  }
  TColStd_Array1OfReal k(1, static_cast<int>(values.size()));
  TColStd_Array1OfInteger m(1, static_cast<int>(mults.size()));
  Fill(values, k);
  Fill(mults, m);
  try {
    Handle(Geom_BSplineCurve) c = rational ? new Geom_BSplineCurve(poles, w, k, m, degree)
                                           : new Geom_BSplineCurve(poles, k, m, degree);
    auto* curve = new INTCURVE(bs3_curve_of(c));
    const gp_Pnt a = c->Value(c->FirstParameter()), b = c->Value(c->LastParameter());
    edge = new EDGE(new VERTEX(new APOINT(SPAposition(a.X(), a.Y(), a.Z()))),
                    new VERTEX(new APOINT(SPAposition(b.X(), b.Y(), b.Z()))), curve, false,
                    c->FirstParameter(), c->LastParameter());
  } catch (const Standard_Failure&) {
    return outcome(BAD_GEOMETRY);
  }
  return outcome();
}
