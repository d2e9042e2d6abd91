// What the facetting modules share: the quality table, the installed
// refinement and the polyline of a curve into tracked arrays.
#ifndef KORVEL_GEOM_GEOFACET_DETAIL_H
#define KORVEL_GEOM_GEOFACET_DETAIL_H

#include "geom/geofacet.h"

class CURVE;
class REFINEMENT;

namespace geofacet_detail {

// The refinement's normal deviation (degrees) and surface tolerance of a
// quality from 0 to 10.
double NormalDeviation(long quality);
double SurfaceTolerance(long quality);
// The refinement GeoFacet_Init installed; null outside Init and End.
const REFINEMENT* InstalledRefinement();

// The curve's polyline from lo to hi (equal: its whole range) into new
// tracked arrays (either output may be null); 0, or 4 with count untouched.
long Polyline(const CURVE* curve, double lo, double hi, const tCurveFacetOptions* options,
              long* count, t3DPoint** points, double** parameters);

}  // namespace geofacet_detail

#endif  // KORVEL_GEOM_GEOFACET_DETAIL_H
