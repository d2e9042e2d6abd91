// Facetting: triangles of faces and polylines of curves, on Open CASCADE's
// mesher (BRepMesh_IncrementalMesh) and curve samplers (GCPnts).
//
// A refinement and a vertex template are entities that the caller makes,
// installs as defaults and deletes.  Facets of a face are kept by the
// installed mesh manager until they are deleted again; nothing is attached
// to the entity itself, so saving and copying never see them.
//
// The functions (facetting): `REFINEMENT` (surface, triangulation, adjust and
// grid modes, normal deviation, surface tolerance, maximum edge length),
// `VERTEX_TEMPLATE`, `INDEXED_MESH`, `INDEXED_MESH_MANAGER`;
// `api_set_default_refinement`, `api_set_default_vertex_template`,
// `api_set_mesh_manager`; `api_facet_entity` (faces on B-spline surfaces,
// whole spheres, bodies: each face rebuilt as an Open CASCADE face with its
// loops, the largest one outer, and meshed by `BRepMesh_IncrementalMesh` with
// the surface tolerance as linear and the normal deviation as angular
// deflection; normals from the surface, limits at poles), `GetSequentialMesh`,
// `api_delete_entity_facets`; `api_facet_curve` (B-spline curves, lines,
// ellipses on `GCPnts_TangentialDeflection`, chord length and point-count
// limits); `bs3_surface_make_sur` (a sphere's exact rational B-spline via
// `GeomConvert`), `bs3_surface_param_line`, `bs3_surface_range_u`/`_v`,
// `api_make_spline` (a one-face sheet body).
//
// The maximum edge length of a refinement is kept but not applied: the mesher
// has no such bound.  Debian's Open CASCADE 7.6 development files lack
// `NCollection_AliasedArray.hxx`, which the triangulation headers include;
// `occt_compat/` holds a declarations-only stand-in placed after the system
// headers (only `facet.cpp` and the facetting benchmark use it), and the
// facetter reads triangulations only through the library's exported copies
// (`MapNodeArray`, `MapUVNodeArray`, `MapTriangleArray`).
#ifndef KORVEL_PLATFORM_MODELLER_FACET_H
#define KORVEL_PLATFORM_MODELLER_FACET_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// Which surfaces the refinement applies to (kept, not read by the mesher).
enum AF_SURF_MODE { AF_SURF_MODE_0 = 0, AF_SURF_MODE_1 = 1, AF_SURF_MODE_2 = 2 };
// 1: every facet a triangle (the mesher only makes triangles).
enum AF_TRIANG_MODE { AF_TRIANG_MODE_0 = 0, AF_TRIANG_MODE_1 = 1, AF_TRIANG_MODE_2 = 2 };
// Kept for the callers that set them; the mesher places its own nodes.
enum AF_ADJUST_MODE { AF_ADJUST_MODE_0 = 0, AF_ADJUST_MODE_1 = 1, AF_ADJUST_MODE_2 = 2 };
enum AF_GRID_MODE { AF_GRID_MODE_0 = 0, AF_GRID_MODE_1 = 1, AF_GRID_MODE_2 = 2 };

// How finely faces are facetted.  The normal deviation (degrees) becomes the
// mesher's angular deflection, the surface tolerance (model units) its
// linear deflection; a value of 0 or less leaves the mesher's default.
class REFINEMENT : public ENTITY {
  SPA_ENTITY_CLASS_DECL(REFINEMENT)
 public:
  REFINEMENT() = default;
  int size() const override { return static_cast<int>(sizeof(REFINEMENT)); }
  void set_surf_mode(AF_SURF_MODE m) { surf_mode_ = m; }
  void set_triang_mode(AF_TRIANG_MODE m) { triang_mode_ = m; }
  void set_adjust_mode(AF_ADJUST_MODE m) { adjust_mode_ = m; }
  void set_grid_mode(AF_GRID_MODE m) { grid_mode_ = m; }
  void set_normal_tol(double degrees) { normal_tol_ = degrees; }
  void set_surface_tol(double tol) { surface_tol_ = tol; }
  // Kept for the callers; the mesher has no bound on edge lengths.
  void set_max_edge_length(double length) { max_edge_length_ = length; }
  AF_SURF_MODE get_surf_mode() const { return surf_mode_; }
  AF_TRIANG_MODE get_triang_mode() const { return triang_mode_; }
  AF_ADJUST_MODE get_adjust_mode() const { return adjust_mode_; }
  AF_GRID_MODE get_grid_mode() const { return grid_mode_; }
  double get_normal_tol() const { return normal_tol_; }
  double get_surface_tol() const { return surface_tol_; }
  double get_max_edge_length() const { return max_edge_length_; }

 protected:
  ~REFINEMENT() override = default;

 private:
  AF_SURF_MODE surf_mode_ = AF_SURF_MODE_0;
  AF_TRIANG_MODE triang_mode_ = AF_TRIANG_MODE_1;
  AF_ADJUST_MODE adjust_mode_ = AF_ADJUST_MODE_0;
  AF_GRID_MODE grid_mode_ = AF_GRID_MODE_0;
  double normal_tol_ = 15.0;
  double surface_tol_ = -1.0;
  double max_edge_length_ = 0.0;
};

