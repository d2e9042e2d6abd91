// A manikin's task: the set of its restrictions, in insertion order.  The
// set owns its restrictions, binds them to its manikin, binds them again
// when the manikin's names, anthropometry, reference points or posture
// model change or when the geometry archive changes, saves and restores
// them, and reports "Restrictions have changed" to its listeners.
//
// Rebinding visits every restriction even when one fails: a restriction
// whose binding throws is left unbound and the first exception is passed on
// once all have been visited.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTR_SET_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTR_SET_H

#include <list>
#include <set>
#include <string>

#include <boost/iterator/indirect_iterator.hpp>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {
class AttachedObject;
class BasicManikin;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSPosturePrediction {

class RestrSet : public NSModelFoundation::Storable,
                 public NSModelFoundation::ChangeListener,
                 public NSModelFoundation::ChangeSender {
 public:
  using Restrictions = std::list<Restriction*>;
  using iterator = boost::indirect_iterator<Restrictions::iterator>;
  using const_iterator = boost::indirect_iterator<Restrictions::const_iterator, const Restriction>;

  // "Restrictions have changed".
  static const NSModelFoundation::ChangeId kRestrictionsChanged;

  // An empty, unbound set, listening to the geometry archive.
  RestrSet();
  // An empty set restored from its "RestrSet" element `node`.
  RestrSet(const NSModelFoundation::IModelNode& node, const std::string& name);
  RestrSet(const RestrSet&) = delete;
  RestrSet& operator=(const RestrSet&) = delete;
  // Deletes the restrictions and stops listening to everything.
  ~RestrSet() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "RestrSet"; }
  std::string getClassNameForObject() const override { return getClassName(); }
  // Not provided: writes the not-implemented line and returns null.
  RestrSet* clone() const;

  // Child "RestrSet" (save type `type`) with the pre-position switch as its
  // attribute "PrePosition" (1 or 0) and every restriction as a member, in
  // list order.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Replaces the restrictions (deleting the old ones) by those of the member
  // elements of `node` that can be created and are restrictions, binds them
  // and sends kRestrictionsChanged.  The pre-position switch takes the
  // node's "PrePosition" (any integer but 0 is on); a node without it, as
  // files written before the switch was kept, reads as on.
  void restore(const NSModelFoundation::IModelNode& node) override;
  // As restore, but all or nothing: when restoring throws, the restrictions
  // restored so far are deleted, the ones the set held before are put back
  // (the same objects in the same order, bound as they were) with the
  // pre-position switch they had, kRestrictionsChanged is sent and the
  // exception passed on.  Otherwise
  // the previous restrictions are deleted.
  void restoreOrKeep(const NSModelFoundation::IModelNode& node);

  // Appends and takes over `restriction`, binds it and sends
  // kRestrictionsChanged.  When binding throws, the restriction is taken off
  // again (the caller keeps it) and the exception is passed on.
  void addRestriction(Restriction* restriction);
  // Takes every entry of `restriction` off the set without deleting it and
  // sends kRestrictionsChanged.
  void removeRestriction(Restriction* restriction);

  // Binds the set and every restriction to `manikin` and listens to it (and
  // to its reference-point container) until detached or destroyed.
  void setManikin(NSModelFoundation::BasicManikin* manikin);
  // Unbinds the set and every restriction and stops listening to `manikin`.
  void detachManikin(NSModelFoundation::BasicManikin* manikin);
  NSModelFoundation::BasicManikin* getManikin() const { return manikin_; }

  iterator begin() { return iterator(restrictions_.begin()); }
  iterator end() { return iterator(restrictions_.end()); }
  const_iterator begin() const { return const_iterator(restrictions_.begin()); }
  const_iterator end() const { return const_iterator(restrictions_.end()); }
  std::size_t size() const { return restrictions_.size(); }

  // Whether a posture computation of this task starts by pre-positioning
  // the manikin (the choice the task was last computed or saved with).  On
  // for a new set.  Not a restriction: changing it sends nothing.
  bool getPrePosition() const { return pre_position_; }
  void setPrePosition(bool on) { pre_position_ = on; }
  // The attribute of the saved set that holds it.
  static const char* const kPrePositionAttribute;

  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

 protected:
  // Observes the restrictions' modifications only while someone observes
  // kRestrictionsChanged of the set.
  void registrationChanged(const std::set<NSModelFoundation::Change>& before,
                           const std::set<NSModelFoundation::Change>& after) override;

 private:
  bool forwardsModifications() const { return isRegistered(kRestrictionsChanged); }
  // The manikin's reference-point container, or null.
  NSModelFoundation::AttachedObject* refPointContainer(NSModelFoundation::BasicManikin& manikin);
  bool isRefPointChange(const NSModelFoundation::ChangeSender& sender,
                        const NSModelFoundation::Change& change) const;
  void listenTo(NSModelFoundation::BasicManikin& manikin);
  // Stops listening to the manikin and its container; never throws.
  void stopListening(NSModelFoundation::BasicManikin& manikin) noexcept;
  // updateManRef on every restriction (see the class comment).
  void rebindManikin();
  void rebindGeometry();
  void unbindAll() noexcept;
  void deleteAll() noexcept;
  // Deletes every restriction of `doomed` once (an entry held twice is
  // deleted once) and empties it.
  static void deleteEach(Restrictions& doomed) noexcept;

  Restrictions restrictions_;
  NSModelFoundation::BasicManikin* manikin_ = nullptr;
  bool pre_position_ = true;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTR_SET_H
