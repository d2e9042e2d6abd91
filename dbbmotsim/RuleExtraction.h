// One input of a rule, fetched when a motion is computed: a coordinate of
// the object bound to a role, a measure or property of the active manikin,
// the task's strategy or sub-strategy choice, a text, a constant or a
// design parameter.  The results go into three maps under fixed keys.
#ifndef KORVEL_DBBMOTSIM_RULEEXTRACTION_H
#define KORVEL_DBBMOTSIM_RULEEXTRACTION_H

#include <array>
#include <map>
#include <string>
#include <vector>

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class DesignParameter;
class MotionSimulationTask;

class RuleExtraction {
 public:
  enum SourceKind {
    SOURCE_UNKNOWN = -1,
    GEOMETRY = 0,
    MANIKIN = 1,
    STRATEGY = 2,
    SUBSTRATEGY = 3,
    TEXT = 4,
    CONSTANT = 5,
    DESIGN = 6
  };
  enum ExtractKind {
    EXTRACT_UNKNOWN = -1,
    EXTRACT_NONE = 0,
    POS_X = 1,
    POS_Y = 2,
    POS_Z = 3,
    BODY_HEIGHT = 4,
    SITTING_HEIGHT = 5,
    GENDER = 6,
    AGE_GROUP = 7,
    CURRENT_POSTURE = 8,
    SHOULDER_WIDTH_DELTOIDAL = 9,
    UPPER_ARM_LENGTH = 10,
    LOWER_ARM_LENGTH_WITH_HAND = 11,
    EXTRACT_SUBSTRATEGY = 12,
    EXTRACT_TEXT = 13,
    EXTRACT_CONSTANT = 14
  };

  using tTexts = std::map<std::string, std::string>;
  using tValues = std::map<std::string, double>;
  using tPoints = std::map<std::string, std::array<double, 3>>;

  // From EXTRACTION: Type, Source, Extract (all required).
  explicit RuleExtraction(const NS_XMLInputOutput::IModelNode& node);
  RuleExtraction(const std::string& type, const std::string& source, const std::string& extract);
  RuleExtraction(const RuleExtraction&) = default;
  RuleExtraction& operator=(const RuleExtraction&) = default;
  virtual ~RuleExtraction();
  virtual RuleExtraction* clone() const;

  int getSourceKind() const { return sourceKind_; }
  int getExtractKind() const { return extractKind_; }
  const std::string& getSource() const { return source_; }
  const std::string& getText() const { return text_; }
  double getConstant() const { return constant_; }

  // Clears the maps, fills them and tells whether the extraction succeeded.
  virtual bool interpretation(const MotionSimulationTask& task,
                              const std::vector<const DesignParameter*>& designParameters,
                              tTexts& texts, tValues& values, tPoints& points) const;

 private:
  void setKinds(const std::string& type, const std::string& extract);
  bool interpretManikin(tTexts& texts, tValues& values, tPoints& points) const;

  int sourceKind_ = SOURCE_UNKNOWN;
  std::string source_;
  int extractKind_ = EXTRACT_UNKNOWN;
  double constant_ = 0.0;
  std::string text_;
};

}  // namespace NSAnimCore

// "GEOMETRY" 0 ... "DESIGN" 6; any other text -1.
int AC_String2ExtractionSource(const std::string& text);

#endif  // KORVEL_DBBMOTSIM_RULEEXTRACTION_H