// What every facet node carries.  Nodes always hold position, normal and
// surface parameters; the template records what the caller asked for.
class VERTEX_TEMPLATE : public ENTITY {
  SPA_ENTITY_CLASS_DECL(VERTEX_TEMPLATE)
 public:
  enum token { POSITION = 0, NORMAL = 1, UV = 2 };
  VERTEX_TEMPLATE(int count, const int tokens[])
      : tokens_(tokens, tokens + (count > 0 ? count : 0)) {}
  int size() const override { return static_cast<int>(sizeof(VERTEX_TEMPLATE)); }
  const std::vector<int>& tokens() const { return tokens_; }

 protected:
  ~VERTEX_TEMPLATE() override = default;

 private:
  std::vector<int> tokens_;
};

// The facets of one face: nodes (each with position, unit normal facing
// out of the face's material side, and surface parameters) and polygons of
// node indices, wound counter-clockwise seen against the normal.
class INDEXED_MESH {
 public:
  int num_node() const { return static_cast<int>(positions_.size()); }
  int num_polygon() const { return static_cast<int>(polygons_.size()); }
  const SPAposition& node_position(int i) const { return positions_[i]; }
  const SPAunit_vector& node_normal(int i) const { return normals_[i]; }
  const SPApar_pos& node_uv(int i) const { return uvs_[i]; }
  const std::vector<int>& polygon(int p) const { return polygons_[p]; }

  void add_node(const SPAposition& p, const SPAunit_vector& n, const SPApar_pos& uv);
  void add_polygon(std::vector<int> nodes) { polygons_.push_back(std::move(nodes)); }

 private:
  std::vector<SPAposition> positions_;
  std::vector<SPAunit_vector> normals_;
  std::vector<SPApar_pos> uvs_;
  std::vector<std::vector<int>> polygons_;
};

// Keeps the facets of the faces facetted while it is installed.
class INDEXED_MESH_MANAGER {
 public:
  const INDEXED_MESH* mesh(const ENTITY* face) const;
  void keep(const ENTITY* face, std::unique_ptr<INDEXED_MESH> mesh);
  void forget(const ENTITY* face);
  int count() const { return static_cast<int>(meshes_.size()); }

 private:
  std::unordered_map<const ENTITY*, std::unique_ptr<INDEXED_MESH>> meshes_;
};

// Installs the defaults (null: none).  The layer does not take ownership.
outcome api_set_default_refinement(REFINEMENT* refinement);
outcome api_set_default_vertex_template(VERTEX_TEMPLATE* vertex_template);
outcome api_set_mesh_manager(INDEXED_MESH_MANAGER* manager);
REFINEMENT* get_default_refinement();
INDEXED_MESH_MANAGER* get_mesh_manager();

// Options of one facetting call; mode 0 takes the tolerances of the
// installed refinement.
struct facet_options_expert {
  int tolerance_mode = 0;
};

// Facets the face, or every face of the body (or lump, shell), into the
// installed mesh manager (NOT_STARTED without one).  Faces on B-spline
// surfaces and spheres; a face without loops covers the surface's whole
// parameter range.  BAD_GEOMETRY when a face cannot be meshed.
outcome api_facet_entity(ENTITY* entity, const facet_options_expert* options = nullptr);
// The facets the installed manager holds for the face; null for none.
const INDEXED_MESH* GetSequentialMesh(const ENTITY* face);
// Drops the facets of the face or of every face of the body.
outcome api_delete_entity_facets(ENTITY* entity);

// The polyline of the curve (B-spline curves, lines, ellipses) from `start`
// to `end`; equal bounds take the curve's whole range.  Between
// neighbouring points the chord stays within `tol` of the curve, is no
// longer than `max_length` and turns the tangent by no more than
// `max_angle` (radians); each limit of 0 or less is not applied.  At most
// `max_points` points when that is 2 or more.  BAD_GEOMETRY for a curve
// without a shape.
outcome api_facet_curve(const CURVE* curve, double start, double end, double tol, double max_length,
                        double max_angle, int max_points, std::vector<SPAposition>& points,
                        std::vector<double>& params);

// A B-spline approximation of the surface (spheres: the exact rational
// form, not periodic) over the parameter box; an empty interval (low above high) takes
// the surface's whole range.  `actual_fit` (may be null) receives the fit
// achieved.  Null for other surfaces.
bs3_surface bs3_surface_make_sur(const SURFACE* surface, const SPAinterval& u, const SPAinterval& v,
                                 double requested_fit, double* actual_fit = nullptr);

// The isoline of the B-spline surface on which the first parameter (dir 1)
// or the second (dir 0) equals `value`; null when there is none.
bs3_curve bs3_surface_param_line(bs3_surface surface, int dir, double value);
// The parameter ranges of the B-spline surface ((0, 0) for null).
SPAinterval bs3_surface_range_u(bs3_surface surface);
SPAinterval bs3_surface_range_v(bs3_surface surface);

// A sheet body of one face on a copy of the surface, without loops.
outcome api_make_spline(const SPLINE* surface, BODY*& body);

#endif  // KORVEL_PLATFORM_MODELLER_FACET_H
