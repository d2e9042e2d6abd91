// The entity kinds of the modeller: topology, geometry, groups and the
// attributes the store uses, with the named-attribute calls.
//
// Every kind lists its data once (`own_fields`), in the order of its SAT
// record; save, restore, copy, pointer fix-up, the copy and delete scans and
// the release of shared geometry all walk that list.
//
// The functions (kinds): `BODY`, `LUMP`, `SHELL`, `SUBSHELL`, `FACE`, `LOOP`,
// `COEDGE`, `TCOEDGE`, `EDGE`, `VERTEX`, `WIRE`, `TRANSFORM`; `APOINT`,
// `STRAIGHT`, `ELLIPSE`, `INTCURVE`, `PCURVE`, `PLANE`, `SPHERE`, `CONE`,
// `TORUS`, `SPLINE`; `SPAGROUP` (with `set_member_order`),
// `api_ct_add_to_group`, `api_ct_remove_from_group`;
// `ATTRIB_GEN_INTEGER/REAL/STRING/POSITION/VECTOR`,
// `api_add_generic_named_attribute`, `api_find_named_attribute`,
// `api_remove_generic_named_attribute`, `find_attrib`, `find_leaf_attrib`,
// `find_next_leaf_attrib`; the older `NAMED_*_ATTRIB` kinds (restored, never
// made); `ATTRIB_RGB`; `ATTRIB_SPACOLLECTION`; unknown records (`OPAQUE_*`).
//
// The functions (setters): `STRAIGHT::set_root_point`/`set_direction`,
// `PLANE::set_root_point`/`set_normal`, `SPHERE::set_centre`/`set_radius`,
// `FACE::set_cont`, curve bounds `limit`/`unlimit`; `bs3_curve_delete`,
// `bs2_curve_delete`, `bs3_surface_delete` (`queries.h`) for definitions no
// entity took over.
#ifndef KORVEL_PLATFORM_MODELLER_KINDS_H
#define KORVEL_PLATFORM_MODELLER_KINDS_H

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/modeller/entity.h"

// B-spline data, held in Open CASCADE objects (platform/modeller/occt_geometry.h).
struct bs3_curve_def;
struct bs3_surface_def;
struct bs2_curve_def;
typedef bs3_curve_def* bs3_curve;
typedef bs3_surface_def* bs3_surface;
typedef bs2_curve_def* bs2_curve;

// A B-spline held by value: copying copies the geometry.
template <class Def>
class bs_holder {
 public:
  bs_holder() = default;
  bs_holder(const bs_holder& other);
  bs_holder& operator=(const bs_holder& other);
  ~bs_holder();
  Def* get() const { return def_; }
  // Takes the definition over.
  void reset(Def* def);

 private:
  Def* def_ = nullptr;
};

#define SPA_KIND_DECL(C)                                                 \
  SPA_ENTITY_CLASS_DECL(C)                                               \
 public:                                                                 \
  int size() const override { return static_cast<int>(sizeof(C)); }      \
  void save_common(ENTITY_LIST& list) const override;                    \
  void restore_common() override;                                        \
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override; \
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;         \
  void all_fields(field_visitor& v) override;                            \
                                                                         \
 protected:                                                              \
  ~C() override = default;                                               \
  void own_fields(field_visitor& v);                                     \
                                                                         \
 public:

// ---------------------------------------------------------------- topology

class TRANSFORM : public ENTITY {
  SPA_KIND_DECL(TRANSFORM)
  TRANSFORM() = default;
  explicit TRANSFORM(const SPAtransf& t) : transform_(t) {}
  const SPAtransf& transform() const { return transform_; }

 private:
  SPAtransf transform_;
};

class LUMP;
class SHELL;
class SUBSHELL;
class FACE;
class LOOP;
class COEDGE;
class EDGE;
class VERTEX;
class WIRE;
class APOINT;
class CURVE;
class SURFACE;
class PCURVE;

class BODY : public ENTITY {
  SPA_KIND_DECL(BODY)
  BODY() = default;
  LUMP* lump() const { return lump_; }
  WIRE* wire() const { return wire_; }
  TRANSFORM* transform() const { return transform_; }
  void set_lump(LUMP* l) { lump_ = l; }
  void set_wire(WIRE* w) { wire_ = w; }
  void set_transform(TRANSFORM* t) { transform_ = t; }

