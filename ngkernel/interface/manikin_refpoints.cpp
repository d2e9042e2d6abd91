// The manikin facade's reference points (created, listed, moved, deleted,
// saved and loaded with their file-name record) and the sliced-skin
// operations the flat interface needs.
#include <list>
#include <memory>

#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/ref_point/body_part_ref_point.h"
#include "ngkernel/common_code/ref_point/body_point_ref_point.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/manikin_records.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

using NSCommonCode::RefPointContainer;
using NSCommonCode::NSRefPoint::RefPoint;
using NSCommonCode::NSSkin::SlicedSkin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::SaveRestoreRegistry;

// The container restore reports skipped points with its error 13.
constexpr long kPointsSkipped = NSCommonCode::CommonCodeException::kNumberOffset + 13;

RefPointContainer& containerOf(KorvelManikin& manikin) { return *manikin.getRefPointContainer(); }

// The first attached sliced skin, or null.
SlicedSkin* slicedSkinOf(const KorvelManikin& manikin) {
  for (NSModelFoundation::AttachedObject* object : manikin.getAttachedObjects()) {
    if (auto* skin = dynamic_cast<SlicedSkin*>(object)) return skin;
  }
  return nullptr;
}

SlicedSkin& requireSlicedSkin(const KorvelManikin& manikin, InterfaceException::Errorcode code) {
  SlicedSkin* skin = slicedSkinOf(manikin);
  if (!skin) throw InterfaceException(code, "SlicedSkin not found");
  return *skin;
}

void refuseTakenName(KorvelManikin& manikin, const std::string& name) {
  for (const RefPoint* point : containerOf(manikin).getPoints()) {
    if (point->getName() == name) {
      throw InterfaceException(InterfaceException::REFPOINT_CREATION_FAILED,
                               "RefPointName already exists");
    }
  }
}

// Hands a new kernel point to the container and returns its facade.
IRefPoint enter(KorvelManikin& manikin, RefPoint* made) {
  std::unique_ptr<RefPoint> point(made);
  if (!point) {
    throw InterfaceException(InterfaceException::REFPOINT_CREATION_FAILED, "Internal Error");
  }
  containerOf(manikin).addPoint(point.get());
  return IRefPoint(point.release(), false);
}

// Replaces the reference points by those of the model file `file`; false
// when stored points were skipped for their names.
bool restoreFrom(ModelFile& file, KorvelManikin& manikin) {
  RefPointContainer& container = containerOf(manikin);
  SaveRestoreRegistry::CreationGuard scope(&manikin, false);
  const NSModelFoundation::IModelNode node = file.getTopNode();
  if (node.getNodeName() != RefPointContainer::getClassName()) {
    throw InterfaceException(InterfaceException::INVALID_REFPOINT_FILE, "Invalid RefPoint File");
  }
  try {
    container.restore(node);
  } catch (const NSModelFoundation::BaseException& e) {
    if (e.getErrorNum() != kPointsSkipped) throw;
    return false;
  }
  return true;
}

}  // namespace

IRefPoint Manikin::createRefPoint(IBodyPoint& body_point, const std::string& name) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    refuseTakenName(manikin, name);
    RefPoint* made = body_point.isValid() ? NSCommonCode::NSRefPoint::BodyPointRefPoint::create(
                                                *body_point.getObject(), name, manikin)
                                          : nullptr;
    return enter(manikin, made);
  });
}

IRefPoint Manikin::createRefPoint(BodyPart& body_part, const Point3d& point,
                                  const std::string& name, bool rigid) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    refuseTakenName(manikin, name);
    NSModelFoundation::SimpleBodyPart* part = body_part.getObject();
    RefPoint* made = nullptr;
    if (rigid) {
      if (part) made = NSCommonCode::NSRefPoint::BodyPartRefPoint::create(*part, point, name);
    } else {
      SlicedSkin& skin = requireSlicedSkin(manikin, InterfaceException::REFPOINT_CREATION_FAILED);
      made = skin.createReferencePoint(point, name, "", part, "");
    }
    return enter(manikin, made);
  });
}

std::vector<IRefPoint> Manikin::getRefPoints() const {
  return guarded([&] {
    std::vector<IRefPoint> points;
    for (RefPoint* point : containerOf(*manikin_.get()).getPoints()) {
      points.emplace_back(point, false);
    }
    return points;
  });
}

void Manikin::setRefPointsCoords(IRefPoint& ref_point, const Point3d& point) {
  guarded([&] {
    if (!ref_point.isValid()) {
      throw InterfaceException(InterfaceException::INVALID_BODYPOINT, "Invalid reference point");
    }
    ref_point.getObject()->updateConnection(point);
  });
}

void Manikin::delRefPoint(IRefPoint& ref_point) {
  guarded([&] {
    RefPoint* point = ref_point.getObject();
    if (!point) return;
    containerOf(*manikin_.get()).removePoint(point);
    delete point;
  });
}

void Manikin::saveRefPoint(const std::string& file_name) const {
  guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    ModelFile(file_name).save(containerOf(manikin), ModelFile::Automatic);
    IfUtil::registerForRefPoints(manikin, file_name);
  });
}

void Manikin::saveMemoryRefPoint(std::string& image) const {
  guarded([&] {
    std::string content;
    ModelFile(content, ModelFile::StringIO)
        .save(containerOf(*manikin_.get()), ModelFile::InProcessImage);
    image.swap(content);
  });
}

bool Manikin::loadRefPoint(const std::string& file_name) {
  return guarded([&] {
    KorvelManikin& manikin = *manikin_.get();
    ModelFile file(file_name);
    const bool complete = restoreFrom(file, manikin);
    IfUtil::registerForRefPoints(manikin, file_name);
    return complete;
  });
}

void Manikin::loadMemoryRefPoint(const std::string& image) {
  guarded([&] {
    std::string content = image;  // the model file reads from a string it may keep
    ModelFile file(content, ModelFile::StringIO);
    restoreFrom(file, *manikin_.get());
  });
}

void Manikin::setRefPointFileName(const std::string& text) {
  guarded([&] { IfUtil::registerForRefPoints(*manikin_.get(), text); });
}

void Manikin::getRefPointFileName(std::string& name, SaveState& state) const {
  guarded(
      [&] { recordState(*manikin_.get(), NSModelFoundation::kAttrRefPointFileName, name, state); });
}

std::string Manikin::findBestMatchingSkinPoint(const Point3d& location,
                                               const BodyPart* body_part) const {
  // Kernel exceptions of the search pass unchanged.
  const SlicedSkin& skin = requireSlicedSkin(*manikin_.get(), InterfaceException::NO_MAPPING);
  const NSModelFoundation::SimpleBodyPart* part = body_part ? body_part->getObject() : nullptr;
  const NSCommonCode::NSSkin::SkinSlicePoint* found =
      skin.findBestMatchingSkinPoint(location, part);
  return found ? found->getName() : std::string();
}

void Manikin::adaptSlicesToMesh(const std::vector<std::string>& excluded,
                                std::map<std::string, Point2d>& mesh_data) {
  guarded([&] {
    SlicedSkin& skin = requireSlicedSkin(*manikin_.get(), InterfaceException::NO_MAPPING);
    skin.adaptSlicesToMesh(std::list<std::string>(excluded.begin(), excluded.end()), mesh_data);
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
