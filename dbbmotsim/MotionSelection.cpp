#include "dbbmotsim/MotionSelection.h"

#include "base/geomtypes.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/ControlRestriction.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "misc/i_model_node.h"
#include "misc/xml_input_output_exception.h"

namespace NSAnimCore {

namespace {

const char kModule[] = "MotionSelection";
constexpr int kSelectionError = 65;
constexpr int kSimilarityError = 66;

MotionSelection::tAngles Angles(const t3DVector& v) { return {v.x, v.y, v.z}; }

// A missing IgnoreNeutral means yes; a present one is yes only as "YES".
bool ReadIgnoreNeutral(const NS_XMLInputOutput::IModelNode& node) {
  if (!node.attributeExists("IgnoreNeutral")) return true;
  return node.getStringAttribute("IgnoreNeutral") == "YES";
}

// An empty Tolerance is no tolerance (-1); the attribute itself is required.
double ReadTolerance(const NS_XMLInputOutput::IModelNode& node) {
  const std::string text = node.getStringAttribute("Tolerance");
  if (text.empty()) return -1.0;
  return node.getDoubleAttribute("Tolerance");
}

// What the extraction gives for one criterion: a number or a text.
struct Extracted {
  bool text = false;
  double number = 0.0;
  std::string value;
  int selectionType = MotionSelection::UNKNOWN;
};

[[noreturn]] void Fail(int code, int line, const std::string& message) {
  throw BaseException(kModule, line, code, message);
}

double ValueOf(const RuleExtraction::tValues& values, const char* key, int code) {
  const auto it = values.find(key);
  if (it == values.end()) Fail(code, __LINE__, key);
  return it->second;
}

const std::string& TextOf(const RuleExtraction::tTexts& texts, const char* key, int code) {
  const auto it = texts.find(key);
  if (it == texts.end()) Fail(code, __LINE__, key);
  return it->second;
}

// The extracted point in the mockup frame: the mockup origin's position
// subtracted when it can be found, then turned by the environment-to-mockup
// rotation.
double MockupCoordinate(const RuleExtraction& extraction, const RuleExtraction::tPoints& points,
                        const MotionSimulationTask& task,
                        const MotionSelection::DatabaseAccess* access, int code) {
  const auto it = points.find("GEOMETRY_POINT");
  if (it == points.end()) Fail(code, __LINE__, "GEOMETRY_POINT");
  t3DVector p{it->second[0], it->second[1], it->second[2]};
  if (access) {
    t3DPoint origin{};
    if (!access->getMockupOrigin().empty() &&
        AC_GetTaskObjectPosition(access->getMockupOrigin(), task.environment, task.restrictions,
                                 origin)) {
      p.x -= origin.x;
      p.y -= origin.y;
      p.z -= origin.z;
    }
    const auto& r = access->getEnvironmentToMockupRotation();
    AC_RotateVectorXYZ(p, t3DVector{r[0], r[1], r[2]});
  }
  switch (extraction.getExtractKind()) {
    case RuleExtraction::POS_X:
      return p.x;
    case RuleExtraction::POS_Y:
      return p.y;
    default:
      return p.z;
  }
}

// Runs the extraction and takes its value as the table of extraction kinds
// says; numbersOnly refuses the text kinds (similarity rules).
Extracted Extract(const RuleExtraction& extraction, const MotionSimulationTask& task,
                  const MotionSelection::tDesignParameters& design,
                  const MotionSelection::DatabaseAccess* access, bool numbersOnly, int code) {
  RuleExtraction::tTexts texts;
  RuleExtraction::tValues values;
  RuleExtraction::tPoints points;
  if (!extraction.interpretation(task, design, texts, values, points))
    Fail(code, __LINE__, "Extraction");
  Extracted e;
  switch (extraction.getSourceKind()) {
    case RuleExtraction::GEOMETRY:
      switch (extraction.getExtractKind()) {
        case RuleExtraction::POS_X:
        case RuleExtraction::POS_Y:
        case RuleExtraction::POS_Z:
          e.number = MockupCoordinate(extraction, points, task, access, code);
          e.selectionType = MotionSelection::DESIGN;
          return e;
        default:
          Fail(code, __LINE__, "EXTRACTION_TYPE");
      }
    case RuleExtraction::MANIKIN: {
      static const std::map<int, const char*> keys = {
          {RuleExtraction::BODY_HEIGHT, "BODY_HEIGHT"},
          {RuleExtraction::SITTING_HEIGHT, "SITTING_HEIGHT"},
          {RuleExtraction::AGE_GROUP, "AGE_GROUP"},
          {RuleExtraction::SHOULDER_WIDTH_DELTOIDAL, "SHOULDER_WIDTH_DELTOIDAL"},
          {RuleExtraction::UPPER_ARM_LENGTH, "UPPER_ARM_LENGTH"},
          {RuleExtraction::LOWER_ARM_LENGTH_WITH_HAND, "LOWER_ARM_LENGTH_WITH_HAND"}};
      e.selectionType = MotionSelection::MANIKIN;
      const auto key = keys.find(extraction.getExtractKind());
      if (key != keys.end()) {
        e.number = ValueOf(values, key->second, code);
        return e;
      }
      if (extraction.getExtractKind() == RuleExtraction::GENDER && !numbersOnly) {
        e.text = true;
        e.value = TextOf(texts, "GENDER", code);
        return e;
      }
      Fail(code, __LINE__, "EXTRACTION_TYPE");
    }
    case RuleExtraction::STRATEGY:
    case RuleExtraction::SUBSTRATEGY:
    case RuleExtraction::TEXT: {
      if (numbersOnly) Fail(code, __LINE__, "CONTROL_TYPE");
      const int kind = extraction.getSourceKind();
      e.text = true;
      e.selectionType = kind == RuleExtraction::STRATEGY      ? MotionSelection::STRATEGY
                        : kind == RuleExtraction::SUBSTRATEGY ? MotionSelection::SUBSTRATEGY
                                                              : MotionSelection::DESIGN;
      e.value = TextOf(texts,
                       kind == RuleExtraction::STRATEGY      ? "STRATEGY"
                       : kind == RuleExtraction::SUBSTRATEGY ? "SUBSTRATEGY"
                                                             : "TEXT",
                       code);
      return e;
    }
    case RuleExtraction::CONSTANT:
      e.number = ValueOf(values, "CONSTANT", code);
      e.selectionType = MotionSelection::DESIGN;
      return e;
    case RuleExtraction::DESIGN:
      e.number = ValueOf(values, "DESIGN", code);
      e.selectionType = MotionSelection::DESIGN;
      return e;
    default:
      Fail(code, __LINE__, "CONTROL_TYPE");
  }
}

double ControlValue(const MotionSelection::tRestrictions& restrictions,
                    const std::string& bodyPoint, int coordinate, const std::string& keyFrame,
                    int code) {
  const ControlRestriction* control =
      AC_FindControlRestriction(restrictions, bodyPoint, coordinate, keyFrame);
  if (!control) Fail(code, __LINE__, "CONTROL_RESTRICTION");
  double value = 0.0;
  if (!control->getCoordinateValue(coordinate, value))
    Fail(code, __LINE__, "CONTROL_RESTRICTION VALUE");
  return value;
}

}  // namespace

using MS = MotionSelection;

// Database access ----------------------------------------------------------

MS::DatabaseAccess::DatabaseAccess(const NS_XMLInputOutput::IModelNode& node)
    : path_(node.getStringAttribute("Path")),
      fileExtension_(node.getStringAttribute("FileExtension")),
      frameDuration_(node.getDoubleAttribute("FrameDuration")) {
  const auto toMockup = node.getNodes("ENVIRONMENT_TO_MOCKUP");
  if (!toMockup.empty() && toMockup.front().attributeExists("MockupOrigin") &&
      toMockup.front().attributeExists("Rotxyz")) {
    mockupOrigin_ = toMockup.front().getStringAttribute("MockupOrigin");
    environmentToMockup_ = Angles(toMockup.front().getVectorAttribute("Rotxyz"));
  }
  const auto toEnvironment = node.getNodes("MOTION_TO_ENVIRONMENT");
  if (!toEnvironment.empty() && toEnvironment.front().attributeExists("Rotxyz"))
    motionToEnvironment_ = Angles(toEnvironment.front().getVectorAttribute("Rotxyz"));
}

MS::DatabaseAccess::DatabaseAccess(const std::string& path, const std::string& extension,
                                   double frameDuration, const std::string& mockupOrigin,
                                   const tAngles& environmentToMockup,
                                   const tAngles& motionToEnvironment)
    : path_(path),
      fileExtension_(extension),
      frameDuration_(frameDuration),
      mockupOrigin_(mockupOrigin),
      environmentToMockup_(environmentToMockup),
      motionToEnvironment_(motionToEnvironment) {}

MS::DatabaseAccess::~DatabaseAccess() = default;
MS::DatabaseAccess* MS::DatabaseAccess::clone() const { return new DatabaseAccess(*this); }

// Result, objective, link --------------------------------------------------

MS::Result::Result(const NS_XMLInputOutput::IModelNode& node)
    : table_(node.getStringAttribute("Table")), name_(node.getStringAttribute("Name")) {
  static const std::map<std::string, int> types = {{"TRIAL", TRIAL},
                                                   {"PATH", PATH},
                                                   {"MOTION_FILE", MOTION_FILE},
                                                   {"COMMAND_FILE", COMMAND_FILE},
                                                   {"SUBJECT", SUBJECT}};
  const std::string text = node.getStringAttribute("Type");
  const auto it = types.find(text);
  if (it == types.end())
    throw BaseException(kModule, __LINE__, 57, "Unknown result string ( " + text + " )");
  type_ = it->second;
}
MS::Result::~Result() = default;
MS::Result* MS::Result::clone() const { return new Result(*this); }

MS::Objective::Objective(const NS_XMLInputOutput::IModelNode& node)
    : table_(node.getStringAttribute("Table")), name_(node.getStringAttribute("Name")) {
  const std::string text = node.getStringAttribute("Optimum");
  if (text == "MIN")
    optimum_ = MIN;
  else if (text == "MAX")
    optimum_ = MAX;
  else
    throw BaseException(kModule, __LINE__, 57, "Unknown optimum string ( " + text + " )");
}
MS::Objective::~Objective() = default;
MS::Objective* MS::Objective::clone() const { return new Objective(*this); }

MS::DatabaseLink::DatabaseLink(const NS_XMLInputOutput::IModelNode& node)
    : table_(node.getStringAttribute("Table")),
      name_(node.getStringAttribute("Name")),
      toTable_(node.getStringAttribute("ToTable")),
      toName_(node.getStringAttribute("ToName")) {}
MS::DatabaseLink::~DatabaseLink() = default;
MS::DatabaseLink* MS::DatabaseLink::clone() const { return new DatabaseLink(*this); }

MS::Selection::~Selection() = default;
MS::Selection* MS::Selection::clone() const { return new Selection(*this); }
MS::Similarity::~Similarity() = default;
MS::Similarity* MS::Similarity::clone() const { return new Similarity(*this); }

// Selection rules ----------------------------------------------------------

MS::BaseSelectionRule::BaseSelectionRule(const NS_XMLInputOutput::IModelNode& node)
    : table_(node.getStringAttribute("Table")),
      name_(node.getStringAttribute("Name")),
      tolerance_(ReadTolerance(node)),
      ignoreNeutral_(ReadIgnoreNeutral(node)) {}
MS::BaseSelectionRule::~BaseSelectionRule() = default;

MS::CommonSelectionRule::CommonSelectionRule(const NS_XMLInputOutput::IModelNode& node)
    : BaseSelectionRule(node), extraction_(node.getNode("EXTRACTION")) {}

MS::CommonSelectionRule* MS::CommonSelectionRule::clone() const {
  return new CommonSelectionRule(*this);
}

MS::Selection* MS::CommonSelectionRule::interpretation(const MotionSimulationTask& task,
                                                       const tRestrictions&,
                                                       const tDesignParameters& designParameters,
                                                       const DatabaseAccess* access) const {
  const Extracted e = Extract(extraction_, task, designParameters, access, false, kSelectionError);
  return new Selection(getTable(), getName(), getTolerance(), getIgnoreNeutral(),
                       e.text ? e.value : AC_DoubleToString(e.number), e.text ? 1 : 0,
                       e.selectionType);
}

MS::ControlSelectionRule::ControlSelectionRule(const NS_XMLInputOutput::IModelNode& node)
    : BaseSelectionRule(node),
      bodyPointName_(node.getStringAttribute("BodyPointName")),
      keyFrameName_(node.getStringAttribute("KeyFrameName")),
      coordinate_(AC_String2Coordinate(node.getStringAttribute("Coordinate"))) {}

MS::ControlSelectionRule* MS::ControlSelectionRule::clone() const {
  return new ControlSelectionRule(*this);
}

MS::Selection* MS::ControlSelectionRule::interpretation(const MotionSimulationTask&,
                                                        const tRestrictions& restrictions,
                                                        const tDesignParameters&,
                                                        const DatabaseAccess*) const {
  const double value =
      ControlValue(restrictions, bodyPointName_, coordinate_, keyFrameName_, kSelectionError);
  return new Selection(getTable(), getName(), getTolerance(), true, AC_DoubleToString(value), 0,
                       DESIGN);
}

// Similarity rules ---------------------------------------------------------

MS::BaseSimilarityRule::BaseSimilarityRule(const NS_XMLInputOutput::IModelNode& node)
    : table_(node.getStringAttribute("Table")),
      name_(node.getStringAttribute("Name")),
      sigma_(node.getDoubleAttribute("Sigma")),
      weight_(node.getDoubleAttribute("Weight")),
      ignoreNeutral_(ReadIgnoreNeutral(node)) {}
MS::BaseSimilarityRule::~BaseSimilarityRule() = default;

MS::ControlSimilarityRule::ControlSimilarityRule(const NS_XMLInputOutput::IModelNode& node)
    : BaseSimilarityRule(node),
      bodyPointName_(node.getStringAttribute("BodyPointName")),
      keyFrameName_(node.getStringAttribute("KeyFrameName")),
      coordinate_(AC_String2Coordinate(node.getStringAttribute("Coordinate"))) {}

MS::ControlSimilarityRule* MS::ControlSimilarityRule::clone() const {
  return new ControlSimilarityRule(*this);
}

MS::Similarity* MS::ControlSimilarityRule::interpretation(const MotionSimulationTask&,
                                                          const tRestrictions& restrictions,
                                                          const tDesignParameters&,
                                                          const DatabaseAccess*) const {
  const double value =
      ControlValue(restrictions, bodyPointName_, coordinate_, keyFrameName_, kSimilarityError);
  return new Similarity(getTable(), getName(), getSigma(), getWeight(), true, value);
}

MS::CommonSimilarityRule::CommonSimilarityRule(const NS_XMLInputOutput::IModelNode& node)
    : BaseSimilarityRule(node), extraction_(node.getNode("EXTRACTION")) {}

MS::CommonSimilarityRule* MS::CommonSimilarityRule::clone() const {
  return new CommonSimilarityRule(*this);
}

MS::Similarity* MS::CommonSimilarityRule::interpretation(const MotionSimulationTask& task,
                                                         const tRestrictions&,
                                                         const tDesignParameters& designParameters,
                                                         const DatabaseAccess* access) const {
  const Extracted e = Extract(extraction_, task, designParameters, access, true, kSimilarityError);
  return new Similarity(getTable(), getName(), getSigma(), getWeight(), getIgnoreNeutral(),
                        e.number);
}

MS::ConstantSimilarityRule::ConstantSimilarityRule(const NS_XMLInputOutput::IModelNode& node)
    : BaseSimilarityRule(node), constant_(node.getDoubleAttribute("Constant")) {}

MS::ConstantSimilarityRule* MS::ConstantSimilarityRule::clone() const {
  return new ConstantSimilarityRule(*this);
}

MS::Similarity* MS::ConstantSimilarityRule::interpretation(const MotionSimulationTask&,
                                                           const tRestrictions&,
                                                           const tDesignParameters&,
                                                           const DatabaseAccess*) const {
  return new Similarity(getTable(), getName(), getSigma(), getWeight(), true, constant_);
}

// The motion selection ----------------------------------------------------

MotionSelection::MotionSelection(const NS_XMLInputOutput::IModelNode& node) {
  try {
    const auto access = node.getNodes("DATABASE_ACCESS");
    if (!access.empty()) databaseAccess_ = new DatabaseAccess(access.front());
    for (const auto& child : node.getNodes("RESULT")) results_.emplace_back(child);
    const auto neutral = node.getNodes("RESULT_NEUTRAL");
    if (!neutral.empty()) neutralPrefix_ = neutral.front().getStringAttribute("Prefix");
    const auto objective = node.getNodes("OBJECTIVE");
    if (!objective.empty()) objective_ = new Objective(objective.front());
    for (const auto& child : node.getNodes("SELECTION"))
      selectionRules_.push_back(new CommonSelectionRule(child));
    for (const auto& child : node.getNodes("SELECTION_CONTROL"))
      selectionRules_.push_back(new ControlSelectionRule(child));
    for (const auto& child : node.getNodes("SIMILARITY_CONSTANT"))
      similarityRules_.push_back(new ConstantSimilarityRule(child));
    for (const auto& child : node.getNodes("SIMILARITY"))
      similarityRules_.push_back(new CommonSimilarityRule(child));
    for (const auto& child : node.getNodes("SIMILARITY_CONTROL"))
      similarityRules_.push_back(new ControlSimilarityRule(child));
    for (const auto& child : node.getNodes("DATABASE_LINK")) databaseLinks_.emplace_back(child);
  } catch (...) {
    release();
    throw;
  }
}

MotionSelection::MotionSelection(const MotionSelection& other) {
  try {
    copyFrom(other);
  } catch (...) {
    release();
    throw;
  }
}

MotionSelection& MotionSelection::operator=(const MotionSelection& other) {
  if (this == &other) return *this;
  MotionSelection copy(other);
  std::swap(databaseAccess_, copy.databaseAccess_);
  std::swap(objective_, copy.objective_);
  results_.swap(copy.results_);
  neutralPrefix_.swap(copy.neutralPrefix_);
  selectionRules_.swap(copy.selectionRules_);
  databaseLinks_.swap(copy.databaseLinks_);
  similarityRules_.swap(copy.similarityRules_);
  return *this;
}

MotionSelection::~MotionSelection() { release(); }

MotionSelection* MotionSelection::clone() const { return new MotionSelection(*this); }

void MotionSelection::copyFrom(const MotionSelection& other) {
  if (other.databaseAccess_) databaseAccess_ = other.databaseAccess_->clone();
  if (other.objective_) objective_ = other.objective_->clone();
  results_ = other.results_;
  neutralPrefix_ = other.neutralPrefix_;
  for (const auto* rule : other.selectionRules_) selectionRules_.push_back(rule->clone());
  databaseLinks_ = other.databaseLinks_;
  for (const auto* rule : other.similarityRules_) similarityRules_.push_back(rule->clone());
}

void MotionSelection::release() {
  delete databaseAccess_;
  databaseAccess_ = nullptr;
  delete objective_;
  objective_ = nullptr;
  for (auto* rule : selectionRules_) delete rule;
  selectionRules_.clear();
  for (auto* rule : similarityRules_) delete rule;
  similarityRules_.clear();
}

}  // namespace NSAnimCore