 private:
  ENTITY* pattern_ = nullptr;
  LUMP* lump_ = nullptr;
  WIRE* wire_ = nullptr;
  TRANSFORM* transform_ = nullptr;
};

class LUMP : public ENTITY {
  SPA_KIND_DECL(LUMP)
  LUMP() = default;
  LUMP* next() const { return next_; }
  SHELL* shell() const { return shell_; }
  BODY* body() const { return body_; }
  ENTITY* owner() const override;
  void set_next(LUMP* n) { next_ = n; }
  void set_shell(SHELL* s) { shell_ = s; }
  void set_body(BODY* b) { body_ = b; }

 private:
  ENTITY* pattern_ = nullptr;
  LUMP* next_ = nullptr;
  SHELL* shell_ = nullptr;
  BODY* body_ = nullptr;
};

class SHELL : public ENTITY {
  SPA_KIND_DECL(SHELL)
  SHELL() = default;
  SHELL* next() const { return next_; }
  SUBSHELL* subshell() const { return subshell_; }
  FACE* face() const { return face_; }
  WIRE* wire() const { return wire_; }
  LUMP* lump() const { return lump_; }
  ENTITY* owner() const override;
  void set_next(SHELL* n) { next_ = n; }
  void set_subshell(SUBSHELL* s) { subshell_ = s; }
  void set_face(FACE* f) { face_ = f; }
  void set_wire(WIRE* w) { wire_ = w; }
  void set_lump(LUMP* l) { lump_ = l; }

 private:
  ENTITY* pattern_ = nullptr;
  SHELL* next_ = nullptr;
  SUBSHELL* subshell_ = nullptr;
  FACE* face_ = nullptr;
  WIRE* wire_ = nullptr;
  LUMP* lump_ = nullptr;
};

class SUBSHELL : public ENTITY {
  SPA_KIND_DECL(SUBSHELL)
  SUBSHELL() = default;
  ENTITY* parent() const { return parent_; }
  SUBSHELL* sibling() const { return next_; }
  SUBSHELL* child() const { return child_; }
  FACE* face() const { return face_; }
  WIRE* wire() const { return wire_; }
  ENTITY* owner() const override { return parent_; }
  void set_parent(ENTITY* p) { parent_ = p; }
  void set_sibling(SUBSHELL* s) { next_ = s; }
  void set_child(SUBSHELL* c) { child_ = c; }
  void set_face(FACE* f) { face_ = f; }
  void set_wire(WIRE* w) { wire_ = w; }

 private:
  ENTITY* pattern_ = nullptr;
  ENTITY* parent_ = nullptr;  // a SHELL or a SUBSHELL
  SUBSHELL* next_ = nullptr;
  SUBSHELL* child_ = nullptr;
  FACE* face_ = nullptr;
  WIRE* wire_ = nullptr;
};

class FACE : public ENTITY {
  SPA_KIND_DECL(FACE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  FACE() = default;
  // A face of the loop on the surface (the surface gains a user).
  FACE(LOOP* loop, FACE* next, SURFACE* geometry);
  FACE* next() const { return next_; }
  LOOP* loop() const { return loop_; }
  SHELL* shell() const { return shell_; }
  SUBSHELL* subshell() const { return subshell_; }
  SURFACE* geometry() const { return surface_; }
  bool sense() const { return reversed_; }  // true: reversed
  bool double_sided() const { return double_sided_; }
  bool cont() const { return contain_in_; }
  ENTITY* owner() const override;
  void set_next(FACE* n) { next_ = n; }
  void set_loop(LOOP* l) { loop_ = l; }
  void set_shell(SHELL* s) { shell_ = s; }
  void set_subshell(SUBSHELL* s) { subshell_ = s; }
  // Takes a user of the new surface, drops one of the old.
  void set_geometry(SURFACE* s);
  void set_sense(bool reversed) { reversed_ = reversed; }
  void set_sides(bool double_sided, bool in = false) {
    double_sided_ = double_sided;
    contain_in_ = in;
  }
  // The containment of a double-sided face (true: the face bounds material).
  void set_cont(bool in) { contain_in_ = in; }

 private:
  ENTITY* pattern_ = nullptr;
  FACE* next_ = nullptr;
  LOOP* loop_ = nullptr;
  SHELL* shell_ = nullptr;
  SUBSHELL* subshell_ = nullptr;
  SURFACE* surface_ = nullptr;
  bool reversed_ = false;
  bool double_sided_ = false;
  bool contain_in_ = false;
};

class LOOP : public ENTITY {
  SPA_KIND_DECL(LOOP)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  LOOP() = default;
  LOOP(COEDGE* start, LOOP* next);
  LOOP* next() const { return next_; }
  COEDGE* start() const { return coedge_; }
  FACE* face() const { return face_; }
  ENTITY* owner() const override;
  void set_next(LOOP* n) { next_ = n; }
  void set_start(COEDGE* c) { coedge_ = c; }
  void set_face(FACE* f) { face_ = f; }
  // Runs the loop the other way: each coedge swaps its neighbours and its
  // sense; the start stays.
  void reverse();

