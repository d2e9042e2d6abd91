// Transforms of entities, and the topology walks of the queries.
//
// The functions (transforms): `api_transform_entity` for points, vertices,
// lines, ellipses, B-spline curves and surfaces, parameter-space curves (their
// surface), planes, spheres, edges, coedges, loops, wires and faces, each
// shared part once, attributes told; any affine map: free-form geometry
// through its control points, an ellipse's image with new axes and ratio
// (edges on it shift their parameters so they keep their points), plane
// normals by the inverse transpose; a sphere under a non-uniform scale gives
// `BAD_GEOMETRY`; `ellipse_image`; `api_get_vertices`, `api_get_edges` (also
// of bodies, lumps and shells: faces first, then wires), `api_get_faces`
// (bodies, lumps, shells, subshells, faces); `get_owners` (owners and users of
// an entity among what a given scope reaches: the layer keeps no back
// references).
#ifndef KORVEL_PLATFORM_MODELLER_TRANSFORM_H
#define KORVEL_PLATFORM_MODELLER_TRANSFORM_H

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// Transforms the entity with its lower topology and geometry, each shared
// part once, and their attributes.  Any affine transform, non-uniform
// scaling included; a sphere under a non-uniform scale gives BAD_GEOMETRY
// (the entity may then be partly transformed).
outcome api_transform_entity(ENTITY* entity, const SPAtransf& t);

// The image of the ellipse under the transform: centre, normal, major axis
// (the longer one) and radius ratio, and the parameter shift: the image
// point at parameter s - shift is the image of the point at s.
void ellipse_image(const ELLIPSE& e, const SPAtransf& t, SPAposition& centre, SPAvector& normal,
                   SPAvector& major, double& ratio, double& shift);

// The distinct vertices (edges) of the entity's topology, in walk order.
outcome api_get_vertices(ENTITY* entity, ENTITY_LIST& vertices);
outcome api_get_edges(ENTITY* entity, ENTITY_LIST& edges);
// The distinct faces of a body, lump, shell, subshell or face, in walk order
// (lumps, then shells, then each shell's faces before its subshells',
// depth first).
// Other entities have no faces.
outcome api_get_faces(ENTITY* entity, ENTITY_LIST& faces);
// The entities that own or use `entity`, found among everything `scope`
// reaches, in the scope's walk order: its topological owner, the faces,
// edges, vertices and coedges using it as geometry, and the coedges a
// surface owns (curves on the surface).  The layer keeps no back references,
// so the caller names where to look.
outcome get_owners(ENTITY* entity, const ENTITY_LIST& scope, ENTITY_LIST& owners);

#endif  // KORVEL_PLATFORM_MODELLER_TRANSFORM_H
