/*
 * Turns a grid of points into a bicubic control net once, then evaluates that net against the
 * points' current positions. setSurfParams checks the grid, makes the weighted points, builds the
 * surface and stores for each net entry a recipe of grid indices and weights. eval and evalDer
 * start a new generation and hand the surface a callback that works out control positions from the
 * recipes. The position cache is written from const methods, so evaluations of one object must not
 * overlap. Grid points are held by raw pointer and must outlive the description unless it owns
 * them.
 */
#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"

#include <algorithm>
#include <unordered_map>

#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

namespace {

[[noreturn]] void fail(int line, int error) {
  throw BasicManikinException("DPBasedSurfDescr", line, error, "");
}

// Neighbours along a direction of n grid entries: open ends repeat the end
// entry, closed ones wrap.
int next(int i, int n, bool closed) { return i + 1 < n ? i + 1 : (closed ? 0 : i); }
int previous(int i, int n, bool closed) { return i > 0 ? i - 1 : (closed ? n - 1 : 0); }

// R + 4 knots for R control rows of order 4 over m segments: four zeros,
// t / m twice for t = 1 .. m - 1, then ones.
std::vector<double> makeKnots(int rows, int segments) {
  // Control rows number 2 * segments + 2, so the final resize adds four ones. Three open grid rows
  // give 6 control rows and 2 segments: 0 0 0 0, 0.5 0.5, 1 1 1 1, ten knots in all.
  std::vector<double> knots(4, 0.0);
  for (int t = 1; t < segments; ++t) {
    knots.push_back(static_cast<double>(t) / segments);
    knots.push_back(static_cast<double>(t) / segments);
  }
  knots.resize(static_cast<std::size_t>(rows) + 4, 1.0);
  return knots;
}

}  // namespace

// ---------------------------------------------------------- InterpolatedPoint

DPBasedSurfDescr::InterpolatedPoint::InterpolatedPoint(const std::vector<Pair>& pairs) {
  double sum = 0.0;
  for (const Pair& pair : pairs) {
    // The test comes before the pointer is stored, so a null point of weight 0 is never read.
    // Non-zero pairs after the seventh kept one are ignored without an error.
    if (pair.weight == 0.0 || count_ == kMaxPoints) continue;
    points_[count_] = pair.point;
    weights_[count_] = pair.weight;
    sum += pair.weight;
    ++count_;
  }
  if (count_ == 0) return;
  // With weights summing to 1, shifting all the points by one offset shifts the result by that
  // offset. Weights 0.5 and 0.3 sum to 0.8, so each gains 0.1 and they become 0.6 and 0.4.
  const double correction = (1.0 - sum) / count_;
  for (int i = 0; i < count_; ++i) weights_[i] += correction;
}

Point3d DPBasedSurfDescr::InterpolatedPoint::getWorldCoordinates() const {
  Point3d result;
  for (int i = 0; i < count_; ++i) result += points_[i]->getWorldCoordinates() * weights_[i];
  return result;
}

DOFSet DPBasedSurfDescr::InterpolatedPoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  DOFSet result;
  for (int i = 0; i < count_; ++i) {
    DOFSet own = points_[i]->getInfluencingDOFs(type);
    result.insert(own.begin(), own.end());
  }
  return result;
}

DOFPointMap DPBasedSurfDescr::InterpolatedPoint::getDerivatives(const DOFSet&) const {
  throw BasicManikinException("DPBasedSurfDescr::InterpolatedPoint", __LINE__,
                              BasicManikinException::INCONSISTENT_DATA, "");
}

// ------------------------------------------------------------ DPBasedSurfDescr

DPBasedSurfDescr::DPBasedSurfDescr(const std::string& name, SimpleBodyPart* parent,
                                   const Grid& grid, const Points& owned, bool closed_u,
                                   bool closed_v, const std::string& prefix)
    : SurfDescr(name, prefix), parent_(parent) {
  // Ownership is taken before the grid is checked: if setSurfParams throws, owned_ still deletes
  // these points, so the caller must not free them. A point may stand in this list only once,
  // though the grid may repeat it.
  for (DerivablePoint* point : owned) owned_.emplace_back(point);
  setSurfParams(grid, owned, closed_u, closed_v);
}

