/*
 * Builds, copies, stores and walks an inner node of the body-part tree. Constructors fill the
 * child list and refuse an empty one, and the forwards to the first child and the leaf iterators
 * rely on that. Registrations travel down from a compound to its children, and their messages come
 * back up through receiveMsg. The begin and end factories hand out heap-allocated iterators that
 * keep raw pointers into the child lists, so the tree must outlive a walk. The leaf walk is also
 * the base for walking body points and degrees of freedom.
 */
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_member.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

namespace {

// Static initialisation registers the factory under the same name that save() gives its node, so a
// nested compound can be created from its member node.
const RegisterStorable kRegisterCompoundBodyPart("CompoundBodyPart", &CompoundBodyPart::create,
                                                 typeid(CompoundBodyPart));

using Children = CompoundBodyPart::Children;

// The const-ness of an iteration: Const selects the const element types and
// the ConstIteratorImp interfaces.
template <bool Const>
struct Access {
  template <class T>
  using Ref = std::conditional_t<Const, const T, T>;
  // The iterator classes derive from this interface, so one template body serves both the const
  // and the non-const factories.
  template <class T>
  using Imp = std::conditional_t<Const, AbstractBodyPart::ConstIteratorImp<T>,
                                 AbstractBodyPart::IteratorImp<T>>;
  template <class T>
  using Handle =
      std::conditional_t<Const, AbstractBodyPart::const_iterator<T>, AbstractBodyPart::iterator<T>>;
};

// A position in some compound's children.
struct Position {
  // Positions are equal only within the same child vector. Index 1 of one compound never equals
  // index 1 of another, even if both hold equally named parts.
  const Children* children;
  size_t index;
  // The vector holds non-const pointers, so even through a const vector the part comes back
  // mutable; the Ref type of the iterator puts const back where it is wanted.
  AbstractBodyPart* get() const { return (*children)[index]; }
  bool atEnd() const { return index >= children->size(); }
  bool operator==(const Position& o) const { return children == o.children && index == o.index; }
};

// Null for a leaf, which is how the iterators tell leaves from inner nodes.
const CompoundBodyPart* asCompound(const AbstractBodyPart* part) {
  return dynamic_cast<const CompoundBodyPart*>(part);
}

// Simple body parts, depth first, left to right.
template <bool Const>
class SBPIterator : public Access<Const>::template Imp<SimpleBodyPart> {
  using Imp = typename Access<Const>::template Imp<SimpleBodyPart>;
  using Simple = typename Access<Const>::template Ref<SimpleBodyPart>;

 public:
  // The end iterator is the index one past the root's last child with an empty stack, exactly the
  // state a finished walk reaches. Begin and end must therefore come from the same root.
  SBPIterator(const CompoundBodyPart& root, bool first)
      : pos_{&root.getChildren(), first ? 0 : root.getChildren().size()} {
    if (first) descend();
  }
  // Whatever is not a compound counts as a leaf here; a leaf that is not a SimpleBodyPart makes
  // the reference cast throw std::bad_cast. Must not be called at the end.
  Simple& operator*() const override { return dynamic_cast<Simple&>(*pos_.get()); }
  // With root children A and c, and A holding a and b, the walk starts at a with the root's index
  // 0 on the stack. One step gives b; the next runs off A, pops index 0, raises it to 1 and gives
  // c; the last leaves index 2 with an empty stack, the end.
  void operator++() override {
    ++pos_.index;
    // A loop, because the last leaf of a subtree can close several levels at once. The root's
    // position has nothing below it on the stack, so it stays past its last child and marks the
    // end.
    while (!stack_.empty() && pos_.atEnd()) {
      pos_ = stack_.front();
      stack_.pop_front();
      ++pos_.index;
    }
    // The sibling reached may itself be a compound, so go down to its first leaf.
    if (!atEnd()) descend();
  }
  Imp* clone() const override { return new SBPIterator(*this); }
  bool operator==(const Imp& other) const override {
    const auto* o = dynamic_cast<const SBPIterator*>(&other);
    return o && o->pos_ == pos_ && o->stack_ == stack_;
  }
  bool operator!=(const Imp& other) const { return !(*this == other); }
  bool atEnd() const { return stack_.empty() && pos_.atEnd(); }

