#include "ngkernel/flat_interface/kvs_man.h"

#include <algorithm>
#include <cstdint>

#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

namespace {

Manikin checked(Manikin manikin) {
  if (!manikin.isValid()) KVS_RAISE("KvsMan", InterfaceException::CREATING_MANIKIN);
  return manikin;
}

// Whether the mask asks for a row of class `c`, given whether shoes are
// worn.
bool wanted(int mask, int c, bool shoes) {
  return (mask & c & ~KvsMan::EC_SHOE) != 0 && (!(c & KvsMan::EC_SHOE) || shoes);
}

// The class of an element that stands in neither table by name but is a
// sliced skin or a shoe by kind (the installation names them freely); 0
// for any other.
int classByKind(const IRenderable& renderable) {
  auto* object = renderable.getObject();
  if (dynamic_cast<NSKorvel::Shoe*>(object)) return KvsMan::EC_SHOE | KvsMan::EC_SLICED_SKIN;
  if (dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) return KvsMan::EC_SLICED_SKIN;
  return 0;
}

}  // namespace

KvsMan::KvsMan(const std::string& name, const std::string& gender)
    : manikin_(checked(KorvelFactory::getInstance()->createManikin(name, gender))) {
  try {
    buildElementTables();
  } catch (...) {
    manikin_.destroy();
    throw;
  }
}

KvsMan::KvsMan(const std::string& model_text)
    : manikin_(checked(KorvelFactory::getInstance()->createManikinFromText(model_text, ""))) {
  try {
    buildElementTables();
  } catch (...) {
    manikin_.destroy();
    throw;
  }
}

KvsMan::~KvsMan() {
  stopWatching();
  if (manikin_.isValid()) manikin_.destroy();
}

void KvsMan::Watch::receiveMsg(const NSModelFoundation::ChangeSender& sender,
                               const NSModelFoundation::Change& change) {
  if (change == NSModelFoundation::ChangeSender::kObjectDestroyed) {
    auto& watched = owner_.watched_;
    watched.erase(std::remove(watched.begin(), watched.end(), &sender), watched.end());
  }
  owner_.index_valid_ = false;
}

void KvsMan::watch(NSModelFoundation::ChangeSender& sender,
                   const NSModelFoundation::Change& change) {
  sender.addListener(&watch_, change);
  if (std::find(watched_.begin(), watched_.end(), &sender) == watched_.end()) {
    sender.addListener(&watch_, NSModelFoundation::ChangeSender::kObjectDestroyed);
    watched_.push_back(&sender);
  }
}

void KvsMan::stopWatching() {
  for (NSModelFoundation::ChangeSender* sender : watched_) sender->removeListener(&watch_);
  watched_.clear();
}

void KvsMan::rebuildIndex() {
  stopWatching();
  points_.clear();
  Manikin manikin = getManikin();
  NSKorvel::KorvelManikin& kernel = *manikin.getObject();
  watch(kernel, NSModelFoundation::BasicManikin::kAttachedObjectChanged);
  std::vector<std::string> objects;
  for (NSModelFoundation::AttachedObject* object : kernel.getAttachedObjects()) {
    objects.push_back(object->getName());
    if (const NSModelFoundation::ChangeId* id = object->getPointsChangedId()) watch(*object, *id);
  }
  std::vector<NSKorvel::NSInterface::IBodyPoint> points;
  manikin.getListOfSkeletonPoints(objects, points);
  for (const auto& point : points) {
    points_.emplace(static_cast<long>(reinterpret_cast<std::intptr_t>(point.getObject())),
                    point.getObject());
  }
  index_valid_ = true;
}

NSModelFoundation::BodyPoint* KvsMan::findBodyPoint(long id) {
  if (id == 0) return nullptr;
  if (!index_valid_) rebuildIndex();
  auto it = points_.find(id);
  return it == points_.end() ? nullptr : it->second;
}

Manikin KvsMan::getManikin() const {
  if (!manikin_.isValid()) KVS_RAISE("KvsMan", InterfaceException::NO_ACTIVE_MANIKIN);
  return manikin_;
}

std::string KvsMan::getName() const { return getManikin().getName(); }

