// The system's factory of collision-detection approximations, held by every
// system manikin in its attribute "CDApproxFactory".
//
// Approximations come from the manikin's sliced skins: one between
// consecutive slice stations of a body part (slices sorted by the local x
// of their centres) and one across each joint, from the predecessor's last
// slice to the part's first.  A slice approximation runs from the centre of
// one slice to that of the other, with the y and z radii of each slice's
// extent and an x radius of half the axial distance (never more than that
// end's y or z radius); slices that lie apart mostly in y or z (|Δy| or
// |Δz| at least 3·|Δx|) give none.
//
// A system manikin (KorvelManikin) adds what its definition file
// <gender>_AddCDApprox.def in the directory of "MODEL_DEFINITION" says
// (a model file; its top object holds, in document order):
//   <MExplicitBodyPart name="..."/>        no automatic approximations for
//                                          that body part's slices
//   <MKorvelSliceCDApprox startSlice="..." endSlice="..."/>
//                                          one between two named slices
//   <MKorvelCDApprox .../>                 an explicit one (KorvelCDApprox)
// Other manikins get the automatic approximations only.  The file is read
// anew on every call (three times per skin).
//
// Finally the approximations of each body part that line up are merged
// into longer ones, unless the caller asks for them unmerged.
//
// Errors: the model-file errors of a missing or malformed file; a slice
// name the skin does not hold, KorvelException 70; the errors of
// KorvelCDApprox.  Nothing is left behind when a call fails.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COLLISION_KORVEL_CD_APPROX_FACTORY_H
#define KORVEL_NGKERNEL_COMMON_CODE_COLLISION_KORVEL_CD_APPROX_FACTORY_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/common_code/collision/cd_approx_factory.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {
namespace NSSkin {
class SkinSlice;
class SlicedSkin;
}  // namespace NSSkin
}  // namespace NSCommonCode

namespace NSCommonCode {

// The manikin's attribute "CDApproxFactory": owns its factory and copies it
// through the factory's clone.  It is created not persistent and writes and
// reads nothing: a factory holds no data.
struct CDApproxFactoryAttrTraits {
  static std::string getClassName() { return "Attribute-CDApproxFactory-Ptr-"; }
  static CDApproxFactory* copy(CDApproxFactory* const& v) { return v ? v->clone() : nullptr; }
  static void destroy(CDApproxFactory*& v) {
    delete v;
    v = nullptr;
  }
  static void write(NSModelFoundation::OModelNode&, CDApproxFactory* const&) {}
  static void read(const NSModelFoundation::IModelNode&, CDApproxFactory*&) {}
};
using CDApproxFactoryAttr =
    NSModelFoundation::Attribute<CDApproxFactory*, CDApproxFactoryAttrTraits>;

}  // namespace NSCommonCode

namespace NSKorvel {

class KorvelCDApproxFactory : public NSCommonCode::CDApproxFactory {
 public:
  using Approx = NSCommonCode::CollisionDetectApproximation;
  // A list that owns its approximations while the factory works on it.
  using OwnedList = std::vector<std::unique_ptr<Approx>>;

  KorvelCDApproxFactory() = default;

  // The approximations of every sliced skin attached to the manikin, in the
  // manikin's order; within a skin grouped by parent body part, the parents
  // in the order in which they first got one.
  ApproxList createApproximations(const NSModelFoundation::BasicManikin& manikin,
                                  bool unmerged) const override;
  KorvelCDApproxFactory* clone() const override { return new KorvelCDApproxFactory; }

  // The "name" of every ExplicitBodyPart element of a system manikin's
  // definition file; empty for other manikins.
  static std::set<std::string> getBodyPartsForExplicitApproximation(
      const NSModelFoundation::BasicManikin& manikin);

  // The approximation from the centre of `start` to that of `end`, in the
  // frame of start's body part; null when the slices are not apart along
  // its local x axis.
  static std::unique_ptr<Approx> createSliceApproximation(
      const NSCommonCode::NSSkin::SkinSlice& start, const NSCommonCode::NSSkin::SkinSlice& end);
  // The extent of a slice in the frame `frame`: the centre of the world box
  // of its points (in that frame) and the largest |local y| and |local z| of
  // the points about it.
  static void getSliceExtent(const NSCommonCode::NSSkin::SkinSlice& slice, const Matrix3x4& frame,
                             Point3d& centre, double& radius_y, double& radius_z);

  // Sorts the list by the local x of the start points and merges runs that
  // line up (tryMerge), each run as long as possible.
  static void mergeApproximations(OwnedList& list);
  // Replaces entries first … last by one approximation from first's start
  // to last's end, when all have the same parent, every end point lies
  // within 10 of that axis and every end's y and z radius is within a
  // factor 0.8 … 1.2 of the linearly interpolated one.  A ratio that is not
  // finite (a zero radius) counts as outside.
  static bool tryMerge(OwnedList& list, std::size_t first, std::size_t last);

 private:
  void createSkinApproximations(const NSCommonCode::NSSkin::SlicedSkin& skin,
                                const NSModelFoundation::BasicManikin& manikin, bool unmerged,
                                OwnedList& result) const;
  static OwnedList readSliceApproximations(const NSCommonCode::NSSkin::SlicedSkin& skin,
                                           const NSModelFoundation::BasicManikin& manikin);
  static OwnedList readExplicitApproximations(const NSCommonCode::NSSkin::SlicedSkin& skin,
                                              const NSModelFoundation::BasicManikin& manikin);
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COLLISION_KORVEL_CD_APPROX_FACTORY_H
