// A named skin surface of an object attached to the manikin, read from a
// model file as a sequence of iso lines (one per grid row).  Each point of
// a line is a body point ("Direct"), a fixed weighted combination of up to
// four body points ("LinearCombination") or a point interpolated between
// its neighbours on the line ("Insert").  The surface over the grid is that
// of DPBasedSurfDescr.  Its parent is the body part that carries every
// body point of the grid (those of interpolated points included), so the
// manikin lists it among that part's surfaces; a surface over several parts
// has none.
//
// Element "BPBasedSurfDescr": "Name", optional "Primary"/"primary",
// "ClosedU", "ClosedV" (0: open), and one member child per iso line.  Names
// are resolved through the object-name mapper on top of SurfDescr's stack.
//
// Errors (BasicManikinException): 1 no mapper in force, a body point that
// cannot be found (the mapped name); 2 a member that is no iso line, no iso
// lines, lines of unequal length, an unknown child of a line, an "Insert"
// before any base point of its line or with a negative "Before"; 3 save of
// a surface not read from a file, restore.  A surface read from a file
// writes its element back unchanged.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BP_BASED_SURF_DESCR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BP_BASED_SURF_DESCR_H

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"

namespace NSModelFoundation {

class BPBasedSurfDescr : public DPBasedSurfDescr {
 public:
  // One grid row.  Only valid while a surface reads its iso lines: the
  // mapper for names is set then.
  class GenericIsoLine : public Storable {
   public:
    using Owned = std::vector<std::unique_ptr<DerivablePoint>>;

    // Reads the line's children in document order (errors above; 1 when no
    // surface is reading).  The prefix is not used.
    GenericIsoLine(const IModelNode& node, const std::string& prefix);
    ~GenericIsoLine() override;
    static Storable* create(const IModelNode& node, const std::string& prefix);

    // Not provided: BasicManikinException 3.
    void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
    void restore(const IModelNode& node) override;
    std::string getClassNameForObject() const override {
      return "BPBasedSurfDescr::GenericIsoLine";
    }

    const Points& getPoints() const { return points_; }
    // Hands the interpolated points this line made to the caller.
    Owned takeOwnedPoints() { return std::move(owned_); }

    // The mapper in force for reading iso lines (null: none).
    static void setObjectNameMapper(const ObjectNameMapper* mapper);
    static const ObjectNameMapper* getObjectNameMapper();

   protected:
    // An empty line for derived lines that fill the points themselves.
    GenericIsoLine();

    Points points_;
    Owned owned_;
  };

  // Reads the surface (errors above); the prefix qualifies its name.
  BPBasedSurfDescr(const IModelNode& node, const std::string& prefix);
  ~BPBasedSurfDescr() override;
  static Storable* create(const IModelNode& node, const std::string& prefix);

  // Writes the element it was read from; restore: BasicManikinException 3.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return "BPBasedSurfDescr"; }

 private:
  std::vector<std::unique_ptr<DerivablePoint>> iso_points_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BP_BASED_SURF_DESCR_H
