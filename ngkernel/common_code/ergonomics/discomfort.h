// Discomfort ratings of a posture: named values, each a function of the
// manikin's current posture.
//
// Body-part values weigh each listed degree of freedom's deviation from the
// optimal angle of a probability-based posture model, relative to its range
// of motion on the side of the deviation; health values rate the deflection
// of joints with two angles (degrees of freedom name + "-y" and "-z") by two
// cubic polynomial pieces of c = cos(z - offset) cos(y).
//
// File (model file "<model>.comf" in the directory of "DISCOMFORT"): a
// "Discomfort" element whose member children are the functions, each
// "Discomfort::BodyPartFunc" or "Discomfort::HealthFunc" with a base part
// "Discomfort::Func" ("Name").  Body-part functions: "ConstPart" and one
// member child per degree of freedom ("Name", "RegrCoeff", "PosExpFactor",
// "PosExponent", "NegExpFactor", "NegExponent").  Health functions: one
// member child per joint ("Name", "Weight", "OffsetDegrees") with exactly
// two member children, the ranges ("Lower", "Upper", "CoeffConst",
// "CoeffLinear", "CoeffSquare", "CoeffCube").  A later child of a name
// replaces an earlier one.  The two ranges of a joint must cover the
// interval from the lower of their lower bounds to the higher of their upper
// bounds without a gap, each with lower <= upper and finite numbers: others
// are refused while reading (DiscomfortException 6, the joint's name).
//
// Class functions ("Discomfort::ClassFunc") score one degree of freedom by
// classes of its deviation from the joint's neutral position, as a
// published scoring table does: one member child "DOF" ("Name",
// "NeutralDegrees") whose member children "Class" ("Side" "+" or "-" for
// the deviation's sign, "From", "To" in degrees of deviation, "Score"; no
// "To" for an open class above "From") give each side's classes.  A side's
// classes must run from 0 upwards without a gap, each with From < To, only
// the last open: others are refused while reading (DiscomfortException 6,
// the function's name).  An angle on a class bound takes the lower class; a
// side without classes scores as the class at the neutral position.
//
// The functions are listed in file order.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_DISCOMFORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_DISCOMFORT_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {
class BasicManikin;
class IModelNode;
}  // namespace NSModelFoundation

namespace NSCommonCode {
class ProbabilityBasedPostureModel;
}

namespace NSKorvel {

class Discomfort : public NSModelFoundation::Storable {
 public:
  using BasicManikin = NSModelFoundation::BasicManikin;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  class Func : public NSModelFoundation::Storable {
   public:
    ~Func() override = default;
    // Not supported: DiscomfortException 3 and 4.
    void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
    void restore(const IModelNode& node) override;
    std::string getClassNameForObject() const override { return "Discomfort::Func"; }
    // The value for the manikin's current posture.
    virtual double eval(const BasicManikin& manikin) const = 0;

    const Discomfort* getOwner() const { return owner; }

   protected:
    // The name is the base part "Discomfort::Func"'s "Name".
    explicit Func(const IModelNode& node);
    Func(const std::string& name) : Storable(name, "") {}

   private:
    friend class Discomfort;
    const Discomfort* owner = nullptr;
  };

  class BodyPartFunc : public Func {
   public:
    // Factors of one degree of freedom, in file order of the attributes.
    struct _dummy {
      double regrCoeff;
      double posExpFactor;
      double posExponent;
      double negExpFactor;
      double negExponent;
    };
    BodyPartFunc(const IModelNode& node, const std::string& context);
    static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& context);
    static std::string getClassName() { return "Discomfort::BodyPartFunc"; }
    std::string getClassNameForObject() const override { return getClassName(); }
    // The constant part plus one term per degree of freedom (name order),
    // times "discomfort:BodyPartFunc.Scale", bounded by MinResult and
    // MaxResult.  A degree of freedom at its optimum adds 0.
    // DiscomfortException 5 (the name) when the manikin lacks one; the
    // posture model's exception for a name it does not cover.
    double eval(const BasicManikin& manikin) const override;

