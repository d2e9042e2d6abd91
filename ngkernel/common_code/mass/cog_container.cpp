/*
 * Reads the definition files into volumes, puts one centre on each volume's body part and adds the
 * whole-body centre at the end. Each file passes through a temporary definition object, created by
 * the registry, which collects the members and then gives them up to the container. The container
 * owns volumes and centres through raw pointers and frees them in one shared routine, used by the
 * destructor and by a failed constructor. After construction the lists stay as they are; an
 * anthropometry change only marks the cached values of the centres as out of date.
 */
#include "ngkernel/common_code/mass/cog_container.h"

#include <iostream>
#include <typeinfo>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/mass/main_body_cog.h"
#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/mass/mass_correction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::Storable;
using NSModelFoundation::SurfDescr;

namespace {

// Makes the definition class known to the registry under its class name, which is how
// readDefinitionFile can create it from the top node of a file.
const NSModelFoundation::RegisterStorable kRegisterVolumeDefinition(
    COGContainer::VolumeDefinition::getClassName(), &COGContainer::VolumeDefinition::create,
    typeid(COGContainer::VolumeDefinition));

// Iterator types for the kinds of element this container has none of.
template <class T>
using NullIt = NSModelFoundation::NullIterator<T, COGContainer::IteratorImp<T>>;
template <class T>
using NullConstIt = NSModelFoundation::NullConstIterator<T, COGContainer::ConstIteratorImp<T>>;
using CentreIt = NSModelFoundation::ProxyItImp<COGContainer, COGContainer::Centres, BodyPoint>;
using CentreConstIt =
    NSModelFoundation::ProxyItConstImp<COGContainer, COGContainer::Centres, BodyPoint>;

}  // namespace

// ------------------------------------------------------- VolumeDefinition

COGContainer::VolumeDefinition::VolumeDefinition(const IModelNode& node,
                                                 const std::string& /*name*/)
    : Storable(node.getStringAttribute("Name"), "") {
  NSModelFoundation::SaveRestoreRegistry& registry =
      NSModelFoundation::SaveRestoreRegistry::getInstance();
  // The node name of a member selects the class that the registry creates. The volumes among them
  // look up the start manikin in their constructor, so this loop has to run inside a
  // StartManikinScope.
  for (const IModelNode& member : node.getMemberNodes()) {
    std::unique_ptr<Storable> object(registry.create(member.getNodeName(), member, ""));
    // Ownership leaves `object` only after a cast has succeeded, so a member of another type is
    // still freed when the error below is thrown.
    if (auto* volume = dynamic_cast<BodyPartVolume*>(object.get())) {
      object.release();
      volumes_.emplace_back(volume);
    } else if (auto* correction = dynamic_cast<MassCorrection*>(object.get())) {
      object.release();
      correction_.reset(correction);
    } else {
      // Reached also when the registry returns no object, since both casts then give null.
      throw MassCalculationException("COGContainer", __LINE__, 3, member.getNodeName());
    }
  }
}

COGContainer::VolumeDefinition::~VolumeDefinition() = default;

Storable* COGContainer::VolumeDefinition::create(const IModelNode& node, const std::string& name) {
  return new VolumeDefinition(node, name);
}

// Writes nothing and raises no error, unlike the save of the container itself.
void COGContainer::VolumeDefinition::save(OModelNode&, OModelNode::SaveType, bool) const {}

void COGContainer::VolumeDefinition::restore(const IModelNode&) {
  throw MassCalculationException("COGContainer", __LINE__, 2, "");
}

// The move leaves the definition without volumes, so its destructor does not delete what the
// caller now owns. A second call finds nothing to hand over.
std::vector<std::unique_ptr<BodyPartVolume>> COGContainer::VolumeDefinition::takeVolumes() {
  return std::move(volumes_);
}

std::unique_ptr<MassCorrection> COGContainer::VolumeDefinition::takeMassCorrection() {
  return std::move(correction_);
}

// ------------------------------------------------------------- COGSymInfo

