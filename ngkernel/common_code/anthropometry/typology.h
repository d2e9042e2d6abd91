// The anthropometric typology of one gender: the nations with data, their
// age groups and secular-acceleration settings, and, once a nation and an
// age group are selected, their measure tables.  From these it produces a
// full set of body measures for a type code, a child's age, or three
// leading measures ("KPH" body height, "TU" waist circumference, "STL"
// sitting height), each given as a class or a value.
//
// Data files (model files below the logical directory ANTHROPOMETRY):
//   typology/<gender>.nations        nations, age groups, acceleration
//   typology/<gender>.acceleration   which measures acceleration may scale
//   typology/<nation>/<gender><age group>.typology   a measure table
//     (individual acceleration: ...Start.typology and ...End.typology)
//   typology/<nation>/<gender><age group>.anthromaster and
//     <gender><age group>-<type>.anthro   body-dimension data sets
// Member elements carry an "M" before their name: "MAgeGroup", "MType" ...
//
// A typology is a short-lived working object, used from one thread.  Every
// failure of its own is a KorvelAnthropometryException (source "Typology");
// the model-file reader and the path map report theirs.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace NSModelFoundation {
class Storable;
}

namespace NSKorvel {

// Body measures by name, in byte-wise ascending name order.
using MeasureMap = std::map<std::string, double>;
// Polynomial coefficients A0, A1, A2, A3 (possibly fewer) by measure name.
using CoefficientMap = std::map<std::string, std::vector<double>>;

class Typology {
 public:
  class TypologyInfo;

  // The secular-acceleration settings of one age group.
  class Acceleration {
   public:
    enum Type { None = 0, Generic = 1, Individual = 2 };

    Acceleration() = default;
    Acceleration(const Acceleration&) = default;
    Acceleration& operator=(const Acceleration&) = default;
    virtual ~Acceleration() = default;
    virtual Acceleration* clone() const { return new Acceleration(*this); }

    // The polynomial coefficients of individual acceleration, read anew from
    // `coeffFile`; empty for any other type.
    CoefficientMap getCoefficients() const;

    int type = None;
    std::string measure;  // generic: the reference measure
    double value = 0.0;   // generic: its yearly increment
    int yearStartTypology = 0;
    int yearEndTypology = 0;
    std::string coeffFile;  // individual: full path of the coefficient file
  };

  class AgeGroup {
   public:
    AgeGroup() = default;
    AgeGroup(const AgeGroup&) = default;
    AgeGroup& operator=(const AgeGroup&) = default;
    virtual ~AgeGroup() = default;
    virtual AgeGroup* clone() const { return new AgeGroup(*this); }

    std::string name;
    int accelEnd = -1;  // acceleration stops after this year (see getMeasuresOfType)
    Acceleration acceleration;
  };

  class Nation {
   public:
    Nation() = default;
    Nation(const Nation&) = default;
    Nation& operator=(const Nation&) = default;
    virtual ~Nation() = default;
    virtual Nation* clone() const { return new Nation(*this); }

    std::string name;
    std::map<std::string, AgeGroup> ageGroups;
    int startYear = 0;
    int endYear = 0;
    int refYear = 0;
    double lowerFactor = 0.0;  // limits of "STL" / "KPH"
    double upperFactor = 0.0;
  };

  // One leading measure given by class or by value.  Measures are numbered
  // 0 "KPH" (classes 1 to 5), 1 "TU" and 2 "STL" (classes 1 to 3).
  class LeadingMeasure {
   public:
    enum Kind {
      None = 0,
      BodyHeightClass = 1,
      WaistClass = 2,
      SittingHeightClass = 3,
      BodyHeightValue = 4,
      WaistValue = 5,
      SittingHeightValue = 6
    };

