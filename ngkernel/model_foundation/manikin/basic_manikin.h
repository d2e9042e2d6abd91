// The base class of every manikin.  It owns the inner model (the body-part
// tree) and the attached objects, keeps an attribute list, resolves the
// names under which the rest of the kernel reaches its elements, iterates
// over the elements of the whole manikin (inner model first, then the
// attached objects in list order) and keeps the list of active body points.
//
// Names.  An element's generic name is owner + "." + local name, the owner
// being "InnerModel" for the body-part tree and the attached object's name
// for its elements.  A name without "." is resolved through the short-name
// index (own names that occur exactly once in the manikin), then the
// user-defined names, then the mapped names (from a name-mapping file),
// again and again until a qualified name results; a name met twice on that
// way is a cycle and resolves to nothing.  Owner aliases name an attached
// object by another name.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BASIC_MANIKIN_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BASIC_MANIKIN_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

// The reference-point container lives in the common code above this
// library; the manikin hands it out by its type.
namespace NSCommonCode {
template <class P, bool Draw, bool Store>
class PointContainer;
namespace NSRefPoint {
class RefPoint;
}  // namespace NSRefPoint
}  // namespace NSCommonCode

namespace NSModelFoundation {

class BasicManikin : public ChangeListener, public ChangeSender, public Storable {
 public:
  using NameMap = std::map<std::string, std::string>;
  using AttachedObjects = std::vector<AttachedObject*>;

  static const ChangeId kPostureChanged;
  static const ChangeId kPostureLimitsChanged;
  static const ChangeId kAnthropometryChanged;
  static const ChangeId kNameChanged;
  static const ChangeId kUserDefNameChanged;
  static const ChangeId kBodyPointActivityChanged;
  static const ChangeId kAttachedObjectChanged;
  static const ChangeId kPostureModelChanged;

  // The owner part of the generic names of the body-part tree.
  static constexpr const char* kInnerModelOwner = kInnerModelName;
  // The attached object of the reference points, and the description of the
  // change by which it announces that points came or went.
  static constexpr const char* kRefPointContainerName = "RefPointContainer";
  static constexpr const char* kPointsChangedDescription = "A point has been inserted or removed";

  template <class T, bool Const>
  class ManikinIterator;
  template <class T>
  using iterator = ManikinIterator<T, false>;
  template <class T>
  using const_iterator = ManikinIterator<T, true>;

  // From the "BasicManikin" class node: "Name", the member "AttrList", the
  // member "InnerModel", the "UserDefName" members and the attached objects
  // under "AttachedObjects" (each created through the registry;
  // BasicManikinException 2 for one that is no attached object).  The
  // prefix is not used.
  BasicManikin(const IModelNode& node, const std::string& prefix);
  // The same with the given name instead of the stored one.
  BasicManikin(const std::string& name, const IModelNode& node, const std::string& prefix);
  // A manikin built in code around an inner model made of `children`.
  BasicManikin(const std::string& name, const std::string& inner_model_name,
               const CompoundBodyPart::Children& children);
  // Copies names, aliases, the inner model and every attached object (with
  // its save flag); the mapped names, the attributes and the listeners are
  // not copied.  A new manikin id.
  BasicManikin(const BasicManikin& other);
  BasicManikin& operator=(const BasicManikin&) = delete;
  // Deletes the attached objects, the last first, then the inner model.
  ~BasicManikin() override;

  virtual BasicManikin* clone() const;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "BasicManikin"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Class node "BasicManikin": "Name", the attribute list, one "UserDefName"
  // ("UserName", "GenName") per user name in name order, "AttachedObjects"
  // with every object whose save flag is clear, and the inner model.
  // BasicManikinException 3 for an attached object without save flag.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Restores inner model and attributes, reads the user names afresh and
  // restores every attached object from the first child of
  // "AttachedObjects" with its name; creates and deletes no attached object.
  void restore(const IModelNode& node) override;

  long getManikinId() const { return manikin_id_; }
  InnerModel& getInnerModel() { return *inner_model_; }
  const InnerModel& getInnerModel() const { return *inner_model_; }
  AttrList& getAttrList() { return attr_list_; }
  const AttrList& getAttrList() const { return attr_list_; }

