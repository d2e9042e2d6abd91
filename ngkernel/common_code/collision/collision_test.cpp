/*
 * Finds and measures penetrations between trees of bounding boxes whose leaves are body solids or
 * mesh triangles. Adding an object clears set_up_, and the next query then computes all boxes,
 * subdivides the trees that do not move and marks the pairs to ignore; later queries refresh only
 * moveable boxes. A query pairs each root with each root and descends both trees in turn until two
 * leaves meet. Leaf tests return a negative value for penetration and 0 otherwise. They also
 * report through members of the owning test, so two queries on the same object must not run at
 * once.
 */
#include "ngkernel/common_code/collision/collision_test.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <unordered_map>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {

using NSModelFoundation::AbstractBodyPart;
using NSModelFoundation::CompoundBodyPart;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFMap;
using NSModelFoundation::DOFMatrixMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::TriangleMesh;

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();  // 1.7976931348623157e308

// Keeps x within [0, 1]; not-a-number becomes 0.
double Clamp01(double x) {
  // The form of the comparison matters: x > 0 is false for not-a-number, which therefore becomes
  // 0, whereas std::clamp would pass it on.
  const double low = x > 0 ? x : 0;
  return low < 1 ? low : 1;
}

// a / b, or not-a-number's clamp value 0 where b is exactly 0 (a point-like
// axis: the quotient would be 0/0).
double Quotient(double a, double b) { return b != 0 ? a / b : 0.0; }

// An insertion-ordered map from a body part to the tree nodes that carry it.
struct NodesByPart {
  std::vector<const AbstractBodyPart*> order;
  std::unordered_map<const AbstractBodyPart*, std::vector<CollisionTest::TreeNode*>> nodes;

  // Null if no tree node carries the part, which is common for compounds and predecessors, so
  // callers must check.
  std::vector<CollisionTest::TreeNode*>* find(const AbstractBodyPart* part) {
    auto it = nodes.find(part);
    return it == nodes.end() ? nullptr : &it->second;
  }
};

void InsertNodeIfNotThere(CollisionTest::TreeNode& node, NodesByPart& map,
                          std::vector<const SimpleBodyPart*>& simple_parts) {
  const AbstractBodyPart* part = node.getBodyPart();
  // The nodes of mesh trees carry no body part, so they add nothing here.
  if (!part) return;
  auto found = map.nodes.find(part);
  if (found == map.nodes.end()) {
    map.order.push_back(part);
    found = map.nodes.emplace(part, std::vector<CollisionTest::TreeNode*>()).first;
    // Noted only when the part is first met, so each simple part is listed once however many nodes
    // carry it.
    if (const auto* simple = dynamic_cast<const SimpleBodyPart*>(part)) {
      simple_parts.push_back(simple);
    }
  }
  std::vector<CollisionTest::TreeNode*>& list = found->second;
  if (std::find(list.begin(), list.end(), &node) == list.end()) list.push_back(&node);
  for (const auto& child : node.getChildren()) InsertNodeIfNotThere(*child, map, simple_parts);
}

// Both directions are marked because mayCollideWith asks only one node of the pair. With the same
// list given twice, each node also ignores itself, which keeps its subtree from being tested
// against itself.
void AddMutualIgnore(const std::vector<CollisionTest::TreeNode*>& a,
                     const std::vector<CollisionTest::TreeNode*>& b) {
  for (CollisionTest::TreeNode* x : a) {
    for (CollisionTest::TreeNode* y : b) {
      x->addIgnoreNode(*y);
      y->addIgnoreNode(*x);
    }
  }
}

}  // namespace

// ============================================================ CollisionTest

CollisionTest::CollisionTest() = default;

// Nodes go before the meshes their triangle nodes refer to.
CollisionTest::~CollisionTest() { roots_.clear(); }

// Builds one tree from the bottom up: a leaf for each approximation, an interior node for each
// body part that has leaves, then nodes for the enclosing compounds. Finally, nodes with a single
// child are removed.
void CollisionTest::addCollisionObjects(const ApproxList& approximations, bool selfCollision,
                                        bool moveable) {
  if (approximations.empty()) return;
  // Tree nodes by body part (null: approximations without parent), and the
  // open nodes, both in creation order.
  std::vector<std::pair<const AbstractBodyPart*, TreeNode*>> by_part;
  // Holds the nodes that have no parent yet. by_part keeps plain pointers to the nodes, which stay
  // valid when a node is moved into its parent, so a compound that already hangs in the tree is
  // still found and can take further children.
  std::vector<std::unique_ptr<TreeNode>> open;
  auto node_for = [&](const AbstractBodyPart* part) -> TreeNode& {
    for (const auto& entry : by_part) {
      if (entry.first == part) return *entry.second;
    }
    // The id is unique within this test and serves as the index into the ignore lists.
    open.push_back(std::make_unique<TreeNode>(*this, part, next_node_id_++, false));
    by_part.emplace_back(part, open.back().get());
    return *open.back();
  };
  std::vector<std::unique_ptr<CDANode>> leaves;
  for (const CollisionDetectApproximation* approximation : approximations) {
    leaves.push_back(std::make_unique<CDANode>(*this, *approximation, approximation->getParent(),
                                               next_node_id_++, moveable));
  }
  for (std::unique_ptr<CDANode>& leaf : leaves) {
    // The parent must be looked up before the leaf is moved away in the last line of the loop.
    TreeNode& parent = node_for(leaf->getBodyPart());
    // The flag has to reach each node above a moveable leaf, because updateBoundingBox stops at
    // the first node that is not moveable.
    if (leaf->isMoveable()) parent.setMoveable();
    parent.addChild(std::move(leaf));
  }
  // Hang the open nodes on the nodes of their compound parts until one is
  // left.  A node is taken only while its body part lies in a compound; the
  // topmost parts (the inner model, parts of another tree) and the node
  // without body part are left to the end and then hang on the node
  // without body part, so that no compound parent is ever looked up where
  // there is none.
  while (open.size() > 1) {
    // take == open.size() means that nothing has been chosen yet.
    std::size_t take = open.size();
    for (std::size_t i = 0; i < open.size() && take == open.size(); ++i) {
      if (open[i]->getBodyPart() && open[i]->getBodyPart()->getParent()) take = i;
    }
    const AbstractBodyPart* parent_part = nullptr;
    if (take == open.size()) {
      // There is at most one node without body part, and more than one node is open, so this
      // search finds a node.
      for (std::size_t i = 0; i < open.size() && take == open.size(); ++i) {
        if (open[i]->getBodyPart()) take = i;
      }
    } else {
      parent_part = open[take]->getBodyPart()->getParent();
    }
    // Taken out of the list before node_for is called, since that call may append a new node and
    // reallocate the list.
    std::unique_ptr<TreeNode> node = std::move(open[take]);
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(take));
    TreeNode& parent = node_for(parent_part);
    if (node->isMoveable()) parent.setMoveable();
    parent.addChild(std::move(node));
  }
  std::unique_ptr<TreeNode> root = TreeNode::collapse(std::move(open.front()));
  set_up_ = false;
  // With the root ignoring itself, a query of the tree against itself ends at the first check.
  if (!selfCollision) root->addIgnoreNode(*root);
  roots_.push_back(std::move(root));
}

