// The motion selection of a motion model: where the csv tables of the
// motion database lie, which cells of the chosen row make up the result,
// the table of candidate motions and whether a small or a large similarity
// level wins, and the rules.  A rule is a template: interpreted against a
// task it gives one concrete criterion (a Selection or a Similarity).
#ifndef KORVEL_DBBMOTSIM_MOTIONSELECTION_H
#define KORVEL_DBBMOTSIM_MOTIONSELECTION_H

#include <array>
#include <list>
#include <string>
#include <vector>

#include "dbbmotsim/RuleExtraction.h"

namespace NS_XMLInputOutput {
// Forward declarations are enough in this header, because these classes are only named through
// references and pointers.
class IModelNode;
}

namespace NSAnimCore {

class DesignParameter;
class MotionSimulationTask;
class Restriction;

// Holds the templates, not the answers: MotionSelectionExtraction interprets the rules against one
// task and copies the rest into plain records, which AC_CreateReferenceMotionSelection applies to
// the csv rows. The accessors hand out references and pointers into this object, so what they
// return must not be used after it is gone.
class MotionSelection {
 public:
  using tAngles = std::array<double, 3>;
  using tRestrictions = std::list<const Restriction*>;
  using tDesignParameters = std::vector<const DesignParameter*>;

  // Path and extension go to the csv loader, the path is used again to build the name of the
  // motion file, and the frame duration and the motion-to-environment angles go to the loader of
  // that file.
  class DatabaseAccess {
   public:
    explicit DatabaseAccess(const NS_XMLInputOutput::IModelNode& node);
    DatabaseAccess(const std::string& path, const std::string& extension, double frameDuration,
                   const std::string& mockupOrigin, const tAngles& environmentToMockup,
                   const tAngles& motionToEnvironment);
    virtual ~DatabaseAccess();
    virtual DatabaseAccess* clone() const;

    const std::string& getPath() const { return path_; }
    const std::string& getFileExtension() const { return fileExtension_; }
    double getFrameDuration() const { return frameDuration_; }
    const std::string& getMockupOrigin() const { return mockupOrigin_; }
    const tAngles& getEnvironmentToMockupRotation() const { return environmentToMockup_; }
    const tAngles& getMotionToEnvironmentRotation() const { return motionToEnvironment_; }

   private:
    std::string path_;
    std::string fileExtension_;
    double frameDuration_ = 0.0;
    std::string mockupOrigin_;
    tAngles environmentToMockup_{0.0, 0.0, 0.0};
    tAngles motionToEnvironment_{0.0, 0.0, 0.0};
  };

  // The numbers index the name array in AC_ResultTypeName, and those names become the keys of the
  // result map. A new value therefore needs a name there and a larger bound.
  enum ResultType { TRIAL = 0, PATH = 1, MOTION_FILE = 2, COMMAND_FILE = 3, SUBJECT = 4 };

  // Names one cell to read once the row is chosen, either in the objective table itself or in a
  // table linked to it. When two results of the same type are both found, the later one in the
  // list overwrites the earlier one in the result map.
  class Result {
   public:
    // Type TRIAL, PATH, MOTION_FILE, COMMAND_FILE or SUBJECT; any other
    // text throws BaseException 57.
    explicit Result(const NS_XMLInputOutput::IModelNode& node);
    // The type is taken unchecked here; a number outside 0 to 4 ends up under the key "[unknown
    // result type]".
    Result(const std::string& table, const std::string& name, int type)
        : table_(table), name_(name), type_(type) {}
    virtual ~Result();
    virtual Result* clone() const;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    int getType() const { return type_; }

   private:
    std::string table_;
    std::string name_;
    int type_ = TRIAL;
  };

  enum Optimum { MIN = 0, MAX = 1 };

  // Names the table whose rows are the candidate motions. The winner is a row number in this
  // table, and links to other tables start from it.
  class Objective {
   public:
    // Optimum MIN or MAX; any other text throws BaseException 57.
    explicit Objective(const NS_XMLInputOutput::IModelNode& node);
    // The extraction tests only for MAX, so a number other than 1 acts as MIN.
    Objective(const std::string& table, const std::string& name, int optimum)
        : table_(table), name_(name), optimum_(optimum) {}
    virtual ~Objective();
    virtual Objective* clone() const;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    int getOptimum() const { return optimum_; }

   private:
    std::string table_;
    std::string name_;
    int optimum_ = MIN;
  };

  // A row of table and a row of the target table belong together when the
  // cell of name equals the target row's cell of toName.
  class DatabaseLink {
   public:
    explicit DatabaseLink(const NS_XMLInputOutput::IModelNode& node);
    // The direction counts: the kernel wants a link whose table is the objective table and whose
    // toTable is the table of the criterion. With ("Trials", "Subject", "Persons", "Id"), a trial
    // whose Subject cell is "S7" leads to the first Persons row whose Id is "S7".
    DatabaseLink(const std::string& table, const std::string& name, const std::string& toTable,
                 const std::string& toName)
        : table_(table), name_(name), toTable_(toTable), toName_(toName) {}
    virtual ~DatabaseLink();
    virtual DatabaseLink* clone() const;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    const std::string& getToTable() const { return toTable_; }
    const std::string& getToName() const { return toName_; }