 private:
  void descend() {
    // Each compound passed is remembered at its own index, not the next one; operator++ raises
    // that index after popping it. Since compounds have children, the descent finishes on a leaf.
    while (!pos_.atEnd()) {
      const CompoundBodyPart* compound = asCompound(pos_.get());
      if (!compound) return;
      stack_.push_front(pos_);
      pos_ = Position{&compound->getChildren(), 0};
    }
  }

  Position pos_;
  // Positions of the enclosing compounds, innermost first; the current leaf is in pos_ and not in
  // here.
  std::list<Position> stack_;
};

// Compound body parts, depth first, the root first.
template <bool Const>
class CBPIterator : public Access<Const>::template Imp<CompoundBodyPart> {
  using Imp = typename Access<Const>::template Imp<CompoundBodyPart>;
  using Compound = typename Access<Const>::template Ref<CompoundBodyPart>;

 public:
  // A null argument makes the end iterator. It carries no root, so the ends of all walks compare
  // equal.
  CBPIterator(const CompoundBodyPart* current) : current_(current) {}
  Compound& operator*() const override { return const_cast<CompoundBodyPart&>(*currentElement()); }
  // Children come before siblings. For a root with children a, C1 and C3, where C1 holds b and C2,
  // and C2 and C3 hold only leaves, the order is root, C1, C2, C3. Leaving C2 pops its index 1 in
  // C1, finds nothing at 2, then pops C1's index 1 in the root and finds C3 at 2.
  void operator++() override {
    const CompoundBodyPart* current = currentElement();
    // At the end there is no current element, so a further step changes nothing.
    if (!current) return;
    if (pushCompound(Position{&current->getChildren(), 0})) return;
    while (!stack_.empty()) {
      Position popped = stack_.front();
      stack_.pop_front();
      ++popped.index;
      if (pushCompound(popped)) return;
    }
    // The stack is also empty while the walk stands on the root; clearing current_ is what tells
    // the end from the beginning.
    current_ = nullptr;
  }
  Imp* clone() const override { return new CBPIterator(*this); }
  bool operator==(const Imp& other) const override {
    const auto* o = dynamic_cast<const CBPIterator*>(&other);
    return o && o->stack_ == stack_ && o->current_ == current_;
  }
  bool operator!=(const Imp& other) const { return !(*this == other); }

 private:
  const CompoundBodyPart* currentElement() const {
    return stack_.empty() ? current_ : asCompound(stack_.front().get());
  }
  // Pushes the first compound at or after `from` among its siblings.
  bool pushCompound(Position from) {
    for (; !from.atEnd(); ++from.index) {
      if (asCompound(from.get())) {
        stack_.push_front(from);
        return true;
      }
    }
    return false;
  }

  std::list<Position> stack_;
  // The root during the whole walk and null at the end; once the stack has entries, its front
  // names the current compound.
  const CompoundBodyPart* current_;
};

// All body parts, depth first, the root first.
template <bool Const>
class ABPIterator : public Access<Const>::template Imp<AbstractBodyPart> {
  using Imp = typename Access<Const>::template Imp<AbstractBodyPart>;
  using Part = typename Access<Const>::template Ref<AbstractBodyPart>;
  using Entry = std::pair<AbstractBodyPart*, size_t>;

 public:
  // A null root leaves the stack empty, which is the end state.
  ABPIterator(const CompoundBodyPart* root) {
    if (root) stack_.emplace_front(const_cast<CompoundBodyPart*>(root), 0);
  }
  Part& operator*() const override { return *stack_.front().first; }
  // For a root with children A and b, where A holds a1 and a2, the order is root, A, a1, a2, b.
  // Leaving a2 pops index 1; A has no child 2, so A is popped with its index 0 and the root's
  // child 1, b, follows.
  void operator++() override {
    if (stack_.empty()) return;
    const CompoundBodyPart* compound = asCompound(stack_.front().first);
    if (compound && !compound->getChildren().empty()) {
      stack_.emplace_front(compound->getChildren().front(), 0);
      return;
    }
    size_t index = stack_.front().second;
    stack_.pop_front();
    while (!stack_.empty()) {
      // Each entry below the front is the parent of the one above it, so this cast cannot give
      // null.
      const Children& siblings = asCompound(stack_.front().first)->getChildren();
      if (index + 1 < siblings.size()) {
        stack_.emplace_front(siblings[index + 1], index + 1);
        return;
      }
      // This level is used up; go on with the parent's own index among its siblings. The root's
      // index 0 is never used, because popping the root empties the stack.
      index = stack_.front().second;
      stack_.pop_front();
    }
  }
  Imp* clone() const override { return new ABPIterator(*this); }
  bool operator==(const Imp& other) const override {
    const auto* o = dynamic_cast<const ABPIterator*>(&other);
    return o && o->stack_ == stack_;
  }
  bool operator!=(const Imp& other) const { return !(*this == other); }