// Takes ownership of the mesh. Its points are compared directly with world positions, so they must
// be in world coordinates. A null or empty mesh gives a node without children, whose empty box
// overlaps nothing.
void CollisionTest::addCollisionMesh(const std::string& name, TriangleMesh* mesh) {
  std::unique_ptr<TriangleMesh> owned(mesh);
  auto node = std::make_unique<TreeNode>(*this, nullptr, next_node_id_++, false);
  const int count = owned ? static_cast<int>(owned->triangles.size()) : 0;
  for (int i = 0; i < count; ++i) {
    node->addChild(std::make_unique<TriangleNode>(*this, *owned, i, next_node_id_++));
  }
  roots_.push_back(TreeNode::collapse(std::move(node)));
  // Only the owning pointer moves; the mesh stays at its address, so the references held by the
  // triangle nodes remain valid.
  meshes_.emplace_back(std::move(owned), name);
  set_up_ = false;
}

void CollisionTest::ignoreWithin(const SimpleBodyPart& part) {
  // Naming the same part again changes nothing and does not trigger a new setup.
  if (std::find(whole_chains_.begin(), whole_chains_.end(), &part) != whole_chains_.end()) return;
  whole_chains_.push_back(&part);
  set_up_ = false;
}

// Runs a full query that lists the penetrating pairs of body solids and then makes each pair
// ignore each other. Setup only adds marks, so these also outlast a later setup. Pairs with
// triangles are not listed.
int CollisionTest::ignorePairsPenetratingNow() {
  prepareQuery();
  collecting_ = false;
  std::vector<std::pair<TreeNode*, TreeNode*>> pairs;
  // From here on the leaf tests append to this local list, so the pointer must be reset on each
  // way out, the exception included.
  penetrating_leaves_ = &pairs;
  const DOFSet none;
  Derivatives unused;
  try {
    evaluate(true, false, none, unused);
  } catch (...) {
    penetrating_leaves_ = nullptr;
    throw;
  }
  penetrating_leaves_ = nullptr;
  // The marks are set only after the walk is over, so the query itself sees unchanged ignore
  // lists.
  for (const auto& [a, b] : pairs) {
    a->addIgnoreNode(*b);
    b->addIgnoreNode(*a);
  }
  return static_cast<int>(pairs.size());
}

const std::string& CollisionTest::getMeshName(const TriangleMesh* mesh) const {
  // Static, so that the returned reference stays valid for a mesh that is not held here.
  static const std::string kNone;
  for (const auto& entry : meshes_) {
    if (entry.first.get() == mesh) return entry.second;
  }
  return kNone;
}

// The order matters: subdividing reads the boxes, and the ignore marks come last because
// subdividing creates nodes with new ids that need marks as well.
void CollisionTest::setup() {
  for (auto& root : roots_) root->updateBoundingBox(true);
  for (auto& root : roots_) {
    // A split depends on where the boxes lie, which stays true only for trees that do not move.
    if (!root->isMoveable()) root->subdivide(next_node_id_);
  }
  setupIgnorePairs();
  set_up_ = true;
}

// Marks the pairs that touch by construction or cannot change: nodes of the same part, a part and
// its compound, close neighbours in a chain, the chains named through ignoreWithin, and trees that
// do not move.
void CollisionTest::setupIgnorePairs() {
  NodesByPart map;
  std::vector<const SimpleBodyPart*> simple_parts;
  for (auto& root : roots_) InsertNodeIfNotThere(*root, map, simple_parts);
  for (const SimpleBodyPart* part : simple_parts) {
    std::vector<TreeNode*>& own = *map.find(part);
    AddMutualIgnore(own, own);
    const CompoundBodyPart* compound = part->getParent();
    // Ignoring a node also skips all that lies below it. Marking the inner model itself would
    // therefore exempt its direct parts from tests against the rest of the body.
    if (compound && !dynamic_cast<const NSModelFoundation::InnerModel*>(compound)) {
      if (std::vector<TreeNode*>* nodes = map.find(compound)) AddMutualIgnore(*nodes, own);
    }
    // Reaches two steps up the chain: in A–B–C–D, part D ignores C and B but is still tested
    // against A.
    if (const SimpleBodyPart* predecessor = part->getPredecessor()) {
      if (std::vector<TreeNode*>* nodes = map.find(predecessor)) AddMutualIgnore(own, *nodes);
      if (const SimpleBodyPart* second = predecessor->getPredecessor()) {
        if (std::vector<TreeNode*>* nodes = map.find(second)) AddMutualIgnore(own, *nodes);
      }
    }
  }
  // Each chain named as one: every part that is its first part or hangs
  // from it, directly or through others, ignores every other such part.
  for (const SimpleBodyPart* first : whole_chains_) {
    std::vector<TreeNode*> chain;
    for (const SimpleBodyPart* part : simple_parts) {
      const SimpleBodyPart* p = part;
      while (p && p != first) p = p->getPredecessor();
      // The walk up the predecessors ended without meeting the first part, so this part does not
      // belong to the chain.
      if (p == nullptr) continue;
      const std::vector<TreeNode*>& own = *map.find(part);
      chain.insert(chain.end(), own.begin(), own.end());
    }
    AddMutualIgnore(chain, chain);
  }
  // Includes each such tree against itself. These marks also keep triangles from meeting each
  // other, a case for which the leaf test throws.
  for (auto& a : roots_) {
    if (a->isMoveable()) continue;
    for (auto& b : roots_) {
      if (b->isMoveable()) continue;
      a->addIgnoreNode(*b);
      b->addIgnoreNode(*a);
    }
  }
}

