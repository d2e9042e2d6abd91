// The bridge between the layer's entities and Open CASCADE shapes, both
// ways: bodies, lumps, shells, faces, loops, coedges, edges, vertices and
// wires, with their curves and surfaces.  Include this only where Open
// CASCADE is linked (the layer itself, its tests and benchmarks).
//
// Shapes made from entities: a body with one lump and no wires is that
// lump's shape, otherwise a compound; a lump is a solid when all its faces
// are single-sided, otherwise a compound of shells; faces carry their
// coedges' parameter-space curves where they have them (projected
// otherwise).  Entities made from shapes: a vertex gives a VERTEX, an edge
// an EDGE, a face a FACE, any other shape a BODY (solids become lumps with
// single-sided faces, free shells and faces lumps with double-sided ones,
// free wires and edges the body's wires).  Degenerate edges (at poles) give
// edges without a curve.
//
// The functions (bridge): `occt_shape_of` (bodies, lumps, shells, faces,
// loops, coedges, edges, vertices, wires and points to `TopoDS_*`: a lump is a
// solid when all its faces are single-sided, else a compound of shells;
// parameter-space curves from the coedges, projected where there are none,
// seams and poles included), `entity_of_occt` (shapes to new entities: solids
// become lumps of single-sided faces, free shells and faces lumps of
// double-sided ones, free wires and edges the body's wires; shared edges
// become partner coedges; B-spline faces get parameter-space curves;
// degenerate edges have no curve; periodic B-splines are opened, with the same
// geometry and parameters; nothing is left behind on failure),
// `occt_entity_map` (sub-shapes to entities, orientation ignored, bindings in
// the order made), `occt_surface_of`/`surface_of_occt`, `curve_of_occt`
// (lines, circles, ellipses, planes, spheres, cylinders and cones (`CONE`),
// tori (`TORUS`) keep their kind; other geometry becomes B-splines with the
// same parameters).
//
// A body with a transform other than the identity is not carried by the bridge
// (`BAD_GEOMETRY`); elliptic cones are not carried either.
#ifndef KORVEL_PLATFORM_MODELLER_BRIDGE_H
#define KORVEL_PLATFORM_MODELLER_BRIDGE_H

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

#include "platform/modeller/kinds.h"

// Open CASCADE sub-shapes and the entities they stand for, whatever their
// orientation.  The first binding of a shape is kept.
class occt_entity_map {
 public:
  void bind(const TopoDS_Shape& shape, ENTITY* entity);
  // Null when the shape is not bound.
  ENTITY* find(const TopoDS_Shape& shape) const;
  // Adds the other map's bindings (kept ones win).
  void merge(const occt_entity_map& other);
  int size() const { return map_.Extent(); }
  void clear() {
    map_.Clear();
    order_.clear();
  }
  // The bindings in the order they were made.
  const std::vector<std::pair<TopoDS_Shape, ENTITY*>>& bindings() const { return order_; }

 private:
  NCollection_DataMap<TopoDS_Shape, ENTITY*, TopTools_ShapeMapHasher> map_;
  std::vector<std::pair<TopoDS_Shape, ENTITY*>> order_;
};

// The shape of a body, lump, shell, face, loop, coedge (its edge in the
// coedge's direction), edge, vertex, wire or point.  The map, when given,
// receives every sub-shape made with its entity.  Errors: NULL_ENTITY,
// WRONG_TYPE (other kinds), BAD_GEOMETRY (geometry the bridge cannot carry).
outcome occt_shape_of(const ENTITY* entity, TopoDS_Shape& shape, occt_entity_map* map = nullptr);

// New entities from a shape (see above); the map receives every sub-shape
// with the entity made for it.  Nothing is left behind on failure.
outcome entity_of_occt(const TopoDS_Shape& shape, ENTITY*& entity, occt_entity_map* map = nullptr);

// The Open CASCADE surface of a plane, sphere, cone, torus or spline (raises
// BAD_GEOMETRY for others), and a new surface entity from an Open CASCADE
// surface (planes, spheres, cylinders, cones and tori keep their kind,
// everything else becomes a spline; the parameters are kept).
Handle(Geom_Surface) occt_surface_of(const SURFACE* surface);
SURFACE* surface_of_occt(const Handle(Geom_Surface) & surface);

// A new curve entity from an Open CASCADE curve over [lo, hi]: lines,
// circles and ellipses keep their kind, everything else becomes an
// intcurve with the same parameters.
CURVE* curve_of_occt(const Handle(Geom_Curve) & curve, double lo, double hi);

#endif  // KORVEL_PLATFORM_MODELLER_BRIDGE_H
