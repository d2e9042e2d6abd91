// An inner node of a manikin's body-part tree: a named group of body parts
// (an arm, the whole body).  It owns its children (simple and compound body
// parts, in model-file order); its coordinate system, influencing degrees of
// freedom and start joint are those of its first child.  It walks the tree
// depth first, saves and restores the subtree, and passes the change
// messages of the parts below it on to its own listeners with itself as the
// sender.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_COMPOUND_BODY_PART_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_COMPOUND_BODY_PART_H

#include <set>
#include <string>
#include <vector>

#include <boost/iterator/indirect_iterator.hpp>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/inner_model/abstract_body_part.h"

namespace NSModelFoundation {

class CompoundBodyPart : public AbstractBodyPart, public ChangeListener {
 public:
  using Children = std::vector<AbstractBodyPart*>;
  using IndirectIterator = boost::indirect_iterator<Children::iterator>;
  using IndirectConstIterator =
      boost::indirect_iterator<Children::const_iterator, const AbstractBodyPart>;

  // Builds the subtree: one child per member node, created through the
  // registry.  A member that is no body part, and a compound without any
  // child, throw InnerModelException 3.
  CompoundBodyPart(const IModelNode& node, const std::string& prefix);
  // A compound built in code; takes ownership of the children (at least
  // one) and becomes their parent.
  CompoundBodyPart(const std::string& name, const Children& children);
  // Deep copy; listener registrations are not copied.  Made in a creation
  // scope of its own unless the caller has one open, so that the copied
  // parts hang on the copied joints.
  CompoundBodyPart(const CompoundBodyPart& other);
  ~CompoundBodyPart() override;

  CompoundBodyPart* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "CompoundBodyPart"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "CompoundBodyPart": the AbstractBodyPart base node, then one
  // member per child in order.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Restores each child from the first member node that carries its name;
  // creates and deletes nothing.
  void restore(const IModelNode& node) override;

  const CoordSys& getCoordSys() const override;
  const DOFMatrixMap& getCoordSysDerivatives(const DOFSet& dofs) const override;
  const DOFSet& getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  Joint* getStartJoint() override;
  const Joint* getStartJoint() const override;

  IndirectIterator beginChildren() { return IndirectIterator(children_.begin()); }
  IndirectIterator endChildren() { return IndirectIterator(children_.end()); }
  IndirectConstIterator beginChildren() const { return IndirectConstIterator(children_.begin()); }
  IndirectConstIterator endChildren() const { return IndirectConstIterator(children_.end()); }
  const Children& getChildren() const { return children_; }

  // Relays a change of a part below to this compound's listeners.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;

  ConstIteratorImp<BodyPoint>* beginBodyPoint() const override;
  IteratorImp<BodyPoint>* beginBodyPoint() override;
  ConstIteratorImp<BodyPoint>* endBodyPoint() const override;
  IteratorImp<BodyPoint>* endBodyPoint() override;
  ConstIteratorImp<SimpleBodyPart>* beginSimpleBodyPart() const override;
  IteratorImp<SimpleBodyPart>* beginSimpleBodyPart() override;
  ConstIteratorImp<SimpleBodyPart>* endSimpleBodyPart() const override;
  IteratorImp<SimpleBodyPart>* endSimpleBodyPart() override;
  ConstIteratorImp<AbstractBodyPart>* beginAbstractBodyPart() const override;
  IteratorImp<AbstractBodyPart>* beginAbstractBodyPart() override;
  ConstIteratorImp<AbstractBodyPart>* endAbstractBodyPart() const override;
  IteratorImp<AbstractBodyPart>* endAbstractBodyPart() override;
  ConstIteratorImp<CompoundBodyPart>* beginCompoundBodyPart() const override;
  IteratorImp<CompoundBodyPart>* beginCompoundBodyPart() override;
  ConstIteratorImp<CompoundBodyPart>* endCompoundBodyPart() const override;
  IteratorImp<CompoundBodyPart>* endCompoundBodyPart() override;
  ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const override;
  IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() override;
  ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const override;
  IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() override;

 protected:
  // Registers this compound at every child for the changes that gained
  // listeners here and removes it for those that lost them.
  void registrationChanged(const std::set<Change>& before, const std::set<Change>& after) override;

 private:
  CompoundBodyPart& operator=(const CompoundBodyPart&) = delete;
  void deleteChildren();

  Children children_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_COMPOUND_BODY_PART_H
