// Services the store shares with the CAD import: the edge of a curve on a
// surface, and the conversion of handle lists to the geometry interface's
// identifier lists.
#ifndef KORVEL_GEOM_CAD_SERVICES_H
#define KORVEL_GEOM_CAD_SERVICES_H

#include "base/baseutils.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"

// Rebuilds the 3D edge of a coedge from its parameter-space curve, between
// the curve's parameters `start` and `end` (reversed when end is not above
// start); missing vertices are made at the curve's ends, given ones are
// used (and so shared).  The coedge's sense becomes forward.  1 when the
// coedge has no parameter-space curve (nothing done), else 0.  A modeller
// error leaves the coedge as it was and is raised again.
int insertEdge(COEDGE* coedge, double start, double end, VERTEX* startVertex, VERTEX* endVertex);

// Fills the list from the handles (type code, identifier twice), which are
// taken off the source list; an empty source gives count 0 and null arrays.
void convert_geo_list(ID_ptr_list& list, tGeoIDList* out);
// The identifiers of the handles, which are taken off the source list.
void convert_list(ID_ptr_list& list, tIDList* out);
long korvel_type_to_kgs_type(int kind);
// For a B-spline surface (code 20309): its faces, then its free curves, into
// the list, and 0; any other code 1 (the list untouched).
extern "C" long ObjectsOnSurface(long type, unsigned long identifier, tGeoIDList* list);
int kgs_type_to_korvel_type(long code);

// The SAT version of a kind of save: 0 the modeller's current one (-1, -1),
// 1 the normal one (16, 0), 2 the one the 3.8 release reads (7, 0).  1 with
// (-1, -1) for another kind, 2 for a null output.
int GetSaveSATVersion(int kind, long version[2]);

#endif  // KORVEL_GEOM_CAD_SERVICES_H
