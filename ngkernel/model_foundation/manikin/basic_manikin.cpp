#include "ngkernel/model_foundation/manikin/basic_manikin.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSModelFoundation {

const ChangeId BasicManikin::kPostureChanged("The posture has changed");
const ChangeId BasicManikin::kPostureLimitsChanged("The posture limits have changed");
const ChangeId BasicManikin::kAnthropometryChanged("The anthropometry has changed");
const ChangeId BasicManikin::kNameChanged(
    "A name has changed or a named object has been added or removed");
const ChangeId BasicManikin::kUserDefNameChanged("A user-defined name has changed");
const ChangeId BasicManikin::kBodyPointActivityChanged("The activity of a bodypoint has changed");
const ChangeId BasicManikin::kAttachedObjectChanged("An attached object has been added or removed");
const ChangeId BasicManikin::kPostureModelChanged("The posture model has changed");

namespace {

const RegisterStorable kRegisterBasicManikin("BasicManikin", &BasicManikin::create,
                                             typeid(BasicManikin));

// Ids come from one counter for the process and are never reused.
long nextManikinId() {
  static std::atomic<long> counter{1};
  return counter++;
}

const std::set<Change> kNameChanges{BasicManikin::kNameChanged, BasicManikin::kUserDefNameChanged};
const std::set<Change> kObjectChanges{BasicManikin::kNameChanged,
                                      BasicManikin::kAttachedObjectChanged};

}  // namespace

// ------------------------------------------------------------- construction

BasicManikin::BasicManikin(const IModelNode& node, const std::string& prefix)
    : BasicManikin(node.getStringAttribute("Name"), node, prefix) {}

BasicManikin::BasicManikin(const std::string& name, const IModelNode& node,
                           const std::string& /*prefix*/)
    : Storable(name, ""),
      attr_list_(node.getMemberNode("AttrList"), ""),
      inner_model_(new InnerModel(node.getMemberNode(kInnerModelName), "")) {
  commonConstruct(node);
}

BasicManikin::BasicManikin(const std::string& name, const std::string& inner_model_name,
                           const CompoundBodyPart::Children& children)
    : Storable(name, ""), inner_model_(new InnerModel(inner_model_name, children)) {
  listenToInnerModel();
  manikin_id_ = nextManikinId();
}

BasicManikin::BasicManikin(const BasicManikin& other)
    : ChangeListener(other),
      ChangeSender(other),
      Storable(other),
      user_names_(other.user_names_),
      short_index_valid_(other.short_index_valid_),
      short_index_renames_(other.short_index_renames_),
      short_index_(other.short_index_),
      owner_aliases_(other.owner_aliases_) {
  // The copied tree and attached objects find their links and this manikin
  // by name in a creation scope of their own, where this manikin is entered
  // as well (and not the source with its equal names).
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  SaveRestoreRegistry::CreationGuard scope(nullptr, false);
  registry.deregisterStorable(this);
  registry.registerStorable(this);
  try {
    inner_model_.reset(new InnerModel(*other.inner_model_));
    for (AttachedObject* source : other.attached_) {
      auto flag = other.save_flags_.find(source);
      if (flag == other.save_flags_.end()) throwInconsistent(__LINE__);
      AttachedObject* copy = source->clone();
      // An object that cannot be copied (the centre-of-gravity container)
      // is left out rather than kept as an empty entry.
      if (!copy) continue;
      attached_.push_back(copy);
      save_flags_[copy] = flag->second;
    }
  } catch (...) {
    being_destroyed_ = true;
    while (!attached_.empty()) delete attached_.back();
    throw;
  }
  listenToInnerModel();
  manikin_id_ = nextManikinId();
}

