// The volume model of one simple body part: solid simplices whose volumes
// and centroids give the part's volume and centre of gravity, and a mass
// density.  Concrete classes build the simplices and compute the mass;
// volumes are read from the mass definition files of the centre-of-gravity
// container.
//
// A volume read from a file finds the manikin whose body part it names
// through the start manikin, which the container sets only while it reads
// one file (StartManikinScope); a volume read outside such a scope fails
// with MassCalculationException 27.
//
// Errors are MassCalculationException: 27 no start manikin, 8 empty
// "BodyPart", 9 no such body part (the name), 10 negative "Density", 11 a
// volume without simplices, 30 no "MassCorrection" manikin attribute.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_BODY_PART_VOLUME_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_BODY_PART_VOLUME_H

#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/mass/i_simplex3.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {
class BasicManikin;
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {

class BodyPartVolume : public NSModelFoundation::Storable {
 public:
  using Simplices = std::vector<ISimplex3*>;

  // Sets the start manikin for the volumes read while it lives and clears
  // it again when it ends, however it ends.
  class StartManikinScope {
   public:
    explicit StartManikinScope(NSModelFoundation::BasicManikin& manikin);
    ~StartManikinScope();
    StartManikinScope(const StartManikinScope&) = delete;
    StartManikinScope& operator=(const StartManikinScope&) = delete;

   private:
    NSModelFoundation::BasicManikin* previous_;
  };

  // Deletes the simplices.
  ~BodyPartVolume() override;
  BodyPartVolume(const BodyPartVolume&) = delete;
  BodyPartVolume& operator=(const BodyPartVolume&) = delete;

  static std::string getClassName() { return "BodyPartVolume"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // The mass, in the unit of the concrete class's formula.
  virtual double getMass() const = 0;

  NSModelFoundation::SimpleBodyPart& getParent() const { return *parent_; }
  // The name under which the container files the volume.
  const std::string& getName() const { return volume_name_; }

  // Sum of the simplex volumes; error 11 without simplices.
  double getVolume() const;
  // Volume-weighted mean of the simplex centroids in world coordinates (the
  // plain weighted sum when the volumes sum to 0); error 11 without
  // simplices.
  Point3d getCenterOfGravity() const;
  // The density times the manikin's mass correction factor; error 30
  // without the manikin attribute "MassCorrection".
  double getMassDensity() const;
  // The density as read.
  double getDensity() const { return density_; }

  static void setStartBasicManikinForAllInstances(NSModelFoundation::BasicManikin* manikin);
  static NSModelFoundation::BasicManikin* getStartBasicManikin();

 protected:
  // A volume of `parent` with no simplices, density 0, empty volume name.
  BodyPartVolume(NSModelFoundation::SimpleBodyPart& parent, const std::string& name);
  // From the volume's element: "Name", "BodyPart", "Density".
  BodyPartVolume(const NSModelFoundation::IModelNode& node, const std::string& name);

  // Appends a simplex (the volume owns it); null is ignored.
  void addSimplex(ISimplex3* simplex);
  const Simplices& simplices() const { return simplices_; }
  Simplices::const_iterator begin() const { return simplices_.begin(); }
  NSModelFoundation::BasicManikin& getManikin() const { return *manikin_; }

 private:
  static NSModelFoundation::BasicManikin*& startManikin();

  Simplices simplices_;
  NSModelFoundation::SimpleBodyPart* parent_ = nullptr;
  double density_ = 0.0;
  std::string volume_name_;
  NSModelFoundation::BasicManikin* manikin_ = nullptr;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_BODY_PART_VOLUME_H
