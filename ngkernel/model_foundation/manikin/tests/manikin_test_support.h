// Test double of the manikin tests: an attached object that holds Tamber
// points on parts of its manikin's tree.  The skeleton is that of
// skeleton_test_support.h.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_MANIKIN_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_MANIKIN_TEST_SUPPORT_H

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {
namespace manikin_testing {

// The number and additional information of the BasicManikinException `f`
// throws; 0 when it throws none.
inline std::pair<long, std::string> ManikinError(const std::function<void()>& f) {
  // Only BasicManikinException is turned into a result; an exception of another type passes
  // through and fails the calling test.
  try {
    f();
  } catch (const BasicManikinException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  }
  return {0, ""};
}

// An attached object holding Tamber points on parts of its manikin's tree.
class PointBag : public AttachedObject {
 public:
  PointBag(const std::string& name, BasicManikin& manikin) : AttachedObject(name, manikin) {}
  // Builds the bag from what save() wrote: the base part comes from its own base-class node, and
  // every member node is taken for a Tamber point. save() must therefore write nothing but points
  // as members.
  PointBag(const IModelNode& node, const std::string& /*prefix*/)
      : AttachedObject(node.getBaseClassNode("AttachedObject")) {
    for (const IModelNode& member : node.getMemberNodes()) {
      points_.push_back(new NSKorvel::TamberPoint(member, ""));
    }
  }
  // Each point is cloned because every bag deletes its own points; copying the pointers would
  // delete them twice.
  PointBag(const PointBag& other) : AttachedObject(other) {
    for (const NSKorvel::TamberPoint* point : other.points_) points_.push_back(point->clone());
  }
  ~PointBag() override {
    for (NSKorvel::TamberPoint* point : points_) delete point;
  }

  // Has the signature the registry expects at registration below; the caller takes over the new
  // object.
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new PointBag(node, prefix);
  }
  std::string getClassNameForObject() const override { return "PointBag"; }

  // A new point on the manikin's part `part`, at `local`.
  NSKorvel::TamberPoint& add(const std::string& name, const std::string& part,
                             const Point3d& local = Point3d()) {
    // findRef throws for an unknown part before anything is stored, so a failed add leaves the bag
    // as it was.
    auto* point =
        new NSKorvel::TamberPoint(getManikin().getInnerModel().findRef<SimpleBodyPart>(part), name);
    point->setLocalCoordinates(local);
    points_.push_back(point);
    // Comes after the push, so that names looked up from now on include the new point.
    namesChanged();
    return *point;
  }

  AttachedObject* clone() const override { return new PointBag(*this); }
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override {
    // The element name is the one registered with kRegisterPointBag, so that a saved bag can be
    // created again by name.
    OModelNode own = node.createChild("PointBag", type);
    AttachedObject::save(own, OModelNode::BaseClass, full_name);
    // Points are written with their full names whatever `full_name` says; the flag reaches only
    // the base part.
    for (const NSKorvel::TamberPoint* point : points_) point->save(own, OModelNode::Member, true);
  }
  // Restores the base part alone. The points held now stay as they are; only the node constructor
  // reads points.
  void restore(const IModelNode& node) override {
    AttachedObject::restore(node.getBaseClassNode("AttachedObject"));
  }

  // The iterators wrap positions in points_, so adding or removing a point can invalidate those
  // already handed out. Each call returns a new heap object.
  ConstIteratorImp<BodyPoint>* beginBodyPoint() const override {
    return new ProxyItConstImp<PointBag, Points, BodyPoint>(points_.begin());
  }
  IteratorImp<BodyPoint>* beginBodyPoint() override {
    return new ProxyItImp<PointBag, Points, BodyPoint>(points_.begin());
  }
  ConstIteratorImp<BodyPoint>* endBodyPoint() const override {
    return new ProxyItConstImp<PointBag, Points, BodyPoint>(points_.end());
  }
  IteratorImp<BodyPoint>* endBodyPoint() override {
    return new ProxyItImp<PointBag, Points, BodyPoint>(points_.end());
  }
  // The bag has no degrees of freedom: begin and end are both null iterators, so a loop over them
  // runs zero times. Surfaces are handled the same way below.
  ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const override {
    return new NullConstIterator<DegreeOfFreedom, ConstIteratorImp<DegreeOfFreedom>>;
  }
  IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() override {
    return new NullIterator<DegreeOfFreedom, IteratorImp<DegreeOfFreedom>>;
  }
  ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const override {
    return new NullConstIterator<DegreeOfFreedom, ConstIteratorImp<DegreeOfFreedom>>;
  }
  IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() override {
    return new NullIterator<DegreeOfFreedom, IteratorImp<DegreeOfFreedom>>;
  }
  ConstIteratorImp<SurfDescr>* beginSurfDescr() const override {
    return new NullConstIterator<SurfDescr, ConstIteratorImp<SurfDescr>>;
  }
  IteratorImp<SurfDescr>* beginSurfDescr() override {
    return new NullIterator<SurfDescr, IteratorImp<SurfDescr>>;
  }
  ConstIteratorImp<SurfDescr>* endSurfDescr() const override {
    return new NullConstIterator<SurfDescr, ConstIteratorImp<SurfDescr>>;
  }
  IteratorImp<SurfDescr>* endSurfDescr() override {
    return new NullIterator<SurfDescr, IteratorImp<SurfDescr>>;
  }

  // Deletes a point and announces it as point containers do.
  inline static const ChangeId kPointsChanged{"A point has been inserted or removed"};
  // Returns the address of the same static id that removeAndAnnounce() sends, so a listener can
  // recognise the change by identity.
  const ChangeId* getPointsChangedId() const override { return &kPointsChanged; }
  // The point must be held by this bag, since erase needs a valid position. Listeners are told
  // last, when the point has left the list and the names are renewed; they must not use a pointer
  // to it kept from before.
  void removeAndAnnounce(NSKorvel::TamberPoint* point) {
    points_.erase(std::find(points_.begin(), points_.end(), point));
    delete point;
    namesChanged();
    notifyListeners(kPointsChanged);
  }

  using Points = std::vector<NSKorvel::TamberPoint*>;
  // Gives direct access to the list. Changes made through it skip namesChanged() and the
  // announcement.
  Points& points() { return points_; }

 private:
  // Owned: the destructor deletes every point still in the list.
  Points points_;
};

// Being inline, this is one object for the whole program, so the class is registered once however
// many test files include the header.
inline const RegisterStorable kRegisterPointBag("PointBag", &PointBag::create, typeid(PointBag));

inline std::unique_ptr<BasicManikin> MakeManikin(const std::string& name = "Manikin") {
  auto manikin = std::make_unique<BasicManikin>(name, "Body", MakeSkeleton());
  // Mirror information is added to the inner model the manikin holds, so it has to wait until the
  // manikin exists.
  AddMirrorInfo(manikin->getInnerModel());
  return manikin;
}

// The posture degrees of freedom of the manikin's tree, in iteration order.
inline std::vector<DegreeOfFreedom> PostureDOFs(BasicManikin& manikin) {
  std::vector<DegreeOfFreedom> dofs;
  for (auto it = manikin.getInnerModel().begin<DegreeOfFreedom>(),
            end = manikin.getInnerModel().end<DegreeOfFreedom>();
       it != end; ++it) {
    // The vector receives copies, so its elements are objects apart from those in the manikin's
    // tree.
    if (it->getType() == DegreeOfFreedom::kPosture) dofs.push_back(*it);
  }
  return dofs;
}

}  // namespace manikin_testing
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_MANIKIN_TEST_SUPPORT_H
