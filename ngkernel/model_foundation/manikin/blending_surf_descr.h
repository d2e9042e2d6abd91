// A surface that bridges the gap between two skin surfaces: linear across
// (order 2 in u) and cubic along (order 4 in v), its two boundary curves
// being pieces of boundary curves of two reference surfaces of the manikin.
// Knots and control net are recomputed from the reference surfaces, so the
// bridge follows them as the manikin moves.
//
// Element "BlendingSurfDescr": "Name", optional "Primary"/"primary", and
// exactly two members "BlendDescr" with "RefSurf" (resolved through the
// mapper in force), "Edge" ("U": u at its minimum or maximum, the curve
// runs along v; "V"), "Where" ("Min", anything else the maximum), "Lower",
// "Upper" (the piece of the edge, in the reference surface's parameters;
// Lower > Upper reverses it).
//
// Errors: BasicManikinException 1 no mapper in force; 8 not two edges, an
// unknown edge, an edge curve not of order 4, Lower = Upper, Lower or Upper
// outside the reference range; ModelBaseException 56 (the name) when
// "RefSurf" names no surface.  A surface read from a file writes its
// element back unchanged; restore reports and reads nothing.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BLENDING_SURF_DESCR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BLENDING_SURF_DESCR_H

#include <string>

#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSModelFoundation {

class BlendingSurfDescr : public SurfDescr {
 public:
  struct BlendDescr {
    const SurfDescr* ref_surf = nullptr;
    int direction = 0;  // 0: edge "U", 1: edge "V"
    double edge_param = 0;
    int index = 0;  // control row (edge "U") or column (edge "V")
    int order = 4;  // the edge curve's order
    double lower = 0;
    double upper = 1;
  };

  BlendingSurfDescr(const IModelNode& node, const std::string& prefix);
  ~BlendingSurfDescr() override;
  static Storable* create(const IModelNode& node, const std::string& prefix);

  // (0, 1, 0, 1).
  void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const override;
  // 0, 0, 1, 1.
  const Knots& getUKnots() const override { return u_knots_; }
  // Computed on first call, then kept (getCtrlPoints refreshes them).
  const Knots& getVKnots() const override;
  int getUOrder() const override { return 2; }
  int getVOrder() const override { return 4; }
  // The bridge evaluated from its knots and the current control net.
  Point3d eval(double u, double v) const override;
  // Two rows (first edge, second edge), computed anew.
  PointNet getCtrlPoints() const override;
  Derivatives evalDer(double u, double v) const override;
  SimpleBodyPart* getParent() const override { return nullptr; }
  // The union of both reference surfaces' sets.
  DOFSet getInfluencingDOFs() const override;

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return "BlendingSurfDescr"; }

  const BlendDescr& getEdge(int i) const { return i == 0 ? first_ : second_; }

 private:
  void fillBlendDescr(const IModelNode& node, BlendDescr& edge);
  // The v knots, and with `net` the two control rows.
  void computeNet(PointNet* net) const;

  BlendDescr first_;
  BlendDescr second_;
  mutable bool v_knots_valid_ = false;
  Knots u_knots_;
  mutable Knots v_knots_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BLENDING_SURF_DESCR_H
