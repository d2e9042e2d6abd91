// The 3D approximation of a curve on surface: a B-spline curve through the
// surface points of its parameter-space curve.
#include <vector>

#include "geom/kgs.h"
#include "geom/kgs_frame.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/queries.h"

using kgs_frame::Guarded;
using kgs_frame::kModellerFailed;
using kgs_frame::NewArray;
using kgs_frame::Store;

extern "C" long GetSecondaryRepresentation(unsigned long id, long* order, bool* rational,
                                           long* numOfKnots, double** knots,
                                           double (**controlPts)[3], double** weights,
                                           double* start, double* end) {
  static const char kModule[] = "wrapaddon";
  return Guarded(kModellerFailed, [&]() -> long {
    Store gm;
    const ID* r = gm->Id(id);
    if (r == nullptr) return 1;
    if (r->Type() != KORVEL_CONS) return 2;
    const auto* c = dynamic_cast<const COEDGE*>(r->Entity());
    const PCURVE* pc = c != nullptr ? c->geometry() : nullptr;
    if (pc == nullptr || pc->def() == nullptr || pc->surface() == nullptr) return 1;
    const SPAinterval range = bs2_curve_range(pc->def());
    // The same interpolation as the edges of curves on surfaces.
    bs3_curve curve = par_int_interp(pc->def(), pc->surface(), 20, SPAresabs);
    int degree = 0;
    bool rat = false;
    std::vector<SPAposition> pts;
    std::vector<double> w, k;
    const bool ok = bs3_curve_to_array(curve, degree, rat, pts, w, k);
    bs3_curve_delete(curve);
    if (!ok || (k.empty() && pts.empty())) return kModellerFailed;
    *order = degree + 1;
    *rational = rat;
    *numOfKnots = static_cast<long>(k.size());
    const long n = static_cast<long>(pts.size());
    double* kn = NewArray<double>(*numOfKnots, kModule);
    double* wt = nullptr;
    double(*cp)[3] = nullptr;
    try {
      wt = NewArray<double>(n, kModule);
      cp = reinterpret_cast<double(*)[3]>(NewArray<double>(3 * n, kModule));
    } catch (...) {
      MemFreeF2(&kn, kModule, __LINE__);
      MemFreeF2(&wt, kModule, __LINE__);
      throw;
    }
    for (size_t i = 0; i < k.size(); ++i) kn[i] = k[i];
    for (long i = 0; i < n; ++i) {
      cp[i][0] = pts[i].x();
      cp[i][1] = pts[i].y();
      cp[i][2] = pts[i].z();
      wt[i] = rat ? w[i] : 1.0;
    }
    *knots = kn;
    *weights = wt;
    *controlPts = cp;
    *start = range.start_pt();
    *end = range.end_pt();
    return 0;
  });
}