const BodyPoint* COGContainer::COGSymInfo::findSymmetricItem(const BodyPoint& item) const {
  // The search goes from the centre to its body part, from there to the mirror part by name, and
  // back to a centre on that part. Centres are compared by the address of their part, and the
  // first match in list order wins, so body-part centres come before the whole-body centre. Null
  // means that there is no mirror part or no centre on it.
  const SimpleBodyPart* mirror =
      container_.getManikin().findSymmetricItem<SimpleBodyPart>(item.getParent().getName());
  if (!mirror) return nullptr;
  for (const CenterOfGravity* centre : container_.centres_) {
    if (centre->getParentPtr() == mirror) return centre;
  }
  return nullptr;
}

BodyPoint* COGContainer::COGSymInfo::findSymmetricItem(BodyPoint& item) const {
  // The cast to const selects the other overload, which does the search. The const_cast only takes
  // off the const which that overload added, as the container stores pointers to non-const
  // centres.
  return const_cast<BodyPoint*>(findSymmetricItem(static_cast<const BodyPoint&>(item)));
}

NSModelFoundation::SymmetryInfo<BodyPoint>* COGContainer::COGSymInfo::clone() const {
  std::cout << "Method "
            << "COGContainer::COGSymInfo"
            << "::"
            << "clone"
            << " not yet implemented in file "
            << "cog_container.cpp"
            << ", line " << __LINE__ << std::endl;
  return nullptr;
}

// ------------------------------------------------------------ COGContainer

COGContainer::COGContainer(BasicManikin& manikin,
                           const std::vector<std::string>& mass_definition_files,
                           const std::string& measure_posture_file)
    : AttachedObject(kName, manikin),
      files_(mass_definition_files),
      posture_file_(measure_posture_file) {
  manikin.addListener(this, BasicManikin::kAnthropometryChanged);
  try {
    // The volumes and centres come first: a bad definition file then fails before the container is
    // registered on the manikin, and initRenderInfo finds the complete list of centres.
    buildBodyPartVolumes();
    manikin.registerAttachedObject(this, true);
    initRenderInfo();
    initSymmetryInfo();
  } catch (...) {
    // No destructor runs for a failed constructor: undo what it did.
    manikin.removeListener(this);
    release();
    throw;
  }
  namesChanged();
}

COGContainer::~COGContainer() {
  // The manikin is still used after this call, and the body-part centres hold a reference to it,
  // so it has to outlive the container.
  release();
  getManikin().removeListener(this);
}

// Centres go first because each body-part centre refers to its volume. The name map holds plain
// copies of the volume pointers and is only cleared. `correction_` is already empty here once the
// correction has been installed on the manikin.
void COGContainer::release() {
  for (CenterOfGravity* centre : centres_) delete centre;
  centres_.clear();
  for (BodyPartVolume* volume : volumes_) delete volume;
  volumes_.clear();
  volumes_by_name_.clear();
  correction_.reset();
}

void COGContainer::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw MassCalculationException("COGContainer", __LINE__, 1, "");
}

void COGContainer::restore(const IModelNode&) {
  throw MassCalculationException("COGContainer", __LINE__, 2, "");
}

void COGContainer::receiveMsg(const NSModelFoundation::ChangeSender&,
                              const NSModelFoundation::Change& change) {
  // Other messages are ignored, so the cached masses and local positions survive them.
  if (change.getId() == BasicManikin::kAnthropometryChanged) invalidateBodyPartCOGs();
}

// Takes over the volume. Names must be unique across all definition files, since they share one
// map; a refused duplicate is freed with the parameter when the error is thrown.
void COGContainer::addBodyPartVolume(std::unique_ptr<BodyPartVolume> volume) {
  if (!volume) return;
  if (findBodyPartVolume(volume->getName())) {
    throw MassCalculationException("COGContainer", __LINE__, 4, volume->getName());
  }
  // The map entry is made while `volume` still holds the pointer; after release() below it would
  // be null.
  volumes_by_name_[volume->getName()] = volume.get();
  volumes_.push_back(volume.release());
}