  // ---------------------------------------------------- attached objects
  // Called by the attached object's constructor and destructor.  Removing
  // drops the owner aliases of the object's name unless another attached
  // object still has that name.
  void addAttachedObject(AttachedObject* object);
  void removeAttachedObject(AttachedObject* object);
  // Sets the save flag: true leaves the object out when the manikin is saved.
  void registerAttachedObject(AttachedObject* object, bool not_saved);
  // The first attached object with that name (an owner alias is mapped
  // first), or null.
  AttachedObject* findAttachedObject(const std::string& name);
  const AttachedObject* findAttachedObject(const std::string& name) const;
  // As findAttachedObject; BasicManikinException 1 when there is none.
  AttachedObject& findAttachedObjectRef(const std::string& name);
  const AttachedObjects& getAttachedObjects() const { return attached_; }
  // Whether the object is left out when saving; false for unknown objects.
  bool isNotSaved(const AttachedObject* object) const;
  // The reference-point container: the attached object "RefPointContainer".
  // BasicManikinException 1 (the name) without it, 3 when the object of
  // that name is of another class.  Defined with the container.
  using RefPointContainer =
      NSCommonCode::PointContainer<NSCommonCode::NSRefPoint::RefPoint, true, true>;
  RefPointContainer& getRefPointContainer();
  const RefPointContainer& getRefPointContainer() const;

  // The start body part "STE" as the Modifiable that moves the whole
  // manikin; BasicManikinException 3 without it.
  Modifiable& getRootModifiable();
  // The body points of activity 0 in iteration order (rebuilt when invalid).
  std::vector<BodyPoint*> getActiveBodyPoints();
  std::vector<const BodyPoint*> getActiveBodyPoints() const;
  void updateActiveBodyPoints() const;

  // ------------------------------------------------------------- iteration
  // T: BodyPoint, DegreeOfFreedom, SimpleBodyPart, a subclass of BodyPoint
  // (filtered), or SurfDescr (attached objects only).
  template <class T>
  iterator<T> begin() {
    return iterator<T>(*this, true);
  }
  template <class T>
  iterator<T> end() {
    return iterator<T>(*this, false);
  }
  template <class T>
  const_iterator<T> begin() const {
    return const_iterator<T>(*this, true);
  }
  template <class T>
  const_iterator<T> end() const {
    return const_iterator<T>(*this, false);
  }

  // ----------------------------------------------------------------- names
  void setOwnerAlias(const std::string& attached_object_name, const std::string& alias);
  // Owner and local name of `name` (an unqualified name resolved first).
  // BasicManikinException 1 (the name) when an unqualified name resolves to
  // nothing or runs into a cycle.
  void splitQualifiedName(const std::string& name, std::string& owner, std::string& local) const;
  // The generic name of `name`; error 1 as splitQualifiedName.
  std::string mapNameToGenName(const std::string& name) const;
  // A name under which the manikin finds `point`: its own name when that
  // resolves, else its generic name; error 3 when no owner claims it.
  std::string getGenName(const BodyPoint& point) const;
  // Every other name of the element (user-defined names, then mapped
  // names); may be empty.
  std::vector<std::string> getAllNames(const std::string& name) const;
  NameMap getUserDefNames() const { return user_names_; }
  void setUserDefName(const std::string& generic_name, const std::string& user_name);
  void removeUserDefName(const std::string& user_name);
  // Reads the "Entry" members ("GenName", "NewName") of a name-mapping
  // model file into the mapped names, emptying them first when `clear`.
  void loadNameMapping(const std::string& path, bool clear);
  const NameMap& getMappedNames() const { return mapped_names_; }
  // Makes the next unqualified lookup index the own names afresh.
  void invalidateShortNameIndex() {
    short_index_valid_ = false;
    ++structure_generation_;
  }
  // Counts the changes of what the manikin holds (body points added or
  // removed, objects attached or taken off, a restore): a cache of its
  // elements is current while the count is the one it was built at.
  unsigned long getStructureGeneration() const { return structure_generation_; }

