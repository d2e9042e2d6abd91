// One user-model file in memory: a person's gender and age group, body
// measures, the largest angle of each joint movement and the mean visual
// acuity of the eyes.  Read from a file, it creates a manikin or adjusts the
// active one; read from a manikin, it writes the manikin into a file.  It
// reaches the kernel only through the KVS_ functions.  An object serves one
// import or one export.
//
// Reading throws the XML classes' XMLInputOutputException for a missing
// file, an unreadable document or a missing required element, and
// std::runtime_error for a visual acuity that is not a number.  Reading a
// manikin throws the texts "KVS-Error in KVS_CalcBodyMeasures()" and
// "Invalid Manikin ID" (const char*).
#ifndef KORVEL_MISC_PALOMIR_PALOMIR_USER_MODEL_H
#define KORVEL_MISC_PALOMIR_PALOMIR_USER_MODEL_H

#include <map>
#include <set>
#include <string>

namespace NS_XMLInputOutput {
class IModelNode;
}

class PalomirUserModel {
 public:
  typedef int PUM_Errorcode;

  class DOFInfo {
   public:
    enum LowerUpper { LOWER = 0, UPPER = 1 };
    DOFInfo() : dof(0), lowerUpper(LOWER) {}
    DOFInfo(const std::string& joints, long degree, LowerUpper bound)
        : jointNames(joints), dof(degree), lowerUpper(bound) {}

    std::string jointNames;  // kernel joint names joined by "_"
    long dof;                // DOF_X, DOF_Y or DOF_Z
    LowerUpper lowerUpper;   // the bound of the kernel range the limit replaces
  };

  PalomirUserModel(const std::string& fileName, bool withJointLimits, bool withVision);
  explicit PalomirUserModel(long manikinId);
  ~PalomirUserModel();

  std::string getGender() const { return gender; }
  std::string getAgeGroup() const { return ageGroup; }
  double getVisualAcuity() const { return visualAcuity; }
  // Parameter name -> value (millimetres and kilograms after a file,
  // centimetres and kilograms after a manikin); joint-limit name -> angle.
  const std::map<std::string, double>& getParameterValues() const { return parameterValues; }
  const std::map<std::string, double>& getUpperJointLimits() const { return upperJointLimits; }

  // The created or adjusted manikin, 0 when none could be made.
  long createManikin(bool withJointLimits);
  // Writes into the file (the template when it does not exist yet); 0.
  PUM_Errorcode exportPalomirUserModelFile(const std::string& fileName);

  // The kernel angle that the file's angle of a joint-limit name gives; the
  // largest double for a name without conversion.
  static double calcKorvelBoundary(const std::string& name, double angle);
  // The joint-limit names and what each one bounds.
  static const std::map<std::string, DOFInfo>& jointLimitTable();

  // Writes every joint's ranges to standard output.
  static void printAllJointAngleLimits(long manikinId);

 private:
  void fillNameMaps();
  bool readParameter(const NS_XMLInputOutput::IModelNode& node, double& value) const;
  bool getUpperJointLimit(const NS_XMLInputOutput::IModelNode& node, double& value) const;
  NS_XMLInputOutput::IModelNode getExtremityNode(const NS_XMLInputOutput::IModelNode& node,
                                                 const std::string& name) const;
  void setKorvelMeasures(long manikinId);
  void createKorvelMeasures(std::map<std::string, double>& measures) const;
  long createInitialManikin() const;
  void adjustManikin(long manikinId) const;
  void adjustJointLimits(long manikinId) const;
  void setNewJointsLimit(long manikinId, const DOFInfo& info, double bound) const;
  bool getJointAngleLimits(long manikinId, long jointId, long dof, double& minimum,
                           double& maximum) const;
  struct Typology {
    long height, corpulence, proportion, ageGroup, nation, childAge;
  };
  Typology getDefaultTypology() const;

  std::string gender;
  std::string ageGroup;
  double visualAcuity;
  std::map<std::string, double> parameterValues;
  std::map<std::string, std::string> kernelMeasureNames;
  std::map<std::string, std::set<std::string>> fileMeasureNames;
  std::map<std::string, long> sexByName;
  std::map<long, std::string> nameBySex;
  std::map<std::string, long> ageGroupByName;
  std::map<long, std::string> nameByAgeGroup;
  std::map<std::string, double> upperJointLimits;
};

#endif  // KORVEL_MISC_PALOMIR_PALOMIR_USER_MODEL_H