BodyPartVolume* COGContainer::findBodyPartVolume(const std::string& name) const {
  // Uses find rather than operator[], which would insert a null entry for an unknown name.
  auto it = volumes_by_name_.find(name);
  return it == volumes_by_name_.end() ? nullptr : it->second;
}

// Turns one file into volumes and centres. Creation happens under the start manikin, then the
// contents are moved out of the definition object, and each volume is added and given its centre
// before the next one is handled.
void COGContainer::readDefinitionFile(const std::string& file_name) {
  BasicManikin& manikin = getManikin();
  const std::string path =
      NSModelFoundation::PathMap::getFile("MASS_DEFINITION_PATH", "") + file_name;
  NSModelFoundation::ModelFile model(path, NSModelFoundation::ModelFile::SharedRead);
  std::unique_ptr<Storable> object;
  {
    // The volumes find the manikin through the start manikin only while
    // this file is read.  The object is created here rather than by the
    // model file, so that the volumes' own errors reach the caller.
    BodyPartVolume::StartManikinScope scope(manikin);
    const IModelNode top = model.getTopNode();
    NSModelFoundation::SaveRestoreRegistry::CreationGuard creation(&manikin, false);
    object.reset(
        NSModelFoundation::SaveRestoreRegistry::getInstance().create(top.getNodeName(), top, ""));
  }
  auto* definition = dynamic_cast<VolumeDefinition*>(object.get());
  if (!definition) {
    throw MassCalculationException("COGContainer", __LINE__, 3,
                                   object ? object->getClassNameForObject() : std::string());
  }
  // Both parts are taken out before `object` is reset, because `definition` points into that
  // object and is dangling afterwards.
  std::vector<std::unique_ptr<BodyPartVolume>> volumes = definition->takeVolumes();
  std::unique_ptr<MassCorrection> correction = definition->takeMassCorrection();
  object.reset();

  // Volumes of this file that are not yet in the container's lists are
  // freed by `volumes` when this step fails; those already added go with
  // the container's own clean-up.
  for (std::unique_ptr<BodyPartVolume>& owned : volumes) {
    try {
      // The reference is taken before the move empties `owned`. It stays valid because the volume
      // itself does not move, only its ownership. The centre below keeps this reference for its
      // whole life.
      BodyPartVolume& volume = *owned;
      addBodyPartVolume(std::move(owned));
      // The centre is named after the body part, not after the volume: a volume on a part "ABC"
      // gets "ABC-COG".
      centres_.push_back(
          new BodyPartCOG(manikin, volume, volume.getParent().getName() + "-COG", posture_file_));
    } catch (const MassCalculationException&) {
      // Errors of this family keep their own number, such as 4 for a duplicate name. The handler
      // below turns any other exception into 6.
      throw;
    } catch (...) {
      throw MassCalculationException("COGContainer", __LINE__, 6, "");
    }
  }

  // A later file's mass correction replaces an earlier one.
  if (correction) correction_ = std::move(correction);
}

void COGContainer::buildBodyPartVolumes() {
  for (const std::string& file : files_) readDefinitionFile(file);
  // Checked after all files are read, so a file that brings only a mass correction is accepted as
  // long as another one brings a volume.
  if (volumes_.empty()) throw MassCalculationException("COGContainer", __LINE__, 5, "");
  SimpleBodyPart* root = getManikin().find<SimpleBodyPart>(NSModelFoundation::kStartBodyPartName);
  if (!root) throw MassCalculationException("COGContainer", __LINE__, 13, "");
  // Added after the files are read, which keeps the body-part centres at the same index as their
  // volumes and this one at the end.
  centres_.push_back(new MainBodyCOG(getManikin(), *root, "STE-COG", posture_file_));
  // Every centre starts with nothing cached, so the first query has to compute its values.
  invalidateBodyPartCOGs();
  // Installed only once everything else is built, so that a failed
  // construction leaves the manikin's attributes as they were.
  if (correction_) {
    // The correction gets its manikin while `correction_` still owns it; release() then hands it
    // to the attribute and leaves the member null.
    correction_->setManikin(getManikin());
    getManikin().getAttrList().addAttribute(
        new MassCorrectionAttr(NSModelFoundation::kAttrMassCorrection, correction_.release(),
                               false),
        true);
  }
}