    LeadingMeasure() = default;
    // By class: kind 1, 2 or 3 when the class is one of the measure's,
    // else kind 0.  Error 15 for a measure number other than 0, 1, 2.
    LeadingMeasure(int measure, int type_class, double value);
    // By value: kind 4, 5 or 6.  Error 15 as above.
    LeadingMeasure(int measure, double value);

    int getKind() const { return kind_; }
    double getValue() const { return value_; }
    bool isGivenByValue() const { return kind_ >= BodyHeightValue && kind_ <= SittingHeightValue; }
    // The class of kinds 1 to 3; error 15 for any other kind.
    int getTypeClass() const;

   private:
    int kind_ = None;
    int typeClass_ = 0;
    double value_ = -1.0;
  };

  // Reads the nations and scalable-measures files of the gender
  // ("Man", "Woman", "Child").  Nothing is selected.
  explicit Typology(const std::string& gender);
  Typology(const Typology&) = default;
  Typology& operator=(const Typology&) = default;
  virtual ~Typology() = default;
  virtual Typology* clone() const { return new Typology(*this); }

  // ------------------------------------------------------------ data
  // Selects a nation and age group and loads their data: load mode 1 the
  // body-dimension index, any other the measure tables.  Errors 10 and 12
  // come before anything changes; a table that fails to read leaves the
  // tables and the selection as they were (the load mode is set).
  void setNationAndAgeGroup(const std::string& nation, const std::string& age_group, int load_mode);

  std::set<std::string> getListOfNations() const;
  // Empty for a nation without data.
  std::set<std::string> getListOfAgeGroups(const std::string& nation) const;
  void getAccelerationRange(const std::string& nation, int& start_year, int& end_year,
                            int& ref_year) const;
  void getSTL2KPHLimitsForNation(const std::string& nation, double& lower, double& upper) const;
  // Whether "STL" / "KPH" of the map lies within the selected nation's
  // limits (inclusive); outside them error 19 when `fail_outside`.
  bool checkSTL2KPH(const MeasureMap& measures, double& ratio, bool fail_outside) const;
  bool checkSTL2KPH(const MeasureMap& measures, bool fail_outside) const;
  bool isMeasureScalable(const std::string& measure) const;
  // Restores `storable` from the body-dimension data set of the type
  // (load mode 1 only).
  void restoreFromAnthroFile(const std::string& type, NSModelFoundation::Storable& storable) const;

  // The nations as read, for inspection.
  const std::map<std::string, Nation>& getNations() const { return nations_; }
  // How many table rows getMeasuresOfType has read on this object (for
  // measuring the cost of a request).
  long getRowsRead() const { return rowsRead_; }
  const std::string& getGender() const { return gender_; }
  const std::string& getNation() const { return nation_; }
  const std::string& getAgeGroup() const { return ageGroup_; }
  int getLoadMode() const { return loadMode_; }

  // ------------------------------------------- measures of a type or age
  // The measures of a type, accelerated for `year`.
  MeasureMap getMeasuresOfType(const std::string& code, int year) const;
  // factor x value for every measure (only the scalable ones when
  // `only_scalable`).
  MeasureMap scaleMeasuresIfAllowed(const MeasureMap& measures, double factor,
                                    bool only_scalable) const;
  // s + p(x) (e - s) per measure, p the measure's polynomial.
  MeasureMap calcMeasuresIfAllowed(const MeasureMap& start, const MeasureMap& end,
                                   const CoefficientMap& coefficients, double x,
                                   bool only_scalable) const;
  // A (1 - t) + t B under every name of A; t = 0 gives A, t = 1 gives B.
  MeasureMap blendMeasures(const MeasureMap& a, const MeasureMap& b, double t) const;

  // Adult measures of a type code, and the information on how they came about.
  MeasureMap getBodyMeasures(const std::string& code, int year, TypologyInfo& info) const;
  // Child measures for an age (the unit of the table's codes: months).
  MeasureMap getBodyMeasures(int age, int year, TypologyInfo& info) const;

