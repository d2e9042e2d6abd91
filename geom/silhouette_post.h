// Clean-up of silhouette and intersection edges and curves: edges are split
// where the line of sight to another edge's end crosses them, edges inside
// the outline are dropped, and among the curves identical ones are removed,
// curves that meet are joined and short ones removed.
#ifndef KORVEL_GEOM_SILHOUETTE_POST_H
#define KORVEL_GEOM_SILHOUETTE_POST_H

#include <vector>

#include "geom/silhouette_params.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// Joins curves of the list whose ends lie within epsDistance of each other:
// a plain join first, else the nearer end of the earlier curve is moved onto
// the other's end and the join tried again.  A joined curve goes to the end
// of the list, the two it replaced are freed, and the search starts over.
// Curves that cannot be joined stay as they were.  The list owns its
// curves.
void connectCurves(std::vector<bs3_curve>& curves, double epsDistance);

// Removes (and frees) every curve that matches an earlier one: their points
// at nrTestPoints fractions of each curve's own range lie within the
// tolerance (fractions i / (nrTestPoints - 1); one test point samples the
// middle; none or fewer makes any two curves match).
void removeIdenticalCurves(std::vector<bs3_curve>& curves, double tolerance, int nrTestPoints);
// Removes (and frees) every curve shorter than maxLength.
void removeShortCurves(std::vector<bs3_curve>& curves, double maxLength);

// The work list of post-processing owns its edges: an edge that leaves it
// is deleted.

// Splits every closed edge of finite range into two halves at the middle of
// its range.
void splitPeriodicEdges(std::vector<EDGE*>& edges);
// With splitEdges on: splits edges where the line of sight from the eye to
// an end point of another edge passes within epsDistanceRay of them, in
// passes (at most maxIterations, at least one) while splits happen.  0, or
// the abort (1) or finished (2) answer of a progress step report.
int splitCrossedEdges(std::vector<EDGE*>& edges, const CalcSilParameters& p,
                      const SPAposition& eye);
// With removeInnerEdges on: drops each edge whose test points on both sides
// (offSet beside nrTestPoints points of it, across the line of sight) are
// all covered by the bodies as seen from the eye.  0, 1 or 2 as above.
int dropInnerEdges(const SPAposition& eye, const CalcSilParameters& p, std::vector<EDGE*>& edges,
                   const std::vector<BODY*>& bodies);
// With connectEdges on: the edges become B-spline curves, from which
// identical ones are removed (removeIdenticalEdges), meeting ones joined and
// short ones removed (removeShortEdges), in that order; the remaining curves
// become the new edges.  With connectEdges off nothing happens.
void cleanUpCurves(std::vector<EDGE*>& edges, const CalcSilParameters& p);

// The B-spline of the edge's curve over the edge's range (null when it has
// none); the caller frees it.
bs3_curve edgeSpline(const EDGE* edge, double tol);
// Deletes the edges and empties the list.
void deleteEdges(std::vector<EDGE*>& edges);

#endif  // KORVEL_GEOM_SILHOUETTE_POST_H