 private:
  ENTITY* pattern_ = nullptr;
  LOOP* next_ = nullptr;
  COEDGE* coedge_ = nullptr;
  FACE* face_ = nullptr;
};

class COEDGE : public ENTITY {
  SPA_KIND_DECL(COEDGE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  COEDGE() = default;
  // A coedge on the edge, linked behind `prev` and before `next`.
  COEDGE(EDGE* edge, bool reversed, COEDGE* prev, COEDGE* next);
  COEDGE* next() const { return next_; }
  COEDGE* previous() const { return prev_; }
  COEDGE* partner() const { return partner_; }
  EDGE* edge() const { return edge_; }
  bool sense() const { return reversed_; }
  ENTITY* owner() const override { return owner_; }
  LOOP* loop() const;
  WIRE* wire() const;
  PCURVE* geometry() const { return pcurve_; }
  VERTEX* start() const;
  VERTEX* end() const;
  // The parameter range of the coedge along its edge.
  SPAinterval param_range() const;
  void set_next(COEDGE* n) { next_ = n; }
  void set_previous(COEDGE* p) { prev_ = p; }
  void set_partner(COEDGE* p) { partner_ = p; }
  void set_edge(EDGE* e) { edge_ = e; }
  void set_sense(bool reversed) { reversed_ = reversed; }
  // A LOOP, a WIRE or (a free curve on a surface) a SURFACE.
  void set_owner(ENTITY* owner) { owner_ = owner; }
  void set_loop(LOOP* l);
  void set_wire(WIRE* w);
  // Takes a user of the new curve, drops one of the old.
  void set_geometry(PCURVE* p);

 private:
  ENTITY* pattern_ = nullptr;
  COEDGE* next_ = nullptr;
  COEDGE* prev_ = nullptr;
  COEDGE* partner_ = nullptr;
  EDGE* edge_ = nullptr;
  bool reversed_ = false;
  ENTITY* owner_ = nullptr;
  PCURVE* pcurve_ = nullptr;
};

// A coedge with a parameter range and a 3D curve of its own.
class TCOEDGE : public COEDGE {
  SPA_KIND_DECL(TCOEDGE)
  TCOEDGE() = default;
  SPAinterval range() const { return SPAinterval(lo_, hi_); }
  void set_range(const SPAinterval& r) {
    lo_ = r.start_pt();
    hi_ = r.end_pt();
  }
  CURVE* get_3D_curve() const { return curve_; }
  void set_3D_curve(CURVE* c);

