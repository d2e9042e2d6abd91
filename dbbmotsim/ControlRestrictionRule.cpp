/*
 * Reads a rule for one body point from the model tree and evaluates it against a task. The rule
 * holds three slots indexed by coordinate, each null or an owned component; a component sums its
 * constant and its addends, and an addend scales an extracted number, a product or an exponential.
 * Evaluation runs down this tree and ends in a new ControlRestriction, to which the numbers travel
 * as text. Components and their addends are raw owning pointers, so the copy, assignment and clear
 * functions must be kept in step with the fields.
 */
#include "dbbmotsim/ControlRestrictionRule.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "dbbmotsim/ControlRestriction.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "misc/i_model_node.h"

namespace NSAnimCore {

namespace {

// The number in fixed notation with six decimals, however long.
std::string FixedText(double value) {
  // A call with a null buffer and size 0 just measures the text, since a large double can need
  // over 300 characters.
  const int size = std::snprintf(nullptr, 0, "%lf", value);
  if (size <= 0) return std::string();
  // The extra character makes room for the terminating zero that snprintf writes; the resize below
  // drops it again.
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%lf", value);
  text.resize(static_cast<size_t>(size));
  return text;
}

}  // namespace

using Rule = ControlRestrictionRule;

Rule::BaseAddend::BaseAddend(const NS_XMLInputOutput::IModelNode& node)
    : factor_(node.getDoubleAttribute("Factor")) {}

// A pure virtual destructor still needs a body, because the destructors of the derived addends
// call it.
Rule::BaseAddend::~BaseAddend() = default;

Rule::Addend::Addend(const NS_XMLInputOutput::IModelNode& node)
    : BaseAddend(node), extraction_(node.getNode("EXTRACTION")) {}

Rule::Addend* Rule::Addend::clone() const { return new Addend(*this); }

double Rule::Addend::interpretation(const MotionSimulationTask& task) const {
  RuleExtraction::tTexts texts;
  RuleExtraction::tValues values;
  RuleExtraction::tPoints points;
  // A failed extraction counts as 0, which adds nothing to a component's sum, turns a whole
  // AddendMult into 0 and leaves the exponent of an AddendExp unchanged.
  if (!extraction_.interpretation(task, {}, texts, values, points)) return 0.0;
  const char* key = nullptr;
  // A constant source takes precedence over whatever extract kind is stored. The switch then picks
  // the key under which the extraction left its number; the three positions share one key.
  switch (extraction_.getSourceKind() == RuleExtraction::CONSTANT ? RuleExtraction::EXTRACT_CONSTANT
                                                                  : extraction_.getExtractKind()) {
    case RuleExtraction::POS_X:
    case RuleExtraction::POS_Y:
    case RuleExtraction::POS_Z:
      key = "GEOMETRY_VALUE";
      break;
    case RuleExtraction::BODY_HEIGHT:
      key = "BODY_HEIGHT";
      break;
    case RuleExtraction::SITTING_HEIGHT:
      key = "SITTING_HEIGHT";
      break;
    case RuleExtraction::SHOULDER_WIDTH_DELTOIDAL:
      key = "SHOULDER_WIDTH_DELTOIDAL";
      break;
    case RuleExtraction::UPPER_ARM_LENGTH:
      key = "UPPER_ARM_LENGTH";
      break;
    case RuleExtraction::LOWER_ARM_LENGTH_WITH_HAND:
      key = "LOWER_ARM_LENGTH_WITH_HAND";
      break;
    case RuleExtraction::EXTRACT_CONSTANT:
      key = "CONSTANT";
      break;
    default:
      return 0.0;
  }
  // Looked up with find, so a key that the extraction did not fill gives 0 and no entry is
  // created.
  const auto it = values.find(key);
  return it == values.end() ? 0.0 : getFactor() * it->second;
}

Rule::AddendMult::AddendMult(const NS_XMLInputOutput::IModelNode& node) : BaseAddend(node) {
  for (const auto& child : node.getNodes("ADDEND")) addends_.emplace_back(child);
}

// The addends are held by value, so the implicit copy constructor duplicates them and no
// hand-written copy is needed, unlike in Component.
Rule::AddendMult* Rule::AddendMult::clone() const { return new AddendMult(*this); }

double Rule::AddendMult::interpretation(const MotionSimulationTask& task) const {
  // Without this test an empty list would yield the bare factor, as the product starts at 1.
  if (addends_.empty()) return 0.0;
  double product = 1.0;
  // Each addend has already applied its own factor. With addends worth 3 and 0.5 and an outer
  // factor of 2 the result is 2 * 1.5 = 3.
  for (const Addend& addend : addends_) product *= addend.interpretation(task);
  return getFactor() * product;
}

Rule::AddendExp::AddendExp(const NS_XMLInputOutput::IModelNode& node) : BaseAddend(node) {
  for (const auto& child : node.getNodes("ADDEND")) addends_.emplace_back(child);
}

Rule::AddendExp* Rule::AddendExp::clone() const { return new AddendExp(*this); }

// Without addends the sum is 0 and exp gives 1, so the result is the factor itself, in contrast to
// AddendMult, which gives 0.
double Rule::AddendExp::interpretation(const MotionSimulationTask& task) const {
  double sum = 0.0;
  for (const Addend& addend : addends_) sum += addend.interpretation(task);
  return getFactor() * std::exp(sum);
}

Rule::Component::Component(const NS_XMLInputOutput::IModelNode& node)
    : constant_(node.getDoubleAttribute("Constant")),
      coordinate_(AC_String2Coordinate(node.getStringAttribute("Coordinate"))) {
  try {
    for (const auto& child : node.getNodes("ADDEND")) addends_.push_back(new Addend(child));
    for (const auto& child : node.getNodes("ADDEND_MULT"))
      addends_.push_back(new AddendMult(child));
    for (const auto& child : node.getNodes("ADDEND_EXP")) addends_.push_back(new AddendExp(child));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the addends collected
    // so far must be deleted here.
    clear();
    throw;
  }
}

Rule::Component::Component(const Component& other)
    : constant_(other.constant_), coordinate_(other.coordinate_) {
  try {
    // The virtual clone keeps the concrete kind of each addend; sharing the pointers would make
    // both components delete them.
    for (const BaseAddend* addend : other.addends_) addends_.push_back(addend->clone());
  } catch (...) {
    clear();
    throw;
  }
}

Rule::Component& Rule::Component::operator=(const Component& other) {
  if (this != &other) {
    // The copy is made first, so a throw while cloning leaves this component as it was. After the
    // swap the temporary holds the emptied list.
    Component copy(other);
    clear();
    constant_ = copy.constant_;
    coordinate_ = copy.coordinate_;
    addends_.swap(copy.addends_);
  }
  return *this;
}

Rule::Component::~Component() { clear(); }

void Rule::Component::clear() {
  for (BaseAddend* addend : addends_) delete addend;
  addends_.clear();
}

Rule::Component* Rule::Component::clone() const { return new Component(*this); }

double Rule::Component::value(const MotionSimulationTask& task) const {
  // A constant of 10 with addends worth 3 and -1 gives 12.
  double sum = constant_;
  for (const BaseAddend* addend : addends_) sum += addend->interpretation(task);
  return sum;
}

Rule::ControlRestrictionRule(const NS_XMLInputOutput::IModelNode& node)
    : RestrictionRule(node),
      bodyPointName_(node.getStringAttribute("BodyPointName")),
      components_(3, nullptr) {
  try {
    for (const auto& child : node.getNodes("COMPONENT")) {
      auto component = std::make_unique<Component>(child);
      const int c = component->getCoordinate();
      // A later COMPONENT for the same coordinate replaces the earlier one, which is deleted
      // first; deleting a null slot does nothing. The index is not checked here, so it relies on
      // the component's constructor having rejected other letters.
      delete components_[c];
      components_[c] = component.release();
    }
  } catch (...) {
    clear();
    throw;
  }
}

Rule::ControlRestrictionRule(const ControlRestrictionRule& other)
    : RestrictionRule(other), bodyPointName_(other.bodyPointName_), components_(3, nullptr) {
  copyComponents(other);
}

Rule& Rule::operator=(const ControlRestrictionRule& other) {
  if (this != &other) {
    // All cloning happens before anything is assigned, so a throw there leaves this rule
    // unchanged. The swap hands the old components to the temporary, whose destructor deletes
    // them.
    ControlRestrictionRule copy(other);
    RestrictionRule::operator=(other);
    bodyPointName_ = copy.bodyPointName_;
    components_.swap(copy.components_);
  }
  return *this;
}

Rule::~ControlRestrictionRule() { clear(); }

void Rule::copyComponents(const ControlRestrictionRule& other) {
  try {
    for (const Component* component : other.components_)
      if (component) {
        Component* copy = component->clone();
        delete components_[copy->getCoordinate()];
        components_[copy->getCoordinate()] = copy;
      }
  } catch (...) {
    // Called from the copy constructor, where a throw means that the destructor will not run, so
    // the clones made so far are deleted here.
    clear();
    throw;
  }
}

void Rule::clear() {
  for (Component*& component : components_) {
    delete component;
    // The slots are set to null instead of being removed: the vector keeps its size of three, and
    // a second clear is harmless.
    component = nullptr;
  }
}

Rule* Rule::clone() const { return new ControlRestrictionRule(*this); }

bool Rule::hasComponent(int coordinate) const {
  return coordinate >= 0 && coordinate < static_cast<int>(components_.size()) &&
         components_[coordinate] != nullptr;
}

bool Rule::interpretation(const MotionSimulationTask& task, int coordinate, double& value) const {
  value = 0.0;
  if (!hasComponent(coordinate)) return false;
  value = components_[coordinate]->value(task);
  return true;
}

Restriction* Rule::interpretation(const MotionSimulationTask& task) const {
  std::string texts[3];
  for (int c = 0; c < 3; ++c) {
    double value = 0.0;
    // A coordinate without a component keeps an empty text, which ControlRestriction takes as
    // unset, while a computed 0 becomes "0.000000" and counts as set. The detour through text
    // rounds: 0.12345678 arrives as 0.123457.
    if (interpretation(task, c, value)) texts[c] = FixedText(value);
  }
  // Nothing here keeps the new object, so the caller has to take ownership of it.
  return new ControlRestriction(bodyPointName_, texts[0], texts[1], texts[2], getKeyFrameName());
}

std::ostream& Rule::print(std::ostream& out) const {
  out << "ControlRestrictionRule: "
      << "BodyPointName=>" << bodyPointName_ << "<, ";
  return RestrictionRule::print(out);
}

}  // namespace NSAnimCore