 private:
  // The path from the current part (front) to the root (back), each with its index among its
  // siblings, so that the next sibling is found without a search.
  std::list<Entry> stack_;
};

// The body points or degrees of freedom of the simple body parts below a
// compound, leaf by leaf in leaf order.
template <bool Const, class T>
class ObjectIterator : public Access<Const>::template Imp<T> {
  using Imp = typename Access<Const>::template Imp<T>;
  using Elem = typename Access<Const>::template Ref<T>;
  using Handle = typename Access<Const>::template Handle<T>;
  using Simple = typename Access<Const>::template Ref<SimpleBodyPart>;

 public:
  // inner_ is initialised from the first leaf even for an end iterator, which needs a tree with at
  // least one leaf; equality ignores that value at the end.
  ObjectIterator(const CompoundBodyPart& root, bool first)
      : leaf_(root, first), inner_((*SBPIterator<Const>(root, true)).template begin<T>()) {
    if (first) enterLeaf();
  }
  Elem& operator*() const override { return *inner_; }
  // With leaves of 2, 0 and 1 elements, the step from the second element passes over the empty
  // leaf to the single element of the third.
  void operator++() override {
    if (leaf_.atEnd()) return;
    ++inner_;
    if (inner_ == inner_end_) {
      ++leaf_;
      enterLeaf();
    }
  }
  Imp* clone() const override { return new ObjectIterator(*this); }
  bool operator==(const Imp& other) const override {
    const auto* o = dynamic_cast<const ObjectIterator*>(&other);
    if (!o || !(o->leaf_ == leaf_)) return false;
    // At the end inner_ still holds a leftover from some leaf, so it must not take part in the
    // comparison.
    return leaf_.atEnd() || o->inner_ == inner_;
  }

 private:
  // Moves to the first leaf from the current one on that has elements, at
  // its first element; the leaf's end is kept for the steps over it.
  void enterLeaf() {
    while (!leaf_.atEnd()) {
      Simple& leaf = *leaf_;
      Handle first = leaf.template begin<T>();
      Handle last = leaf.template end<T>();
      if (first != last) {
        inner_ = std::move(first);
        inner_end_ = std::move(last);
        return;
      }
      ++leaf_;
    }
  }

  SBPIterator<Const> leaf_;
  Handle inner_;
  Handle inner_end_;  // the current leaf's end; empty at the end
};

}  // namespace

// ---------------------------------------------------------------- construction

CompoundBodyPart::CompoundBodyPart(const IModelNode& node, const std::string& /*prefix*/)
    : AbstractBodyPart(node.getBaseClassNode("AbstractBodyPart"), "") {
  // The destructor does not run for an object whose constructor throws, so the children made so
  // far are deleted in the handler.
  try {
    for (const IModelNode& member : node.getMemberNodes()) {
      children_.push_back(createBodyMember<AbstractBodyPart>(member, "CompoundBodyPart").release());
    }
    // Coordinate system, degrees of freedom and start joint come from the
    // first child: a compound without children is no body part.
    if (children_.empty()) {
      throw InnerModelException("CompoundBodyPart", __LINE__,
                                InnerModelException::NOT_A_BODY_ELEMENT, getName());
    }
  } catch (...) {
    deleteChildren();
    throw;
  }
}

// Only the pointers are copied; the parts themselves are taken over, so the caller must not delete
// them or give them to a second compound.
CompoundBodyPart::CompoundBodyPart(const std::string& name, const Children& children)
    : AbstractBodyPart(name), children_(children) {
  if (children_.empty()) {
    throw InnerModelException("CompoundBodyPart", __LINE__, InnerModelException::NOT_A_BODY_ELEMENT,
                              name);
  }
  for (AbstractBodyPart* child : children_) child->setParent(*this);
}

