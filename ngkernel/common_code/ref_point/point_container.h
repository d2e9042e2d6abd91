// An attached object that owns named points of one body-point class (the
// reference points, the H-point, the Tamber points of a manikin).  `Draw`
// switches the render information (one point render id per point) on,
// `Store` switches saving and restoring of the points on.  Points are kept
// in the order they were added; every change of the set is announced with
// the container's own "A point has been inserted or removed".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_POINT_CONTAINER_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_POINT_CONTAINER_H

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"
#include "ngkernel/model_foundation/inner_model/virtual_iterator.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {

template <class P, bool Draw = true, bool Store = true>
class PointContainer : public NSModelFoundation::AttachedObject {
 public:
  using Points = std::vector<P*>;
  using AttachedObject = NSModelFoundation::AttachedObject;
  using BasicManikin = NSModelFoundation::BasicManikin;
  using BodyPoint = NSModelFoundation::BodyPoint;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using SurfDescr = NSModelFoundation::SurfDescr;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;
  using SaveRestoreRegistry = NSModelFoundation::SaveRestoreRegistry;

  // Each instance has its own identifier; identifiers compare by identity.
  inline static const NSModelFoundation::ChangeId kPointsChanged{
      "A point has been inserted or removed"};

  // Added to the manikin under `name` (BasicManikinException 10 when the
  // name is taken); saved with the manikin when `Store` is set.
  PointContainer(const std::string& name, BasicManikin& manikin) : AttachedObject(name, manikin) {
    manikin.registerAttachedObject(this, !Store);
    initRenderInfo();
  }

  // From the class node: the "AttachedObject" part, then one point per
  // member, each created through the registry in a creation scope of the
  // manikin (CommonCodeException 8 for a member that is not a P).
  PointContainer(const IModelNode& node, const std::string& /*prefix*/)
      : AttachedObject(node.getBaseClassNode("AttachedObject")) {
    try {
      SaveRestoreRegistry::CreationGuard scope(&getManikin(), false);
      for (const IModelNode& member : node.getMemberNodes()) {
        std::unique_ptr<NSModelFoundation::Storable> object(
            SaveRestoreRegistry::getInstance().create(member.getNodeName(), member, ""));
        P* point = dynamic_cast<P*>(object.get());
        if (!point) throw CommonCodeException(kSource, __LINE__, 8, member.getNodeName());
        object.release();
        points_.push_back(point);
      }
    } catch (...) {
      deletePoints();
      throw;
    }
    initRenderInfo();
  }

  // Holds a clone of every point; bound to the registry's current manikin
  // but not yet added to it.
  PointContainer(const PointContainer& other) : AttachedObject(other) {
    try {
      for (const P* point : other.points_) points_.push_back(point->clone());
    } catch (...) {
      deletePoints();
      throw;
    }
    initRenderInfo();
  }
  PointContainer& operator=(const PointContainer&) = delete;

  ~PointContainer() override {
    killRenderInfo();
    deletePoints();
  }