DPBasedSurfDescr::DPBasedSurfDescr(const std::string& name, SimpleBodyPart* parent,
                                   const std::string& prefix)
    : SurfDescr(name, prefix), parent_(parent) {}

DPBasedSurfDescr::~DPBasedSurfDescr() = default;

void DPBasedSurfDescr::setSurfParams(const Grid& grid, const Points& /*owned*/, bool closed_u,
                                     bool closed_v) {
  // The corner and edge rules below handle a wrap in one direction only.
  if (closed_u && closed_v) fail(__LINE__, BasicManikinException::INVALID_POINT_SURFACE);
  if (grid.empty() || grid.front().empty())
    fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
  const int r = static_cast<int>(grid.size());
  const int k = static_cast<int>(grid.front().size());
  for (const auto& row : grid) {
    if (static_cast<int>(row.size()) != k) fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
    for (DerivablePoint* point : row) {
      if (!point) fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
    }
  }
  // A grid row yields two control rows; closing adds a segment from the last row back to the
  // first, hence two more. Four rows give 8 control rows and 3 segments when open, 10 and 4 when
  // closed.
  const int rows = 2 * r + (closed_u ? 2 : 0);
  const int columns = 2 * k + (closed_v ? 2 : 0);
  const int m_u = rows / 2 - 1;
  const int m_v = columns / 2 - 1;

  // Points made here are kept apart until the surface stands, so that a
  // failure frees them.
  std::vector<std::unique_ptr<DerivablePoint>> made;
  // The returned pointers stay valid while `made` grows and after its elements move to owned_,
  // since only the unique_ptrs move.
  auto make = [&made](std::vector<InterpolatedPoint::Pair> pairs) {
    made.emplace_back(new InterpolatedPoint(pairs));
    return made.back().get();
  };
  auto nu = [&](int i) { return next(i, r, closed_u); };
  auto pu = [&](int i) { return previous(i, r, closed_u); };
  auto nv = [&](int j) { return next(j, k, closed_v); };
  auto pv = [&](int j) { return previous(j, k, closed_v); };
  const double sixth = 1.0 / 6.0;

  Surface::ControlNet net(rows, std::vector<DerivablePoint*>(columns, nullptr));
  net[0][0] = grid[0][0];
  net[rows - 1][0] = closed_u ? grid[0][0] : grid[r - 1][0];
  net[0][columns - 1] = closed_v ? grid[0][0] : grid[0][k - 1];
  net[rows - 1][columns - 1] =
      closed_u ? grid[0][k - 1] : (closed_v ? grid[r - 1][0] : grid[r - 1][k - 1]);

  // Boundary columns: the cubic through the column's grid points.
  auto column = [&](int j, int target) {
    // The tangent at a grid point is half the difference of its neighbours, and an inner control
    // point lies a third of it away, hence one sixth. Around P1, control rows 2 and 3 are P1 - (P2
    // - P0)/6 and P1 + (P2 - P0)/6; their midpoint is P1, so the curve meets it although it is not
    // in the net. At an open end the end point stands in for its missing neighbour: row 1 is 5/6
    // P0 + 1/6 P1.
    for (int m = 0; m < m_u; ++m) {
      net[2 * m + 1][target] =
          make({{grid[m][j], 1.0}, {grid[nu(m)][j], sixth}, {grid[pu(m)][j], -sixth}});
      net[2 * m + 2][target] =
          make({{grid[nu(m)][j], 1.0}, {grid[nu(nu(m))][j], -sixth}, {grid[m][j], sixth}});
    }
  };
  column(0, 0);
  if (closed_v) {
    for (int m = 0; m < m_u; ++m) {
      // Both edges of the seam share the same point objects, so they coincide in every posture;
      // `made` still holds each object once.
      net[2 * m + 1][columns - 1] = net[2 * m + 1][0];
      net[2 * m + 2][columns - 1] = net[2 * m + 2][0];
    }
  } else {
    column(k - 1, columns - 1);
  }
  auto row = [&](int i, int target) {
    for (int q = 0; q < m_v; ++q) {
      net[target][2 * q + 1] =
          make({{grid[i][q], 1.0}, {grid[i][nv(q)], sixth}, {grid[i][pv(q)], -sixth}});
      net[target][2 * q + 2] =
          make({{grid[i][nv(q)], 1.0}, {grid[i][nv(nv(q))], -sixth}, {grid[i][q], sixth}});
    }
  };
  row(0, 0);
  if (closed_u) {
    for (int q = 0; q < m_v; ++q) {
      net[rows - 1][2 * q + 1] = net[0][2 * q + 1];
      net[rows - 1][2 * q + 2] = net[0][2 * q + 2];
    }
  } else {
    row(r - 1, rows - 1);
  }

  // Interior: four sign variants around each grid point.
  if (m_u > 0 && m_v > 0) {
    // A single open row or column has zero segments, and the guard above keeps that out of the
    // divisors. The net is complete even then, because its control points all lie on the boundary.
    const double cu = static_cast<double>(m_u) / (72.0 * m_v);
    const double cv = static_cast<double>(m_v) / (72.0 * m_u);
    const int b = m_u / m_v + m_v / m_u;
    // su and sv tell the side of grid point (i, j) on which the control point lies: 1 after it, -1
    // before it, along u and v.
    auto interior = [&](int i, int j, int su, int sv) {
      const int s = su * sv;
      const double wu = su / 6.0 + s * cu;
      const double wv = sv / 6.0 + s * cv;
      return make({{grid[i][j], 1.0 - s * b / 72.0},
                   {grid[nu(i)][j], wu},
                   {grid[pu(i)][j], -wu},
                   {grid[nu(nu(i))][j], s * cu},
                   {grid[i][nv(j)], wv},
                   {grid[i][pv(j)], -wv},
                   {grid[i][nv(nv(j))], s * cv}});
    };
    for (int m = 0; m < m_u; ++m) {
      for (int q = 0; q < m_v; ++q) {
        // Segment (m, q) takes its four inner control points from its four corners. For (0, 0),
        // net[1][2] belongs to grid point (0, 1) and net[2][1] to (1, 0); in a closed direction
        // the last segment wraps to index 0.
        net[2 * m + 1][2 * q + 1] = interior(m, q, 1, 1);
        net[2 * m + 1][2 * q + 2] = interior(m, nv(q), 1, -1);
        net[2 * m + 2][2 * q + 1] = interior(nu(m), q, -1, 1);
        net[2 * m + 2][2 * q + 2] = interior(nu(m), nv(q), -1, -1);
      }
    }
  }

  auto surface = std::make_unique<Surface>(net, Surface::WeightNet(), makeKnots(rows, m_u),
                                           makeKnots(columns, m_v), 4, 4);

  // Recipes of the control points in grid indices (a point met twice in the
  // grid has the same position under either index).
  std::vector<DerivablePoint*> flat;
  std::unordered_map<const DerivablePoint*, int> index;
  for (const auto& grid_row : grid) {
    for (DerivablePoint* point : grid_row) {
      // emplace keeps the first index of a repeated point, while `flat` still gets an entry per
      // grid position.
      index.emplace(point, static_cast<int>(flat.size()));
      flat.push_back(point);
    }
  }
  std::vector<std::vector<Recipe>> recipes(rows, std::vector<Recipe>(columns));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      Recipe& recipe = recipes[i][j];
      auto direct = index.find(net[i][j]);
      if (direct != index.end()) {
        recipe.count = 1;
        recipe.index[0] = direct->second;
        recipe.weight[0] = 1.0;
        continue;
      }
      // The cast holds because a net entry not found among the grid points came from `make`. An
      // InterpolatedPoint supplied in the grid is caught by the lookup above and used whole.
      const auto* point = static_cast<const InterpolatedPoint*>(net[i][j]);
      recipe.count = point->getCount();
      for (int n = 0; n < recipe.count; ++n) {
        recipe.index[n] = index.at(point->getPoint(n));
        recipe.weight[n] = point->getWeight(n);
      }
    }
  }

  // Members change only from here on, so a rejected grid leaves an earlier surface in place. A
  // repeated call adds to owned_, and the points made earlier live until destruction.
  surface_ = std::move(surface);
  for (auto& point : made) owned_.push_back(std::move(point));
  grid_ = std::move(flat);
  recipes_ = std::move(recipes);
  grid_positions_.assign(grid_.size(), Point3d());
  grid_stamps_.assign(grid_.size(), 0);
  generation_ = 0;
}