// The copied parts find their start joints by name.  In a creation scope of
// their own (when the caller has none open), where the copy is entered as
// well, they find the copied joints; among the source's equal names they
// would hang on the source's joints and take those joints' successor links
// away from the source's parts.
CompoundBodyPart::CompoundBodyPart(const CompoundBodyPart& other)
    : AbstractBodyPart(other), ChangeListener(other) {
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  // Opened before any child is cloned. Compounds further down run this same constructor while it
  // is open and so share it, letting a joint copied in one branch be found from another.
  SaveRestoreRegistry::CreationGuard scope(nullptr, false);
  // The base class was constructed before the guard, so the copy is taken out and entered again
  // with the scope in force.
  registry.deregisterStorable(this);
  registry.registerStorable(this);
  try {
    // children_ starts empty and receives only clones, so the cleanup below never touches the
    // source's parts.
    for (const AbstractBodyPart* child : other.children_) {
      AbstractBodyPart* copy = child->clone();
      copy->setParent(*this);
      children_.push_back(copy);
    }
  } catch (...) {
    deleteChildren();
    throw;
  }
}

// Runs while the object is still a complete listener, before its base classes are destroyed, so
// the children can still deregister it.
CompoundBodyPart::~CompoundBodyPart() { deleteChildren(); }

void CompoundBodyPart::deleteChildren() {
  // Unregister first, so that the children's destruction messages are not
  // relayed as if they came from this compound.
  for (AbstractBodyPart* child : children_) {
    child->removeListener(this);
    delete child;
  }
  children_.clear();
}

CompoundBodyPart* CompoundBodyPart::clone() const { return new CompoundBodyPart(*this); }

Storable* CompoundBodyPart::create(const IModelNode& node, const std::string& prefix) {
  return new CompoundBodyPart(node, prefix);
}

// ---------------------------------------------------------------- persistence

void CompoundBodyPart::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("CompoundBodyPart", type);
  AbstractBodyPart::save(own, OModelNode::BaseClass, true);
  // The order matters: on reading back, the first member becomes the child that supplies the
  // coordinate system and start joint.
  for (const AbstractBodyPart* child : children_) child->save(own, OModelNode::Member, true);
}

// A child without a member of its name keeps its present state, and members without a matching
// child are ignored. Two children of equal name both read the first such member.
void CompoundBodyPart::restore(const IModelNode& node) {
  AbstractBodyPart::restore(node.getBaseClassNode("AbstractBodyPart"));
  const std::list<IModelNode> members = node.getMemberNodes();
  for (AbstractBodyPart* child : children_) {
    for (const IModelNode& member : members) {
      if (member.getEntityName() == child->getName()) {
        child->restore(member);
        break;
      }
    }
  }
}

// ------------------------------------------------------------------ forwards

const CoordSys& CompoundBodyPart::getCoordSys() const { return children_.front()->getCoordSys(); }

const DOFMatrixMap& CompoundBodyPart::getCoordSysDerivatives(const DOFSet& dofs) const {
  return children_.front()->getCoordSysDerivatives(dofs);
}

const DOFSet& CompoundBodyPart::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  return children_.front()->getInfluencingDOFs(type);
}

Joint* CompoundBodyPart::getStartJoint() { return children_.front()->getStartJoint(); }

const Joint* CompoundBodyPart::getStartJoint() const {
  // The stored pointer is non-const even in a const method; the cast selects the const overload.
  return static_cast<const AbstractBodyPart*>(children_.front())->getStartJoint();
}

// --------------------------------------------------------------- relaying

void CompoundBodyPart::registrationChanged(const std::set<Change>& before,
                                           const std::set<Change>& after) {
  // Both sets are ordered, as set_difference requires. With before {A, B} and after {B, C}, added
  // is {C} and removed is {A}; B stays registered untouched.
  std::set<Change> added, removed;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::inserter(added, added.end()));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::inserter(removed, removed.end()));
  for (AbstractBodyPart* child : children_) {
    if (!added.empty()) child->addListenerForChanges(this, added);
    if (!removed.empty()) child->removeListenerForChanges(this, removed);
  }
}