BasicManikin::~BasicManikin() {
  being_destroyed_ = true;
  // Each attached object removes itself from the list.
  while (!attached_.empty()) {
    AttachedObject* last = attached_.back();
    delete last;
    if (!attached_.empty() && attached_.back() == last) attached_.pop_back();
  }
  // The manikin may listen to every body point and degree-of-freedom owner
  // of the tree; none of them may call it while it goes.
  if (!inner_model_) return;
  for (auto it = inner_model_->begin<BodyPoint>(); it != inner_model_->end<BodyPoint>(); ++it)
    it->removeListener(this);
  for (auto it = inner_model_->begin<SimpleBodyPart>(); it != inner_model_->end<SimpleBodyPart>();
       ++it)
    it->removeListener(this);
  inner_model_->removeListener(this);
  inner_model_.reset();
}

BasicManikin* BasicManikin::clone() const { return new BasicManikin(*this); }

Storable* BasicManikin::create(const IModelNode& node, const std::string& prefix) {
  return new BasicManikin(node, prefix);
}

void BasicManikin::commonConstruct(const IModelNode& node) {
  readUserDefNames(node);
  listenToInnerModel();
  try {
    // The attached objects find this manikin as the registry's current one.
    SaveRestoreRegistry::CreationGuard scope(this, true);
    for (const IModelNode& child : node.getMemberNode("AttachedObjects").getMemberNodes()) {
      Storable* created = SaveRestoreRegistry::getInstance().create(child.getNodeName(), child, "");
      if (!dynamic_cast<AttachedObject*>(created)) {
        delete created;
        throw BasicManikinException("BasicManikin", __LINE__,
                                    BasicManikinException::WRONG_OBJECT_KIND, "");
      }
    }
  } catch (...) {
    being_destroyed_ = true;
    while (!attached_.empty()) delete attached_.back();
    inner_model_->removeListener(this);
    throw;
  }
  manikin_id_ = nextManikinId();
}

void BasicManikin::readUserDefNames(const IModelNode& node) {
  for (const IModelNode& entry : node.getMemberNodes("UserDefName")) {
    user_names_[entry.getStringAttribute("UserName")] = entry.getStringAttribute("GenName");
  }
}

// Body points added below the inner model or taken out of it change the own
// names and the active points.
void BasicManikin::listenToInnerModel() {
  inner_model_->addListenerForChanges(
      this, {AbstractBodyPart::kBodyPointAdded, AbstractBodyPart::kBodyPointRemoved});
}

// -------------------------------------------------------------- persistence

void BasicManikin::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("BasicManikin", type);
  own.setAttribute("Name", getName());
  attr_list_.save(own, OModelNode::Member, true);
  for (const auto& entry : user_names_) {
    OModelNode name = own.createChild("UserDefName", OModelNode::Member);
    name.setAttribute("UserName", entry.first);
    name.setAttribute("GenName", entry.second);
  }
  OModelNode objects = own.createChild("AttachedObjects", OModelNode::Member);
  for (const AttachedObject* object : attached_) {
    auto flag = save_flags_.find(object);
    if (flag == save_flags_.end()) throwInconsistent(__LINE__);
    if (!flag->second) object->save(objects, OModelNode::Member, true);
  }
  inner_model_->save(own, OModelNode::Member, true);
}

void BasicManikin::restore(const IModelNode& node) {
  inner_model_->restore(node.getMemberNode(kInnerModelName));
  attr_list_.restore(node.getMemberNode("AttrList"));
  short_index_valid_ = false;
  ++structure_generation_;
  active_points_valid_ = false;
  user_names_.clear();
  readUserDefNames(node);
  const std::list<IModelNode> children = node.getMemberNode("AttachedObjects").getMemberNodes();
  SaveRestoreRegistry::CreationGuard scope(this, true);
  for (AttachedObject* object : AttachedObjects(attached_)) {
    for (const IModelNode& child : children) {
      if (child.getEntityName() == object->getName()) {
        object->restore(child);
        break;
      }
    }
  }
}

// --------------------------------------------------------- attached objects

void BasicManikin::addAttachedObject(AttachedObject* object) {
  notifyListeners(kObjectChanges);
  short_index_valid_ = false;
  ++structure_generation_;
  active_points_valid_ = false;
  save_flags_[object] = false;
  attached_.push_back(object);
}

