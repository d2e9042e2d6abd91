// Decides whether the body parts of a manikin penetrate each other or fixed
// objects, which pairs do, how deep in total, and how that total changes
// with each degree of freedom.
//
// Body parts enter as collision-detection approximations, fixed objects as
// approximations without a moving parent or as triangle meshes (world
// coordinates).  Each group of approximations becomes a tree of axis-aligned
// boxes that follows the body-part hierarchy; each mesh a flat tree that is
// subdivided spatially at set-up.  Queries walk every ordered pair of trees,
// descend only where boxes overlap and the pair of nodes is not ignored, and
// evaluate the exact test at the leaves.  A leaf pair gives a penetration
// measure: negative when the contents penetrate (the deeper, the more
// negative), else 0.
//
// Ignored pairs: the approximations of one simple body part, of a part and
// the compound body part it lies in (unless that is the inner model), of a
// part and its predecessor and its predecessor's predecessor; every pair of
// fixed trees; a group added without self-collision against itself; any
// two parts of a chain that the caller names as one (see ignoreWithin).
//
// The test owns its nodes and the meshes given to it; approximations and
// body parts must outlive it.  Nothing here is ordered by address: node ids
// follow creation, children follow insertion, recorded pairs come in the
// order found, so the same posture gives the same tree and the same answers.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COLLISION_COLLISION_TEST_H
#define KORVEL_NGKERNEL_COMMON_CODE_COLLISION_COLLISION_TEST_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class AbstractBodyPart;
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {

class CollisionDetectApproximation;

class CollisionTest {
 public:
  class TreeNode;
  class CDANode;
  class TriangleNode;

  using ApproxList = std::vector<const CollisionDetectApproximation*>;
  // The parents of two colliding approximations, the part of lower creation
  // serial first (a missing parent last); each pair once, in the order found.
  using BodyPair =
      std::pair<const NSModelFoundation::SimpleBodyPart*, const NSModelFoundation::SimpleBodyPart*>;
  using BodyPairs = std::vector<BodyPair>;
  // The parent of an approximation and the name of the mesh it penetrates;
  // each pair once, in the order found.
  using ObjectPair = std::pair<const NSModelFoundation::SimpleBodyPart*, std::string>;
  using ObjectPairs = std::vector<ObjectPair>;
  using Derivatives = NSModelFoundation::DOFMap<double>;

  CollisionTest();
  ~CollisionTest();
  CollisionTest(const CollisionTest&) = delete;
  CollisionTest& operator=(const CollisionTest&) = delete;

  // Adds one tree for the approximations (none for an empty list).  With
  // selfCollision false they are never tested against each other; moveable
  // boxes follow the parts at every query, fixed ones are taken at set-up.
  void addCollisionObjects(const ApproxList& approximations, bool selfCollision, bool moveable);
  // Adds one fixed tree of the mesh's triangles (world coordinates); the
  // test takes the mesh over and reports penetrations under `name`.
  void addCollisionMesh(const std::string& name, NSModelFoundation::TriangleMesh* mesh);

  // The parts of `part`'s chain, `part` and every part that hangs from it
  // directly or through others, are never tested against each other; their
  // contacts with every other part and with fixed objects still count.  A
  // hand and its fingers are such a chain: their approximations overlap
  // where the real hand's tissues are joined or pressed together, in every
  // grip.  Takes effect at the next query; naming a part twice changes
  // nothing.
  void ignoreWithin(const NSModelFoundation::SimpleBodyPart& part);
  // The pairs of approximations that penetrate each other at the current
  // posture are never tested against each other again; every other pair,
  // those of the same two body parts included, still counts, and so do
  // fixed objects.  A body's own geometry overlaps where its tissues join
  // (the thighs' skin rings meet across the crotch): taken at the body's
  // neutral posture, that contact is left out.  Returns how many pairs.
  int ignorePairsPenetratingNow();

  // Whether anything penetrates; stops at the first penetration found.
  bool collidesAny();
  // Whether anything penetrates; if so, both sets are replaced by the
  // colliding body-part pairs and part-mesh pairs, else left as they were.
  bool collides(BodyPairs& bodyPairs, ObjectPairs& objectPairs);
  // The total penetration depth (0 or positive): the negated sum of the
  // measures of all penetrating leaf pairs.
  double getPenetration();
  // The derivative of getPenetration by every degree of freedom of `dofs`
  // (an entry for each).  CommonCodeException 7 when an approximation
  // penetrates a triangle (no derivatives there).
  Derivatives getPenetrationDerivatives(const NSModelFoundation::DOFSet& dofs);

  // The trees, in the order added.
  const std::vector<std::unique_ptr<TreeNode>>& getRoots() const { return roots_; }
  // How many leaf pairs (approximation pairs, approximation and triangle)
  // all queries so far have evaluated exactly.
  long getLeafTests() const { return leaf_tests_; }
  // The name under which `mesh` was added; empty for another mesh.
  const std::string& getMeshName(const NSModelFoundation::TriangleMesh* mesh) const;

 private:
  friend class CDANode;
  friend class TriangleNode;

  // Boxes of every tree, subdivision of the fixed trees, ignore pairs.
  void setup();
  void setupIgnorePairs();
  // Runs setup when needed and refreshes the moveable boxes.
  void prepareQuery();
  // The sum of the measures over every ordered pair of trees; without
  // `all` it stops at the first negative pair.
  double evaluate(bool all, bool withDerivatives, const NSModelFoundation::DOFSet& dofs,
                  Derivatives& derivatives);
  void recordBodyPair(const NSModelFoundation::SimpleBodyPart* a,
                      const NSModelFoundation::SimpleBodyPart* b);
  void recordObjectPair(const NSModelFoundation::SimpleBodyPart* part, const std::string& name);

  std::vector<std::unique_ptr<TreeNode>> roots_;
  // The first parts of the chains given to ignoreWithin, in the order given.
  std::vector<const NSModelFoundation::SimpleBodyPart*> whole_chains_;
  std::vector<std::pair<std::unique_ptr<NSModelFoundation::TriangleMesh>, std::string>> meshes_;
  bool collecting_ = false;
  // Where ignorePairsPenetratingNow gathers the penetrating leaf pairs.
  std::vector<std::pair<TreeNode*, TreeNode*>>* penetrating_leaves_ = nullptr;
  BodyPairs body_pairs_;
  ObjectPairs object_pairs_;
  bool set_up_ = false;
  int next_node_id_ = 1;
  long leaf_tests_ = 0;
};

// A node of a tree: an interior node groups its children under the union of
// their boxes.  Box order: x min, x max, y min, y max, z min, z max (world).
class CollisionTest::TreeNode {
 public:
  TreeNode(CollisionTest& owner, const NSModelFoundation::AbstractBodyPart* part, int id,
           bool moveable);
  virtual ~TreeNode();
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  // Recomputes the box; a fixed node only when `force` is set.
  virtual void updateBoundingBox(bool force);
  // The penetration measure of this node's contents against the other's:
  // the sum over penetrating leaf pairs, 0 when nothing penetrates or the
  // pair is cut.  With `all` false the walk may stop at the first negative
  // pair.  With derivatives, the measure's derivatives by every degree of
  // freedom of `dofs` are added into `derivatives`.  `swapped` tells that
  // the caller's pair was turned round on the way down.
  virtual double collide(TriangleNode& other, bool all, bool withDerivatives,
                         const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                         bool swapped);
  virtual double collide(CDANode& other, bool all, bool withDerivatives,
                         const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                         bool swapped);
  virtual double collide(TreeNode& other, bool all, bool withDerivatives,
                         const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                         bool swapped);
  // The subtree on standard output, children indented by two more spaces.
  virtual void print(int indent) const;
  virtual std::string getDescription() const;

  // This node is never tested against `node`.
  void addIgnoreNode(const TreeNode& node);
  // False when `node` is ignored or the boxes do not overlap (touching boxes
  // do not).
  bool mayCollideWith(const TreeNode& node) const;
  // Splits nodes of more than ten children in two, recursively; ids from
  // `next_id`.
  void subdivide(int& next_id);
  // The split of least cost over the candidate positions; false when there
  // is no candidate (the node then stays as it is).
  bool findBestSplit(int& axis, double& position) const;
  // |below − above| + w · straddling with w = 10 when fewer than ten
  // children do not straddle, else 1.
  int getSplitCost(int axis, double position, const std::vector<double>& sorted_minima,
                   const std::vector<double>& sorted_maxima) const;
  // Replaces the children by a low and a high node.
  void split(int axis, double position, int& next_id);
  // Collapses the children, then replaces a node of exactly one child by
  // that child (`node` is given up); returns what takes its place.
  static std::unique_ptr<TreeNode> collapse(std::unique_ptr<TreeNode> node);

  const std::vector<std::unique_ptr<TreeNode>>& getChildren() const { return children_; }
  void addChild(std::unique_ptr<TreeNode> child) { children_.push_back(std::move(child)); }
  const double* getBoundingBox() const { return box_; }
  const NSModelFoundation::AbstractBodyPart* getBodyPart() const { return part_; }
  int getNodeId() const { return id_; }
  bool isMoveable() const { return moveable_; }
  void setMoveable() { moveable_ = true; }
  bool ignores(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < ignore_.size() && ignore_[id] != 0;
  }

 protected:
  void setEmptyBox();
  // Grows the box to hold `box`.
  void include(const double* box);
  // Every child against `other` through other's generic collide.
  double collideChildren(TreeNode& other, bool all, bool withDerivatives,
                         const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                         bool swapped);
  void printNode(int indent) const;

  CollisionTest& owner_;
  std::vector<std::unique_ptr<TreeNode>> children_;
  double box_[6] = {0, 0, 0, 0, 0, 0};
  const NSModelFoundation::AbstractBodyPart* part_;
  int id_;
  bool moveable_;
  std::vector<unsigned char> ignore_;
};

// A leaf holding one approximation; its body part is the approximation's
// parent.
class CollisionTest::CDANode : public CollisionTest::TreeNode {
 public:
  CDANode(CollisionTest& owner, const CollisionDetectApproximation& approximation,
          const NSModelFoundation::AbstractBodyPart* part, int id, bool moveable);

  void updateBoundingBox(bool force) override;
  // Approximation against triangle (evaluated from both sides).
  double collide(TriangleNode& other, bool all, bool withDerivatives,
                 const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                 bool swapped) override;
  // Approximation against approximation: each unordered pair once.
  double collide(CDANode& other, bool all, bool withDerivatives,
                 const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                 bool swapped) override;
  double collide(TreeNode& other, bool all, bool withDerivatives,
                 const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                 bool swapped) override;
  void print(int indent) const override;
  std::string getDescription() const override;

  const CollisionDetectApproximation& getApproximation() const { return approximation_; }

  // The pair measure at axis parameters s (this) and t (other): the axis
  // points' distance minus both radii towards each other, 0 beyond the sum
  // of the largest radii.
  double getPenetrationAt(const CDANode& other, double s, double t) const;
  // The measure against the point at t of segment e0–e1: its distance from
  // the axis point at s minus the radius towards it, 0 beyond the largest
  // radius.
  double getLinePenetrationAt(const Point3d& e0, const Point3d& e1, double s, double t) const;
  // The least measure over the closest parameters of the two axes (world
  // end points p0–p1 of this one, q0–q1 of the other), with its s and t.
  double getSegmentPenetration(const CDANode& other, const Point3d& p0, const Point3d& p1,
                               const Point3d& q0, const Point3d& q1, double& s, double& t) const;
  double getLineSegmentPenetration(const Point3d& p0, const Point3d& p1, const Point3d& e0,
                                   const Point3d& e1, double& s, double& t) const;
  // Whether segment a–b meets the plane through v0 with unit normal n, at
  // parameter t (written when the segment is not parallel to the plane).
  static bool crossesPlane(const Point3d& a, const Point3d& b, const Point3d& v0, const Vector3d& n,
                           double& t);
  // Whether x projects strictly inside triangle v0, v1, v2 (unit normal n).
  static bool projectedPointInTriangle(const Point3d& v0, const Point3d& v1, const Point3d& v2,
                                       const Vector3d& n, const Point3d& x);
  // The derivatives of the pair measure at (s, t) by every degree of
  // freedom of `dofs`.
  Derivatives getPenetrationDerivatives(const CDANode& other, double s, double t,
                                        const NSModelFoundation::DOFSet& dofs) const;

 private:
  Point3d axisPoint(double s) const;

  const CollisionDetectApproximation& approximation_;
};

// A leaf holding one triangle of a mesh; fixed, without body part.
class CollisionTest::TriangleNode : public CollisionTest::TreeNode {
 public:
  TriangleNode(CollisionTest& owner, const NSModelFoundation::TriangleMesh& mesh, int index,
               int id);

  void updateBoundingBox(bool force) override;
  // Triangle against triangle: not supported (CommonCodeException 7 when
  // the boxes overlap).
  double collide(TriangleNode& other, bool all, bool withDerivatives,
                 const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                 bool swapped) override;
  double collide(CDANode& other, bool all, bool withDerivatives,
                 const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                 bool swapped) override;
  double collide(TreeNode& other, bool all, bool withDerivatives,
                 const NSModelFoundation::DOFSet& dofs, Derivatives& derivatives,
                 bool swapped) override;
  void print(int indent) const override;
  std::string getDescription() const override;

  const NSModelFoundation::TriangleMesh& getMesh() const { return mesh_; }
  int getIndex() const { return index_; }
  const Point3d& vertex(int k) const;

 private:
  const NSModelFoundation::TriangleMesh& mesh_;
  int index_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COLLISION_COLLISION_TEST_H
