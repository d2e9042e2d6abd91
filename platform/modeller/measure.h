// Measuring entities: boxes of entity lists, ray tests, mass properties of
// bodies and areas of faces, on Open CASCADE's bounding boxes, curve-shape
// intersector and global properties.
//
// The functions (measuring): `api_get_entity_box` of an entity list; `ray`,
// `raytest`, `raytest_face` (faces and surfaces crossed,
// `IntCurvesFace_ShapeIntersector`; curves, edges and points passed within the
// ray's radius, `BRepExtrema_DistShapeShape`; hits nearest first);
// `api_body_mass_pr` (`BRepGProp`: closed lumps of single-sided faces as
// solids, double-sided faces as sheets of the given thickness; principal
// moments and axes about the centroid; selectors 0 to 2); `api_ent_area`.
#ifndef KORVEL_PLATFORM_MODELLER_MEASURE_H
#define KORVEL_PLATFORM_MODELLER_MEASURE_H

#include <vector>

#include "platform/modeller/boxes.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// ---------------------------------------------------------------- boxes

// The box of every entity of the list (not tight); an empty list gives an
// empty box and success.  The first entity that cannot be boxed fails the
// call (the box is then empty).
outcome api_get_entity_box(const ENTITY_LIST& list, SPAbox& box);

// ---------------------------------------------------------------- rays

// A half line from a root point along a unit direction; what passes within
// the radius of it counts as hit.
struct ray {
  ray(const SPAposition& root, const SPAunit_vector& direction, double radius = SPAresabs)
      : root(root), direction(direction), radius(radius) {}
  SPAposition root;
  SPAunit_vector direction;
  double radius;
};

struct ray_hit {
  double param;  // distance from the root along the direction
  SPAposition point;
};

// The hits of the ray on the entity, nearest first, at parameters of at
// least -radius.  Faces (also of bodies, shells and lumps) and surfaces are
// hit where the ray crosses them; curves, edges, wires and points where the
// ray passes within its radius (their nearest point on the ray).
outcome raytest(const ray& r, const ENTITY* entity, std::vector<ray_hit>& hits);
// The same for one face.
outcome raytest_face(const ray& r, const FACE* face, std::vector<ray_hit>& hits);

// ---------------------------------------------------------------- mass properties

// What api_body_mass_pr computes: 0 everything, 1 volume and centroid, 2 the
// volume only.
enum { MASS_PROPS_ALL = 0, MASS_PROPS_CENTROID = 1, MASS_PROPS_VOLUME = 2 };

struct mass_props {
  double volume = 0.0;
  SPAposition centroid;
  double moments[3] = {0.0, 0.0, 0.0};  // principal moments about the centroid
  SPAunit_vector axes[3];               // principal axes, in the moments' order
  double accuracy = 0.0;                // estimated relative error achieved
};

// The mass properties of the body at unit density: a closed lump of
// single-sided faces is measured as the solid it bounds; sheets (double-sided
// faces) as plates of the given thickness over their area.  A requested
// accuracy of 0 measures with the default integration (accuracy 0
// reported).  Errors: NULL_ENTITY, WRONG_TYPE for a selector outside 0 to 2,
// BAD_GEOMETRY when nothing has extent.
outcome api_body_mass_pr(const BODY* body, int selector, double req_rel_accy,
                         double sheet_thickness, mass_props& props);

// The area of a face (or of every face of a body, lump or shell), with the
// estimated relative error achieved.
outcome api_ent_area(const ENTITY* entity, double req_rel_accy, double& area, double& est_rel_accy);

#endif  // KORVEL_PLATFORM_MODELLER_MEASURE_H
