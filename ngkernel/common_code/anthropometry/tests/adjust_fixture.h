// The installation of the adjustment and smoothing tests: the mass tests'
// manikin (gender "Man") with the fixture skin, length measures, the base
// dimensions of the manikin as read, and rule files written by each test.
//
// "ValueBodyMeasure" is a test double whose value is the current value of
// one degree of freedom ("DOF"), so that the steps of the adjustment can be
// followed; it records every value it gives.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TESTS_ADJUST_FIXTURE_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TESTS_ADJUST_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/xml_document.h"

namespace adjust_testing {

using namespace mass_testing;
using NSKorvel::KorvelBodyMeasureAdmin;

// Reads its degree of freedom straight from the manikin, so the posture flag of getValue() has no
// effect and the posture named in the XML does not change the value. All instances and clones
// write to one log, seen().
class ValueBodyMeasure : public NSCommonCode::BodyMeasureAdmin::BodyMeasure {
 public:
  ValueBodyMeasure(const IModelNode& node, const std::string& prefix)
      : BodyMeasure(node.getBaseClassNode("BodyMeasureAdmin::BodyMeasure"), prefix),
        dof_(node.getStringAttribute("DOF")),
        wobble_(node.attributeExists("Wobble")) {}
  ValueBodyMeasure(const ValueBodyMeasure&) = default;
  // The caller owns the returned object.
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new ValueBodyMeasure(node, prefix);
  }
  double getValue(bool) const override {
    // With "Wobble", every second value is one more: the measure never
    // stops moving.
    const double v = getManikin().findRef<DegreeOfFreedom>(dof_).getCurrentValue() +
                     (wobble_ && seen().size() % 2 ? 1.0 : 0.0);
    // Appended after v is computed, so the parity above counts the values given before this one,
    // by all measures together. With an empty log and a degree of freedom at 5, a wobbling measure
    // gives 5, 6, 5; if another measure is read in between, it gives 5 twice.
    seen().push_back(v);
    return v;
  }
  bool isValid() const override { return true; }
  BodyMeasure* clone() const override { return new ValueBodyMeasure(*this); }
  // Lives as long as the process, not the test, so AdjustFixture empties it for each test.
  static std::vector<double>& seen() {
    static std::vector<double> values;
    return values;
  }

 private:
  // Names its one degree of freedom whatever type is asked for, and without measuring, so asking
  // adds nothing to seen().
  DOFSet determineInfluencingDOFs(DegreeOfFreedom::Type) const override {
    DOFSet set;
    set.insert(getManikin().findRef<DegreeOfFreedom>(dof_));
    return set;
  }
  // Kept as a name and looked up on each use, so a clone holds no reference into a manikin.
  std::string dof_;
  // Set by the mere presence of the attribute; its text is not read.
  bool wobble_;
};

// Lets the registry create the class by the name used in the measure files. Being inline, it is
// one object even if several test sources include this header.
inline const RegisterStorable kRegisterValue("ValueBodyMeasure", &ValueBodyMeasure::create,
                                             typeid(ValueBodyMeasure));

inline std::string LengthXml(const std::string& name, const std::string& p1,
                             const std::string& p2) {
  return "<MLengthBodyMeasure P1='" + p1 + "' P2='" + p2 +
         "' MeasureAxis='none' CorrectionAddend='0'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MLengthBodyMeasure>";
}

// The inner element is the base class node that the constructor hands to BodyMeasure.
inline std::string ValueXml(const std::string& name, const std::string& dof, bool wobble = false) {
  return "<MValueBodyMeasure DOF='" + dof + "'" + (wobble ? " Wobble=''" : "") +
         "><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MValueBodyMeasure>";
}

// An adjustment rule: weights as "<MDOFWeight .../>" members.
inline std::string RuleXml(int priority, const std::string& measure,
                           const std::string& weights = "") {
  return "<MAdjustMeasure Priority='" + std::to_string(priority) + "' Name='" + measure + "'>" +
         weights + "</MAdjustMeasure>";
}
// std::to_string keeps six decimals: 0.25 becomes "0.250000", while 1e-7 would become zero.
inline std::string WeightXml(const std::string& dof, double weight) {
  return "<MDOFWeight Name='" + dof + "' Weight='" + std::to_string(weight) + "'/>";
}

// Writes a complete set of default files first; a test then overwrites those it needs before it
// calls korvelAdmin().
class AdjustFixture : public MassFixture {
 protected:
  AdjustFixture() {
    korvel_test::FixtureSkinOptions options;
    options.scale_upper = 1e6;
    korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml(options));
    // create() is not passed the manikin; the guard is, so it must exist before the call.
    SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
    skin_ = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(
        SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), ""));
    // Saved before a test changes any value, as the rule files refer to these dimensions by file
    // name.
    ModelFile(data_.file("Man.basedims")).save(BodyDimensions(*manikin_, false), ModelFile::Plain);
    ModelFile(data_.file("standing.posture")).save(Posture(*manikin_, false), ModelFile::Plain);
    writeMeasures(LengthXml("KPH", "LAnkle", "Head") + ValueXml("V", "Trunk_2-posY") +
                  ValueXml("W", "Trunk_2-negY"));
    writeRules(RuleXml(1, "KPH"));
    writeSmoothing("");
    // Also makes the first wobbling value of a test an unraised one.
    ValueBodyMeasure::seen().clear();
  }
  void writeMeasures(const std::string& members) {
    data_.write("Man.bmrules", ModelXml("<BBodyMeasureAdmin>" + members + "</BBodyMeasureAdmin>"));
  }
  void writeRules(const std::string& members) {
    data_.write("Man.bodydimrules",
                ModelXml("<BBodyDimRules Name='Man.basedims'>" + members + "</BBodyDimRules>"));
  }
  void writeSmoothing(const std::string& members) {
    data_.write("Man.smoothingrules",
                ModelXml("<BSmoothingRules>" + members + "</BSmoothingRules>"));
  }
  // Built on first use and then kept. A test that writes other rules after that resets korvel_, so
  // that the next call builds a new administration.
  KorvelBodyMeasureAdmin& korvelAdmin() {
    if (!korvel_) korvel_ = std::make_unique<KorvelBodyMeasureAdmin>(*manikin_);
    return *korvel_;
  }
  double value(const std::string& dof) {
    return manikin_->findRef<DegreeOfFreedom>(dof).getCurrentValue();
  }
  void set(const std::string& dof, double v) {
    manikin_->findRef<DegreeOfFreedom>(dof).setCurrentValue(v);
  }
  // Every anthropometry value of the manikin, in iteration order.
  std::vector<double> anthroValues() const {
    std::vector<double> values;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      // Posture values are left out, so two results can be compared even if the manikin has moved
      // in between.
      if (it->getType() == DegreeOfFreedom::kAnthropometry) values.push_back(it->getCurrentValue());
    }
    return values;
  }

  // Not deleted by this fixture; a test that replaces the skin deletes the old one itself and sets
  // the pointer anew.
  NSCommonCode::NSSkin::SlicedSkin* skin_ = nullptr;
  // Destroyed before the members of MassFixture, and so before the manikin it was built on.
  std::unique_ptr<KorvelBodyMeasureAdmin> korvel_;
};

}  // namespace adjust_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TESTS_ADJUST_FIXTURE_H
