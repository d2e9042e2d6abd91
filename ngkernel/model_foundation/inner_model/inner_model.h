// The kinematic skeleton of one manikin: the compound body part at the top of
// its body-part tree.  Besides what every compound does it
//   - finds the elements of the tree by name and type, through one name
//     index per element type that is built on first use;
//   - keeps the left/right mirror relation of the body (pairs of mirror
//     compounds, pairs of other mirror elements, degrees of freedom whose
//     range is inverted on the mirror side) and publishes it as three
//     symmetry-information attributes;
//   - moves the whole manikin (translation of the start body part "STE",
//     rotation through the joint "GHZ" between "STE" and the pelvis "BEC");
//   - gives the chain of simple body parts between two body points;
//   - describes the skeleton for drawing: its body points, and lines from the
//     points of each part to the joint the part hangs on.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_INNER_MODEL_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_INNER_MODEL_H

#include <list>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info_container.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"

namespace NSModelFoundation {

class SimpleReverseJoint;

class InnerModel : public CompoundBodyPart, public RenderInfoContainer {
 public:
  // The axis of a whole-body rotation.
  // int, so that a caller's value outside the list is refused (INVALID_AXIS)
  // rather than undefined.
  enum AxisType : int {
    GLOBAL_X = 0,            // world x axis through the world origin
    GLOBAL_Y = 1,            // world y axis
    GLOBAL_Z = 2,            // world z axis
    LOCAL_LONGITUDINAL = 3,  // x axis of the pelvis
    LOCAL_FRONTAL = 4,       // y axis of the pelvis
    LOCAL_TRANSVERSAL = 5,   // z axis of the pelvis
  };
  // The world axis a translation degree of freedom moves along.
  enum ETranslateFactor { NO_TRANSLATION = 0, TRANSLATE_X = 1, TRANSLATE_Y = 2, TRANSLATE_Z = 3 };

  // Name → mirror name; every pair is held in both directions.
  using SymmetryMap = std::map<std::string, std::string>;
  using PartChain = std::list<const SimpleBodyPart*>;

  class IMSymInfo;

  // From the "InnerModel" element: the tree from its base-class node
  // "CompoundBodyPart", then the symmetry information.  The prefix is not
  // used.
  InnerModel(const IModelNode& node, const std::string& prefix);
  // A model built in code; takes ownership of the children (at least one).
  InnerModel(const std::string& name, const Children& children);
  // Copies the tree and the symmetry information; the name index starts
  // empty and the copy gets symmetry attributes of its own.
  InnerModel(const InnerModel& other);
  ~InnerModel() override;

  // A copy whose parts hang on the copy's joints (see the compound's copy
  // constructor).
  InnerModel* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "InnerModel"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "InnerModel": base-class node "CompoundBodyPart" (full names),
  // members "SymCompounds" and "SymOthers" (one "Pair" with "Item1" and
  // "Item2" per pair, smaller name first) and "SymInvertedDOFs" (one "Item"
  // with "Name" per name, sorted).
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Restores the tree, then adds the stored symmetry information to the one
  // held (a pair overwrites the partners of its two names).
  void restore(const IModelNode& node) override;

  // ------------------------------------------------------------ look-up
  // The element of type T with that name, or null.  T is BodyPoint,
  // DegreeOfFreedom, SimpleBodyPart, AbstractBodyPart, CompoundBodyPart
  // (which find the inner model itself too) or a subclass of BodyPoint.
  // When two elements share a name, the last one in traversal order wins.
  template <class T>
  T* find(const std::string& name) {
    return static_cast<T*>(
        lookup(std::type_index(typeid(T)), name, &InnerModel::collect<T>, &InnerModel::nameOf<T>));
  }
  template <class T>
  const T* find(const std::string& name) const {
    return const_cast<InnerModel*>(this)->find<T>(name);
  }
  // As find; a missing element throws InnerModelException 2.
  template <class T>
  T& findRef(const std::string& name) {
    T* found = find<T>(name);
    if (!found) throwNotFound(__LINE__);
    return *found;
  }
  template <class T>
  const T& findRef(const std::string& name) const {
    return const_cast<InnerModel*>(this)->findRef<T>(name);
  }

  // Empties the name index when a body point was added below the model or
  // taken out (destroyed); relays changes as every compound.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;

  // ----------------------------------------------------------- symmetry
  const SymmetryMap& getSymmetricCompounds() const { return sym_compounds_; }
  const SymmetryMap& getSymmetricOthers() const { return sym_others_; }
  const std::set<std::string>& getInvertedDOFs() const { return inverted_dofs_; }
  // Enter a mirror pair (both directions) or an inverted degree of freedom,
  // for models built in code.  A name paired with itself (an element on the
  // middle of the body) is its own mirror and is saved as one pair.
  void addSymmetricCompounds(const std::string& first, const std::string& second);
  void addSymmetricOthers(const std::string& first, const std::string& second);
  void addInvertedDOF(const std::string& name) { inverted_dofs_.insert(name); }