  // ---------------------------------------------------------------- lookup
  // The element of type T named `name`, or null.  A qualified name whose
  // owner names no attached object throws BasicManikinException 1 (the
  // owner); an empty owner gives null here and error 1 in the const form.
  template <class T>
  T* find(const std::string& name) {
    return findHelper<T>(name, false);
  }
  template <class T>
  const T* find(const std::string& name) const {
    return const_cast<BasicManikin*>(this)->findHelper<T>(name, true);
  }
  // The surface description named by the local part of `name` in the
  // attached object named by its owner part; null when the name cannot be
  // split, when the owner is the inner model, or when the owner does not
  // know the local name.  BasicManikinException 3 for an owner that is no
  // attached object.  find<SurfDescr> answers through it.
  SurfDescr* findManSurf(const std::string& name) const;
  // As find; error 1 (the name) when there is no such element.
  template <class T>
  T& findRef(const std::string& name) {
    T* found = find<T>(name);
    if (!found) throwNotFound(__LINE__, name);
    return *found;
  }
  template <class T>
  const T& findRef(const std::string& name) const {
    const T* found = find<T>(name);
    if (!found) throwNotFound(__LINE__, name);
    return *found;
  }
  // The symmetry information of T kept by the owner of the named element,
  // or null; error 3 for an owner that names no attached object.
  template <class T>
  const SymmetryInfo<T>* findSymmetryInfo(const std::string& name) const;
  // The element on the other side of the body, or null; error 1 when the
  // named element does not exist.
  template <class T>
  T* findSymmetricItem(const std::string& name);
  // World position of the named body point; error 1 (empty information)
  // when the name gives no body point.
  Point3d getWorldCoordinates(const std::string& name) const;

  // ------------------------------------------------------------- changes
  // Turns changes of degrees of freedom and body points into the manikin's
  // own changes and keeps the caches right.  When the reference-point
  // container (where someone registered the manikin with it) reports that
  // points came or went, the active points are rebuilt at once and every
  // user-defined name that no longer gives a body point is removed.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;
  // "PostureModel" sends kPostureModelChanged; other names nothing.
  void notifyAttributeChanged(const std::string& attribute_name);

 protected:
  // Listens to the owners of the degrees of freedom while someone listens
  // to the matching manikin change.
  void registrationChanged(const std::set<Change>& before, const std::set<Change>& after) override;

 private:
  template <class T>
  T* findHelper(const std::string& name, bool const_form);
  [[noreturn]] static void throwNotFound(int line, const std::string& name);
  [[noreturn]] static void throwInconsistent(int line);

  bool isRefPointChange(const ChangeSender& sender, const Change& change) const;
  void removeDanglingUserDefNames();
  void commonConstruct(const IModelNode& node);
  void readUserDefNames(const IModelNode& node);
  void listenToInnerModel();
  // The generic name (with ".") of `name`; false when an unqualified name
  // is unknown or runs into a cycle (`unknown`, when given, gets the name
  // that failed).  Lookups that answer null use it without an exception.
  bool tryResolve(const std::string& name, std::string& generic, std::string* unknown) const;
  bool trySplit(const std::string& name, std::string& owner, std::string& local) const;
  // A qualified name whose owner (or owner alias) is an object with display
  // names, translated by that object into its generic form; any other name,
  // and one the object cannot translate, unchanged.
  std::string translateQualified(const std::string& name) const;
  void buildShortNameIndex() const;
  std::string mapOwnerAlias(const std::string& owner) const;

  AttachedObjects attached_;
  std::map<const AttachedObject*, bool> save_flags_;
  NameMap user_names_;
  NameMap mapped_names_;
  mutable bool short_index_valid_ = false;
  unsigned long structure_generation_ = 0;
  mutable unsigned long short_index_renames_ = 0;
  mutable NameMap short_index_;
  NameMap owner_aliases_;
  mutable std::vector<BodyPoint*> active_points_;
  mutable bool active_points_valid_ = false;
  AttrList attr_list_;
  std::unique_ptr<InnerModel> inner_model_;
  bool being_destroyed_ = false;
  long manikin_id_ = 0;
};

// ------------------------------------------------------------ iteration

// Runs over the elements of T of the inner model, then over those of every
// attached object in list order, skipping empty ranges.
template <class T, bool Const>
class BasicManikin::ManikinIterator {
  static constexpr bool kHasInner = !std::is_same_v<T, SurfDescr>;
  using Manikin = std::conditional_t<Const, const BasicManikin, BasicManikin>;
  using Ref = std::conditional_t<Const, const T&, T&>;
  using InnerHandle = std::conditional_t<
      kHasInner,
      std::conditional_t<Const, AbstractBodyPart::const_iterator<T>, AbstractBodyPart::iterator<T>>,
      int>;
  using AttachedHandle =
      std::conditional_t<Const, AttachedObject::const_iterator<T>, AttachedObject::iterator<T>>;

