// Hidden-line removal for a viewer at an eye point looking at a target:
// every visible or hidden piece of the bodies' edges and of their outlines
// (the contour generators of the faces as seen from the eye), each with its
// 3D geometry, on Open CASCADE's exact hidden-line algorithm.
//
// The functions (hidden lines): `api_initialize_hidden_line_removal`,
// `api_terminate_hidden_line_removal` (no state); `phlv5_options` (resolution:
// pieces no longer than it are dropped; sag resolution: deflection of
// tabulated pieces and tolerance of outlines approximated into B-splines;
// self-calibration, surface self-approximation and smoothing cosine are kept
// and have no effect on the exact algorithm); `api_phlv5_compute`
// (`HLRBRep_Algo` with a perspective `HLRAlgo_Projector` from the eye towards
// the target; the shapes are moved so that the target lies at the origin,
// because the outliner's perspective contours are right only for a view
// centred there; faces without loops are bounded by their surface's range
// first; seams and degenerate edges are not drawn) gives `phlv5_edge`s of
// `phlv5_segment`s: first class 0 outer for outline pieces
// (`HLRTopoBRep_OutLiner`'s contour generators, with their own 3D B-spline), 1
// inner for pieces of the model's edges (the `EDGE` with the piece's 3D
// parameter interval, or the edge's own curve where the bridge made the edge);
// second class 0 visible, 1 hidden (`HLRAlgo_EdgeIterator`); pieces whose
// curve cannot be approximated carry tabulated points; `api_del_phlv5_edges`.
#ifndef KORVEL_PLATFORM_MODELLER_HIDDEN_LINE_H
#define KORVEL_PLATFORM_MODELLER_HIDDEN_LINE_H

#include <array>
#include <vector>

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// The settings of one computation.  resolution: pieces whose length is at
// most this are dropped; sag_resolution: the chordal deflection of
// tabulated pieces and the tolerance of curves approximated into B-splines.
// The self-calibration, surface self-approximation and smoothing-cosine
// settings are kept for the callers that set them; the exact algorithm
// needs none of them.
class phlv5_options {
 public:
  phlv5_options() = default;
  double resolution() const { return resolution_; }
  double sag_resolution() const { return sag_; }
  bool self_calibrate() const { return self_calibrate_; }
  bool self_approx_surface() const { return self_approx_; }
  double smooth_cosine() const { return smooth_cosine_; }
  void set_resolution(double r) { resolution_ = r; }
  void set_sag_resolution(double r) { sag_ = r; }
  void set_self_calibrate(bool on) { self_calibrate_ = on; }
  void set_self_approx_surface(bool on) { self_approx_ = on; }
  void set_smooth_cosine(double c) { smooth_cosine_ = c; }

 private:
  double resolution_ = 1e-3;
  double sag_ = 0.02;
  bool self_calibrate_ = true;
  bool self_approx_ = true;
  double smooth_cosine_ = 1.0;
};

// One piece of a hidden-line edge: its classes and its interval of the
// edge's 3D curve parameters.  First class: 0 outer (outline), 1 inner (an
// edge of the model).  Second class: 0 visible, 1 hidden.
struct phlv5_segment {
  int first_class = 0;
  int second_class = 0;
  double start = 0.0;
  double end = 0.0;
};

// One edge of the result with its pieces.  Exactly one of the three kinds
// of geometry is set: the model edge it is a part of (its parameters are the
// segments' intervals), a curve of its own (an outline, or a boundary that
// has no edge entity), or its tabulated points when its curve cannot be
// approximated.
class phlv5_edge {
 public:
  phlv5_edge() = default;
  ~phlv5_edge();
  phlv5_edge(const phlv5_edge&) = delete;
  phlv5_edge& operator=(const phlv5_edge&) = delete;
  EDGE* model_edge() const { return model_edge_; }  // not owned
  bs3_curve curve() const { return curve_; }        // owned by the edge
  int sense() const { return sense_; }              // > 0: reversed
  const std::vector<phlv5_segment>& segments() const { return segments_; }
  const std::vector<std::array<float, 3>>& points() const { return points_; }

  // Filled by the computation.
  void set_model_edge(EDGE* e) { model_edge_ = e; }
  void set_curve(bs3_curve c);
  void set_sense(int s) { sense_ = s; }
  void add_segment(const phlv5_segment& s) { segments_.push_back(s); }
  void add_point(float x, float y, float z) { points_.push_back({x, y, z}); }

 private:
  EDGE* model_edge_ = nullptr;
  bs3_curve curve_ = nullptr;
  int sense_ = 0;
  std::vector<phlv5_segment> segments_;
  std::vector<std::array<float, 3>> points_;
};

// The component needs no state: the start and end calls keep the bracket
// the callers use and always succeed.
outcome api_initialize_hidden_line_removal();
outcome api_terminate_hidden_line_removal();

// The hidden-line edges of the bodies for the eye at `eye` looking at
// `target` (a perspective view, focus at the distance between them),
// appended to `edges` in the order of the bodies and their edges; the
// caller owns them (api_del_phlv5_edges).  `token` and `centred` are
// accepted for the callers' argument order; the view always looks at the
// target.  Seams and degenerate edges are not drawn.  Errors: NULL_ENTITY
// for a null body, BAD_GEOMETRY when the eye lies on the target or the
// algorithm fails (nothing appended then).  Bodies the bridge cannot carry
// are left out.
outcome api_phlv5_compute(const ENTITY_LIST& bodies, int token, const SPAposition& eye,
                          const SPAposition& target, int centred, std::vector<phlv5_edge*>& edges,
                          const phlv5_options* options = nullptr, void* further_options = nullptr);

// Deletes the edges and empties the list.
void api_del_phlv5_edges(std::vector<phlv5_edge*>& edges);

#endif  // KORVEL_PLATFORM_MODELLER_HIDDEN_LINE_H
