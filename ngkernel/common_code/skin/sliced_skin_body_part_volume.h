// The volume model of a body part built from the manikin's sliced skin: a
// series of volume segments, each the space between two slices, filled with
// tetrahedra whose corners are skin points (or points between two skin
// points), so that the volume follows posture and anthropometry.
//
// A segment between slices A and B of n corners each, with centres cA and
// cB, is cut into n wedges (cA, A[i−1], A[i]) – (cB, B[i−1], B[i]), each
// into three tetrahedra.  Neighbouring wedges cut the face they share,
// (cA, A[i], B[i], cB), along the same diagonal cA–B[i], so the tetrahedra
// of a segment neither overlap nor leave gaps when the rings are star
// shaped about their centres.
//
// Every tetrahedron of a segment carries the weight (2π/n) / sin(2π/n), the
// ratio of a circle's area to that of the regular n-gon inscribed in it:
// polygonal rings sampled from round cross-sections would otherwise lose
// that share of the volume.  Only the mass applies the weights:
//
//   mass = density · Σ weight · volume / 10^6
//
// (density in kg/dm³ scaled by the manikin's mass correction, lengths in
// mm, mass in kg); the base's volume and centre of gravity sum the
// unweighted tetrahedra.
//
// Model file ("SlicedSkinBodyPartVolume"): the base part "BodyPartVolume"
// ("Name", "BodyPart", "Density"), then members "VolumeSegment", each with
// two members "Slice".  A "Slice" of "Type" "keep" names a skin slice
// ("Name"): its points in ring order and its centre.  One of "Type"
// "artificial" lists its corners: a member "SliceCenter" and members
// "SliceVertex", each of "Type" "keep" ("Vertex": a skin point; for the
// centre the slice named by the text after the first "Center", or by the
// whole text without one) or "interpolate" ("Vertex1", "Vertex2": skin
// points; "Weight": the share of the first).  Nothing is written back.
//
// Errors are MassCalculationException: 2 restore; 6 no memory for a
// tetrahedron; 12 no such slice (the name); 16 no such skin point (the
// name); 20 the slices of a segment differ in their number of corners or
// have fewer than three, 21 a segment without exactly two slices (both
// "BodyPartVolume: " and the volume name); 22 a slice type other than
// "keep" and "artificial", 23 a corner type other than "keep" and
// "interpolate" (the type); 26 a tetrahedron without weight; 28 the
// manikin has no sliced skin.  The base's errors pass unchanged.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_BODY_PART_VOLUME_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_BODY_PART_VOLUME_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/mass/simplex3.h"

namespace NSModelFoundation {
class BodyPoint;
}

namespace NSCommonCode {
namespace NSSkin {

class SlicedSkinBodyPartVolume : public BodyPartVolume {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;

  // One corner of a volume slice: "keep" (the body point `point`) or
  // "interpolate" (weight · vertex1 + (1 − weight) · vertex2).
  struct SlicePointInfo {
    std::string type;
    BodyPoint* point = nullptr;
    BodyPoint* vertex1 = nullptr;
    BodyPoint* vertex2 = nullptr;
    double weight = 0.0;
  };

  // Reads the element and builds every tetrahedron; a failure leaves
  // nothing behind.
  SlicedSkinBodyPartVolume(const NSModelFoundation::IModelNode& node, const std::string& name);
  // An empty volume of `part` (no tetrahedra).
  SlicedSkinBodyPartVolume(NSModelFoundation::SimpleBodyPart& part, const std::string& name);
  ~SlicedSkinBodyPartVolume() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "SlicedSkinBodyPartVolume"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Writes nothing: volumes are rebuilt from the mass definition files.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Not supported: error 2.
  void restore(const NSModelFoundation::IModelNode& node) override;

  // The weighted volume times the corrected density, divided by 10^6;
  // error 26 for a tetrahedron without weight, the base's 30 without a
  // mass correction.
  double getMass() const override;

  // The tetrahedra in build order (3n per segment of n-corner slices) and
  // the weight of one this volume built (0 for another one).
  const Simplices& getSimplices() const { return simplices(); }
  double getSimplexWeight(const ISimplex3* simplex) const;

 private:
  using SliceCorners = std::vector<SlicePointInfo>;

  void getSlice(const NSModelFoundation::IModelNode& node, SliceCorners& corners,
                SlicePointInfo& centre) const;
  SlicePointInfo readCorner(const NSModelFoundation::IModelNode& node, bool centre) const;
  void createSimplicesBetweenSlices(const SliceCorners& a, const SlicePointInfo& ca,
                                    const SliceCorners& b, const SlicePointInfo& cb);
  void buildSimplex(const SlicePointInfo& c1, const SlicePointInfo& c2, const SlicePointInfo& c3,
                    const SlicePointInfo& c4, double weight);
  // Sorts one corner into the plain or the interpolated corners.
  static void insertPoint(const SlicePointInfo& corner, std::vector<BodyPoint*>& plain,
                          std::vector<InterpolatedSimplex3::IPointInfo>& interpolated);
  std::string segmentInfo() const { return "BodyPartVolume: " + getName(); }

  // Looked up by tetrahedron only, never iterated: the mass sums in the
  // base's order.
  std::map<const ISimplex3*, double> simplexWeights;
  // The same in build order, which is the base's order as long as no one
  // else adds tetrahedra: the mass reads the weight from here when the
  // tetrahedron at that place is the one built there, and looks it up
  // otherwise.
  std::vector<std::pair<const ISimplex3*, double>> built_;
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_BODY_PART_VOLUME_H