void KvsMan::buildElementTables() {
  common_elements_ = {{"InnerModel", EC_INNER_MODEL},
                      {"HPointContainer", EC_INNER_MODEL},
                      {"RefPointContainer", EC_SLICED_SKIN | EC_PRESENTATION},
                      {"TamberPointContainer", 0},
                      {"COGContainer", 0}};
  for (const std::string& g : NSKorvel::NSInterface::Manikin::getListOfGenders()) {
    auto& table = gender_elements_[g];
    for (const std::string& s : NSKorvel::NSInterface::Manikin::getListOfShoeModels(g)) {
      table[g + "LeftShoe" + s] = EC_SHOE | EC_SLICED_SKIN;
      table[g + "RightShoe" + s] = EC_SHOE | EC_SLICED_SKIN;
      table[g + "NiceLeftShoe" + s] = EC_SHOE | EC_PRESENTATION;
      table[g + "NiceRightShoe" + s] = EC_SHOE | EC_PRESENTATION;
    }
    table[g + "NiceSkin"] = EC_PRESENTATION;
    table[g + "Bones"] = EC_BONES;
    table[g + "SlicedSkin"] = EC_SLICED_SKIN;
  }
}

bool KvsMan::wearsShoes() { return !manikin_.getShoeModel().empty(); }

std::vector<std::string> KvsMan::getElementNames(int mask) {
  Manikin manikin = getManikin();
  const bool shoes = wearsShoes();
  std::vector<IRenderable> renderables;
  manikin.getListOfRenderables(renderables);
  const auto gender_table = gender_elements_.find(manikin.getGender());
  if (gender_table == gender_elements_.end()) {
    KVS_RAISE("KvsMan", InterfaceException::MANIKIN_ATTRIBUTE_MISSING);
  }
  std::vector<std::string> names;
  for (const IRenderable& renderable : renderables) {
    const std::string name = renderable.getName();
    const auto common = common_elements_.find(name);
    if (common != common_elements_.end()) {
      if (wanted(mask, common->second, shoes)) names.push_back(name);
      continue;
    }
    const auto row = gender_table->second.find(name);
    if (row != gender_table->second.end()) {
      if ((row->second & EC_SHOE) && (mask & EC_REQ_NO_SHOES)) continue;
      if (wanted(mask, row->second, shoes)) names.push_back(name);
      continue;
    }
    if (const int c = classByKind(renderable)) {
      if ((c & EC_SHOE) && (mask & EC_REQ_NO_SHOES)) continue;
      if (wanted(mask, c, shoes)) names.push_back(name);
      continue;
    }
    if (mask & EC_REQ_UNLISTED) names.push_back(name);
  }
  return names;
}

void KvsMan::preloadRenderables(int mask) {
  Manikin manikin = getManikin();
  const bool shoes = wearsShoes();
  for (const auto& [name, c] : common_elements_) {
    if (wanted(mask, c, shoes)) manikin.findRenderable(name);
  }
  for (const auto& [name, c] : gender_elements_[manikin.getGender()]) {
    if (wanted(mask, c, shoes)) manikin.findRenderable(name);
  }
}

std::vector<BodyPart> KvsMan::getAllSuccessors(const BodyPart& part) const {
  std::vector<BodyPart> parts{part};
  const std::vector<BodyPart> successors = part.getSuccessors();
  parts.insert(parts.end(), successors.begin(), successors.end());
  return parts;
}

std::vector<BodyPart> KvsMan::getChainOfBodyParts(BodyPart& from, BodyPart& to) const {
  std::vector<BodyPart> up{from};
  if (from == to) return up;
  for (BodyPart p = from.getPredecessor(); p.isValid(); p = p.getPredecessor()) {
    up.push_back(p);
    if (p == to) return up;
  }
  std::vector<BodyPart> down{to};
  for (BodyPart p = to.getPredecessor(); p.isValid(); p = p.getPredecessor()) {
    down.push_back(p);
    if (p == from) {
      std::reverse(down.begin(), down.end());
      return down;
    }
  }
  // Both walks end at the root: drop the common tail, then join the two
  // branches over their nearest common ancestor.
  bool common_root = false;
  while (!up.empty() && !down.empty() && up.back() == down.back()) {
    up.pop_back();
    down.pop_back();
    common_root = true;
  }
  if (!common_root) return {};  // parts of different trees
  up.push_back(up.back().getPredecessor());
  up.insert(up.end(), down.rbegin(), down.rend());
  return up;
}

void KvsMan::setLinkChain(long joint_id, long body_point_id, const std::string& name) {
  link_joint_id_ = joint_id;
  link_body_point_id_ = body_point_id;
  link_name_ = name;
}
