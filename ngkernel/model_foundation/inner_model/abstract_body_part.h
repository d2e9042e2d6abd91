// The common node type of a manikin's body-part tree: simple body parts (one
// rigid segment) and compound body parts (a named group of body parts).  It
// knows the compound that contains it and offers one uniform way to walk the
// tree: begin/end pairs for body points, simple, abstract and compound body
// parts and degrees of freedom, each backed by a virtual factory that the
// concrete node types implement, plus the filtered pairs that yield only one
// subclass of BodyPoint (joints, skeleton points, ...).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_ABSTRACT_BODY_PART_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_ABSTRACT_BODY_PART_H

#include <string>
#include <type_traits>

#include "ngkernel/model_foundation/base_mechanisms/math/coord_sys.h"
#include "ngkernel/model_foundation/inner_model/body_object.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"
#include "ngkernel/model_foundation/inner_model/virtual_iterator.h"

namespace NSModelFoundation {

class BodyPoint;
class CompoundBodyPart;
class Joint;
class SimpleBodyPart;

class AbstractBodyPart : public BodyObject {
 public:
  // "A bodypoint has been added" and "The coordinate system of a body part
  // has changed".
  static const ChangeId kBodyPointAdded;
  static const ChangeId kCoordSysChanged;
  // "A bodypoint has been removed": a simple body part lost one of its
  // points (taken out or destroyed), so indexes by name drop it.
  static const ChangeId kBodyPointRemoved;

  // Element types the unfiltered handles run over; every other subclass of
  // BodyPoint gets a filtered handle over the body points.
  template <class T>
  static constexpr bool kFiltered =
      !(std::is_same_v<T, BodyPoint> || std::is_same_v<T, SimpleBodyPart> ||
        std::is_same_v<T, AbstractBodyPart> || std::is_same_v<T, CompoundBodyPart> ||
        std::is_same_v<T, DegreeOfFreedom>);

  template <class T>
  using iterator = VirtualIterator<T, BodyPoint, kFiltered<T>>;
  template <class T>
  using const_iterator = VirtualConstIterator<T, BodyPoint, kFiltered<T>>;

  template <class T>
  using IteratorImp = typename VirtualIterator<T, BodyPoint>::IteratorImp;
  template <class T>
  using ConstIteratorImp = typename VirtualConstIterator<T, BodyPoint>::ConstIteratorImp;

  ~AbstractBodyPart() override;

  AbstractBodyPart* clone() const override = 0;

  // The body part's coordinate system.
  virtual const CoordSys& getCoordSys() const = 0;
  // Derivatives of the coordinate system by every degree of freedom of
  // `dofs`; the map belongs to the body part, which may refill it later.
  virtual const DOFMatrixMap& getCoordSysDerivatives(const DOFSet& dofs) const = 0;
  // The degrees of freedom of that type that move the body part.
  virtual const DOFSet& getInfluencingDOFs(DegreeOfFreedom::Type type) const = 0;
  // The joint at which the part starts, null where there is none.
  virtual Joint* getStartJoint() = 0;
  virtual const Joint* getStartJoint() const = 0;

  // Iterator factories; the caller owns the returned implementation.
  virtual ConstIteratorImp<BodyPoint>* beginBodyPoint() const = 0;
  virtual IteratorImp<BodyPoint>* beginBodyPoint() = 0;
  virtual ConstIteratorImp<BodyPoint>* endBodyPoint() const = 0;
  virtual IteratorImp<BodyPoint>* endBodyPoint() = 0;
  virtual ConstIteratorImp<SimpleBodyPart>* beginSimpleBodyPart() const = 0;
  virtual IteratorImp<SimpleBodyPart>* beginSimpleBodyPart() = 0;
  virtual ConstIteratorImp<SimpleBodyPart>* endSimpleBodyPart() const = 0;
  virtual IteratorImp<SimpleBodyPart>* endSimpleBodyPart() = 0;
  virtual ConstIteratorImp<AbstractBodyPart>* beginAbstractBodyPart() const = 0;
  virtual IteratorImp<AbstractBodyPart>* beginAbstractBodyPart() = 0;
  virtual ConstIteratorImp<AbstractBodyPart>* endAbstractBodyPart() const = 0;
  virtual IteratorImp<AbstractBodyPart>* endAbstractBodyPart() = 0;
  virtual ConstIteratorImp<CompoundBodyPart>* beginCompoundBodyPart() const = 0;
  virtual IteratorImp<CompoundBodyPart>* beginCompoundBodyPart() = 0;
  virtual ConstIteratorImp<CompoundBodyPart>* endCompoundBodyPart() const = 0;
  virtual IteratorImp<CompoundBodyPart>* endCompoundBodyPart() = 0;
  virtual ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const = 0;
  virtual IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() = 0;
  virtual ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const = 0;
  virtual IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() = 0;