void DPBasedSurfDescr::newEvaluation() const {
  // When the counter wraps to 0, old stamps could equal a reused number and pass stale positions
  // as current, so they are cleared and counting resumes at 1.
  if (++generation_ == 0) {
    std::fill(grid_stamps_.begin(), grid_stamps_.end(), 0);
    generation_ = 1;
  }
}

Point3d DPBasedSurfDescr::controlPosition(int row, int column) const {
  const Recipe& recipe = recipes_[row][column];
  if (recipe.count == 1 && recipe.weight[0] == 1.0) {
    // A grid point itself: its position unchanged.
    const int k = recipe.index[0];
    if (grid_stamps_[k] != generation_) {
      grid_positions_[k] = grid_[k]->getWorldCoordinates();
      grid_stamps_[k] = generation_;
    }
    return grid_positions_[k];
  }
  // The sum of InterpolatedPoint::getWorldCoordinates, term by term.
  Point3d result;
  for (int n = 0; n < recipe.count; ++n) {
    const int k = recipe.index[n];
    if (grid_stamps_[k] != generation_) {
      grid_positions_[k] = grid_[k]->getWorldCoordinates();
      grid_stamps_[k] = generation_;
    }
    result += grid_positions_[k] * recipe.weight[n];
  }
  return result;
}