 private:
  double lo_ = -HUGE_VAL;
  double hi_ = HUGE_VAL;
  CURVE* curve_ = nullptr;
};

class EDGE : public ENTITY {
  SPA_KIND_DECL(EDGE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  EDGE() = default;
  // An edge between the vertices on the curve (the curve gains a user).
  EDGE(VERTEX* start, VERTEX* end, CURVE* curve, bool reversed, double start_param = 0.0,
       double end_param = 1.0);
  VERTEX* start() const { return start_; }
  VERTEX* end() const { return end_; }
  double start_param() const { return start_param_; }
  double end_param() const { return end_param_; }
  COEDGE* coedge() const { return coedge_; }
  CURVE* geometry() const { return curve_; }
  bool sense() const { return reversed_; }
  const std::string& convexity() const { return convexity_; }
  SPAinterval param_range() const { return SPAinterval(start_param_, end_param_); }
  void set_start(VERTEX* v) { start_ = v; }
  void set_end(VERTEX* v) { end_ = v; }
  void set_param_range(double lo, double hi) {
    start_param_ = lo;
    end_param_ = hi;
  }
  void set_coedge(COEDGE* c) { coedge_ = c; }
  void set_geometry(CURVE* c);
  void set_sense(bool reversed) { reversed_ = reversed; }

 private:
  ENTITY* pattern_ = nullptr;
  VERTEX* start_ = nullptr;
  double start_param_ = 0.0;
  VERTEX* end_ = nullptr;
  double end_param_ = 1.0;
  COEDGE* coedge_ = nullptr;
  CURVE* curve_ = nullptr;
  bool reversed_ = false;
  std::string convexity_ = "unknown";
};

class VERTEX : public ENTITY {
  SPA_KIND_DECL(VERTEX)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  VERTEX() = default;
  explicit VERTEX(APOINT* point);
  EDGE* edge() const { return edge_; }
  APOINT* geometry() const { return point_; }
  void set_edge(EDGE* e) { edge_ = e; }
  void set_geometry(APOINT* p);

 private:
  ENTITY* pattern_ = nullptr;
  EDGE* edge_ = nullptr;
  APOINT* point_ = nullptr;
};

class WIRE : public ENTITY {
  SPA_KIND_DECL(WIRE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  WIRE() = default;
  WIRE(COEDGE* start, WIRE* next);
  WIRE* next() const { return next_; }
  COEDGE* coedge() const { return coedge_; }
  ENTITY* owner() const override { return owner_; }
  SUBSHELL* subshell() const { return subshell_; }
  void set_next(WIRE* n) { next_ = n; }
  void set_coedge(COEDGE* c) { coedge_ = c; }
  void set_owner(ENTITY* o) { owner_ = o; }  // BODY or SHELL
  void set_subshell(SUBSHELL* s) { subshell_ = s; }

 private:
  ENTITY* pattern_ = nullptr;
  WIRE* next_ = nullptr;
  COEDGE* coedge_ = nullptr;
  ENTITY* owner_ = nullptr;
  SUBSHELL* subshell_ = nullptr;
  bool inside_ = false;
};

// ---------------------------------------------------------------- geometry

class APOINT : public ENTITY {
  SPA_KIND_DECL(APOINT)
  APOINT() = default;
  explicit APOINT(const SPAposition& p) : position_(p) {}
  APOINT(double x, double y, double z) : position_(x, y, z) {}
  const SPAposition& coords() const { return position_; }
  void set_coords(const SPAposition& p) { position_ = p; }
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;

 private:
  ENTITY* pattern_ = nullptr;
  SPAposition position_;
};

class CURVE : public ENTITY {
  SPA_KIND_DECL(CURVE)
  CURVE() = default;
  // The bounds of the record (infinite: unbounded).
  SPAinterval subset_range() const { return SPAinterval(bounds_[0], bounds_[1]); }
  void set_subset_range(const SPAinterval& r) {
    bounds_[0] = r.start_pt();
    bounds_[1] = r.end_pt();
  }
  // Bounds the curve to the interval (either end may be infinite); unlimit
  // makes it unbounded again.
  void limit(const SPAinterval& r) { set_subset_range(r); }
  void unlimit() { set_subset_range(SPAinterval(-HUGE_VAL, HUGE_VAL)); }

 protected:
  double bounds_[2] = {-HUGE_VAL, HUGE_VAL};

 private:
  ENTITY* pattern_ = nullptr;
};

class STRAIGHT : public CURVE {
  SPA_KIND_DECL(STRAIGHT)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  STRAIGHT() = default;
  STRAIGHT(const SPAposition& root, const SPAunit_vector& direction)
      : root_(root), direction_(direction) {}
  const SPAposition& root_point() const { return root_; }
  const SPAvector& direction() const { return direction_; }
  void set_root_point(const SPAposition& p) { root_ = p; }
  // Stored normalised.
  void set_direction(const SPAvector& d) { direction_ = normalise(d); }
  SPAposition eval_position(double t) const;

