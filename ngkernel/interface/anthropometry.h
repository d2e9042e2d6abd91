// The object-interface facades of anthropometry and postures: the body
// measure administration and posture limits (non-owning), and the owning
// handles over body dimensions, postures and typologies.
#ifndef KORVEL_NGKERNEL_INTERFACE_ANTHROPOMETRY_H
#define KORVEL_NGKERNEL_INTERFACE_ANTHROPOMETRY_H

#include <list>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"

namespace NSKorvel {
namespace NSInterface {

class Manikin;

class IBodyMeasureAdmin {
 public:
  IBodyMeasureAdmin(NSKorvel::KorvelBodyMeasureAdmin* admin, bool undestroyable)
      : admin_(admin, undestroyable) {}
  IBodyMeasureAdmin(const IBodyMeasureAdmin&) = default;
  IBodyMeasureAdmin& operator=(const IBodyMeasureAdmin&) = default;
  virtual ~IBodyMeasureAdmin() = default;

  NSKorvel::KorvelBodyMeasureAdmin* getObject() const { return admin_.get(); }
  bool isValid() const { return admin_.get() != nullptr; }

  // ------------------------- measures, shoe sizes and geometry scaling
  // One row of the geometry scaling table.
  struct TGeometryScaling {
    double bodyPartLength = 0;
    double fy = 0;  // scale factor in y
    double fz = 0;  // scale factor in z
  };
  // One entry of a shoe size table: a foot-length dimension and its size.
  struct TShoeSizeMapping {
    double dimension = 0;
    double size = 0;
  };

  // Every measure's name, in the order of the measure definition file.
  std::vector<std::string> getBodyMeasureNames() const;
  // One value per name: the measure's value in the current posture, -1 for
  // an unknown measure or one the manikin cannot evaluate.
  std::vector<double> getBodyMeasureValues(const std::vector<std::string>& names) const;
  // The degrees of freedom of `type` (0 to 3; 90017 otherwise) that change
  // the measure; empty for an unknown measure.  Kernel errors pass as they
  // are.
  std::vector<std::string> getInfluencingDOFsForMeasure(const std::string& name, int type) const;
  std::vector<std::string> getInfluencingAnthroDOFs() const;
  void adjustAnthroDOF(const std::string& dof_name, double value);
  void getAnthroDOFData(const std::string& dof_name, double& value, double& lower, double& upper);
  // The size of the table's entry for the manikin's gender whose dimension
  // is the smallest not below the foot length "LFUL" plus `addition`.
  double getShoeSize(const std::string& table_name, double addition) const;
  // Adjusts the manikin to the typology measures of its gender, nation,
  // age group and acceleration year: a known typology class of the
  // manikin selects its class, an unknown one ("-") takes the value given
  // here.  The computed measures, and then `fixed` (unless it lacks "KPH"
  // or "STL"), must keep "STL"/"KPH" within the nation's limits.  The
  // administration applies the computed measures, then `fixed`.
  void adjustManikin(const Manikin& manikin, double body_height, double waist_circumference,
                     double sitting_height, const std::map<std::string, double>& fixed);
  static std::list<std::string> getShoeSizeTableNames();
  static std::list<TShoeSizeMapping> getAllShoeSizesForTable(const std::string& gender,
                                                             const std::string& table_name);
  // The rows in file order.
  static std::vector<TGeometryScaling> getGeometryScalingTable();
  // The row nearest to `length` (the first of equal distance); zeros for
  // an empty table.
  static TGeometryScaling getGeometryScalingForLength(double length);

 private:
  FacadeRef<NSKorvel::KorvelBodyMeasureAdmin> admin_;
};

class IPostureLimits {
 public:
  IPostureLimits(NSModelFoundation::PostureLimits* limits, bool undestroyable)
      : posture_limits_(limits, undestroyable) {}
  IPostureLimits(const IPostureLimits&) = default;
  IPostureLimits& operator=(const IPostureLimits&) = default;
  virtual ~IPostureLimits() = default;

  NSModelFoundation::PostureLimits* getObject() const { return posture_limits_.get(); }
  bool isValid() const { return posture_limits_.get() != nullptr; }

  // Whether the name is one of the user-defined posture limits.
  static bool isUserDefinedPostureLimits(const std::string& name);
  // The predefined posture limits, then the user-defined ones.
  static std::list<std::string> getPostureLimits();

 private:
  FacadeRef<NSModelFoundation::PostureLimits> posture_limits_;
};

// Owning handle of a body-dimension backup.  Copies are backup copies
// (bound to the same manikin, reset-on-destroy setting included); deleting
// an owned backup with reset-on-destroy on writes its values back.
class IBodyDimensions {
 public:
  IBodyDimensions(NSModelFoundation::BodyDimensions* dimensions, bool owns)
      : body_dimensions_(dimensions, owns) {}
  // An owned backup of the manikin's body dimensions, written back when the
  // facade goes (until resetOnDestroy(false)).
  explicit IBodyDimensions(Manikin& manikin);
  IBodyDimensions(const IBodyDimensions&) = default;
  IBodyDimensions& operator=(const IBodyDimensions&) = default;
  virtual ~IBodyDimensions() = default;

  NSModelFoundation::BodyDimensions* getObject() const { return body_dimensions_.get(); }
  bool isValid() const { return body_dimensions_.get() != nullptr; }

  // Sets the backup's reset-on-destroy setting; turning it on for a backup
  // bound to no manikin gives InterfaceException 20004.
  void resetOnDestroy(bool on);

 private:
  OwningFacadeRef<NSModelFoundation::BodyDimensions> body_dimensions_;
};

// Owning handle of a posture backup; as IBodyDimensions.
class IPosture {
 public:
  IPosture(NSModelFoundation::Posture* posture, bool owns) : posture_(posture, owns) {}
  // An owned backup of the manikin's posture, written back when the facade
  // goes (until resetOnDestroy(false)).
  explicit IPosture(Manikin& manikin);
  IPosture(const IPosture&) = default;
  IPosture& operator=(const IPosture&) = default;
  virtual ~IPosture() = default;

  NSModelFoundation::Posture* getObject() const { return posture_.get(); }
  bool isValid() const { return posture_.get() != nullptr; }

  // As IBodyDimensions::resetOnDestroy.
  void resetOnDestroy(bool on);

 private:
  OwningFacadeRef<NSModelFoundation::Posture> posture_;
};

// Owning handle of a typology; copies are the typology's clones.
class ITypology {
 public:
  // Where a typology's body measures come from: the measure tables of the
  // age group, or the nation's stored body-dimension data sets.
  // Any other value is allowed and loads nothing.
  enum TypologyLoadMode : int { TABLES = 0, DATA_SETS = 1 };

  struct Clone {
    static NSKorvel::Typology* copy(const NSKorvel::Typology& typology) { return typology.clone(); }
  };

  ITypology(NSKorvel::Typology* typology, bool owns) : typology_(typology, owns) {}
  // An owned typology of that gender (its nation table read); kernel
  // errors pass as they are.
  explicit ITypology(const std::string& gender);
  ITypology(const ITypology&) = default;
  ITypology& operator=(const ITypology&) = default;
  virtual ~ITypology() = default;

  NSKorvel::Typology* getObject() const { return typology_.get(); }
  bool isValid() const { return typology_.get() != nullptr; }

  void setNationAndAgeGroup(const std::string& nation, const std::string& age_group,
                            TypologyLoadMode mode);

 private:
  OwningFacadeRef<NSKorvel::Typology, Clone> typology_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_ANTHROPOMETRY_H
