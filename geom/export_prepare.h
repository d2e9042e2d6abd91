// Preparing the store's entities (read back from a SAT file of the store)
// for the IGES conversion tool: bounded topology that carries the
// translator's attributes.  The counterpart of the import conversion: an
// unbounded plane leaves as the square face the import turns back into a
// plane, an unbounded line as an edge 2000 long.
#ifndef KORVEL_GEOM_EXPORT_PREPARE_H
#define KORVEL_GEOM_EXPORT_PREPARE_H

class ENTITY;
class ENTITY_LIST;

// The result of the last preparation; 0 (the only value: entities that
// cannot be prepared are skipped).
extern int export_err;

// One prepared object per entity of in, appended to out in the order of
// in: points as vertices, lines, edges and B-spline curves as edges,
// polygons as wire bodies, B-spline surfaces as sheet bodies, curves on
// surfaces as edges, faces as copies, planes as squares of side 2091.2743
// about their root point.  Groups, and surfaces and curves on surfaces on
// the construction layer -99, give nothing.  The prepared objects are the
// caller's and share no geometry with in (a curve on surface that has an
// edge gives that edge itself).
int exportPrepareEntityList(const ENTITY_LIST& in, ENTITY_LIST& out);

// The translator's attributes of the store's own: "Name" becomes
// "ATTRIB_XACIS_NAME", "Layer" "ATTRIB_XACIS_LAYER", and the store's
// material colour (or else the entity's ATTRIB_RGB) an ATTRIB_RGB.
void exportSetAttributes(const ENTITY* from, ENTITY* to);

#endif  // KORVEL_GEOM_EXPORT_PREPARE_H