 private:
  SPAposition root_;
  SPAvector direction_{1.0, 0.0, 0.0};
};

class ELLIPSE : public CURVE {
  SPA_KIND_DECL(ELLIPSE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  ELLIPSE() = default;
  ELLIPSE(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
          double radius_ratio)
      : centre_(centre), normal_(normal), major_(major_axis), ratio_(radius_ratio) {}
  const SPAposition& centre() const { return centre_; }
  const SPAvector& normal() const { return normal_; }
  const SPAvector& major_axis() const { return major_; }
  double radius_ratio() const { return ratio_; }
  // The point at the angle t from the major axis.
  SPAposition eval_position(double t) const;

 private:
  SPAposition centre_;
  SPAvector normal_{0.0, 0.0, 1.0};
  SPAvector major_{1.0, 0.0, 0.0};
  double ratio_ = 1.0;
};

class INTCURVE : public CURVE {
  SPA_KIND_DECL(INTCURVE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  INTCURVE() = default;
  // Takes the B-spline over.
  explicit INTCURVE(bs3_curve curve, bool reversed = false);
  bs3_curve def() const { return curve_.get(); }
  void set_def(bs3_curve curve) { curve_.reset(curve); }
  bool reversed() const { return reversed_; }

 private:
  bool reversed_ = false;
  bs_holder<bs3_curve_def> curve_;
};

// A curve in the parameter space of a B-spline surface.
class PCURVE : public ENTITY {
  SPA_KIND_DECL(PCURVE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  PCURVE() = default;
  // Takes both over.
  PCURVE(bs2_curve curve, bs3_surface surface, bool reversed = false);
  bs2_curve def() const { return curve_.get(); }
  bs3_surface surface() const { return surface_.get(); }
  void set_def(bs2_curve curve) { curve_.reset(curve); }
  void set_surface(bs3_surface surface) { surface_.reset(surface); }
  bool reversed() const { return reversed_; }
  // The shift of the curve's points in parameter space.
  double offset_u() const { return offset_u_; }
  double offset_v() const { return offset_v_; }
  void set_offset(double du, double dv) {
    offset_u_ = du;
    offset_v_ = dv;
  }

 private:
  ENTITY* pattern_ = nullptr;
  long type_ = 0;
  bool reversed_ = false;
  bs_holder<bs2_curve_def> curve_;
  bs_holder<bs3_surface_def> surface_;
  double offset_u_ = 0.0;
  double offset_v_ = 0.0;
};

class SURFACE : public ENTITY {
  SPA_KIND_DECL(SURFACE)
  SURFACE() = default;

 protected:
  double bounds_[4] = {-HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL};

