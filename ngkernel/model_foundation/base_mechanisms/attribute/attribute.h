// Typed attributes.  Attribute<T> holds a value of type T; AttrTraits<T> says
// how the value is named, written, read and copied:
//
//   value type      element name            "Value" written as
//   int             "Attribute-int-"        decimal integer
//   bool            "Attribute-bool-"       1 or 0 (any non-zero reads true)
//   double          "Attribute-double-"     17 significant digits (exact)
//   std::string     "Attribute-string-"     the text
//   C* (storable)   "Attribute-" + C::getClassName() + "-Ptr-"
//                   the pointed object saved as the one member of the element
//
// A pointer attribute owns the pointed object: it deletes it and copies it
// through C::clone.  C needs a static getClassName, a const clone returning
// a new C*, and the Storable save/restore.
//
// Stored form (save type Member): <MAttribute-int- Value="42"><BBaseAttr
// Name="Age"/></MAttribute-int->.  A non-persistent attribute writes and
// reads nothing.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_ATTRIBUTE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_ATTRIBUTE_H

#include <list>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/base_attr.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSModelFoundation {

template <class T>
struct AttrTraits;

// Value traits: copy by value, nothing to free.
template <class T>
struct ValueAttrTraits {
  static T copy(const T& v) { return v; }
  static void destroy(T&) {}
  static T fromNode(const IModelNode& self) {
    T v{};
    AttrTraits<T>::read(self, v);
    return v;
  }
};

template <>
struct AttrTraits<int> : ValueAttrTraits<int> {
  static std::string getClassName() { return "Attribute-int-"; }
  static void write(OModelNode& self, const int& v) { self.setAttribute("Value", v); }
  static void read(const IModelNode& self, int& v) { v = self.getIntAttribute("Value"); }
};

template <>
struct AttrTraits<bool> : ValueAttrTraits<bool> {
  static std::string getClassName() { return "Attribute-bool-"; }
  static void write(OModelNode& self, const bool& v) { self.setAttribute("Value", v ? 1 : 0); }
  static void read(const IModelNode& self, bool& v) { v = self.getIntAttribute("Value") != 0; }
};

template <>
struct AttrTraits<double> : ValueAttrTraits<double> {
  static std::string getClassName() { return "Attribute-double-"; }
  static void write(OModelNode& self, const double& v) { self.setAttribute("Value", v); }
  static void read(const IModelNode& self, double& v) { v = self.getDoubleAttribute("Value"); }
};

template <>
struct AttrTraits<std::string> : ValueAttrTraits<std::string> {
  static std::string getClassName() { return "Attribute-string-"; }
  static void write(OModelNode& self, const std::string& v) { self.setAttribute("Value", v); }
  static void read(const IModelNode& self, std::string& v) { v = self.getStringAttribute("Value"); }
};

// Pointers to storable objects, owned by the attribute.
template <class C>
struct AttrTraits<C*> {
  static std::string getClassName() { return "Attribute-" + C::getClassName() + "-Ptr-"; }
  static C* copy(C* const& v) { return v ? v->clone() : nullptr; }
  static void destroy(C*& v) {
    delete v;
    v = nullptr;
  }
  static void write(OModelNode& self, C* const& v) {
    if (!v) throw ModelBaseException(__FILE__, __LINE__, 57, "");
    v->save(self, OModelNode::Member, true);
  }
  // Restores the pointed object in place from the one member element.
  static void read(const IModelNode& self, C*& v) {
    const IModelNode member = onlyMember(self);
    if (!v) throw ModelBaseException(__FILE__, __LINE__, 57, "");
    v->restore(member);
  }
  // A new object of the member element's registered class.
  static C* fromNode(const IModelNode& self) {
    const IModelNode member = onlyMember(self);
    Storable* created = SaveRestoreRegistry::getInstance().create(member.getNodeName(), member, "");
    C* object = dynamic_cast<C*>(created);
    if (!object) {
      delete created;
      throw ModelBaseException(__FILE__, __LINE__, 57, "");
    }
    return object;
  }
  static IModelNode onlyMember(const IModelNode& self) {
    const std::list<IModelNode> members = self.getMemberNodes();
    if (members.size() != 1) throw ModelBaseException(__FILE__, __LINE__, 57, "");
    return members.front();
  }
};

template <class T, class Traits = AttrTraits<T>, int N = 1>
class Attribute : public BaseAttr {
 public:
  Attribute(const std::string& name, const T& value, bool persistent = true)
      : BaseAttr(name, persistent), value_(value) {}
  // From the attribute's element: the BaseAttr part from its "BaseAttr"
  // child, then the value (the prefix is not used).
  Attribute(const IModelNode& node, const std::string& /*prefix*/)
      : BaseAttr(node.getBaseClassNode("BaseAttr")), value_(Traits::fromNode(node)) {}
  Attribute(const Attribute& other) : BaseAttr(other), value_(Traits::copy(other.value_)) {}
  Attribute& operator=(const Attribute&) = delete;
  ~Attribute() override { Traits::destroy(value_); }

  static std::string getClassName() { return Traits::getClassName(); }
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new Attribute(node, prefix);
  }

  const T& get() const { return value_; }
  T& get() { return value_; }

  BaseAttr* clone() const override { return new Attribute(*this); }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    if (!isPersistent()) return;
    OModelNode self = node.createChild(getClassName(), type);
    BaseAttr::save(self, OModelNode::BaseClass, qualified);
    Traits::write(self, value_);
  }

  void restore(const IModelNode& node) override {
    if (!isPersistent()) return;
    BaseAttr::restore(node.getBaseClassNode("BaseAttr"));
    Traits::read(node, value_);
  }

 private:
  T value_;
};

// Attributes over pointers to a class D derived from the class B of a
// pointer attribute (N = 1): the attribute derives from that base attribute,
// which holds and owns the object, and keeps a second pointer typed as D
// (set by a downcast after restoring or copying).  Traits names the base
// attribute as Traits::BaseAttribute.  Saved as an element of its own class
// name that holds the base attribute as a base-class part.
template <class D, class Traits>
class Attribute<D*, Traits, 0> : public Traits::BaseAttribute {
  using Base = typename Traits::BaseAttribute;

 public:
  Attribute(const std::string& name, D* value, bool persistent = true)
      : Base(name, value, persistent), derived_(value) {}
  Attribute(const IModelNode& node, const std::string& prefix)
      : Base(node.getBaseClassNode(Base::getClassName()), prefix),
        derived_(dynamic_cast<D*>(Base::get())) {}
  Attribute(const Attribute& other) : Base(other), derived_(dynamic_cast<D*>(Base::get())) {}
  Attribute& operator=(const Attribute&) = delete;

  static std::string getClassName() { return Traits::getClassName(); }
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new Attribute(node, prefix);
  }

  // The object typed as D; null when the held object is no D.
  D* get() const { return derived_; }

  BaseAttr* clone() const override { return new Attribute(*this); }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    if (!this->isPersistent()) return;
    OModelNode self = node.createChild(getClassName(), type);
    Base::save(self, OModelNode::BaseClass, qualified);
  }

  void restore(const IModelNode& node) override {
    if (!this->isPersistent()) return;
    Base::restore(node.getBaseClassNode(Base::getClassName()));
    derived_ = dynamic_cast<D*>(Base::get());
  }

 private:
  D* derived_;
};

using IntAttr = Attribute<int>;
using BoolAttr = Attribute<bool>;
using DoubleAttr = Attribute<double>;
using StringAttr = Attribute<std::string>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_ATTRIBUTE_H
