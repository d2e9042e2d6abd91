// A posture model made of one probability function per degree of freedom.
//
// For each covered degree of freedom the model keeps an optimal value and a
// function p(r) of the relative deviation r from it (-1 at the lower limit,
// 0 at the optimum, +1 at the upper limit) with values from 0 to 1: the
// higher, the less favourable.  The function is given by points and
// interpolated by a monotone piecewise cubic (Fritsch-Butland slopes).  The
// objective is the sum of squared costs -ln(1 - (1 - eps) p) over the
// degrees of freedom that the manikin has; eps is the numerical parameter
// "bw:ProbabilityBasedPostureModel.Epsilon".
//
// Model-file form (read only): "ProbabilityBasedPostureModel" with a base
// part "PostureModel" ("Name") and member children "DOFInfo" ("Name",
// "OptAngle" in degrees) holding member children "Item" ("RelDofVal",
// "FuncVal"), the points in document order.  A function needs two points
// or more with finite values and strictly ascending relative values, and a
// finite optimal angle: others are refused with PostureModelException 4
// (the degree of freedom's name as information).  Below the first point the first interval's cubic
// goes on, above the last point the last interval's.
//
// A model may also price the lean in space of a line between two body
// points, seen in a view of the world (x forward, y to the left, z up):
// "front" the line's turn from the upward vertical to the right (towards
// -y) as seen along x, "side" its turn forward (towards +x) as seen along y,
// each as atan2 of the line's component in that direction and its upward
// one, from -180 to 180 degrees.  Such a lean is priced as a degree of
// freedom is, with the lean's own limits in place of a joint's (an angle
// beyond them counts as at the limit), and its cost adds its square to the
// objective.  Model-file form: member children "LineLean" ("Name", "From"
// and "To" the body points, "View" front or side, "OptAngle", "Lower" and
// "Upper" in degrees, -180 <= Lower < OptAngle < Upper <= 180) holding
// "Item"s as a "DOFInfo" does; a file that has them names its class
// "ProbabilityBasedPostureModelWithLeans" (the same model), so that a
// program that cannot price them refuses the file instead of reading the
// joints alone.  A "LineLean" in a file of the plain class, any other
// member kind, a line without two distinct points, an unknown view or
// limits out of order are refused with PostureModelException 8 (the
// element or lean's name as information).  A manikin that lacks a lean's
// point cannot be evaluated: PostureModelException 3 (the lean and point).
//
// Degrees of freedom are looked up by name once per manikin (its id) and
// kept until the model is used with another manikin or changed.
//
// The shoulders (GSR, GSL) are rated as the movements their ranges of
// motion are published for, not angle by angle.  Their kernel angles are a
// plane of elevation z (0 the frontal plane, 90 degrees forward), then y
// (90 degrees the hanging arm, less raising the arm in that plane), then
// the turn x about the upper arm; at the hanging arm z and x turn about the
// same line.  Rated angle by angle, an arm raised forward with its forearm
// in the side plane would count as z 90 and x 90 (both far from zero)
// although it is neither abducted nor rotated, so a reach forward would
// rather lift the elbow sideways.  The swing of the upper arm from the
// hanging arm, a rotation by 90 - y about the horizontal axis the plane z
// turns forward, and the twist about the arm that remains, give
//   flexion  (90 - y) sin z   rated with z's function and limits,
//   abduction (90 - y) cos z  rated with y's (as y = 90 - abduction),
//   rotation  x - z           rated with x's,
// which are the kernel angles themselves wherever one of them alone moves
// the arm from the hanging posture.  A rated angle beyond its limits
// counts as at the limit.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_PROBABILITY_BASED_POSTURE_MODEL_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_PROBABILITY_BASED_POSTURE_MODEL_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"

namespace NSModelFoundation {
class BodyPoint;
}