 private:
  ENTITY* pattern_ = nullptr;
};

class PLANE : public SURFACE {
  SPA_KIND_DECL(PLANE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  PLANE() = default;
  PLANE(const SPAposition& root, const SPAunit_vector& normal);
  const SPAposition& root_point() const { return root_; }
  const SPAvector& normal() const { return normal_; }
  const SPAvector& u_direction() const { return u_dir_; }
  bool reverse_v() const { return reverse_v_; }
  void set_u_direction(const SPAvector& u) { u_dir_ = u; }
  void set_root_point(const SPAposition& p) { root_ = p; }
  // Stored normalised; the u direction is made across it again.
  void set_normal(const SPAvector& n);

 private:
  SPAposition root_;
  SPAvector normal_{0.0, 0.0, 1.0};
  SPAvector u_dir_{1.0, 0.0, 0.0};
  bool reverse_v_ = false;
};

class SPHERE : public SURFACE {
  SPA_KIND_DECL(SPHERE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  SPHERE() = default;
  SPHERE(const SPAposition& centre, double radius) : centre_(centre), radius_(radius) {}
  const SPAposition& centre() const { return centre_; }
  double radius() const { return radius_; }
  const SPAvector& uv_oridir() const { return uv_origin_; }
  const SPAvector& pole_dir() const { return pole_; }
  void set_centre(const SPAposition& c) { centre_ = c; }
  void set_radius(double r) { radius_ = r; }
  // The directions where the parameters start and of the pole.
  void set_axes(const SPAvector& uv_origin, const SPAvector& pole) {
    uv_origin_ = uv_origin;
    pole_ = pole;
  }

 private:
  SPAposition centre_;
  double radius_ = 1.0;
  SPAvector uv_origin_{1.0, 0.0, 0.0};
  SPAvector pole_{0.0, 0.0, 1.0};
  bool reverse_v_ = false;
};

// A cone (a cylinder when the sine of the half angle is 0) on an elliptic
// base: the base ellipse's centre, axis normal, major axis and radius
// ratio, the half angle's sine and cosine and the scale of the parameter
// along the axis.
class CONE : public SURFACE {
  SPA_KIND_DECL(CONE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  CONE() = default;
  CONE(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
       double radius_ratio, double sine_angle, double cosine_angle);
  const SPAposition& centre() const { return centre_; }
  const SPAvector& normal() const { return normal_; }
  const SPAvector& major_axis() const { return major_; }
  double radius_ratio() const { return ratio_; }
  double sine_angle() const { return sine_; }
  double cosine_angle() const { return cosine_; }
  double u_param_scale() const { return u_scale_; }
  bool reverse_u() const { return reverse_u_; }
  bool cylinder() const { return sine_ == 0.0; }

 private:
  SPAposition centre_;
  SPAvector normal_{0.0, 0.0, 1.0};
  SPAvector major_{1.0, 0.0, 0.0};
  double ratio_ = 1.0;
  double base_range_[2] = {-HUGE_VAL, HUGE_VAL};
  double sine_ = 0.0;
  double cosine_ = 1.0;
  double u_scale_ = 1.0;
  bool reverse_u_ = false;
};

// A torus: centre, axis normal, the radius of the centre circle and of the
// tube, and the direction where the parameters start.
class TORUS : public SURFACE {
  SPA_KIND_DECL(TORUS)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  TORUS() = default;
  TORUS(const SPAposition& centre, const SPAunit_vector& normal, double major_radius,
        double minor_radius, const SPAvector& uv_origin);
  const SPAposition& centre() const { return centre_; }
  const SPAvector& normal() const { return normal_; }
  double major_radius() const { return major_; }
  double minor_radius() const { return minor_; }
  const SPAvector& uv_oridir() const { return uv_origin_; }

 private:
  SPAposition centre_;
  SPAvector normal_{0.0, 0.0, 1.0};
  double major_ = 1.0;
  double minor_ = 0.5;
  SPAvector uv_origin_{1.0, 0.0, 0.0};
  bool reverse_v_ = false;
};

class SPLINE : public SURFACE {
  SPA_KIND_DECL(SPLINE)
  bool apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool negate = false,
                       bool reset_pattern = true) override;
  SPLINE() = default;
  // Takes the B-spline over.
  explicit SPLINE(bs3_surface surface, bool reversed = false);
  bs3_surface def() const { return surface_.get(); }
  void set_def(bs3_surface surface) { surface_.reset(surface); }
  bool reversed() const { return reversed_; }

 private:
  bool reversed_ = false;
  bs_holder<bs3_surface_def> surface_;
};

// ---------------------------------------------------------------- groups

// A group of entities.  Members carry an ATTRIB_SPACOLLECTION naming the
// group; members stay in the order they were added.
class SPAGROUP : public ENTITY {
  SPA_KIND_DECL(SPAGROUP)
  SPAGROUP() = default;
  void get_members(ENTITY_LIST& list) const;
  int member_count() const { return static_cast<int>(members_.size()); }
  bool is_member(const ENTITY* e) const;
  // The member list only (the attribute calls keep both sides).
  void add_member_entry(ENTITY* e);
  void remove_member_entry(const ENTITY* e);
  // Puts the members in the given order; members it does not name follow
  // in their present order, names of non-members are passed over.
  void set_member_order(const std::vector<ENTITY*>& order);
  void lose() override;