// The original sender is dropped, so listeners see this compound instead. Each enclosing compound
// that is registered here repeats the step, carrying the message up level by level.
void CompoundBodyPart::receiveMsg(const ChangeSender&, const Change& change) {
  if (hasListeners()) sendMsg(change);
}

// ---------------------------------------------------------------- factories

CompoundBodyPart::ConstIteratorImp<BodyPoint>* CompoundBodyPart::beginBodyPoint() const {
  // If no leaf has a body point, the search runs to the last leaf and the result already equals
  // endBodyPoint().
  return new ObjectIterator<true, BodyPoint>(*this, true);
}
CompoundBodyPart::IteratorImp<BodyPoint>* CompoundBodyPart::beginBodyPoint() {
  return new ObjectIterator<false, BodyPoint>(*this, true);
}
CompoundBodyPart::ConstIteratorImp<BodyPoint>* CompoundBodyPart::endBodyPoint() const {
  return new ObjectIterator<true, BodyPoint>(*this, false);
}
CompoundBodyPart::IteratorImp<BodyPoint>* CompoundBodyPart::endBodyPoint() {
  return new ObjectIterator<false, BodyPoint>(*this, false);
}
CompoundBodyPart::ConstIteratorImp<DegreeOfFreedom>* CompoundBodyPart::beginDegreeOfFreedom()
    const {
  return new ObjectIterator<true, DegreeOfFreedom>(*this, true);
}
CompoundBodyPart::IteratorImp<DegreeOfFreedom>* CompoundBodyPart::beginDegreeOfFreedom() {
  return new ObjectIterator<false, DegreeOfFreedom>(*this, true);
}
CompoundBodyPart::ConstIteratorImp<DegreeOfFreedom>* CompoundBodyPart::endDegreeOfFreedom() const {
  return new ObjectIterator<true, DegreeOfFreedom>(*this, false);
}
CompoundBodyPart::IteratorImp<DegreeOfFreedom>* CompoundBodyPart::endDegreeOfFreedom() {
  return new ObjectIterator<false, DegreeOfFreedom>(*this, false);
}
CompoundBodyPart::ConstIteratorImp<SimpleBodyPart>* CompoundBodyPart::beginSimpleBodyPart() const {
  return new SBPIterator<true>(*this, true);
}
CompoundBodyPart::IteratorImp<SimpleBodyPart>* CompoundBodyPart::beginSimpleBodyPart() {
  return new SBPIterator<false>(*this, true);
}
CompoundBodyPart::ConstIteratorImp<SimpleBodyPart>* CompoundBodyPart::endSimpleBodyPart() const {
  return new SBPIterator<true>(*this, false);
}
CompoundBodyPart::IteratorImp<SimpleBodyPart>* CompoundBodyPart::endSimpleBodyPart() {
  return new SBPIterator<false>(*this, false);
}
CompoundBodyPart::ConstIteratorImp<AbstractBodyPart>* CompoundBodyPart::beginAbstractBodyPart()
    const {
  return new ABPIterator<true>(this);
}
CompoundBodyPart::IteratorImp<AbstractBodyPart>* CompoundBodyPart::beginAbstractBodyPart() {
  return new ABPIterator<false>(this);
}
CompoundBodyPart::ConstIteratorImp<AbstractBodyPart>* CompoundBodyPart::endAbstractBodyPart()
    const {
  return new ABPIterator<true>(nullptr);
}
CompoundBodyPart::IteratorImp<AbstractBodyPart>* CompoundBodyPart::endAbstractBodyPart() {
  return new ABPIterator<false>(nullptr);
}
CompoundBodyPart::ConstIteratorImp<CompoundBodyPart>* CompoundBodyPart::beginCompoundBodyPart()
    const {
  return new CBPIterator<true>(this);
}
CompoundBodyPart::IteratorImp<CompoundBodyPart>* CompoundBodyPart::beginCompoundBodyPart() {
  return new CBPIterator<false>(this);
}
CompoundBodyPart::ConstIteratorImp<CompoundBodyPart>* CompoundBodyPart::endCompoundBodyPart()
    const {
  return new CBPIterator<true>(nullptr);
}
CompoundBodyPart::IteratorImp<CompoundBodyPart>* CompoundBodyPart::endCompoundBodyPart() {
  return new CBPIterator<false>(nullptr);
}

}  // namespace NSModelFoundation