    double getConstPart() const { return constPart; }
    const std::map<std::string, _dummy>& getDOFs() const { return dofs; }
    // One degree of freedom's term for value v, optimum o and limits.
    static double term(const _dummy& f, double v, double o, double lower, double upper);

   private:
    double constPart = 0.0;
    std::map<std::string, _dummy> dofs;
  };

  class HealthFunc : public Func {
   public:
    // One polynomial piece: coefficients constant first.
    struct _t1 {
      int coeffCount = 4;
      double lower = 0.0;
      double upper = 0.0;
      std::vector<double> coeffs;
    };
    // One joint.
    struct _t2 {
      int rangeCount = 2;
      std::vector<_t1> ranges;
      double offset = 0.0;  // radians
      double weight = 0.0;
      double lowestLower = 0.0;
      double highestUpper = 0.0;
    };
    HealthFunc(const IModelNode& node, const std::string& context);
    static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& context);
    static std::string getClassName() { return "Discomfort::HealthFunc"; }
    std::string getClassNameForObject() const override { return getClassName(); }
    // The weighted polynomials of the joints (name order) times
    // "discomfort:HealthFunc.Scale", bounded by MinResult and MaxResult.
    // DiscomfortException 5 when the manikin lacks a joint's "-y" or "-z".
    double eval(const BasicManikin& manikin) const override;

    const std::map<std::string, _t2>& getJoints() const { return joints; }
    // The joint's polynomial at c, clamped to the joint's interval.
    static double polynomial(const _t2& joint, double c);

   private:
    std::map<std::string, _t2> joints;
  };

  class ClassFunc : public Func {
   public:
    // One class of a side: deviations from `from` to `to` degrees (`to`
    // infinite for an open class).
    struct Class {
      double from = 0.0;
      double to = 0.0;
      double score = 0.0;
    };
    ClassFunc(const IModelNode& node, const std::string& context);
    static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& context);
    static std::string getClassName() { return "Discomfort::ClassFunc"; }
    std::string getClassNameForObject() const override { return getClassName(); }
    // The score of the class that the degree of freedom's deviation from
    // the neutral position lies in, unscaled and unbounded: the published
    // score itself.  DiscomfortException 5 (the name) when the manikin
    // lacks the degree of freedom.
    double eval(const BasicManikin& manikin) const override;

    const std::string& getDOF() const { return dof; }
    double getNeutralDegrees() const { return neutralDegrees; }
    // The score of a deviation of `degrees` (signed) from the neutral
    // position.
    double score(double degrees) const;

   private:
    std::string dof;
    double neutralDegrees = 0.0;
    std::vector<Class> positive, negative;
  };

  using Functions = std::vector<std::unique_ptr<Func>>;

  // Reads the member children in document order; DiscomfortException 1
  // for one that is not a discomfort function.
  Discomfort(const IModelNode& node, const std::string& context);
  ~Discomfort() override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& context);
  static std::string getClassName() { return "Discomfort"; }
  std::string getClassNameForObject() const override { return getClassName(); }
  // Not supported: DiscomfortException 3 and 4.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;

  // The discomfort of the model, read from "<model name>.comf" in the
  // directory of "DISCOMFORT" unless the one kept is the model's already.
  // Asking for another model deletes the kept one.  DiscomfortException 2
  // (the path) when the file holds something else; errors of the file pass.
  static Discomfort* getInstance(NSCommonCode::ProbabilityBasedPostureModel& model);
  // Deletes the kept discomfort (tests, shutdown).
  static void resetInstance();

  // The functions in file order.
  Functions::const_iterator begin() const { return functions.begin(); }
  Functions::const_iterator end() const { return functions.end(); }
  // The function of that name, or null.
  const Func* find(const std::string& name) const;

  const NSCommonCode::ProbabilityBasedPostureModel* getPostureModel() const { return postureModel; }

 private:
  Functions functions;
  NSCommonCode::ProbabilityBasedPostureModel* postureModel = nullptr;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_DISCOMFORT_H