  static std::string getClassName() { return "PointContainer-" + P::getClassName() + "-"; }
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix) {
    return new PointContainer(node, prefix);
  }

  AttachedObject* clone() const override { return new PointContainer(*this); }

  // Appends the point, which the container then owns.
  void addPoint(P* point) {
    points_.push_back(point);
    pointsChanged();
  }
  // Takes the first entry equal to `point` out and leaves the point to the
  // caller; a point the container does not hold changes nothing.
  void removePoint(P* point) {
    auto found = std::find(points_.begin(), points_.end(), point);
    if (found == points_.end()) return;
    points_.erase(found);
    pointsChanged();
  }

  const Points& getPoints() const { return points_; }

  const NSModelFoundation::ChangeId* getPointsChangedId() const override { return &kPointsChanged; }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override {
    if constexpr (Store) {
      OModelNode own = node.createChild(getClassName(), type);
      AttachedObject::save(own, OModelNode::BaseClass, full_name);
      for (const P* point : points_) point->save(own, OModelNode::Member, true);
    }
  }

  // Replaces the points by those of the members.  A member whose name is
  // already in use on this manikin (one of its body points or body parts, a
  // user-defined name, or an earlier member) is skipped; the skipped names
  // are reported at the end (CommonCodeException 13).  Objects of other
  // manikins do not count: a set saved from one manikin loads into another
  // while the first lives.  A point that cannot be created leaves the
  // container empty (CommonCodeException 7).
  void restore(const IModelNode& node) override {
    if constexpr (Store) {
      AttachedObject::restore(node.getBaseClassNode("AttachedObject"));
      killRenderInfo();
      deletePoints();
      std::string skipped;
      try {
        BasicManikin& manikin = getManikin();
        SaveRestoreRegistry::CreationGuard scope(&manikin, false);
        SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
        const BasicManikin::NameMap user_names = manikin.getUserDefNames();
        // The points just deleted no longer hold their names.
        manikin.invalidateShortNameIndex();
        std::set<std::string> restored;
        auto inUse = [&](const std::string& name) {
          if (user_names.count(name) != 0 || restored.count(name) != 0) return true;
          try {
            return manikin.find<BodyPoint>(name) != nullptr ||
                   manikin.find<NSModelFoundation::AbstractBodyPart>(name) != nullptr;
          } catch (const std::exception&) {
            return false;  // a qualified name of no owner of this manikin
          }
        };
        for (const IModelNode& member : node.getMemberNodes()) {
          const std::string name = member.getEntityName();
          if (!name.empty() && inUse(name)) {
            skipped += (skipped.empty() ? "" : " ") + name;
            continue;
          }
          restored.insert(name);
          std::unique_ptr<NSModelFoundation::Storable> object(
              registry.create(member.getNodeName(), member, ""));
          P* point = dynamic_cast<P*>(object.get());
          if (!point) throw CommonCodeException(kSource, __LINE__, 8, member.getNodeName());
          object.release();
          points_.push_back(point);
        }
      } catch (const std::exception& e) {
        deletePoints();
        pointsChanged();
        throw CommonCodeException(kSource, __LINE__, 7, e.what());
      }
      pointsChanged();
      if (!skipped.empty()) throw CommonCodeException(kSource, __LINE__, 13, skipped);
    }
  }

  void initRenderInfo() {
    if constexpr (Draw) {
      auto* info = new NSModelFoundation::RenderInfo<Point3d>;
      for (P* point : points_) {
        addRenderId(*info, new NSModelFoundation::BPBasedPointRenderId(*point, -1));
      }
      addRenderInfo(*info);
    }
  }
  void killRenderInfo() {
    if constexpr (Draw) {
      if (auto* info = findRenderInfo<Point3d>()) {
        removeRenderInfo(*info);
        delete info;
      }
    }
  }

  ConstIteratorImp<BodyPoint>* beginBodyPoint() const override {
    return new NSModelFoundation::ProxyItConstImp<PointContainer, Points, BodyPoint>(
        points_.begin());
  }
  IteratorImp<BodyPoint>* beginBodyPoint() override {
    return new NSModelFoundation::ProxyItImp<PointContainer, Points, BodyPoint>(points_.begin());
  }
  ConstIteratorImp<BodyPoint>* endBodyPoint() const override {
    return new NSModelFoundation::ProxyItConstImp<PointContainer, Points, BodyPoint>(points_.end());
  }
  IteratorImp<BodyPoint>* endBodyPoint() override {
    return new NSModelFoundation::ProxyItImp<PointContainer, Points, BodyPoint>(points_.end());
  }
  ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const override {
    return new NSModelFoundation::NullConstIterator<DegreeOfFreedom,
                                                    ConstIteratorImp<DegreeOfFreedom>>;
  }
  IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() override {
    return new NSModelFoundation::NullIterator<DegreeOfFreedom, IteratorImp<DegreeOfFreedom>>;
  }
  ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const override {
    return new NSModelFoundation::NullConstIterator<DegreeOfFreedom,
                                                    ConstIteratorImp<DegreeOfFreedom>>;
  }
  IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() override {
    return new NSModelFoundation::NullIterator<DegreeOfFreedom, IteratorImp<DegreeOfFreedom>>;
  }
  ConstIteratorImp<SurfDescr>* beginSurfDescr() const override {
    return new NSModelFoundation::NullConstIterator<SurfDescr, ConstIteratorImp<SurfDescr>>;
  }
  IteratorImp<SurfDescr>* beginSurfDescr() override {
    return new NSModelFoundation::NullIterator<SurfDescr, IteratorImp<SurfDescr>>;
  }
  ConstIteratorImp<SurfDescr>* endSurfDescr() const override {
    return new NSModelFoundation::NullConstIterator<SurfDescr, ConstIteratorImp<SurfDescr>>;
  }
  IteratorImp<SurfDescr>* endSurfDescr() override {
    return new NSModelFoundation::NullIterator<SurfDescr, IteratorImp<SurfDescr>>;
  }

 private:
  static constexpr const char* kSource = "PointContainer";

  // Names, render information and listeners follow a change of the set.
  void pointsChanged() {
    namesChanged();
    killRenderInfo();
    initRenderInfo();
    notifyListeners(kPointsChanged);
  }
  // The list is emptied before the points go: a point's destruction is
  // announced to its listeners (reference points on it, the manikin), which
  // may walk the manikin's points meanwhile.
  void deletePoints() {
    Points doomed;
    doomed.swap(points_);
    for (P* point : doomed) delete point;
  }

  Points points_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_POINT_CONTAINER_H