void BasicManikin::removeAttachedObject(AttachedObject* object) {
  attached_.erase(std::remove(attached_.begin(), attached_.end(), object), attached_.end());
  save_flags_.erase(object);
  // Aliases of an owner that has gone would send its display names to
  // nothing; another object of the same name (a copy) keeps them.
  const std::string& name = object->getName();
  const bool named = std::any_of(attached_.begin(), attached_.end(),
                                 [&name](const AttachedObject* a) { return a->getName() == name; });
  if (!named) {
    for (auto it = owner_aliases_.begin(); it != owner_aliases_.end();) {
      it = it->second == name ? owner_aliases_.erase(it) : std::next(it);
    }
  }
  short_index_valid_ = false;
  ++structure_generation_;
  active_points_valid_ = false;
  if (!being_destroyed_) notifyListeners(kObjectChanges);
}

void BasicManikin::registerAttachedObject(AttachedObject* object, bool not_saved) {
  save_flags_[object] = not_saved;
}

bool BasicManikin::isNotSaved(const AttachedObject* object) const {
  auto flag = save_flags_.find(object);
  return flag != save_flags_.end() && flag->second;
}

std::string BasicManikin::mapOwnerAlias(const std::string& owner) const {
  auto alias = owner_aliases_.find(owner);
  return alias == owner_aliases_.end() ? owner : alias->second;
}

AttachedObject* BasicManikin::findAttachedObject(const std::string& name) {
  const std::string real = mapOwnerAlias(name);
  for (AttachedObject* object : attached_) {
    if (object->getName() == real) return object;
  }
  return nullptr;
}

const AttachedObject* BasicManikin::findAttachedObject(const std::string& name) const {
  return const_cast<BasicManikin*>(this)->findAttachedObject(name);
}

AttachedObject& BasicManikin::findAttachedObjectRef(const std::string& name) {
  AttachedObject* object = findAttachedObject(name);
  if (!object) throwNotFound(__LINE__, name);
  return *object;
}

Modifiable& BasicManikin::getRootModifiable() {
  SimpleBodyPart* ste = inner_model_->find<SimpleBodyPart>(kStartBodyPartName);
  if (!ste) throwInconsistent(__LINE__);
  return *ste;
}

std::vector<BodyPoint*> BasicManikin::getActiveBodyPoints() {
  if (!active_points_valid_) updateActiveBodyPoints();
  return active_points_;
}

std::vector<const BodyPoint*> BasicManikin::getActiveBodyPoints() const {
  if (!active_points_valid_) updateActiveBodyPoints();
  return std::vector<const BodyPoint*>(active_points_.begin(), active_points_.end());
}

void BasicManikin::updateActiveBodyPoints() const {
  active_points_.clear();
  BasicManikin& self = const_cast<BasicManikin&>(*this);
  for (auto it = self.begin<BodyPoint>(), stop = self.end<BodyPoint>(); it != stop; ++it) {
    BodyPoint& point = *it;
    if (point.getActivity() == BodyPoint::kActive) active_points_.push_back(&point);
    point.addListener(&self, BodyPoint::kActivationChanged);
  }
  active_points_valid_ = true;
}

// -------------------------------------------------------------------- names

void BasicManikin::throwNotFound(int line, const std::string& name) {
  throw BasicManikinException("BasicManikin", line, BasicManikinException::NAME_NOT_FOUND, name);
}

void BasicManikin::throwInconsistent(int line) {
  throw BasicManikinException("BasicManikin", line, BasicManikinException::INCONSISTENT_DATA, "");
}

void BasicManikin::setOwnerAlias(const std::string& attached_object_name,
                                 const std::string& alias) {
  owner_aliases_[alias] = attached_object_name;
}