// Must run before each evaluation, because the body may have moved since the last one. After setup
// the refresh repeats the work only for moveable nodes.
void CollisionTest::prepareQuery() {
  if (!set_up_) setup();
  for (auto& root : roots_) root->updateBoundingBox(false);
}

// Visits each ordered pair of roots, a root with itself included. Two body solids are thus reached
// in both orders, and their leaf test drops one of them. Leaf values are never positive, so
// without `all` the first negative one settles the answer.
double CollisionTest::evaluate(bool all, bool withDerivatives, const DOFSet& dofs,
                               Derivatives& derivatives) {
  double sum = 0;
  for (auto& q : roots_) {
    for (auto& r : roots_) {
      const double value = q->collide(*r, all, withDerivatives, dofs, derivatives, false);
      sum += value;
      if (!all && value < 0) return sum;
    }
  }
  return sum;
}

// Stops at the first penetration found, which makes it the cheapest query; nothing is recorded.
bool CollisionTest::collidesAny() {
  prepareQuery();
  collecting_ = false;
  const DOFSet none;
  Derivatives unused;
  return evaluate(false, false, none, unused) < 0;
}

// The output lists are replaced only when something collides; if the result is false they keep
// their former content.
bool CollisionTest::collides(BodyPairs& bodyPairs, ObjectPairs& objectPairs) {
  prepareQuery();
  body_pairs_.clear();
  object_pairs_.clear();
  collecting_ = true;
  const DOFSet none;
  Derivatives unused;
  try {
    evaluate(true, false, none, unused);
  } catch (...) {
    // Switched off before the exception goes on, so that later queries do not record pairs.
    collecting_ = false;
    throw;
  }
  collecting_ = false;
  if (body_pairs_.empty() && object_pairs_.empty()) return false;
  bodyPairs = body_pairs_;
  objectPairs = object_pairs_;
  return true;
}

double CollisionTest::getPenetration() {
  prepareQuery();
  collecting_ = false;
  const DOFSet none;
  Derivatives unused;
  // Subtracting from 0.0 turns the negative sum into a positive depth and gives plain 0.0, not
  // −0.0, when nothing penetrates.
  return 0.0 - evaluate(true, false, none, unused);
}

CollisionTest::Derivatives CollisionTest::getPenetrationDerivatives(const DOFSet& dofs) {
  prepareQuery();
  collecting_ = false;
  // The leaves add their derivatives into one sum: the same total as
  // summing per node and per pair of trees.
  Derivatives sum;
  evaluate(true, true, dofs, sum);
  Derivatives result;
  // The result has an entry for each requested degree of freedom, 0.0 where no penetrating pair
  // contributed. The sign is turned as in getPenetration, so a positive value means growing depth.
  for (const DegreeOfFreedom& dof : dofs) {
    auto it = sum.find(dof);
    result.emplace_hint(result.end(), dof, it == sum.end() ? 0.0 : 0.0 - it->second);
  }
  return result;
}

void CollisionTest::recordBodyPair(const SimpleBodyPart* a, const SimpleBodyPart* b) {
  if (!collecting_) return;
  // One orientation for every pair: lower creation serial first, a missing
  // parent last.
  const bool turn = !a || (b && b->getOwnerSerial() < a->getOwnerSerial());
  const BodyPair pair = turn ? BodyPair(b, a) : BodyPair(a, b);
  if (std::find(body_pairs_.begin(), body_pairs_.end(), pair) == body_pairs_.end()) {
    body_pairs_.push_back(pair);
  }
}

void CollisionTest::recordObjectPair(const SimpleBodyPart* part, const std::string& name) {
  if (!collecting_) return;
  const ObjectPair pair(part, name);
  // Many triangles of one mesh can hit the same part; they are recorded as one pair. Meshes with
  // equal names are not told apart.
  if (std::find(object_pairs_.begin(), object_pairs_.end(), pair) == object_pairs_.end()) {
    object_pairs_.push_back(pair);
  }
}

// ================================================================= TreeNode

CollisionTest::TreeNode::TreeNode(CollisionTest& owner, const AbstractBodyPart* part, int id,
                                  bool moveable)
    : owner_(owner), part_(part), id_(id), moveable_(moveable) {}

CollisionTest::TreeNode::~TreeNode() = default;

// An inverted box: the first box included replaces all bounds, and while nothing has been
// included, the overlap test fails against any box.
void CollisionTest::TreeNode::setEmptyBox() {
  for (int axis = 0; axis < 3; ++axis) {
    box_[2 * axis] = kHuge;
    box_[2 * axis + 1] = -kHuge;
  }
}

void CollisionTest::TreeNode::include(const double* box) {
  for (int axis = 0; axis < 3; ++axis) {
    // The even entries of box_ hold the minima, the odd ones the maxima, axis by axis.
    box_[2 * axis] = std::min(box_[2 * axis], box[2 * axis]);
    box_[2 * axis + 1] = std::max(box_[2 * axis + 1], box[2 * axis + 1]);
  }
}

// Without force, a node that is not moveable ends the refresh for its whole subtree. Children are
// updated first because this box is the union of theirs.
void CollisionTest::TreeNode::updateBoundingBox(bool force) {
  if (!moveable_ && !force) return;
  setEmptyBox();
  for (auto& child : children_) {
    child->updateBoundingBox(force);
    include(child->box_);
  }
}

void CollisionTest::TreeNode::addIgnoreNode(const TreeNode& node) {
  if (node.id_ < 0) return;
  const std::size_t at = static_cast<std::size_t>(node.id_);
  // The list is indexed by node id and grows on demand: marking id 7 in a list of 3 entries
  // enlarges it to 8, with the gap filled with 0.
  if (ignore_.size() <= at) ignore_.resize(at + 1, 0);
  ignore_[at] = 1;
}

// Asks only this node's ignore list, which is why marks are set on both nodes of a pair. Boxes
// that merely touch do not count as overlapping.
bool CollisionTest::TreeNode::mayCollideWith(const TreeNode& node) const {
  if (ignores(node.id_)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (node.box_[2 * axis + 1] <= box_[2 * axis] || node.box_[2 * axis] >= box_[2 * axis + 1]) {
      return false;
    }
  }
  return true;
}