   private:
    std::string table_, name_, toTable_, toName_;
  };

  // The order of 1 to 4 has a meaning: the kernel counts the rows through these stages, and a row
  // counts for a stage only if it also met the stages before. An UNKNOWN criterion can still
  // reject a row but belongs to no stage.
  enum SelectionType { UNKNOWN = 0, DESIGN = 1, MANIKIN = 2, STRATEGY = 3, SUBSTRATEGY = 4 };

  // An interpreted selection criterion.  A negative tolerance asks for a
  // comparison as text.
  class Selection {
   public:
    // The target comes as text even for a numeric comparison; the extraction turns it into a
    // number when isTextValue() is not 1.
    Selection(const std::string& table, const std::string& name, double tolerance,
              bool ignoreNeutral, const std::string& value, int textValue, int selectionType)
        : table_(table),
          name_(name),
          tolerance_(tolerance),
          ignoreNeutral_(ignoreNeutral),
          value_(value),
          textValue_(textValue),
          selectionType_(selectionType) {}
    virtual ~Selection();
    virtual Selection* clone() const;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    // The bounds are inclusive: a tolerance of 0.5 around a target of 10 accepts cells from 9.5 to
    // 10.5.
    double getTolerance() const { return tolerance_; }
    // In a neutral run a criterion with this flag counts as met without a look at its cell.
    bool getIgnoreNeutral() const { return ignoreNeutral_; }
    const std::string& getValue() const { return value_; }
    // An int in spite of its name: exactly 1 makes the extraction force a tolerance of -1, while
    // other values keep the tolerance given here.
    int isTextValue() const { return textValue_; }
    int getSelectionType() const { return selectionType_; }

   private:
    std::string table_, name_;
    double tolerance_;
    bool ignoreNeutral_;
    std::string value_;
    int textValue_;
    int selectionType_;
  };

  // An interpreted similarity criterion.
  class Similarity {
   public:
    // bool and double convert into each other silently, so swapping the last two arguments still
    // compiles. The SimilarityParameter record has them in the opposite order.
    Similarity(const std::string& table, const std::string& name, double sigma, double weight,
               bool ignoreNeutral, double value)
        : table_(table),
          name_(name),
          sigma_(sigma),
          weight_(weight),
          ignoreNeutral_(ignoreNeutral),
          value_(value) {}
    virtual ~Similarity();
    virtual Similarity* clone() const;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    // Divides the distance to the target, so it must not be zero: a difference of 2 with a sigma
    // of 4 counts as 0.5 before weighting.
    double getSigma() const { return sigma_; }
    // Also enters the divisor of the level, so only the ratio of the weights matters: 1 and 3 give
    // the same level as 2 and 6.
    double getWeight() const { return weight_; }
    bool getIgnoreNeutral() const { return ignoreNeutral_; }
    double getValue() const { return value_; }

   private:
    std::string table_, name_;
    double sigma_, weight_;
    bool ignoreNeutral_;
    double value_;
  };

  // Selection rules throw BaseException 65, similarity rules 66, when they
  // cannot give their criterion; the caller owns the result.
  class BaseSelectionRule {
   public:
    virtual ~BaseSelectionRule();
    // Lets a list of base pointers be copied without knowing the concrete rules; copying through
    // the base class alone would lose the derived members.
    virtual BaseSelectionRule* clone() const = 0;
    // Const, so one rule can be interpreted against several tasks. MotionSelectionExtraction calls
    // it only after checking that access is not null.
    virtual Selection* interpretation(const MotionSimulationTask& task,
                                      const tRestrictions& restrictions,
                                      const tDesignParameters& designParameters,
                                      const DatabaseAccess* access) const = 0;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    double getTolerance() const { return tolerance_; }
    bool getIgnoreNeutral() const { return ignoreNeutral_; }

   protected:
    explicit BaseSelectionRule(const NS_XMLInputOutput::IModelNode& node);
    // Protected, so that a derived class can copy its base part but outside code cannot slice a
    // rule down to its base.
    BaseSelectionRule(const BaseSelectionRule&) = default;

   private:
    std::string table_, name_;
    // Starts negative, which stands for a comparison as text and not for an empty range.
    double tolerance_ = -1.0;
    bool ignoreNeutral_ = true;
  };

  // Differs from ControlSelectionRule in what describes the target: a RuleExtraction here; a body
  // point, a key frame and a coordinate there.
  class CommonSelectionRule : public BaseSelectionRule {
   public:
    explicit CommonSelectionRule(const NS_XMLInputOutput::IModelNode& node);
    // The covariant return type gives a caller that holds the concrete rule the same type back
    // without a cast.
    CommonSelectionRule* clone() const override;
    Selection* interpretation(const MotionSimulationTask& task, const tRestrictions& restrictions,
                              const tDesignParameters& designParameters,
                              const DatabaseAccess* access) const override;
    const RuleExtraction& getExtraction() const { return extraction_; }

   private:
    RuleExtraction extraction_;
  };

