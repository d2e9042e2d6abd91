// The flat interface's record of one manikin: the manikin facade (the
// record owns the kernel manikin), the current link chain of the animation
// functions, and the classes of the manikin's renderable elements.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_MAN_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_MAN_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"

namespace NSModelFoundation {
class BodyPoint;
}
struct tComfort;

class KvsMan {
 public:
  // Element classes; a request mask combines them with the request bits.
  enum ElementClass : int {
    EC_INNER_MODEL = 1,
    EC_BONES = 2,
    EC_SLICED_SKIN = 4,    // and the shoes
    EC_PRESENTATION = 8,   // presentation skin and shoes
    EC_REQ_UNLISTED = 16,  // request: also elements in neither table
    EC_REQ_NO_SHOES = 32,  // request: leave out the gender table's shoes
    EC_SHOE = 268435456    // a shoe element: only while shoes are worn
  };

  // A new kernel manikin of the gender; 90105 when none could be made.
  KvsMan(const std::string& name, const std::string& gender);
  // A kernel manikin read from the text of a stored model.
  explicit KvsMan(const std::string& model_text);
  // Destroys the kernel manikin.
  ~KvsMan();
  KvsMan(const KvsMan&) = delete;
  KvsMan& operator=(const KvsMan&) = delete;

  // A copy of the facade; 90025 when it wraps no manikin.
  NSKorvel::NSInterface::Manikin getManikin() const;
  std::string getName() const;

  // The body part followed by all its successors.
  std::vector<NSKorvel::NSInterface::BodyPart> getAllSuccessors(
      const NSKorvel::NSInterface::BodyPart& part) const;
  // The chain from `from` to `to`: climbing, descending, or over their
  // nearest common ancestor.
  std::vector<NSKorvel::NSInterface::BodyPart> getChainOfBodyParts(
      NSKorvel::NSInterface::BodyPart& from, NSKorvel::NSInterface::BodyPart& to) const;
  // The names of the renderable elements that match the request mask, in
  // the manikin's order; 90001 when no table was built for its gender.  An
  // element in neither table that is a sliced skin (class 4) or a shoe
  // (class 4, a shoe row of the gender) by kind counts as such.
  std::vector<std::string> getElementNames(int mask);
  // Looks up the renderable of every table element matching the mask, so
  // that elements not yet attached get attached.
  void preloadRenderables(int mask);

  // The manikin's body point whose address is `id` (the inner model's
  // skeleton points and the points of every attached object), or null.
  // The index is rebuilt after the kernel reported that attached objects
  // came or went or that an object's points changed, so an identifier is
  // never taken back as an object that no longer exists.
  NSModelFoundation::BodyPoint* findBodyPoint(long id);

  void setLinkChain(long joint_id, long body_point_id, const std::string& name);
  long getLinkChainJointId() const { return link_joint_id_; }
  long getLinkChainBodyPointId() const { return link_body_point_id_; }
  const std::string& getLinkChainName() const { return link_name_; }

  // The reference comfort of the comfort functions (none until the first
  // store).  Get: 90029 when none is stored; get and store: 90017 when the
  // records' region counts differ (nothing written).  A store replaces the
  // values of the one before; `known` says which of them were computed
  // (the KVS_COMFORT_KNOWN_ bits, all by default).
  bool hasReferenceComfort() const { return reference_comfort_ != nullptr; }
  void getReferenceComfort(tComfort& out) const;
  void setReferenceComfort(const tComfort& comfort, long known = 0x7FF);
  long getReferenceComfortKnown() const {
    return reference_comfort_ ? reference_comfort_known_ : 0;
  }

 private:
  // Hears the kernel's changes that invalidate the body-point index.
  class Watch : public NSModelFoundation::ChangeListener {
   public:
    explicit Watch(KvsMan& owner) : owner_(owner) {}
    void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                    const NSModelFoundation::Change& change) override;

   private:
    KvsMan& owner_;
  };

  void buildElementTables();
  bool wearsShoes();
  void rebuildIndex();
  void watch(NSModelFoundation::ChangeSender& sender, const NSModelFoundation::Change& change);
  void stopWatching();

  NSKorvel::NSInterface::Manikin manikin_;
  long link_joint_id_ = -1;
  long link_body_point_id_ = -1;
  std::string link_name_;
  std::map<std::string, int> common_elements_;
  std::map<std::string, std::map<std::string, int>> gender_elements_;
  std::map<long, NSModelFoundation::BodyPoint*> points_;
  bool index_valid_ = false;
  // The senders the watch is registered with (never dereferenced after
  // they announced their destruction).
  std::vector<NSModelFoundation::ChangeSender*> watched_;
  Watch watch_{*this};
  // Frees a stored comfort record with its regions.
  struct ComfortRelease {
    void operator()(tComfort* comfort) const;
  };
  std::unique_ptr<tComfort, ComfortRelease> reference_comfort_;
  long reference_comfort_known_ = 0;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_MAN_H
