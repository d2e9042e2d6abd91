// Clean-up of silhouette and intersection curves: curves that meet are
// joined.
#ifndef KORVEL_GEOM_SILHOUETTE_POST_H
#define KORVEL_GEOM_SILHOUETTE_POST_H

#include <vector>

#include "platform/modeller/kinds.h"

// Joins curves of the list whose ends lie within epsDistance of each other:
// a plain join first, else the nearer end of the earlier curve is moved onto
// the other's end and the join tried again.  A joined curve goes to the end
// of the list, the two it replaced are freed, and the search starts over.
// Curves that cannot be joined stay as they were.  The list owns its
// curves.
void connectCurves(std::vector<bs3_curve>& curves, double epsDistance);

#endif  // KORVEL_GEOM_SILHOUETTE_POST_H
