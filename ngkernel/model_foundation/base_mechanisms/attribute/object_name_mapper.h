// Translation of the names that stored objects use for a manikin's body parts
// and points into names that the manikin knows.
//
// ObjectNameMapper maps every name to itself; AttachedObjectNameMapper
// qualifies unqualified names with the name of an attached object, so that
// "Grip" inside an object called Tool resolves to the manikin's "Tool.Grip".
// find and findRef look the mapped name up in the manikin and fall back to
// the name as given; surface descriptions are looked up under the mapped
// name only.
//
// The mappers are written over the manikin type (and the attached-object
// type) so that the body model's classes instantiate them; the kernel uses
// ObjectNameMapper and AttachedObjectNameMapper over BasicManikin and
// AttachedObject.  The manikin type needs the member templates find<T>(name)
// (null when unknown) and findRef<T>(name) (throws when unknown); the
// attached-object type needs getName().
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_OBJECT_NAME_MAPPER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_OBJECT_NAME_MAPPER_H

#include <string>
#include <type_traits>

namespace NSModelFoundation {

class AttachedObject;
class BasicManikin;
class SurfDescr;

template <class Manikin>
class BasicObjectNameMapper {
 public:
  explicit BasicObjectNameMapper(Manikin& manikin) : manikin_(&manikin) {}
  BasicObjectNameMapper(const BasicObjectNameMapper&) = default;
  BasicObjectNameMapper& operator=(const BasicObjectNameMapper&) = default;
  virtual ~BasicObjectNameMapper() = default;

  // The name unchanged.
  virtual std::string mapName(const std::string& name) const { return name; }
  // A new copy of the same kind, owned by the caller.
  virtual BasicObjectNameMapper* clone() const { return new BasicObjectNameMapper(*this); }

  // The manikin's T named mapName(name); failing that, the one named `name`;
  // null when neither exists.
  template <class T>
  T* find(const std::string& name) const {
    if constexpr (std::is_same_v<T, SurfDescr>) return manikin_->template find<T>(mapName(name));
    if (T* found = manikin_->template find<T>(mapName(name))) return found;
    return manikin_->template find<T>(name);
  }
  // As find; when neither name is known, the manikin's own findRef of the
  // unmapped name raises its error.
  template <class T>
  T& findRef(const std::string& name) const {
    if (T* found = manikin_->template find<T>(mapName(name))) return *found;
    return manikin_->template findRef<T>(name);
  }

  Manikin& getManikin() const { return *manikin_; }

 private:
  Manikin* manikin_;
};

template <class Manikin, class Attached>
class BasicAttachedObjectNameMapper : public BasicObjectNameMapper<Manikin> {
 public:
  BasicAttachedObjectNameMapper(Manikin& manikin, const Attached& object)
      : BasicObjectNameMapper<Manikin>(manikin), object_(&object) {}

  // A name without "." becomes the attached object's name, ".", name; a
  // qualified name stays.
  std::string mapName(const std::string& name) const override {
    if (name.find('.') != std::string::npos) return name;
    return object_->getName() + "." + name;
  }
  BasicAttachedObjectNameMapper* clone() const override {
    return new BasicAttachedObjectNameMapper(*this);
  }

 private:
  const Attached* object_;
};

using ObjectNameMapper = BasicObjectNameMapper<BasicManikin>;
using AttachedObjectNameMapper = BasicAttachedObjectNameMapper<BasicManikin, AttachedObject>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_OBJECT_NAME_MAPPER_H
