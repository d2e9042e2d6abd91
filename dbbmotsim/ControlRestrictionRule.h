// A rule that prescribes coordinates of a body point: per coordinate a
// component, a constant plus addends whose values are extracted from the
// task and the manikin.
#ifndef KORVEL_DBBMOTSIM_CONTROLRESTRICTIONRULE_H
#define KORVEL_DBBMOTSIM_CONTROLRESTRICTIONRULE_H

#include <vector>

#include "dbbmotsim/RestrictionRule.h"
#include "dbbmotsim/RuleExtraction.h"

namespace NSAnimCore {

class ControlRestrictionRule : public RestrictionRule {
 public:
  class BaseAddend {
   public:
    virtual ~BaseAddend() = 0;
    virtual BaseAddend* clone() const = 0;
    virtual double interpretation(const MotionSimulationTask& task) const = 0;
    double getFactor() const { return factor_; }

   protected:
    explicit BaseAddend(const NS_XMLInputOutput::IModelNode& node);
    BaseAddend(const BaseAddend&) = default;
    BaseAddend& operator=(const BaseAddend&) = default;

   private:
    double factor_;
  };

  // Factor times the extracted value (0 when the extraction fails or its
  // kind has no number).
  class Addend : public BaseAddend {
   public:
    explicit Addend(const NS_XMLInputOutput::IModelNode& node);
    Addend(const Addend&) = default;
    Addend& operator=(const Addend&) = default;
    Addend* clone() const override;
    double interpretation(const MotionSimulationTask& task) const override;
    const RuleExtraction& getExtraction() const { return extraction_; }

   private:
    RuleExtraction extraction_;
  };

  // Factor times the product of the addends; 0 without addends.
  class AddendMult : public BaseAddend {
   public:
    explicit AddendMult(const NS_XMLInputOutput::IModelNode& node);
    AddendMult* clone() const override;
    double interpretation(const MotionSimulationTask& task) const override;

   private:
    std::vector<Addend> addends_;
  };

  // Factor times e to the sum of the addends.
  class AddendExp : public BaseAddend {
   public:
    explicit AddendExp(const NS_XMLInputOutput::IModelNode& node);
    AddendExp* clone() const override;
    double interpretation(const MotionSimulationTask& task) const override;

   private:
    std::vector<Addend> addends_;
  };

  class Component {
   public:
    // Constant, Coordinate (BaseException 57 for a letter other than X, Y,
    // Z); the ADDEND, then ADDEND_MULT, then ADDEND_EXP children.
    explicit Component(const NS_XMLInputOutput::IModelNode& node);
    Component(const Component& other);
    Component& operator=(const Component& other);
    virtual ~Component();
    virtual Component* clone() const;

    double getConstant() const { return constant_; }
    int getCoordinate() const { return coordinate_; }
    const std::vector<BaseAddend*>& getAddends() const { return addends_; }
    // The constant plus every addend's value.
    double value(const MotionSimulationTask& task) const;

   private:
    void clear();
    double constant_;
    int coordinate_;
    std::vector<BaseAddend*> addends_;
  };

  explicit ControlRestrictionRule(const NS_XMLInputOutput::IModelNode& node);
  ControlRestrictionRule(const ControlRestrictionRule& other);
  ControlRestrictionRule& operator=(const ControlRestrictionRule& other);
  ~ControlRestrictionRule() override;
  ControlRestrictionRule* clone() const override;
  // An active ControlRestriction with each component's value (six decimals).
  Restriction* interpretation(const MotionSimulationTask& task) const override;
  // The coordinate's value into value (0 first); false without component.
  bool interpretation(const MotionSimulationTask& task, int coordinate, double& value) const;

  const std::string& getBodyPointName() const { return bodyPointName_; }
  const std::vector<Component*>& getComponents() const { return components_; }
  bool hasComponent(int coordinate) const;

 private:
  std::ostream& print(std::ostream& out) const override;
  void copyComponents(const ControlRestrictionRule& other);
  void clear();

  std::string bodyPointName_;
  std::vector<Component*> components_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_CONTROLRESTRICTIONRULE_H