 private:
  std::vector<ENTITY*> members_;
};

// Adds the entity to the group (attaching its membership attribute).
outcome api_ct_add_to_group(ENTITY* e, SPAGROUP* group);
// Takes the entity out of the group and loses its membership attribute.
outcome api_ct_remove_from_group(ENTITY* e, SPAGROUP* group);
// Dissolves the group: its members leave it (their membership attributes
// are lost) and the group itself is lost; the members stay.  NULL_ENTITY
// for null.
outcome api_ct_lose_group(SPAGROUP* group);

// ---------------------------------------------------------------- attributes

// Generic attributes: owner actions are part of their record.
class ATTRIB_GENERIC : public ATTRIB {
  SPA_KIND_DECL(ATTRIB_GENERIC)
  ATTRIB_GENERIC() = default;
  explicit ATTRIB_GENERIC(ENTITY* owner) : ATTRIB(owner) {}
};

class ATTRIB_GEN_NAME : public ATTRIB_GENERIC {
  SPA_KIND_DECL(ATTRIB_GEN_NAME)
  ATTRIB_GEN_NAME() = default;
  ATTRIB_GEN_NAME(ENTITY* owner, const char* name, split_action s, merge_action m, trans_action t,
                  copy_action c);
  const char* name() const { return name_.c_str(); }
  void trans_owner(const SPAtransf& t) override;
  // The value applied by a transform (positions and vectors).
  virtual void transform_value(const SPAtransf&) {}

 private:
  std::string name_;
};

#define SPA_GEN_ATTRIB(C, T, ACCESS)                                                          \
  class C : public ATTRIB_GEN_NAME {                                                          \
    SPA_KIND_DECL(C)                                                                          \
    C() = default;                                                                            \
    C(ENTITY* owner, const char* name, const T& value, split_action s = SplitKeep,            \
      merge_action m = MergeKeepKept, trans_action t = TransIgnore, copy_action c = CopyCopy) \
        : ATTRIB_GEN_NAME(owner, name, s, m, t, c), value_(value) {}                          \
    const T& ACCESS() const { return value_; }                                                \
    void set_value(const T& v) { value_ = v; }                                                \
    void debug_ent(FILE* fp) const override;                                                  \
                                                                                              \
   protected:                                                                                 \
    void transform_value(const SPAtransf& t) override;                                        \
                                                                                              \
   private:                                                                                   \
    T value_{};                                                                               \
  };

SPA_GEN_ATTRIB(ATTRIB_GEN_INTEGER, long, value)
SPA_GEN_ATTRIB(ATTRIB_GEN_REAL, double, value)
SPA_GEN_ATTRIB(ATTRIB_GEN_STRING, std::string, string_value)
SPA_GEN_ATTRIB(ATTRIB_GEN_POSITION, SPAposition, value)
SPA_GEN_ATTRIB(ATTRIB_GEN_VECTOR, SPAvector, value)

// The older named attributes; they are restored from files, never made.
class NAMED_ATTRIB : public ATTRIB {
  SPA_KIND_DECL(NAMED_ATTRIB)
  NAMED_ATTRIB() = default;
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
};

#define SPA_NAMED_ATTRIB(C, T)                \
  class C : public NAMED_ATTRIB {             \
    SPA_KIND_DECL(C)                          \
    C() = default;                            \
    const T& value() const { return value_; } \
                                              \
   private:                                   \
    T value_{};                               \
  };

SPA_NAMED_ATTRIB(NAMED_INT_ATTRIB, long)
SPA_NAMED_ATTRIB(NAMED_LOGICAL_ATTRIB, long)
SPA_NAMED_ATTRIB(NAMED_POS_ATTRIB, SPAposition)
SPA_NAMED_ATTRIB(NAMED_REAL_ATTRIB, double)
SPA_NAMED_ATTRIB(NAMED_STRING_ATTRIB, std::string)
SPA_NAMED_ATTRIB(NAMED_VEC_ATTRIB, SPAvector)

class ATTRIB_ST : public ATTRIB {
  SPA_KIND_DECL(ATTRIB_ST)
  ATTRIB_ST() = default;
  explicit ATTRIB_ST(ENTITY* owner) : ATTRIB(owner) {}
};

struct rgb_color {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

class ATTRIB_RGB : public ATTRIB_ST {
  SPA_KIND_DECL(ATTRIB_RGB)
  ATTRIB_RGB() = default;
  ATTRIB_RGB(ENTITY* owner, const rgb_color& c) : ATTRIB_ST(owner), color_(c) {}
  const rgb_color& color() const { return color_; }
  void set_color(const rgb_color& c) { color_ = c; }