// Hands each child to the other node, so the two nodes change roles at each level and both trees
// are descended alternately. `swapped` records whether the roles are currently exchanged against
// the order in which evaluate named the roots.
double CollisionTest::TreeNode::collideChildren(TreeNode& other, bool all, bool withDerivatives,
                                                const DOFSet& dofs, Derivatives& derivatives,
                                                bool swapped) {
  if (!mayCollideWith(other)) return 0;
  double result = 0;
  for (auto& child : children_) {
    result += other.collide(*child, all, withDerivatives, dofs, derivatives, !swapped);
    // Enough for a yes-or-no query; the value is then only part of the total.
    if (!all && result < 0) break;
  }
  return result;
}

double CollisionTest::TreeNode::collide(TriangleNode& other, bool all, bool withDerivatives,
                                        const DOFSet& dofs, Derivatives& derivatives,
                                        bool swapped) {
  return collideChildren(other, all, withDerivatives, dofs, derivatives, swapped);
}

double CollisionTest::TreeNode::collide(CDANode& other, bool all, bool withDerivatives,
                                        const DOFSet& dofs, Derivatives& derivatives,
                                        bool swapped) {
  return collideChildren(other, all, withDerivatives, dofs, derivatives, swapped);
}

// An interior node treats each kind of partner alike. The overloads differ for leaves: a leaf
// passes itself on with its own type, and that choice leads to the right leaf test.
double CollisionTest::TreeNode::collide(TreeNode& other, bool all, bool withDerivatives,
                                        const DOFSet& dofs, Derivatives& derivatives,
                                        bool swapped) {
  return collideChildren(other, all, withDerivatives, dofs, derivatives, swapped);
}

// Works from the leaves upwards, so a chain of nodes with one child each shrinks to its lowest
// node. A body part with one approximation is then represented by the leaf alone, which carries
// the same part; a compound with a single child gets no node of its own.
std::unique_ptr<CollisionTest::TreeNode> CollisionTest::TreeNode::collapse(
    std::unique_ptr<TreeNode> node) {
  for (auto& child : node->children_) child = collapse(std::move(child));
  if (node->children_.size() == 1) return std::move(node->children_.front());
  return node;
}

// After a split the two halves are the only children, and the loop below goes on into them. It
// ends at nodes with ten or fewer children or without a usable split position.
void CollisionTest::TreeNode::subdivide(int& next_id) {
  if (children_.size() > 10) {
    int axis = 0;
    double position = 0;
    if (findBestSplit(axis, position)) split(axis, position, next_id);
  }
  for (auto& child : children_) child->subdivide(next_id);
}

int CollisionTest::TreeNode::getSplitCost(int axis, double position,
                                          const std::vector<double>& sorted_minima,
                                          const std::vector<double>& sorted_maxima) const {
  (void)axis;  // the sorted bounds are those of this axis
  const long n = static_cast<long>(children_.size());
  // below: maximum < p; above: minimum >= p.
  const long below = std::lower_bound(sorted_maxima.begin(), sorted_maxima.end(), position) -
                     sorted_maxima.begin();
  const long above =
      sorted_minima.end() - std::lower_bound(sorted_minima.begin(), sorted_minima.end(), position);
  // Counts the boxes cut by the position; both counts above need sorted bounds for the binary
  // search.
  const long straddling = n - below - above;
  // A cut box costs ten times as much when fewer than 10 boxes are cleanly separated. Of 12 boxes
  // with 5 below, 4 above and 3 cut, the cost is 1 + 10·3 = 31; of 20 with 8, 9 and 3 it is 1 + 3
  // = 4.
  const long w = n - straddling < 10 ? 10 : 1;
  return static_cast<int>(std::labs(below - above) + w * straddling);
}

// Tries the box bounds of all children on the three axes as positions and keeps the cheapest.
// Because the comparison is strict, the first one wins a tie, x before y before z.
bool CollisionTest::TreeNode::findBestSplit(int& axis, double& position) const {
  const std::size_t n = children_.size();
  int best = 2147483647;
  bool found = false;
  std::vector<double> minima(n), maxima(n);
  for (int a = 0; a < 3; ++a) {
    for (std::size_t i = 0; i < n; ++i) {
      minima[i] = children_[i]->box_[2 * a];
      maxima[i] = children_[i]->box_[2 * a + 1];
    }
    std::sort(minima.begin(), minima.end());
    std::sort(maxima.begin(), maxima.end());
    // Candidates must lie strictly between the minimum at index n / 4 and the maximum at index 3n
    // / 4, for 12 children indices 3 and 9. With more than ten children, this leaves boxes for
    // both sides of the split, so each half is smaller than the whole.
    const double lower = minima[n / 4];
    const double upper = maxima[3 * n / 4];
    for (const auto& child : children_) {
      for (const double p : {child->box_[2 * a], child->box_[2 * a + 1]}) {
        if (!(lower < p && p < upper)) continue;
        const int cost = getSplitCost(a, p, minima, maxima);
        if (cost < best) {
          best = cost;
          axis = a;
          position = p;
          found = true;
        }
      }
    }
  }
  return found;
}

void CollisionTest::TreeNode::split(int axis, double position, int& next_id) {
  // The halves keep the body part of this node, so they are found under it when the ignore pairs
  // are set up.
  auto low = std::make_unique<TreeNode>(owner_, part_, next_id++, moveable_);
  auto high = std::make_unique<TreeNode>(owner_, part_, next_id++, moveable_);
  low->setEmptyBox();
  high->setEmptyBox();
  int balance = 0;
  for (auto& child : children_) {
    bool to_low;
    if (child->box_[2 * axis + 1] <= position) {
      to_low = true;
    } else if (child->box_[2 * axis] < position) {
      // balance is the number of boxes on the low side minus those on the high side; a cut box
      // goes low at 0 or less and high from 1 on.
      to_low = balance < 1;  // straddling: alternate to keep both sides even
    } else {
      to_low = false;
    }
    balance += to_low ? 1 : -1;
    TreeNode& target = to_low ? *low : *high;
    // Boxes have already been computed when a tree is split, so the new nodes gather theirs here,
    // before the child is moved away.
    target.include(child->box_);
    target.children_.push_back(std::move(child));
  }
  children_.clear();
  children_.push_back(std::move(low));
  children_.push_back(std::move(high));
}