  // Class node "AbstractBodyPart": "BodyObject" as base node (qualified
  // names) and "Parent" when there is a parent.  Pure, with a body that the
  // derived classes call.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // Reads the node back; the parent becomes the compound named by "Parent",
  // null when the attribute is missing or names no compound.
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return getClassName(); }
  static std::string getClassName() { return "AbstractBodyPart"; }

  void setParent(CompoundBodyPart& parent) { parent_ = &parent; }
  CompoundBodyPart* getParent() { return parent_; }
  const CompoundBodyPart* getParent() const { return parent_; }

  // The part on which the start joint lies, or null.
  SimpleBodyPart* getPredecessor();
  const SimpleBodyPart* getPredecessor() const;

  // Whether `part` is this part or lies inside it at any depth.
  bool isPartOf(const AbstractBodyPart& part) const;
  // Whether the point's part is this part or lies inside it.
  bool isPartOf(const BodyPoint& point) const;

  template <class T>
  iterator<T> begin() {
    if constexpr (kFiltered<T>) {
      return iterator<T>(beginBodyPoint(), endBodyPoint());
    } else {
      return iterator<T>(factory<T>(*this, true));
    }
  }
  template <class T>
  iterator<T> end() {
    if constexpr (kFiltered<T>) {
      return iterator<T>(endBodyPoint(), endBodyPoint());
    } else {
      return iterator<T>(factory<T>(*this, false));
    }
  }
  template <class T>
  const_iterator<T> begin() const {
    if constexpr (kFiltered<T>) {
      return const_iterator<T>(beginBodyPoint(), endBodyPoint());
    } else {
      return const_iterator<T>(factory<T>(*this, true));
    }
  }
  template <class T>
  const_iterator<T> end() const {
    if constexpr (kFiltered<T>) {
      return const_iterator<T>(endBodyPoint(), endBodyPoint());
    } else {
      return const_iterator<T>(factory<T>(*this, false));
    }
  }

 protected:
  // From the "AbstractBodyPart" node; the prefix is not used, so the name is
  // exactly the stored "Name".
  AbstractBodyPart(const IModelNode& node, const std::string& prefix);
  // The source's name with an empty attribute list, no parent.
  AbstractBodyPart(const AbstractBodyPart& other);
  // A part built in code.
  explicit AbstractBodyPart(const std::string& name);

 private:
  AbstractBodyPart& operator=(const AbstractBodyPart&) = delete;

  // The begin (`first`) or end factory for T of `self`, a const or a
  // non-const part.
  template <class T, class Self>
  static auto factory(Self& self, bool first) {
    if constexpr (std::is_same_v<T, BodyPoint>) {
      return first ? self.beginBodyPoint() : self.endBodyPoint();
    } else if constexpr (std::is_same_v<T, SimpleBodyPart>) {
      return first ? self.beginSimpleBodyPart() : self.endSimpleBodyPart();
    } else if constexpr (std::is_same_v<T, AbstractBodyPart>) {
      return first ? self.beginAbstractBodyPart() : self.endAbstractBodyPart();
    } else if constexpr (std::is_same_v<T, CompoundBodyPart>) {
      return first ? self.beginCompoundBodyPart() : self.endCompoundBodyPart();
    } else {
      return first ? self.beginDegreeOfFreedom() : self.endDegreeOfFreedom();
    }
  }

  CompoundBodyPart* parent_ = nullptr;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_ABSTRACT_BODY_PART_H