void BasicManikin::buildShortNameIndex() const {
  short_index_.clear();
  const std::string owner = std::string(kInnerModelOwner) + Storable::getNameSeparator();
  InnerModel& model = *inner_model_;
  for (auto it = model.begin<SimpleBodyPart>(); it != model.end<SimpleBodyPart>(); ++it)
    short_index_[it->getName()] = owner + it->getName();
  for (auto it = model.begin<CompoundBodyPart>(); it != model.end<CompoundBodyPart>(); ++it)
    short_index_[it->getName()] = owner + it->getName();
  for (auto it = model.begin<BodyPoint>(); it != model.end<BodyPoint>(); ++it)
    short_index_[it->getName()] = owner + it->getName();
  for (auto it = model.begin<DegreeOfFreedom>(); it != model.end<DegreeOfFreedom>(); ++it)
    short_index_[it->getName()] = owner + it->getName();
  // A name of an attached object that is already indexed is ambiguous and
  // leaves the index.
  auto enter = [this](const std::string& own, const std::string& generic) {
    auto known = short_index_.find(own);
    if (known != short_index_.end()) {
      short_index_.erase(known);
    } else {
      short_index_[own] = generic;
    }
  };
  for (AttachedObject* object : attached_) {
    // Elements of objects with display names are named through them.
    if (object->translatesNames()) continue;
    const std::string prefix = object->getName() + Storable::getNameSeparator();
    for (auto it = object->begin<BodyPoint>(); it != object->end<BodyPoint>(); ++it)
      enter(it->getName(), prefix + it->getName());
    for (auto it = object->begin<DegreeOfFreedom>(); it != object->end<DegreeOfFreedom>(); ++it)
      enter(it->getName(), prefix + it->getName());
    for (auto it = object->begin<SurfDescr>(); it != object->end<SurfDescr>(); ++it) {
      const std::string local = BodyObject::localName(it->getName());
      enter(local, prefix + local);
    }
  }
  short_index_valid_ = true;
  short_index_renames_ = Storable::getRenameCount();
}

std::string BasicManikin::translateQualified(const std::string& name) const {
  const std::string owner = name.substr(0, name.find(Storable::getNameSeparator()));
  const AttachedObject* object = findAttachedObject(owner);
  if (!object || !object->translatesNames()) return name;
  try {
    return object->mapNewNameToGenName(name);
  } catch (const std::exception&) {
    return name;  // a name the object does not translate stays as written
  }
}

bool BasicManikin::tryResolve(const std::string& name, std::string& generic,
                              std::string* unknown) const {
  generic = name;
  if (name.find(Storable::getNameSeparator()) != std::string::npos) {
    generic = translateQualified(name);
    return true;
  }
  // A rename anywhere may have changed an own name.
  if (!short_index_valid_ || short_index_renames_ != Storable::getRenameCount()) {
    buildShortNameIndex();
  }
  std::set<std::string> seen;  // filled only once a name leads to another
  for (int step = 0; generic.find(Storable::getNameSeparator()) == std::string::npos; ++step) {
    // User-defined or mapped names that lead back to a name already met
    // would be followed for ever.
    if (step > 0) {
      if (seen.empty()) seen.insert(name);
      if (!seen.insert(generic).second) {
        if (unknown) *unknown = name;
        return false;
      }
    }
    const NameMap* maps[] = {&short_index_, &user_names_, &mapped_names_};
    const std::string* next = nullptr;
    for (const NameMap* map : maps) {
      auto hit = map->find(generic);
      if (hit != map->end()) {
        next = &hit->second;
        break;
      }
    }
    if (!next) {
      if (unknown) *unknown = generic;
      return false;
    }
    generic = *next;
  }
  return true;
}

SurfDescr* BasicManikin::findManSurf(const std::string& name) const {
  std::string owner, local;
  if (!trySplit(name, owner, local) || owner == kInnerModelOwner) return nullptr;
  const AttachedObject* object = findAttachedObject(owner);
  if (!object) throwInconsistent(__LINE__);
  return const_cast<SurfDescr*>(object->find<SurfDescr>(local));
}