void CollisionTest::TreeNode::printNode(int indent) const {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  std::cout << pad << "Node for parent " << (part_ ? part_->getName() : std::string("NULL"))
            << "\n";
  std::cout << pad << "BB: "
            << "X = [" << box_[0] << ", " << box_[1] << "], "
            << "Y = [" << box_[2] << ", " << box_[3] << "], "
            << "Z = [" << box_[4] << ", " << box_[5] << "]\n";
  std::cout << pad << (moveable_ ? "Moveable" : "Not moveable") << ". NodeId = " << id_ << "\n";
  std::cout << pad << "Children:\n";
  for (const auto& child : children_) child->print(indent + 2);
}

void CollisionTest::TreeNode::print(int indent) const { printNode(indent); }

std::string CollisionTest::TreeNode::getDescription() const {
  return "Interior: " + (part_ ? part_->getName() : std::string()) + "(" + std::to_string(id_) +
         ")";
}

// ================================================================== CDANode

CollisionTest::CDANode::CDANode(CollisionTest& owner,
                                const CollisionDetectApproximation& approximation,
                                const AbstractBodyPart* part, int id, bool moveable)
    : TreeNode(owner, part, id, moveable), approximation_(approximation) {}

void CollisionTest::CDANode::updateBoundingBox(bool force) {
  if (!moveable_ && !force) return;
  // An inactive solid keeps the box it had, and its parents still include it; the leaf tests
  // therefore check isActive themselves.
  if (!approximation_.isActive()) return;
  const Matrix3x4 frame = approximation_.getCoordSys();
  const Point3d a = frame * approximation_.getStart();
  const Point3d b = frame * approximation_.getEnd();
  // Each end is enclosed in a sphere of its largest radius, so the box holds for any rotation.
  // With x = 0 and radius 50 at the start and x = 300 and radius 40 at the end, the x range is
  // [-50, 340].
  double ra = 0, rb = 0;
  for (int k = 0; k < 3; ++k) {
    ra = std::max(ra, approximation_.getStartRadius(k));
    rb = std::max(rb, approximation_.getEndRadius(k));
  }
  const double pa[3] = {a.x(), a.y(), a.z()};
  const double pb[3] = {b.x(), b.y(), b.z()};
  for (int k = 0; k < 3; ++k) {
    box_[2 * k] = std::min(pa[k] - ra, pb[k] - rb);
    box_[2 * k + 1] = std::max(pa[k] + ra, pb[k] + rb);
  }
}

// In the local frame of the body part; 0 gives the start and 1 the end.
Point3d CollisionTest::CDANode::axisPoint(double s) const {
  const Point3d& start = approximation_.getStart();
  return start + (approximation_.getEnd() - start) * s;
}

// The distance between two axis points minus both radii along the line joining them, so a negative
// value is the depth of overlap: a distance of 100 with radii 60 and 50 gives -10.
double CollisionTest::CDANode::getPenetrationAt(const CDANode& other, double s, double t) const {
  const Point3d p = approximation_.getCoordSys() * axisPoint(s);
  const Point3d q = other.approximation_.getCoordSys() * other.axisPoint(t);
  const Vector3d v = q - p;
  const double length = v.length();
  // No surface lies farther out than the largest radius, so such points cannot overlap. The 0 is
  // not a distance; it serves because callers act on negative values only.
  if (length > approximation_.getLargestRadius() + other.approximation_.getLargestRadius()) {
    return 0;
  }
  // The same v serves both solids although it points away from one and towards the other, because
  // the cross-sections and cap ellipsoids give equal radii for v and −v.
  return length - CollisionDetectApproximation::getRadius(approximation_, s, v) -
         CollisionDetectApproximation::getRadius(other.approximation_, t, v);
}

double CollisionTest::CDANode::getLinePenetrationAt(const Point3d& e0, const Point3d& e1, double s,
                                                    double t) const {
  const Point3d p = approximation_.getCoordSys() * axisPoint(s);
  const Point3d x = e0 + (e1 - e0) * t;
  const Vector3d v = x - p;
  const double length = v.length();
  if (length > approximation_.getLargestRadius()) return 0;
  // The edge has no thickness, so only the radius of the solid is subtracted.
  return length - CollisionDetectApproximation::getRadius(approximation_, s, v);
}

namespace {

// The least measure over the closest parameters of segments p0–p1 and
// q0–q1.  Crossing axes take the closest pair of the two lines when it lies
// on both segments (and the four end pairs), else the best of the four
// boundary candidates (one parameter at 0 or 1, the other the clamped
// closest parameter).  Parallel axes (|k| < 1e-6) take the four boundary
// candidates, which are exact for parallel segments, and the closest pair
// of the lines where the axes are only nearly parallel and that pair lies
// on both segments.
template <class Measure>
double ClosestSegmentMeasure(const Measure& measure, const Point3d& p0, const Point3d& p1,
                             const Point3d& q0, const Point3d& q1, double& s_out, double& t_out) {
  const Vector3d d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const double a = d1 * d1, e = d2 * d2, b = d1 * d2;
  double s = 0, t = 0;
  bool parallel = false;
  bool interior = false;  // (s, t) is a closest pair of the lines
  // a and e are squared lengths, so an axis shorter than 0.001 counts as a point.
  if (a > 0.000001 && e > 0.000001) {
    // k is the squared sine of the angle between the axes: 1 at a right angle, 0 when they are
    // parallel.
    const double k = 1 - b * b / (a * e);
    parallel = std::fabs(k) < 0.000001;
    // Nearly parallel axes still get their closest pair as an extra candidate; only k = 0 must be
    // kept out of the division.
    if (!parallel || k != 0) {
      t = ((d2 * r) / e - (d1 * r) * b / (a * e)) / k;
      s = (b * t - d1 * r) / a;
      interior = true;
    }
  } else if (a <= 0.000001) {
    s = 0;
    t = Quotient(d2 * r, e);
  } else {
    t = 0;
    s = -Quotient(d1 * r, a);
  }
  const bool inside = interior || !parallel ? (s >= 0 && s <= 1 && t >= 0 && t <= 1) : false;
  double best = 0;
  bool have = false;
  auto consider = [&](double cs, double ct) {
    const double value = measure(cs, ct);
    // `have` is needed because best starts at 0, which would otherwise beat any positive first
    // value. On a tie the earlier candidate stays.
    if (!have || value < best) {
      best = value;
      s_out = cs;
      t_out = ct;
      have = true;
    }
  };
  if (inside && !parallel) {
    consider(s, t);
    // The end pairs are tried as well, because with radii that differ along the axes the closest
    // points need not be the ones that overlap most.
    consider(0, 0);
    consider(0, 1);
    consider(1, 0);
    consider(1, 1);
    return best;
  }
  // The two ends of the first segment projected onto the second, then the reverse. For parallel
  // segments from 0 to 100 and from 30 to 130, the pairs (s, t) are (0, 0), (1, 0.7), (0.3, 0) and
  // (1, 1).
  consider(0, Clamp01(Quotient(r * d2, e)));
  consider(1, Clamp01(Quotient((r + d1) * d2, e)));
  consider(Clamp01(-Quotient(r * d1, a)), 0);
  consider(Clamp01(-Quotient((r - d2) * d1, a)), 1);
  if (parallel && inside) consider(s, t);
  return best;
}

}  // namespace

