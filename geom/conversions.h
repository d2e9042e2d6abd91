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

// Converts an edge: a straight into a new straight edge between its ends,
// a nearly circular ellipse (ratio within 0.01 of 1) into a free copy of
// the edge, any other ellipse or an intcurve into a B-spline curve over the
// edge's range.  The result carries the edge's attributes and is appended
// to out.  The edge itself goes to keptEdge when a slot is given, else it
// is deleted (unless it belongs to a coedge: then it stays for its owner).
// Returns 0.
int convertEdge(EDGE* edge, ENTITY_LIST& out, ENTITY*& result, bool upperNames, EDGE** keptEdge);
// A wire body: a group (two or more edges) and the converted edges with the
// body's name, layer and colour where they have none; the body is deleted.
// 1 when the wires or edges cannot be listed (nothing added), else 0.
int convertWireList(BODY* body, ENTITY_LIST& out, bool upperNames);
// A body of faces: converted to splines, each face a copy converted by
// convertFace with the body's attributes as defaults ("NAME(i)" with two
// or more faces, which a group NAME holds).  The body is deleted and the
// caller's reference cleared.  1 when the faces cannot be listed.
int convertBody(BODY*& body, ENTITY_LIST& out, bool upperNames);
// A face without loops: a plane, a spline surface, or the spline of a cone,
// torus or sphere, with the face's attributes.  0, or the modeller's error
// number.  The face is left to the caller.
int convertSurface(FACE* face, ENTITY_LIST& out, bool upperNames);
// A face with loops: its surface ("BASESUR"), its coedges with their
// parameter ranges, then the face (double-sided, loops checked and
// repaired); a planar face of four edges 2091.2743 long becomes a plane
// with the caller's defaults.  face names the face put into out on return
// (null when none was).  Entities left behind are deleted.  0, or the
// modeller's error number when the face cannot be turned into a spline.
int convertFace(FACE*& face, ENTITY_LIST& out, bool upperNames, const char* name, long layer,
                const rgb_color& color, bool hasName, bool hasLayer, bool hasColor);
// Converts every entity of in (edges, faces, bodies, vertices, B-spline
// surfaces and the free curves on them) into the flat list out.  The
// converted entities are used up; the others are passed over and freed
// unless an entity of out holds them, their number in passedOver (may be
// null).  Always 0.
int convert2korvel(ENTITY_LIST& in, ENTITY_LIST& out, bool upperNames, int* passedOver = nullptr);

// Fills a GT_BSPLINE_CURVE record from a modeller B-spline curve (arrays
// from the tracked allocator, weights 1 for a polynomial curve, the range
// from the knots).  0 for a null curve or one without control points, else 1.
int bs3CurveToKgsBSplineCurve(bs3_curve curve, kvs_geometry_object* record);

#endif  // KORVEL_GEOM_CONVERSIONS_H