  void buildAdultInfo(const std::string& code, double body_height, double waist_circumference,
                      double sitting_height, int year, TypologyInfo& info) const;
  void buildChildInfo(int age, int year, TypologyInfo& info) const;
  void buildCommonInfo(int year, TypologyInfo& info) const;

  // ----------------------------------------------- leading measures
  // The key of a table row: one character per class, "0" + class.
  static std::string makeClassKey(int body_height, int waist, int sitting_height);

  // All body measures from three leading measures.
  MeasureMap getBodyMeasures(const LeadingMeasure& kph, const LeadingMeasure& tu,
                             const LeadingMeasure& stl, int year, TypologyInfo& info,
                             std::string* type = nullptr) const;
  void buildAdultInfo(const LeadingMeasure& kph, const LeadingMeasure& tu,
                      const LeadingMeasure& stl, int year, TypologyInfo& info) const;
  MeasureMap interpolateMeasures(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                 const LeadingMeasure& stl, int year,
                                 std::string* type = nullptr) const;

  // Exactly one leading measure given by value.
  MeasureMap interpolateInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                       const LeadingMeasure& stl, int year, bool& exact,
                                       bool& in_range, std::string* type = nullptr) const;
  MeasureMap interpolateInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                       const LeadingMeasure& stl, int year, bool& exact) const;
  MeasureMap interpolateInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                       const LeadingMeasure& stl, int year,
                                       std::string* type = nullptr) const;
  void interpolateMeasuresInOneDimension(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                         const LeadingMeasure& stl, int year, MeasureMap& lower,
                                         MeasureMap& upper, double& weight,
                                         std::string* type = nullptr) const;
  // The unaccelerated "KPH" of a row of the start table.
  double getBodyHeightOfType(const std::string& code) const;

  // Two or three leading measures given by value.
  MeasureMap interpolateWithTwoFreeLeadingMeasures(const LeadingMeasure& kph,
                                                   const LeadingMeasure& tu,
                                                   const LeadingMeasure& stl, int year,
                                                   std::string* type = nullptr) const;
  MeasureMap interpolateWithThreeFreeLeadingMeasures(const LeadingMeasure& kph,
                                                     const LeadingMeasure& tu,
                                                     const LeadingMeasure& stl, int year,
                                                     std::string* type = nullptr) const;
  MeasureMap interpolateTUAndSTL(const LeadingMeasure& kph, const LeadingMeasure& tu,
                                 const LeadingMeasure& stl, int year,
                                 std::string* type = nullptr) const;

  // The angle of (x, y) in degrees, in [0, 360); 0 for (0, 0).
  static double calcPolarAngleInDegrees(double x, double y);
  // Where the line from the centre along `target` meets the edge from
  // `edge_start` to `corner` (all directions from the centre): out
  // (s, r), s the position on the edge, r the distance along the line in
  // units of the edge point.  Every vector must hold two values.
  void calcSectorWeights(const std::vector<double>& edge_start, const std::vector<double>& corner,
                         const std::vector<double>& target, std::vector<double>& weights) const;

 private:
  // One row of the TU/STL plane: its measures and whether they are exact.
  using PlaneRowSource = std::function<MeasureMap(int tu, int stl, bool& exact)>;

  const Nation& findNation(const std::string& name) const;
  const AgeGroup& findSelectedAgeGroup() const;
  void readTable(const std::string& path, std::map<std::string, MeasureMap>& table) const;
  MeasureMap interpolateInPlane(const PlaneRowSource& rows, char kph_digit, double target_tu,
                                double target_stl, std::string* type) const;

  std::map<std::string, Nation> nations_;
  std::map<std::string, bool> scalableMeasures_;
  std::string nation_;
  std::string ageGroup_;
  std::map<std::string, MeasureMap> startTable_;
  std::map<std::string, MeasureMap> endTable_;
  std::set<std::string> anthroTypes_;
  std::string gender_;
  int loadMode_ = 0;
  mutable long rowsRead_ = 0;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_H
