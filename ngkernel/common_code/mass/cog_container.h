// The attached object "COGContainer" of a manikin: the body-part volumes of
// its mass definition files, one centre of gravity per volume (named after
// the volume's body part with "-COG" appended) and the whole-body centre
// "STE-COG" as the last one.  It installs the files' mass correction as the
// manikin attribute "MassCorrection".  It hands out the centres as its body
// points (so they are found by name, drawn and mirrored), owns no degrees
// of freedom and no surface descriptions, and is never saved: its save and
// restore refuse.
//
// Built completely by the constructor; a failed construction leaves
// nothing behind (no container on the manikin, no listener, no volumes or
// centres).  On "The anthropometry has changed" every centre drops its
// mass, local and world position.
//
// Errors are MassCalculationException: 1 save, 2 restore, 3 a definition
// member that is neither a volume nor a mass correction, or a file whose
// object is no volume definition (the node name), 4 two volumes of one
// name, 5 no volume at all, 6 another failure while a volume is added, 13
// no body part "STE".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_COG_CONTAINER_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_COG_CONTAINER_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"

namespace NSCommonCode {

class BodyPartVolume;
class CenterOfGravity;
class MassCorrection;

class COGContainer : public NSModelFoundation::AttachedObject,
                     public NSModelFoundation::ChangeListener {
 public:
  static constexpr const char* kName = "COGContainer";

  // The object of a mass definition file: its volumes and its optional
  // mass correction, handed over to the container.
  class VolumeDefinition : public NSModelFoundation::Storable {
   public:
    // "Name", then every member created through the registry: volumes are
    // appended, a mass correction replaces an earlier one, anything else is
    // error 3 (the member's node name).
    VolumeDefinition(const NSModelFoundation::IModelNode& node, const std::string& name);
    ~VolumeDefinition() override;
    static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                               const std::string& name);
    static std::string getClassName() { return "COGContainer::VolumeDefinition"; }
    std::string getClassNameForObject() const override { return getClassName(); }
    void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
              bool qualified) const override;
    // Not supported: error 2.
    void restore(const NSModelFoundation::IModelNode& node) override;

    // Hands the volumes and the mass correction over to the caller.
    std::vector<std::unique_ptr<BodyPartVolume>> takeVolumes();
    std::unique_ptr<MassCorrection> takeMassCorrection();

   private:
    std::vector<std::unique_ptr<BodyPartVolume>> volumes_;
    std::unique_ptr<MassCorrection> correction_;
  };

  // The mirror partner of a centre: the centre of the body part on the
  // other side of the body.
  class COGSymInfo : public NSModelFoundation::SymmetryInfo<NSModelFoundation::BodyPoint> {
   public:
    explicit COGSymInfo(const COGContainer& container) : container_(container) {}
    NSModelFoundation::BodyPoint* findSymmetricItem(
        NSModelFoundation::BodyPoint& item) const override;
    const NSModelFoundation::BodyPoint* findSymmetricItem(
        const NSModelFoundation::BodyPoint& item) const override;
    // Not provided: writes the "not yet implemented" line, returns null.
    SymmetryInfo* clone() const override;

   private:
    const COGContainer& container_;
  };

  using Centres = std::vector<CenterOfGravity*>;

  // Reads the mass definition files (directory of "MASS_DEFINITION_PATH")
  // and builds the centres; `measure_posture_file` names the measure
  // posture in the directory of "MEASURE_POSTURE_PATH".
  COGContainer(NSModelFoundation::BasicManikin& manikin,
               const std::vector<std::string>& mass_definition_files,
               const std::string& measure_posture_file);
  ~COGContainer() override;

  // The container is never copied: null.
  NSModelFoundation::AttachedObject* clone() const override { return nullptr; }
  // Not supported: errors 1 and 2.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool full_name) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;
  std::string getClassNameForObject() const override { return kName; }

  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

  // The centres: body-part centres in volume order, then "STE-COG".
  const Centres& getCenters() const { return centres_; }
  const std::vector<BodyPartVolume*>& getVolumes() const { return volumes_; }

  ConstIteratorImp<NSModelFoundation::BodyPoint>* beginBodyPoint() const override;
  IteratorImp<NSModelFoundation::BodyPoint>* beginBodyPoint() override;
  ConstIteratorImp<NSModelFoundation::BodyPoint>* endBodyPoint() const override;
  IteratorImp<NSModelFoundation::BodyPoint>* endBodyPoint() override;
  ConstIteratorImp<NSModelFoundation::DegreeOfFreedom>* beginDegreeOfFreedom() const override;
  IteratorImp<NSModelFoundation::DegreeOfFreedom>* beginDegreeOfFreedom() override;
  ConstIteratorImp<NSModelFoundation::DegreeOfFreedom>* endDegreeOfFreedom() const override;
  IteratorImp<NSModelFoundation::DegreeOfFreedom>* endDegreeOfFreedom() override;
  ConstIteratorImp<NSModelFoundation::SurfDescr>* beginSurfDescr() const override;
  IteratorImp<NSModelFoundation::SurfDescr>* beginSurfDescr() override;
  ConstIteratorImp<NSModelFoundation::SurfDescr>* endSurfDescr() const override;
  IteratorImp<NSModelFoundation::SurfDescr>* endSurfDescr() override;

 private:
  void addBodyPartVolume(std::unique_ptr<BodyPartVolume> volume);
  BodyPartVolume* findBodyPartVolume(const std::string& name) const;
  void buildBodyPartVolumes();
  void readDefinitionFile(const std::string& file_name);
  void initRenderInfo();
  void initSymmetryInfo();
  void invalidateBodyPartCOGs();
  // Deletes the centres, then the volumes.
  void release();

  std::vector<BodyPartVolume*> volumes_;
  std::map<std::string, BodyPartVolume*> volumes_by_name_;
  std::vector<std::string> files_;
  std::string posture_file_;
  Centres centres_;
  // The mass correction read, until it is installed on the manikin.
  std::unique_ptr<MassCorrection> correction_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_COG_CONTAINER_H