 public:
  ManikinIterator(Manikin& manikin, bool at_begin) : manikin_(&manikin) {
    pos_ = manikin.attached_.size();
    if (!at_begin) return;
    if constexpr (kHasInner) {
      InnerHandle first = manikin.getInnerModel().template begin<T>();
      InnerHandle last = manikin.getInnerModel().template end<T>();
      if (first != last) {
        in_inner_ = true;
        inner_ = first;
        inner_end_ = last;
        return;
      }
    }
    seekAttached(0);
  }

  Ref operator*() const {
    if constexpr (kHasInner) {
      if (in_inner_) return *inner_;
    }
    return *attached_;
  }
  auto operator->() const { return &**this; }

  ManikinIterator& operator++() {
    if constexpr (kHasInner) {
      if (in_inner_) {
        ++inner_;
        if (inner_ == inner_end_) {
          in_inner_ = false;
          seekAttached(0);
        }
        return *this;
      }
    }
    ++attached_;
    if (attached_ == attached_end_) seekAttached(pos_ + 1);
    return *this;
  }

  bool operator==(const ManikinIterator& other) const {
    if (in_inner_ != other.in_inner_) return false;
    if constexpr (kHasInner) {
      if (in_inner_) return inner_ == other.inner_;
    }
    if (pos_ != other.pos_) return false;
    return pos_ >= manikin_->attached_.size() || attached_ == other.attached_;
  }
  bool operator!=(const ManikinIterator& other) const { return !(*this == other); }

 private:
  // The first attached object from `from` on whose range is not empty, at
  // its begin; the end when there is none.
  void seekAttached(std::size_t from) {
    const AttachedObjects& list = manikin_->attached_;
    for (pos_ = from; pos_ < list.size(); ++pos_) {
      std::conditional_t<Const, const AttachedObject&, AttachedObject&> object = *list[pos_];
      AttachedHandle first = object.template begin<T>();
      AttachedHandle last = object.template end<T>();
      if (first != last) {
        attached_ = first;
        attached_end_ = last;
        return;
      }
    }
  }

  Manikin* manikin_;
  bool in_inner_ = false;
  InnerHandle inner_{};
  InnerHandle inner_end_{};
  std::size_t pos_ = 0;
  AttachedHandle attached_;
  AttachedHandle attached_end_;
};

// --------------------------------------------------------------- lookup

template <class T>
T* BasicManikin::findHelper(const std::string& name, bool const_form) {
  if constexpr (std::is_same_v<T, SurfDescr>) {
    return findManSurf(name);
  } else if constexpr (std::is_base_of_v<AttachedObject, T>) {
    if (!name.empty()) return dynamic_cast<T*>(findAttachedObject(name));
    for (AttachedObject* object : attached_) {
      if (T* typed = dynamic_cast<T*>(object)) return typed;
    }
    return nullptr;
  } else {
    std::string owner, local;
    if (!trySplit(name, owner, local)) return nullptr;
    if (owner == kInnerModelOwner) return inner_model_->find<T>(local);
    if (owner.empty() && !const_form) return nullptr;
    AttachedObject* object = findAttachedObject(owner);
    if (!object) throwNotFound(__LINE__, owner);
    return object->find<T>(local);
  }
}

template <class T>
const SymmetryInfo<T>* BasicManikin::findSymmetryInfo(const std::string& name) const {
  std::string owner, local;
  if (!trySplit(name, owner, local)) return nullptr;
  const AttrList* list = nullptr;
  if (owner == kInnerModelOwner) {
    list = &inner_model_->getAttrList();
  } else {
    const AttachedObject* object = findAttachedObject(owner);
    if (!object) throwInconsistent(__LINE__);
    list = &object->getAttrList();
  }
  const auto* attribute =
      dynamic_cast<const SymmetryInfoAttr<T>*>(list->findAttribute(symmetryAttributeName<T>()));
  return attribute ? attribute->get() : nullptr;
}

template <class T>
T* BasicManikin::findSymmetricItem(const std::string& name) {
  T& item = findRef<T>(name);
  if (const SymmetryInfo<T>* info = findSymmetryInfo<T>(name)) {
    return info->findSymmetricItem(item);
  }
  if constexpr (std::is_same_v<T, SimpleBodyPart>) {
    AbstractBodyPart& part = findRef<AbstractBodyPart>(name);
    if (const SymmetryInfo<AbstractBodyPart>* info = findSymmetryInfo<AbstractBodyPart>(name)) {
      return dynamic_cast<SimpleBodyPart*>(info->findSymmetricItem(part));
    }
  }
  return nullptr;
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BASIC_MANIKIN_H
