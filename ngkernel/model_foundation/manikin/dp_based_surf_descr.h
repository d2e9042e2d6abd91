// A smooth bicubic surface through a rectangular grid of derivable points
// (body points, skin points, combinations of them).  The control net is
// made of the grid's corners and of interpolated points, fixed weighted
// sums of up to seven grid points, so every evaluation reads the current
// positions: the surface follows posture and body size without being
// rebuilt.  Rows of the grid run along u, the points of a row along v;
// grid point (i, j) lies at u = i / mU, v = j / mV (mU, mV: the number of
// segments in each direction, one more when closed).
//
// Errors: BasicManikinException 7 for a grid closed in both directions, 2
// for an empty or ragged grid; evaluation as BSplineSurfaceBase (45, 46).
// A grid of one row (column) gives two control rows (columns) that cannot
// be evaluated; its control points are still there.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_DP_BASED_SURF_DESCR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_DP_BASED_SURF_DESCR_H

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"
#include "ngkernel/model_foundation/inner_model/derivable_point.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSModelFoundation {

class DPBasedSurfDescr : public SurfDescr {
 public:
  using Grid = std::vector<std::vector<DerivablePoint*>>;
  using Points = std::vector<DerivablePoint*>;
  using Surface = BSplineSurfaceBase<DerivablePoint*>;

  // A fixed weighted sum of up to seven derivable points (not owned).
  class InterpolatedPoint : public DerivablePoint {
   public:
    static constexpr int kMaxPoints = 7;
    struct Pair {
      DerivablePoint* point;
      double weight;
    };
    // Pairs of weight exactly 0 are dropped (also those beyond the ones
    // needed, given as (null, 0)); each remaining weight is raised by
    // (1 - their sum) / their count, so the weights sum to 1.
    explicit InterpolatedPoint(const std::vector<Pair>& pairs);

    Point3d getWorldCoordinates() const override;
    // The union of the points' sets.
    DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
    // Not available: BasicManikinException 3.
    DOFPointMap getDerivatives(const DOFSet& dofs) const override;

    int getCount() const { return count_; }
    const DerivablePoint* getPoint(int i) const { return points_[i]; }
    double getWeight(int i) const { return weights_[i]; }

   private:
    int count_ = 0;
    DerivablePoint* points_[kMaxPoints] = {};
    double weights_[kMaxPoints] = {};
  };

  // The surface over `grid`; the description owns `owned` (points the grid
  // uses) and the points it makes.  Name: prefix + "." + name, or the name.
  DPBasedSurfDescr(const std::string& name, SimpleBodyPart* parent, const Grid& grid,
                   const Points& owned, bool closed_u, bool closed_v,
                   const std::string& prefix = "");
  ~DPBasedSurfDescr() override;

  void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const override;
  const Knots& getUKnots() const override;
  const Knots& getVKnots() const override;
  int getUOrder() const override;
  int getVOrder() const override;
  Point3d eval(double u, double v) const override;
  PointNet getCtrlPoints() const override;
  Derivatives evalDer(double u, double v) const override;
  SimpleBodyPart* getParent() const override { return parent_; }
  // The posture degrees of freedom of every control point.
  DOFSet getInfluencingDOFs() const override;

  // Not provided: a report line on standard output, nothing written or read.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return "DPBasedSurfDescr"; }

  // The B-spline surface; null before setSurfParams.
  const Surface* getSurface() const { return surface_.get(); }

 protected:
  // A description without surface; the derived class calls setSurfParams.
  DPBasedSurfDescr(const std::string& name, SimpleBodyPart* parent, const std::string& prefix);

  // Builds the control net and the surface over `grid` (errors above).  The
  // owned points are not read: a derived class keeps the points it made.
  void setSurfParams(const Grid& grid, const Points& owned, bool closed_u, bool closed_v);

  // The surface, or BasicManikinException 3 before setSurfParams.
  const Surface& surface() const;

  // The body part the surface moves with (null: none).
  void setParent(SimpleBodyPart* parent) { parent_ = parent; }

 private:
  // How a control point is made of grid points (flat indices), with the
  // weights of its interpolated point in the same order, so that it can be
  // computed from grid positions read once per evaluation.
  struct Recipe {
    int count = 0;
    int index[InterpolatedPoint::kMaxPoints] = {};
    double weight[InterpolatedPoint::kMaxPoints] = {};
  };

  // The position of the control point (row, column): the weighted sum of
  // its grid points' positions, each read at most once per evaluation.
  Point3d controlPosition(int row, int column) const;
  // Starts a new evaluation: grid positions are read afresh.
  void newEvaluation() const;

  std::unique_ptr<Surface> surface_;
  std::vector<std::unique_ptr<DerivablePoint>> owned_;
  SimpleBodyPart* parent_ = nullptr;
  std::vector<DerivablePoint*> grid_;  // row by row
  std::vector<std::vector<Recipe>> recipes_;
  // Grid positions read in the evaluation numbered `generation_`.
  mutable std::vector<Point3d> grid_positions_;
  mutable std::vector<unsigned> grid_stamps_;
  mutable unsigned generation_ = 0;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_DP_BASED_SURF_DESCR_H