// Mass, local position and world position are dropped together, as all three depend on the body's
// dimensions. The whole-body centre is in the same list and is reset with the others. Nothing is
// recomputed here.
void COGContainer::invalidateBodyPartCOGs() {
  for (CenterOfGravity* centre : centres_) {
    centre->invalidateMass();
    centre->invalidateLocalCoords();
    centre->invalidateCoords();
  }
}

// Makes one render info for the container with one id per centre. The list is walked just once, so
// a centre added later would have no id.
void COGContainer::initRenderInfo() {
  auto* info = new NSModelFoundation::RenderInfo<Point3d>;
  addRenderInfo(*info);
  for (CenterOfGravity* centre : centres_) {
    addRenderId<Point3d>(*info, new NSModelFoundation::BPBasedPointRenderId(*centre, -1));
  }
}

void COGContainer::initSymmetryInfo() {
  using Attr = NSModelFoundation::SymmetryInfoAttr<BodyPoint>;
  // The attribute sits in the container's own list, and the COGSymInfo in it refers back to this
  // container. It reads the current list of centres at each search, so it holds no copy that could
  // go out of date.
  getAttrList().addAttribute(
      new Attr(NSModelFoundation::symmetryAttributeName<BodyPoint>(), new COGSymInfo(*this), false),
      true);
}

// --------------------------------------------------------------- iteration

COGContainer::ConstIteratorImp<BodyPoint>* COGContainer::beginBodyPoint() const {
  // Each call allocates a new iterator over the vector of centres. Adding or removing a centre
  // could invalidate iterators already handed out.
  return new CentreConstIt(centres_.begin());
}
COGContainer::IteratorImp<BodyPoint>* COGContainer::beginBodyPoint() {
  return new CentreIt(centres_.begin());
}
COGContainer::ConstIteratorImp<BodyPoint>* COGContainer::endBodyPoint() const {
  return new CentreConstIt(centres_.end());
}
COGContainer::IteratorImp<BodyPoint>* COGContainer::endBodyPoint() {
  return new CentreIt(centres_.end());
}
// Begin and end are both null iterators from here on, for degrees of freedom and for surface
// descriptions, so generic loops over the manikin's attached objects find no elements in this one.
COGContainer::ConstIteratorImp<DegreeOfFreedom>* COGContainer::beginDegreeOfFreedom() const {
  return new NullConstIt<DegreeOfFreedom>;
}
COGContainer::IteratorImp<DegreeOfFreedom>* COGContainer::beginDegreeOfFreedom() {
  return new NullIt<DegreeOfFreedom>;
}
COGContainer::ConstIteratorImp<DegreeOfFreedom>* COGContainer::endDegreeOfFreedom() const {
  return new NullConstIt<DegreeOfFreedom>;
}
COGContainer::IteratorImp<DegreeOfFreedom>* COGContainer::endDegreeOfFreedom() {
  return new NullIt<DegreeOfFreedom>;
}
COGContainer::ConstIteratorImp<SurfDescr>* COGContainer::beginSurfDescr() const {
  return new NullConstIt<SurfDescr>;
}
COGContainer::IteratorImp<SurfDescr>* COGContainer::beginSurfDescr() {
  return new NullIt<SurfDescr>;
}
COGContainer::ConstIteratorImp<SurfDescr>* COGContainer::endSurfDescr() const {
  return new NullConstIt<SurfDescr>;
}
COGContainer::IteratorImp<SurfDescr>* COGContainer::endSurfDescr() { return new NullIt<SurfDescr>; }

}  // namespace NSCommonCode
