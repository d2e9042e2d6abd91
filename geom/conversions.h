// Conversion of modeller entities as translators deliver them into the
// simple entities the geometry store holds: the translator attributes, the
// vertex conversion and the record form of B-spline curves.
#ifndef KORVEL_GEOM_CONVERSIONS_H
#define KORVEL_GEOM_CONVERSIONS_H

#include <string>

#include "base/baseutils.h"
#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"

// The name, layer and colour a translator gave an entity.
struct XacisAttributes {
  std::string name;
  long layer = 0;
  rgb_color color{1.0, 1.0, 1.0};
  bool hasName = false;
  bool hasLayer = false;
  bool hasColor = false;
};

// Reads the translator's name (trimmed, blanks made "_", upper case with
// upperNames), layer and colour (inherited from owners), then removes every
// translator attribute and the entity's colour.  1 for a null entity, else 0.
int unhookAttributes(ENTITY* entity, XacisAttributes& attributes, bool upperNames);
// Removes the translator attributes without reading them.
void removeXacisAttributes(ENTITY* entity);
// Attaches "Name", "Layer" and the colour of the set flags, in that order.
void attachAttributes(ENTITY* entity, const XacisAttributes& attributes);

// A point at the vertex carrying the vertex's attributes, appended to out.
// Returns 0 (1 for a vertex without a point).
int convertVertex(VERTEX* vertex, ENTITY_LIST& out, bool upperNames);

// Fills a GT_BSPLINE_CURVE record from a modeller B-spline curve (arrays
// from the tracked allocator, weights 1 for a polynomial curve, the range
// from the knots).  0 for a null curve or one without control points, else 1.
int bs3CurveToKgsBSplineCurve(bs3_curve curve, kvs_geometry_object* record);

#endif  // KORVEL_GEOM_CONVERSIONS_H