  class ControlSelectionRule : public BaseSelectionRule {
   public:
    explicit ControlSelectionRule(const NS_XMLInputOutput::IModelNode& node);
    ControlSelectionRule* clone() const override;
    Selection* interpretation(const MotionSimulationTask& task, const tRestrictions& restrictions,
                              const tDesignParameters& designParameters,
                              const DatabaseAccess* access) const override;
    const std::string& getBodyPointName() const { return bodyPointName_; }
    const std::string& getKeyFrameName() const { return keyFrameName_; }
    int getCoordinate() const { return coordinate_; }

   private:
    std::string bodyPointName_, keyFrameName_;
    int coordinate_ = 0;
  };

  // Built like BaseSelectionRule, but its criterion grades a row instead of accepting or rejecting
  // it, and the kernel evaluates it only for rows that passed the selections.
  class BaseSimilarityRule {
   public:
    virtual ~BaseSimilarityRule();
    virtual BaseSimilarityRule* clone() const = 0;
    virtual Similarity* interpretation(const MotionSimulationTask& task,
                                       const tRestrictions& restrictions,
                                       const tDesignParameters& designParameters,
                                       const DatabaseAccess* access) const = 0;
    const std::string& getTable() const { return table_; }
    const std::string& getName() const { return name_; }
    double getSigma() const { return sigma_; }
    double getWeight() const { return weight_; }
    bool getIgnoreNeutral() const { return ignoreNeutral_; }

   protected:
    explicit BaseSimilarityRule(const NS_XMLInputOutput::IModelNode& node);
    BaseSimilarityRule(const BaseSimilarityRule&) = default;

   private:
    std::string table_, name_;
    // Zero is only a starting value: the kernel divides by sigma and by the sum of the weights.
    double sigma_ = 0.0, weight_ = 0.0;
    bool ignoreNeutral_ = true;
  };

  class ControlSimilarityRule : public BaseSimilarityRule {
   public:
    explicit ControlSimilarityRule(const NS_XMLInputOutput::IModelNode& node);
    ControlSimilarityRule* clone() const override;
    Similarity* interpretation(const MotionSimulationTask& task, const tRestrictions& restrictions,
                               const tDesignParameters& designParameters,
                               const DatabaseAccess* access) const override;

   private:
    std::string bodyPointName_, keyFrameName_;
    int coordinate_ = 0;
  };

  class CommonSimilarityRule : public BaseSimilarityRule {
   public:
    explicit CommonSimilarityRule(const NS_XMLInputOutput::IModelNode& node);
    CommonSimilarityRule* clone() const override;
    Similarity* interpretation(const MotionSimulationTask& task, const tRestrictions& restrictions,
                               const tDesignParameters& designParameters,
                               const DatabaseAccess* access) const override;

   private:
    RuleExtraction extraction_;
  };

  class ConstantSimilarityRule : public BaseSimilarityRule {
   public:
    explicit ConstantSimilarityRule(const NS_XMLInputOutput::IModelNode& node);
    ConstantSimilarityRule* clone() const override;
    Similarity* interpretation(const MotionSimulationTask& task, const tRestrictions& restrictions,
                               const tDesignParameters& designParameters,
                               const DatabaseAccess* access) const override;
    double getConstant() const { return constant_; }

   private:
    double constant_ = 0.0;
  };

  // Reads the MOTION_SELECTION element.
  explicit MotionSelection(const NS_XMLInputOutput::IModelNode& node);
  // Copying is written by hand because the class holds raw pointers. A memberwise copy would leave
  // two objects pointing to the same rules, access and objective.
  MotionSelection(const MotionSelection& other);
  MotionSelection& operator=(const MotionSelection& other);
  virtual ~MotionSelection();
  virtual MotionSelection* clone() const;

  // May be null; the extraction then delivers no parameters, just as for a missing objective.
  const DatabaseAccess* getDatabaseAccess() const { return databaseAccess_; }
  const std::list<Result>& getResults() const { return results_; }
  const Objective* getObjective() const { return objective_; }
  // Put in front of the objective table's name in a neutral run: "N_" and "Trials" give
  // "N_Trials". Links are still looked up under the name without the prefix.
  const std::string& getNeutralPrefix() const { return neutralPrefix_; }
  const std::list<BaseSelectionRule*>& getSelectionRules() const { return selectionRules_; }
  // Searched from front to back; the first link between two tables wins.
  const std::list<DatabaseLink>& getDatabaseLinks() const { return databaseLinks_; }
  const std::list<BaseSimilarityRule*>& getSimilarityRules() const { return similarityRules_; }

 private:
  void release();
  void copyFrom(const MotionSelection& other);

  DatabaseAccess* databaseAccess_ = nullptr;
  std::list<Result> results_;
  Objective* objective_ = nullptr;
  std::string neutralPrefix_;
  // Pointers, because the base is abstract and each entry has to keep its concrete type; results
  // and links are stored by value.
  std::list<BaseSelectionRule*> selectionRules_;
  std::list<DatabaseLink> databaseLinks_;
  std::list<BaseSimilarityRule*> similarityRules_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_MOTIONSELECTION_H