bool BasicManikin::trySplit(const std::string& name, std::string& owner, std::string& local) const {
  std::string generic;
  if (!tryResolve(name, generic, nullptr)) return false;
  const std::string::size_type dot = generic.find(Storable::getNameSeparator());
  owner = generic.substr(0, dot);
  local = generic.substr(dot + 1);
  return true;
}

void BasicManikin::splitQualifiedName(const std::string& name, std::string& owner,
                                      std::string& local) const {
  if (!trySplit(name, owner, local)) mapNameToGenName(name);  // throws the error
}

std::string BasicManikin::mapNameToGenName(const std::string& name) const {
  std::string generic, unknown;
  if (!tryResolve(name, generic, &unknown)) throwNotFound(__LINE__, unknown);
  return generic;
}

std::string BasicManikin::getGenName(const BodyPoint& point) const {
  const std::string& name = point.getName();
  std::string generic;
  if (tryResolve(name, generic, nullptr)) return name;
  if (inner_model_->find<BodyPoint>(name) == &point) {
    return std::string(kInnerModelOwner) + Storable::getNameSeparator() + name;
  }
  for (const AttachedObject* object : attached_) {
    if (object->find<BodyPoint>(name) == &point) {
      return object->getName() + Storable::getNameSeparator() + name;
    }
  }
  throwInconsistent(__LINE__);
}

std::vector<std::string> BasicManikin::getAllNames(const std::string& name) const {
  std::string owner, local, generic;
  if (trySplit(name, owner, local)) {
    generic = owner + Storable::getNameSeparator() + local;
  } else {
    local = generic = name;
  }
  std::vector<std::string> result;
  if (local != generic) {
    const AttachedObject* object = findAttachedObject(owner);
    if (object && object->translatesNames()) {
      try {
        std::string display = object->mapGenNameToNewName(generic);
        if (!display.empty()) result.push_back(display);
      } catch (const std::exception&) {
        // no display name for it
      }
    }
  }
  for (const NameMap* map : {&user_names_, &mapped_names_}) {
    for (const auto& entry : *map) {
      if (entry.second == local || entry.second == generic) result.push_back(entry.first);
    }
  }
  return result;
}

void BasicManikin::setUserDefName(const std::string& generic_name, const std::string& user_name) {
  user_names_[user_name] = generic_name;
  notifyListeners(kNameChanges);
}

void BasicManikin::removeUserDefName(const std::string& user_name) {
  user_names_.erase(user_name);
  notifyListeners(kNameChanges);
}

void BasicManikin::loadNameMapping(const std::string& path, bool clear) {
  ModelFile file(path, ModelFile::SharedRead);
  const IModelNode top = file.getTopNode();
  if (clear) mapped_names_.clear();
  for (const IModelNode& entry : top.getMemberNodes("Entry")) {
    mapped_names_[entry.getStringAttribute("NewName")] = entry.getStringAttribute("GenName");
  }
  notifyListeners(kNameChanged);
}

Point3d BasicManikin::getWorldCoordinates(const std::string& name) const {
  const BodyPoint* point = find<BodyPoint>(name);
  if (!point) throwNotFound(__LINE__, "");
  return point->getWorldCoordinates();
}

// ------------------------------------------------------------------ changes

// The reference-point container: the attached object of that name, whose
// point-container change carries this description.
bool BasicManikin::isRefPointChange(const ChangeSender& sender, const Change& change) const {
  const auto* object = dynamic_cast<const AttachedObject*>(&sender);
  return object && object->getName() == kRefPointContainerName &&
         change.getId().getDescription() == kPointsChangedDescription &&
         findAttachedObject(kRefPointContainerName) == object;
}

void BasicManikin::removeDanglingUserDefNames() {
  std::vector<std::string> dangling;
  for (const auto& entry : user_names_) {
    if (!findHelper<BodyPoint>(entry.first, false)) dangling.push_back(entry.first);
  }
  for (const std::string& user_name : dangling) removeUserDefName(user_name);
}