double CollisionTest::CDANode::getSegmentPenetration(const CDANode& other, const Point3d& p0,
                                                     const Point3d& p1, const Point3d& q0,
                                                     const Point3d& q1, double& s,
                                                     double& t) const {
  // The four points only serve to find candidate parameters, while the measure reads the solids
  // themselves; they must therefore be the current world ends of these same two axes. s and t
  // return the chosen pair, which the derivatives need.
  return ClosestSegmentMeasure(
      [&](double cs, double ct) { return getPenetrationAt(other, cs, ct); }, p0, p1, q0, q1, s, t);
}

double CollisionTest::CDANode::getLineSegmentPenetration(const Point3d& p0, const Point3d& p1,
                                                         const Point3d& e0, const Point3d& e1,
                                                         double& s, double& t) const {
  return ClosestSegmentMeasure(
      [&](double cs, double ct) { return getLinePenetrationAt(e0, e1, cs, ct); }, p0, p1, e0, e1, s,
      t);
}

bool CollisionTest::CDANode::crossesPlane(const Point3d& a, const Point3d& b, const Point3d& v0,
                                          const Vector3d& n, double& t) {
  // The change of height over the plane from a to b. If it is nearly 0, the segment runs along the
  // plane and t is left untouched.
  const double along = n * (b - a);
  if (std::fabs(along) < 0.000001) return false;
  // With a 30 above the plane and b 10 below it, t is -30 / -40 = 0.75.
  t = (n * v0 - n * a) / along;
  return t >= 0 && t <= 1;
}

bool CollisionTest::CDANode::projectedPointInTriangle(const Point3d& v0, const Point3d& v1,
                                                      const Point3d& v2, const Vector3d& n,
                                                      const Point3d& x) {
  // Each cross product points out of the triangle in its plane, provided n follows the order of
  // the vertices. The height of x above the plane plays no part, and a point exactly on an edge
  // counts as outside.
  return (((v1 - v0) ^ n) * (x - v1)) < 0 && (((v2 - v1) ^ n) * (x - v1)) < 0 &&
         (((v0 - v2) ^ n) * (x - v0)) < 0;
}