namespace NSCommonCode {

class ProbabilityBasedPostureModel : public PostureModel {
 public:
  // One point of a probability function.
  struct _dummy1 {
    double relDofVal;
    double funcVal;
  };
  // The function of one degree of freedom.
  struct _dummy2 {
    std::vector<_dummy1> points;
    double optAngle = 0.0;  // radians
    // a0..a3 (x, y, z, w) of each interval's cubic in t from 0 to 1.
    std::vector<Vector4d> coefficients;
  };
  using Points = std::vector<_dummy1>;
  using Entries = std::map<std::string, _dummy2>;
  // The lean in space of the line from one body point to another.
  enum class View { kFront, kSide };
  struct LineLean {
    std::string name;
    std::string from;
    std::string to;
    View view = View::kFront;
    double lower = 0.0;  // radians
    double upper = 0.0;
    _dummy2 function;  // its optAngle the lean's optimum, radians
  };
  using LineLeans = std::vector<LineLean>;

  explicit ProbabilityBasedPostureModel(const std::string& name);
  ProbabilityBasedPostureModel(const NSModelFoundation::IModelNode& node,
                               const std::string& context);
  // A copy of the other model's functions under a new name.
  ProbabilityBasedPostureModel(const std::string& name, const ProbabilityBasedPostureModel& other);
  // Takes the other model's functions; the name stays.
  ProbabilityBasedPostureModel& operator=(const ProbabilityBasedPostureModel& other);

  static std::string getClassName() { return "ProbabilityBasedPostureModel"; }
  // The class name of the file form that holds line leans.
  static std::string getClassNameWithLeans() { return "ProbabilityBasedPostureModelWithLeans"; }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& context);
  static NSModelFoundation::Storable* createWithLeans(const NSModelFoundation::IModelNode& node,
                                                      const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }

  // Not supported: each writes a line on standard output and does nothing.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  void setNeutralPosture(BasicManikin& manikin, const DOFSet& dofs) override;
  void setNeutralPosture(BasicManikin& manikin) override;
  // PostureModelException 3 for an unknown name.
  double getOptimalAngle(const std::string& dof_name) const override;
  double evaluate(const BasicManikin& manikin) override;
  Gradient evaluateGradient(const BasicManikin& manikin, const DOFSet& dofs) override;
  void addDenseGradient(const BasicManikin& manikin,
                        const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                        const DOFSet& set, double* out) override;

  // Sets the optimal angle (radians); PostureModelException 3 (the name)
  // for an unknown name.  The points stay.
  virtual void setOptimalAngle(const std::string& dof_name, double angle);

  // Installs (or replaces) the function of a degree of freedom.  Points that
  // do not make a function, or a non-finite optimal angle, are refused with
  // PostureModelException 4 (the name), leaving the model unchanged.
  void setProbFunction(const std::string& dof_name, const Points& points, double opt_angle);

  // The probability (not the cost) of the degree of freedom at the
  // manikin's current value.  PostureModelException 3 when the model does
  // not cover it or the manikin lacks it.
  double evalProbabilityFunction(const BasicManikin& manikin, const std::string& dof_name);

  const Entries& getEntries() const { return entries_; }
  const LineLeans& getLineLeans() const { return leans_; }

  // Adds a line's lean; a lean that is not valid (see the file form) is
  // refused with PostureModelException 8 (its name) or 4 (its points),
  // leaving the model unchanged.
  void addLineLean(const LineLean& lean);

  // A line's lean (radians) in the view, and its derivatives by the
  // line's components (x, y, z); 0 for a line without extent in the view.
  static double leanAngle(View view, const Vector3d& line, Vector3d* derivative);

  // ------------------------------------------------ the function itself
  // Coefficients of the points' monotone cubic, one per interval.  The
  // points must make a function (see checkPoints).
  static std::vector<Vector4d> computeCoefficients(const Points& points);
  // Throws PostureModelException 4 (`dof_name`) unless there are two points
  // or more, every value is finite and the relative values ascend strictly.
  static void checkPoints(const Points& points, const std::string& dof_name);
  // The interpolated value p and its derivative dp/dr at r, unclamped.
  static void interpolate(const _dummy2& entry, double r, double* p, double* dp);

 protected:
  // The model of a file of either class; `leans` whether the file's class
  // may hold line leans.
  ProbabilityBasedPostureModel(const NSModelFoundation::IModelNode& node,
                               const std::string& context, bool leans);

