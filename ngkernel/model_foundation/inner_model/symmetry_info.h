// The left/right mirror relation of one kind of manikin element (degrees of
// freedom, body points, body parts): for an element on one side of the body
// it gives the corresponding element on the other side.  Objects that know
// the relation (the inner model) publish one instance per element kind in
// their attribute list, under the name that attributeName() gives; the
// attribute owns the instance.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SYMMETRY_INFO_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SYMMETRY_INFO_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"

namespace NSModelFoundation {

class AbstractBodyPart;
class BodyPoint;
class DegreeOfFreedom;
class SimpleBodyPart;

// The class name of an element kind, as the symmetry information names it.
template <class T>
struct SymmetryElementName;
template <>
struct SymmetryElementName<DegreeOfFreedom> {
  static std::string get() { return "DegreeOfFreedom"; }
};
template <>
struct SymmetryElementName<BodyPoint> {
  static std::string get() { return "BodyPoint"; }
};
template <>
struct SymmetryElementName<AbstractBodyPart> {
  static std::string get() { return "AbstractBodyPart"; }
};
template <>
struct SymmetryElementName<SimpleBodyPart> {
  static std::string get() { return "SimpleBodyPart"; }
};

template <class T>
class SymmetryInfo {
 public:
  virtual ~SymmetryInfo() = default;
  // The mirror element, or null.
  virtual T* findSymmetricItem(T& item) const = 0;
  virtual const T* findSymmetricItem(const T& item) const = 0;
  // A new copy owned by the caller (null where copying is not provided).
  virtual SymmetryInfo* clone() const = 0;

  static std::string getClassName() {
    return "SymmetryInfo-" + SymmetryElementName<T>::get() + "-";
  }
};

// Degrees of freedom also tell whether their range runs the other way on the
// mirror side.
template <>
class SymmetryInfo<DegreeOfFreedom> {
 public:
  virtual ~SymmetryInfo() = default;
  virtual DegreeOfFreedom* findSymmetricItem(DegreeOfFreedom& item) const = 0;
  virtual const DegreeOfFreedom* findSymmetricItem(const DegreeOfFreedom& item) const = 0;
  virtual bool isRangeInvertedForSymmetricItem(const DegreeOfFreedom& item) const = 0;
  virtual SymmetryInfo* clone() const = 0;

  static std::string getClassName() { return "SymmetryInfo-DegreeOfFreedom-"; }
};

// Attribute values of symmetry information: owned, copied with clone, never
// written to or read from a model file.
template <class T>
struct SymmetryInfoAttrTraits {
  using Info = SymmetryInfo<T>;
  static std::string getClassName() { return "Attribute-" + Info::getClassName() + "-Ptr-"; }
  static Info* copy(Info* const& v) { return v ? v->clone() : nullptr; }
  static void destroy(Info*& v) {
    delete v;
    v = nullptr;
  }
  static void write(OModelNode&, Info* const&) {}
  static void read(const IModelNode&, Info*&) {}
  static Info* fromNode(const IModelNode&) { return nullptr; }
};

template <class T>
using SymmetryInfoAttr = Attribute<SymmetryInfo<T>*, SymmetryInfoAttrTraits<T>>;

// The name under which an object keeps the symmetry information of T.
template <class T>
std::string symmetryAttributeName() {
  return SymmetryInfoAttrTraits<T>::getClassName();
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SYMMETRY_INFO_H