// Differentiates the distance minus both radii at the pair (s, t) found by getSegmentPenetration.
// It first holds the parameters still and lets the frames move, then adds the effect of the
// parameters sliding along the axes.
CollisionTest::Derivatives CollisionTest::CDANode::getPenetrationDerivatives(
    const CDANode& other, double s, double t, const DOFSet& dofs) const {
  const CollisionDetectApproximation& b = other.approximation_;
  const Point3d pl = axisPoint(s), ql = other.axisPoint(t);
  const Matrix3x4 frame_a = approximation_.getCoordSys(), frame_b = b.getCoordSys();
  const Matrix3x4 inverse_a = frame_a.inverse(), inverse_b = frame_b.inverse();
  const Point3d p = frame_a * pl, q = frame_b * ql;
  const Vector3d v = q - p;
  const double length = v.length();
  const DOFMatrixMap derivatives_a = approximation_.getCoordSysDerivatives(dofs);
  const DOFMatrixMap derivatives_b = b.getCoordSysDerivatives(dofs);
  // The frames' derivatives for each degree of freedom, in the order of
  // `dofs` (the maps are ordered alike, so each is walked once; null for
  // one that the map does not hold).
  std::vector<const Matrix4d*> m_a, m_b;
  m_a.reserve(dofs.size());
  m_b.reserve(dofs.size());
  auto ia = derivatives_a.begin();
  auto ib = derivatives_b.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    while (ia != derivatives_a.end() && ia->first < dof) ++ia;
    while (ib != derivatives_b.end() && ib->first < dof) ++ib;
    m_a.push_back(ia != derivatives_a.end() && ia->first == dof ? &ia->second : nullptr);
    m_b.push_back(ib != derivatives_b.end() && ib->first == dof ? &ib->second : nullptr);
  }
  // dT·(x, 1): the derivative of a world point fixed in a frame.
  auto moved = [](const Matrix4d* m, const Point3d& local) {
    // Subtracting the origin turns the point into a vector for the product with the matrix; the
    // translation part is then added from column 3. A null matrix means that the frame does not
    // move.
    return m ? (*m) * (local - Point3d()) + m->getCol(3) : Vector3d();
  };
  DOFMap<Vector3d> dv;
  std::size_t k = 0;
  for (const DegreeOfFreedom& dof : dofs) {
    // v runs from this axis to the other one, so its change is the motion of the other point minus
    // that of this point.
    dv.emplace_hint(dv.end(), dof, moved(m_b[k], ql) - moved(m_a[k], pl));
    ++k;
  }
  // Inverses and frame derivatives are passed in, so they are not computed again for each solid.
  const Derivatives ra = CollisionDetectApproximation::getRadiusDerivatives(
      approximation_, s, v, dv, dofs, inverse_a, derivatives_a);
  const Derivatives rb = CollisionDetectApproximation::getRadiusDerivatives(
      b, t, v, dv, dofs, inverse_b, derivatives_b);

  // The closest parameters move with the axes where they are not held at
  // an end: a parameter strictly inside (0, 1) is the projection of the
  // other axis point onto its axis, or both are the closest pair of the
  // two lines.  Their motion adds ∂m/∂s·ds/dq + ∂m/∂t·dt/dq.
  const bool s_moves = s > 0 && s<1, t_moves = t> 0 && t < 1;
  const Point3d p0 = frame_a * approximation_.getStart(), p1 = frame_a * approximation_.getEnd();
  const Point3d q0 = frame_b * b.getStart(), q1 = frame_b * b.getEnd();
  const Vector3d d1 = p1 - p0, d2 = q1 - q0;
  const double aa = d1 * d1, ee = d2 * d2, bb = d1 * d2;
  // Divided by aa·ee this is −k of the closest-point search, so the limit below separates parallel
  // from crossing axes at the same angle.
  const double det = bb * bb - aa * ee;
  const bool both = s_moves && t_moves;
  // If both parameters are free on parallel axes, the equations for their motion have no unique
  // solution, and the parameters are treated as standing still. A single free parameter needs no
  // such test.
  const bool motion = (s_moves || t_moves) && length > 0 &&
                      (!both || (aa > 0 && ee > 0 && std::fabs(det / (aa * ee)) >= 0.000001));
  double dm_ds = 0, dm_dt = 0;
  // How the measure changes as each parameter slides. Moving s changes the radii of this solid
  // along its axis (dt = 1), but for the other solid only the direction (dt = 0); for t it is the
  // other way round.
  if (motion) {
    // ∂v/∂s = −d1, ∂v/∂t = d2.
    dm_ds = -(v * d1) / length -
            CollisionDetectApproximation::getRadiusChange(approximation_, s, v, 1, -d1, inverse_a) -
            CollisionDetectApproximation::getRadiusChange(b, t, v, 0, -d1, inverse_b);
    dm_dt = (v * d2) / length -
            CollisionDetectApproximation::getRadiusChange(approximation_, s, v, 0, d2, inverse_a) -
            CollisionDetectApproximation::getRadiusChange(b, t, v, 1, d2, inverse_b);
  }

  // All maps hold exactly the degrees of freedom of `dofs`, in order.
  Derivatives result;
  // The iterators advance in step with the loop and are not compared with the key, so dv, ra and
  // rb must each hold one entry for each degree of freedom.
  auto dvi = dv.begin();
  auto rai = ra.begin();
  auto rbi = rb.begin();
  k = 0;
  for (const DegreeOfFreedom& dof : dofs) {
    // The change of a length is v·dv / |v|. If the axis points coincide there is no direction, and
    // the term is taken as 0.
    double value = (length > 0 ? (v * dvi->second) / length : 0.0) - rai->second - rbi->second;
    if (motion) {
      const Vector3d dp0 = moved(m_a[k], approximation_.getStart());
      // The change of the axis vector is the motion of its end minus that of its start.
      const Vector3d dd1 = moved(m_a[k], approximation_.getEnd()) - dp0;
      const Vector3d dq0 = moved(m_b[k], b.getStart());
      const Vector3d dd2 = moved(m_b[k], b.getEnd()) - dq0;
      // The motion of the two axis points with s and t held.
      const Vector3d dp = dp0 + dd1 * s, dq = dq0 + dd2 * t;
      double ds = 0, dt = 0;
      if (both) {
        // d1·(P − Q) = 0 and d2·(P − Q) = 0, differentiated.
        const Vector3d w = p - q, c = dp - dq;
        // With ds and dt as unknowns the conditions read aa·ds − bb·dt = r1 and bb·ds − ee·dt =
        // r2; det is the determinant of this system, and the next two lines are Cramer's rule.
        const double r1 = -(dd1 * w + d1 * c), r2 = -(dd2 * w + d2 * c);
        ds = (-ee * r1 + bb * r2) / det;
        dt = (aa * r2 - bb * r1) / det;
      } else if (t_moves) {
        // t = ((P − Q0)·d2) / e.
        dt = ((dp - dq0) * d2 + (p - q0) * dd2 - 2 * t * (d2 * dd2)) / ee;
      } else {
        // s = ((Q − P0)·d1) / a.
        ds = ((dq - dp0) * d1 + (q - p0) * dd1 - 2 * s * (d1 * dd1)) / aa;
      }
      value += dm_ds * ds + dm_dt * dt;
    }
    result.emplace_hint(result.end(), dof, value);
    ++dvi;
    ++rai;
    ++rbi;
    ++k;
  }
  return result;
}

double CollisionTest::CDANode::collide(TriangleNode& other, bool /*all*/, bool withDerivatives,
                                       const DOFSet& /*dofs*/, Derivatives& /*derivatives*/,
                                       bool /*swapped*/) {
  if (!mayCollideWith(other) || !approximation_.isActive()) return 0;
  // Thrown as soon as the boxes overlap, whether or not the solid really penetrates the triangle.
  if (withDerivatives) {
    throw CommonCodeException(__FILE__, __LINE__, 7,
                              "derivatives against triangles: " + approximation_.getName());
  }
  ++owner_.leaf_tests_;
  const Point3d& v0 = other.vertex(0);
  const Point3d& v1 = other.vertex(1);
  const Point3d& v2 = other.vertex(2);
  // The direction follows the order of the vertices, which projectedPointInTriangle relies on.
  Vector3d n = (v1 - v0) ^ (v2 - v0);
  n.normalize();
  const double h0 = n * v0;
  const Matrix3x4 frame = approximation_.getCoordSys();
  const Point3d a = frame * approximation_.getStart();
  const Point3d b = frame * approximation_.getEnd();
  // Signed heights of the two axis ends over the plane of the triangle.
  const double ha = n * a - h0, hb = n * b - h0;
  const double largest = approximation_.getLargestRadius();
  // Both ends lie on the same side and out of reach: heights 80 and 120 with a largest radius of
  // 60 end the test, while 80 and -20 do not, because the axis crosses the plane.
  if (ha * hb > 0 && std::fabs(ha) > largest && std::fabs(hb) > largest) return 0;
  auto record = [&](double value) {
    // The search for the mesh name is done only when pairs are being collected.
    if (owner_.collecting_) {
      owner_.recordObjectPair(approximation_.getParent(), owner_.getMeshName(&other.getMesh()));
    }
    return value;
  };
  const Point3d* edges[3][2] = {{&v0, &v1}, {&v1, &v2}, {&v2, &v0}};
  for (const auto& edge : edges) {
    double s = 0, t = 0;
    const double value = getLineSegmentPenetration(a, b, *edge[0], *edge[1], s, t);
    // The first edge that penetrates decides the value; the other edges are not compared with it.
    if (value < 0) return record(value);
  }
  double t = 0;
  // No edge is reached, but the axis may still pierce the inside of the triangle.
  if (crossesPlane(a, b, v0, n, t)) {
    const Point3d x = a + (b - a) * t;
    if (projectedPointInTriangle(v0, v1, v2, n, x)) {
      // The null direction makes getRadius return the x radius at t, which stands for the depth
      // here.
      return record(-CollisionDetectApproximation::getRadius(approximation_, t, Vector3d()));
    }
  }
  // Last case: an end cap reaches the inside of the triangle from one side. The direction n · −ha
  // points from the end to the plane; a height of 20 and a radius of 30 there give -10.
  if (projectedPointInTriangle(v0, v1, v2, n, a)) {
    const double value =
        std::fabs(ha) - CollisionDetectApproximation::getRadius(approximation_, 0, n * -ha);
    if (value < 0) return record(value);
  }
  if (projectedPointInTriangle(v0, v1, v2, n, b)) {
    const double value =
        std::fabs(hb) - CollisionDetectApproximation::getRadius(approximation_, 1, n * -hb);
    if (value < 0) return record(value);
  }
  return 0;
}