void BasicManikin::receiveMsg(const ChangeSender& sender, const Change& change) {
  // The points of the attached objects report their end while the manikin
  // deletes them.
  if (being_destroyed_) return;
  const ChangeId& id = change.getId();
  if (id == DegreeOfFreedom::kPostureModified) {
    notifyListeners(kPostureChanged);
  } else if (id == DegreeOfFreedom::kAnthropometryModified) {
    notifyListeners(kAnthropometryChanged);
  } else if (id == DegreeOfFreedom::kLimitsModified) {
    notifyListeners(kPostureLimitsChanged);
  } else if (id == BodyPoint::kActivationChanged) {
    active_points_valid_ = false;
    notifyListeners(kBodyPointActivityChanged);
  } else if (id == AbstractBodyPart::kBodyPointAdded || id == AbstractBodyPart::kBodyPointRemoved) {
    short_index_valid_ = false;
    ++structure_generation_;
    active_points_valid_ = false;
    notifyListeners(kNameChanged);
  } else if (isRefPointChange(sender, change)) {
    // Reference points came or went: user names of vanished points go.
    updateActiveBodyPoints();
    removeDanglingUserDefNames();
  }
}

void BasicManikin::notifyAttributeChanged(const std::string& attribute_name) {
  if (attribute_name == "PostureModel") notifyListeners(kPostureModelChanged);
}

void BasicManikin::registrationChanged(const std::set<Change>& before,
                                       const std::set<Change>& after) {
  if (being_destroyed_) return;
  auto gained = [&](const ChangeId& id) { return !before.count(id) && after.count(id); };
  auto lost = [&](const ChangeId& id) { return before.count(id) && !after.count(id); };
  const bool anthro_on = gained(kAnthropometryChanged), anthro_off = lost(kAnthropometryChanged);
  const bool posture_on = gained(kPostureChanged), posture_off = lost(kPostureChanged);
  const bool limits_on = gained(kPostureLimitsChanged), limits_off = lost(kPostureLimitsChanged);
  if (anthro_on || anthro_off || posture_on || posture_off || limits_on || limits_off) {
    // The degrees of freedom of one owner come one after the other: its
    // registrations are changed once, at its first degree of freedom of each
    // kind (a repeated registration or removal would change nothing).
    const Modifiable* last_modifiable = nullptr;
    ChangeSender* owner = nullptr;
    bool posture_done = false, anthro_done = false;
    for (auto it = begin<DegreeOfFreedom>(), stop = end<DegreeOfFreedom>(); it != stop; ++it) {
      if (it->getOwner() != last_modifiable || !last_modifiable) {
        last_modifiable = it->getOwner();
        owner = dynamic_cast<ChangeSender*>(it->getOwner());
        posture_done = anthro_done = false;
      }
      if (!owner) continue;
      if (it->getType() == DegreeOfFreedom::kPosture) {
        if (posture_done) continue;
        posture_done = true;
        if (posture_on) {
          owner->addListener(this, DegreeOfFreedom::kPostureModified);
        } else if (posture_off) {
          owner->removeListenerForChanges(this, {DegreeOfFreedom::kPostureModified});
        }
        if (limits_on) {
          owner->addListener(this, DegreeOfFreedom::kLimitsModified);
        } else if (limits_off) {
          owner->removeListenerForChanges(this, {DegreeOfFreedom::kLimitsModified});
        }
      } else if (it->getType() == DegreeOfFreedom::kAnthropometry) {
        if (anthro_done) continue;
        anthro_done = true;
        if (anthro_on) {
          owner->addListener(this, DegreeOfFreedom::kAnthropometryModified);
        } else if (anthro_off) {
          owner->removeListenerForChanges(this, {DegreeOfFreedom::kAnthropometryModified});
        }
      }
    }
  } else if (gained(kBodyPointActivityChanged)) {
    for (auto it = begin<BodyPoint>(), stop = end<BodyPoint>(); it != stop; ++it) {
      it->addListener(this, BodyPoint::kActivationChanged);
    }
  }
}

}  // namespace NSModelFoundation