  Entries entries_;
  LineLeans leans_;

 private:
  // The last cost evaluate found for a slot and everything it was found
  // from besides the entry's table (which a new serial replaces): the rated
  // value, the degree of freedom's limits, the optimal angle and epsilon.
  struct CostMemo {
    bool valid = false;
    double value = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    double optAngle = 0.0;
    double epsilon = 0.0;
    double cost = 0.0;
  };
  // An entry's degrees of freedom in one manikin.
  struct Resolved {
    // Empty when the manikin lacks it.
    std::optional<NSModelFoundation::DegreeOfFreedom> dof;
    // A shoulder's x, y or z (0, 1, 2; -1 for every other degree of
    // freedom) and its joint's three degrees of freedom x, y, z, when the
    // manikin has all three.
    int shoulderAxis = -1;
    std::vector<NSModelFoundation::DegreeOfFreedom> shoulder;
    // The entry itself (the entries stay where they are while the model
    // keeps its serial).
    const _dummy2* entry = nullptr;
    // evaluate's last cost (the slots belong to one thread).
    mutable CostMemo memo;
  };
  // The entries' degrees of freedom in the manikin, in the entries' order.
  // The model itself keeps nothing of a manikin: the lookups are kept per
  // thread (for the last few models and manikins it evaluated), so one
  // model may be evaluated on several threads for their manikins at once.
  const std::vector<Resolved>& resolveDegreesOfFreedom(const BasicManikin& manikin) const;
  // Where each entry's degrees of freedom stand in `dofs` (ascending), as
  // addDenseGradient looks them up: per entry the index of its degree of
  // freedom, or of a shoulder's x, y and z, -1 where `dofs` lacks it.  An
  // optimisation asks for the gradient over the same list at every point:
  // the slots are kept per thread for the last two lists (with their model
  // and manikin).
  const std::vector<std::array<int, 3>>& gradientSlots(
      const std::vector<Resolved>& resolved, long manikin,
      const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs) const;
  // The relative value of a degree of freedom and the scale dr/dv (0 at
  // the optimum).
  static double relativeValue(const _dummy2& entry, const Resolved& resolved, double* dr_dv);
  // The same for the rated value v and the limits given.
  static double relativeValue(const _dummy2& entry, const Resolved& resolved, double v,
                              double lower, double upper, double* dr_dv);
  // The value the entry is rated at (radians): the degree of freedom's own
  // value, or a shoulder's movement; `dv` (when given) its derivatives by
  // the shoulder's x, y and z.
  static double ratedValue(const Resolved& resolved, double dv[3]);
  // p clamped to 0..1; PostureModelException 4 beyond the tolerance.
  static double clampProbability(double p);
  // The derivative along a degree of freedom's value of its squared cost
  // c² (c = -log(1 - (1 - eps) p)), from the probability p, its derivative
  // dp along the relative value and the relative value's derivative dr_dv.
  static double costDerivative(double p, double dp, double eps, double dr_dv);
  static double epsilon();
  // The points of the model's leans in one manikin, in the leans' order
  // (kept per thread like the degrees of freedom); PostureModelException 3
  // for a point the manikin lacks.
  struct ResolvedLean {
    const NSModelFoundation::BodyPoint* from = nullptr;
    const NSModelFoundation::BodyPoint* to = nullptr;
  };
  const std::vector<ResolvedLean>& resolveLeans(const BasicManikin& manikin) const;
  // The leans' summed squared costs; with `dofs` (ascending, the degrees of
  // freedom of `set`) also their gradient added onto `gradient[i]`.  Leans
  // in a row that share a point (the heels' lines to the whole body's
  // centre of gravity) take its position and derivatives once.
  double addLeans(const BasicManikin& manikin, const std::vector<NSModelFoundation::DegreeOfFreedom>* dofs,
                  const DOFSet* set, double* gradient) const;
  // A number of its own for this model's entries, new with every change of
  // which entries there are (the key of the lookups kept per thread).
  static std::uint64_t nextSerial();

  std::uint64_t serial_ = nextSerial();
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_PROBABILITY_BASED_POSTURE_MODEL_H