double CollisionTest::CDANode::collide(CDANode& other, bool /*all*/, bool withDerivatives,
                                       const DOFSet& dofs, Derivatives& derivatives, bool swapped) {
  if (!mayCollideWith(other) || !approximation_.isActive() || !other.approximation_.isActive()) {
    return 0;
  }
  // Each unordered pair once.
  if (swapped ? other.id_ < id_ : id_ < other.id_) return 0;
  ++owner_.leaf_tests_;
  const Matrix3x4 frame_a = approximation_.getCoordSys();
  const Matrix3x4 frame_b = other.approximation_.getCoordSys();
  double s = 0, t = 0;
  const double value = getSegmentPenetration(
      other, frame_a * approximation_.getStart(), frame_a * approximation_.getEnd(),
      frame_b * other.approximation_.getStart(), frame_b * other.approximation_.getEnd(), s, t);
  // Written as a negation so that not-a-number also counts as no penetration.
  if (!(value < 0)) return 0;
  owner_.recordBodyPair(approximation_.getParent(), other.approximation_.getParent());
  if (owner_.penetrating_leaves_) owner_.penetrating_leaves_->emplace_back(this, &other);
  if (withDerivatives) {
    for (const auto& entry : getPenetrationDerivatives(other, s, t, dofs)) {
      // Added to the sum shared by the whole query; a degree of freedom that is new to the map
      // starts at 0.
      derivatives[entry.first] += entry.second;
    }
  }
  return value;
}

double CollisionTest::CDANode::collide(TreeNode& other, bool all, bool withDerivatives,
                                       const DOFSet& dofs, Derivatives& derivatives, bool swapped) {
  // Passing itself on as a solid leads to the leaf test if the other node is a solid too, and to
  // the loop over its children if it is an interior node. The roles change, so `swapped` is
  // turned.
  return other.collide(*this, all, withDerivatives, dofs, derivatives, !swapped);
}

void CollisionTest::CDANode::print(int indent) const {
  std::cout << std::string(static_cast<std::size_t>(indent), ' ') << approximation_.getName()
            << "\n";
  printNode(indent);
}

std::string CollisionTest::CDANode::getDescription() const {
  return "CDA: " + approximation_.getName() + (part_ ? "[" + part_->getName() + "]" : "") + "(" +
         std::to_string(id_) + ")";
}

// ============================================================= TriangleNode

CollisionTest::TriangleNode::TriangleNode(CollisionTest& owner, const TriangleMesh& mesh, int index,
                                          int id)
    : TreeNode(owner, nullptr, id, false), mesh_(mesh), index_(index) {}

const Point3d& CollisionTest::TriangleNode::vertex(int k) const {
  const TriangleMesh::TriangleInfo& info = mesh_.triangles[static_cast<std::size_t>(index_)];
  // Any k other than 0 or 1 gives the third vertex.
  const int index = k == 0 ? info.vertex1 : k == 1 ? info.vertex2 : info.vertex3;
  return mesh_.points[static_cast<std::size_t>(index)];
}

void CollisionTest::TriangleNode::updateBoundingBox(bool force) {
  // Mesh points are not moved by queries, so the box is computed only in setup. A triangle lying
  // in a coordinate plane has a flat box, which still overlaps a box that reaches past it on both
  // sides.
  if (!force) return;
  setEmptyBox();
  for (int k = 0; k < 3; ++k) {
    const Point3d& p = vertex(k);
    const double box[6] = {p.x(), p.x(), p.y(), p.y(), p.z(), p.z()};
    include(box);
  }
}

double CollisionTest::TriangleNode::collide(TriangleNode& other, bool /*all*/,
                                            bool /*withDerivatives*/, const DOFSet& /*dofs*/,
                                            Derivatives& /*derivatives*/, bool /*swapped*/) {
  if (!mayCollideWith(other)) return 0;
  // Not reached between trees that do not move, because setupIgnorePairs makes all of them ignore
  // each other.
  throw CommonCodeException(__FILE__, __LINE__, 7, "triangle against triangle");
}

double CollisionTest::TriangleNode::collide(CDANode& other, bool all, bool withDerivatives,
                                            const DOFSet& dofs, Derivatives& derivatives,
                                            bool swapped) {
  // The test of a solid against a triangle is written once, in the solid; this call only exchanges
  // the roles.
  return other.collide(*this, all, withDerivatives, dofs, derivatives, !swapped);
}

double CollisionTest::TriangleNode::collide(TreeNode& other, bool all, bool withDerivatives,
                                            const DOFSet& dofs, Derivatives& derivatives,
                                            bool swapped) {
  // Leads into the children of an interior node, or on to the test of the leaf that the other node
  // turns out to be.
  return other.collide(*this, all, withDerivatives, dofs, derivatives, !swapped);
}

void CollisionTest::TriangleNode::print(int indent) const {
  std::cout << std::string(static_cast<std::size_t>(indent), ' ') << "Triangle index = " << index_
            << "\n";
  printNode(indent);
}

std::string CollisionTest::TriangleNode::getDescription() const {
  // Triangle nodes are created without body part, so node 12 reads "Triangle (12)".
  return "Triangle " + std::string(part_ ? "[" + part_->getName() + "]" : "") + "(" +
         std::to_string(id_) + ")";
}

}  // namespace NSCommonCode