  // ------------------------------------------------------------- motion
  // Moves the manikin by `offset` (world coordinates) through the
  // translation degrees of freedom of "STE".  InnerModelException 4 without
  // "STE", 5 for a degree of freedom of "STE" that is no translation.
  void translate(const Vector3d& offset);
  // Turns the manikin by `angle` (radians, right-hand rule) about `axis`:
  // the joint "GHZ" gets the angles that give the pelvis the turned
  // orientation, and for a world axis the position of "STE" is turned about
  // the world origin too.  InnerModelException 4 when "STE", "BEC" or "GHZ"
  // is missing, 8 for an axis outside 0 to 5 (before anything changes).
  void rotate(AxisType axis, double angle);

  // Appends the holder of `point`, its predecessor, ..., up to the start
  // body part.
  void getBodyPartChainToStart(const BodyPoint& point, PartChain& chain) const;
  // The parts from the holder of `a` to the holder of `b`: up from `a` to
  // the part where the two chains meet, then down to `b`.  The meeting part
  // is left out when `b` lies on it; two points of one part give an empty
  // chain.
  PartChain getChainBetweenBodyPoints(const BodyPoint& a, const BodyPoint& b) const;
  // Whether `joint` is one of the joints between the holder of `point` and
  // the start body part (false for the joint itself).
  bool isPartOfMoveableChain(const Joint& joint, const BodyPoint& point) const;

  // The angle of the direction (x, y) in (-π, π]; y counts as zero when
  // |scale|·ε > |y| (ε = 0.00999°).  InnerModelException 4 for a NaN input
  // or when y is zero and scale is zero.
  static double calcAngle(double x, double y, double scale);
  // Decomposes the rotation part of `m` into Rx(a0)·Ry(a1)·Rz(a2).  At
  // a1 = ±90° only the combination of a0 and a2 is defined: a0 then keeps
  // the current value of degree of freedom 0 of `joint`.
  static void getAnglesFromMat(const SimpleReverseJoint* joint, const Matrix3x4& m, double& a0,
                               double& a1, double& a2);
  static ETranslateFactor getTransEnum(const std::string& name);

 protected:
  void registrationChanged(const std::set<Change>& before, const std::set<Change>& after) override;

 private:
  using NameMap = std::map<std::string, void*>;
  using Collector = void (*)(InnerModel&, NameMap&);
  using NameOf = const std::string& (*)(void*);

  template <class T>
  static void collect(InnerModel& model, NameMap& map) {
    for (auto it = model.begin<T>(), end = model.end<T>(); it != end; ++it) {
      T& element = *it;
      map[elementName(element)] = const_cast<void*>(static_cast<const void*>(&element));
    }
  }
  static const std::string& elementName(const Storable& element) { return element.getName(); }
  static const std::string& elementName(const DegreeOfFreedom& dof) { return dof.getName(); }
  template <class T>
  static const std::string& nameOf(void* element) {
    return elementName(*static_cast<T*>(element));
  }

  void* lookup(const std::type_index& type, const std::string& name, Collector collector,
               NameOf name_of);
  void listenToChildren();
  [[noreturn]] static void throwNotFound(int line);

  // Points and skeleton lines for drawing, into the render information.
  void initRenderInfo();
  // Drops the points and lines of points no longer in the tree.
  void dropRemovedPoints();
  void readSymmetryInfo(const IModelNode& node);
  void writeSymmetryInfo(OModelNode& node) const;
  void initSymmetryInfo();

  std::map<std::type_index, NameMap> name_cache_;
  unsigned long rename_count_ = 0;
  SymmetryMap sym_compounds_;
  SymmetryMap sym_others_;
  std::set<std::string> inverted_dofs_;
};

// The inner model's answer to the mirror questions of its three element
// kinds.  Copying is not provided (clone reports that and gives null).
class InnerModel::IMSymInfo : public SymmetryInfo<DegreeOfFreedom>,
                              public SymmetryInfo<BodyPoint>,
                              public SymmetryInfo<AbstractBodyPart> {
 public:
  explicit IMSymInfo(const InnerModel& model) : model_(model) {}

  DegreeOfFreedom* findSymmetricItem(DegreeOfFreedom& item) const override;
  const DegreeOfFreedom* findSymmetricItem(const DegreeOfFreedom& item) const override;
  BodyPoint* findSymmetricItem(BodyPoint& item) const override;
  const BodyPoint* findSymmetricItem(const BodyPoint& item) const override;
  AbstractBodyPart* findSymmetricItem(AbstractBodyPart& item) const override;
  const AbstractBodyPart* findSymmetricItem(const AbstractBodyPart& item) const override;
  // False for an anthropometric degree of freedom; otherwise whether it or
  // its mirror is listed as inverted.  InnerModelException 4 when a posture
  // degree of freedom has no mirror.
  bool isRangeInvertedForSymmetricItem(const DegreeOfFreedom& item) const override;
  IMSymInfo* clone() const override;

 private:
  template <class T>
  T* mirror(const T& item) const;
  template <class T>
  static int getIndexInCompound(const CompoundBodyPart& compound, const T& item);
  template <class T>
  static T* getItemFromIndex(CompoundBodyPart& compound, int index);

  const InnerModel& model_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_INNER_MODEL_H