const DPBasedSurfDescr::Surface& DPBasedSurfDescr::surface() const {
  // Reached when the protected constructor was used and setSurfParams has not yet succeeded.
  if (!surface_) fail(__LINE__, BasicManikinException::INCONSISTENT_DATA);
  return *surface_;
}

void DPBasedSurfDescr::getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const {
  surface().getLimits(u_min, u_max, v_min, v_max);
}
const BSplineSurfaceIf::Knots& DPBasedSurfDescr::getUKnots() const { return surface().getUKnots(); }
const BSplineSurfaceIf::Knots& DPBasedSurfDescr::getVKnots() const { return surface().getVKnots(); }
int DPBasedSurfDescr::getUOrder() const { return surface().getUOrder(); }
int DPBasedSurfDescr::getVOrder() const { return surface().getVOrder(); }
Point3d DPBasedSurfDescr::eval(double u, double v) const {
  const Surface& s = surface();
  // Must precede the evaluation: right after setSurfParams the stamps and generation_ are all 0,
  // so positions never read would count as current.
  newEvaluation();
  return s.evalWith(u, v, [this](int r, int c) { return controlPosition(r, c); });
}
BSplineSurfaceIf::PointNet DPBasedSurfDescr::getCtrlPoints() const {
  return surface().getCtrlPoints();
}
SurfDescr::Derivatives DPBasedSurfDescr::evalDer(double u, double v) const {
  const Surface& s = surface();
  newEvaluation();
  return s.firstDerivativesWith(u, v, [this](int r, int c) { return controlPosition(r, c); });
}

DOFSet DPBasedSurfDescr::getInfluencingDOFs() const {
  DOFSet result;
  for (const auto& row : surface().getControlNet()) {
    for (const DerivablePoint* point : row) {
      DOFSet own = point->getInfluencingDOFs(DegreeOfFreedom::kPosture);
      result.insert(own.begin(), own.end());
    }
  }
  return result;
}

void DPBasedSurfDescr::save(OModelNode&, OModelNode::SaveType, bool) const {
  reportNotImplemented("DPBasedSurfDescr", "save", __FILE__, __LINE__);
}

void DPBasedSurfDescr::restore(const IModelNode&) {
  reportNotImplemented("DPBasedSurfDescr", "restore", __FILE__, __LINE__);
}

}  // namespace NSModelFoundation