 private:
  rgb_color color_;
};

// The colour of an entity's ATTRIB_RGB; with inherit, the first colour
// found on the entity or its owners upwards.  found tells whether there was
// one; the colour is white without.
outcome api_rh_get_entity_rgb(const ENTITY* e, rgb_color& color, bool inherit, bool& found);

// Group membership: the attribute of a member naming its group.
class ATTRIB_SPACOLLECTION : public ATTRIB {
  SPA_KIND_DECL(ATTRIB_SPACOLLECTION)
  ATTRIB_SPACOLLECTION() = default;
  ATTRIB_SPACOLLECTION(ENTITY* owner, SPAGROUP* group);
  SPAGROUP* get_group() const { return group_; }
  void lose() override;

 private:
  friend class SPAGROUP;
  SPAGROUP* group_ = nullptr;
};

// ---------------------------------------------------------------- unknown records

// A record of a kind the layer does not know: kept as its words, so that
// pointers to it resolve; its own pointers are not kept.
class OPAQUE_DATA {
 public:
  struct word {
    std::string text;
    bool is_string;
  };
  std::string name;
  std::vector<word> words;
};

#define SPA_OPAQUE(C, BASE)                                        \
  class C : public BASE {                                          \
    SPA_KIND_DECL(C)                                               \
    C() = default;                                                 \
    const OPAQUE_DATA& data() const { return data_; }              \
    void set_record_name(const std::string& n) { data_.name = n; } \
                                                                   \
   private:                                                        \
    OPAQUE_DATA data_;                                             \
  };

SPA_OPAQUE(OPAQUE_ENTITY, ENTITY)
SPA_OPAQUE(OPAQUE_ATTRIB, ATTRIB)
SPA_OPAQUE(OPAQUE_CURVE, CURVE)
SPA_OPAQUE(OPAQUE_SURFACE, SURFACE)

// ---------------------------------------------------------------- named attributes

// Adds a generic attribute of the name; a previous one of the same name and
// kind is replaced.
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, long value,
                                        split_action s = SplitKeep, merge_action m = MergeKeepKept,
                                        trans_action t = TransIgnore, copy_action c = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, int value,
                                        split_action s = SplitKeep, merge_action m = MergeKeepKept,
                                        trans_action t = TransIgnore, copy_action c = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, double value,
                                        split_action s = SplitKeep, merge_action m = MergeKeepKept,
                                        trans_action t = TransIgnore, copy_action c = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, const char* value,
                                        split_action s = SplitKeep, merge_action m = MergeKeepKept,
                                        trans_action t = TransIgnore, copy_action c = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, const SPAposition& value,
                                        split_action s = SplitKeep, merge_action m = MergeKeepKept,
                                        trans_action t = TransIgnore, copy_action c = CopyCopy);
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, const SPAvector& value,
                                        split_action s = SplitKeep, merge_action m = MergeKeepKept,
                                        trans_action t = TransIgnore, copy_action c = CopyCopy);
// The first generic attribute of the name (null when there is none).
outcome api_find_named_attribute(const ENTITY* e, const char* name, ATTRIB_GEN_NAME*& found);
// Removes and loses every generic attribute of the name.
outcome api_remove_generic_named_attribute(ENTITY* e, const char* name);

// The first attribute of the entity with the type number at the level.
ATTRIB* find_attrib(const ENTITY* e, int type, int level = -1, int subtype = -1, int sublevel = -1);
// The first attribute whose own (leaf) type number is `type`.
ATTRIB* find_leaf_attrib(const ENTITY* e, int type);
// The next attribute after `a` of the same leaf type.
ATTRIB* find_next_leaf_attrib(const ATTRIB* a);

// Kind tests.
template <class T>
bool is_kind(const ENTITY* e) {
  return dynamic_cast<const T*>(e) != nullptr;
}

#endif  // KORVEL_PLATFORM_MODELLER_KINDS_H
