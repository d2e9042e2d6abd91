// Surface descriptions that only refer to other surfaces.
//
// SurfDescrProxy stands for a surface description stored in another model
// file (a logical directory of the path map and a file name) and loads it
// the first time it is asked for anything but its parent.  The member
// element of the file whose "Name" is the proxy's local name is restored
// under the mapper that was in force when the proxy was made.  Errors:
// BasicManikinException 1 without a mapper in force when read, 3 when the
// file does not hold the surface or a file leads back to a proxy being
// loaded, 2 for a "File" that is absolute or climbs out of its directory
// with ".."; ModelBaseException 51 for restore, 33 for a missing
// "Dir"/"File".
//
// TrimmedSurfDescr is the part of a base surface between two parameter
// values in each direction: its own clamped knots and control net over
// exactly the bounds.  Read only ("Name", "BaseSurface", "LowerU", "UpperU",
// "LowerV", "UpperV"); errors: 1 base surface not found (the mapped name)
// or no mapper in force; 2 bounds not inside the base's range or lower >=
// upper; 3 save of a surface not read from a file, restore.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_SURF_DESCR_PROXY_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_SURF_DESCR_PROXY_H

#include <memory>
#include <string>

#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSModelFoundation {

class SurfDescrProxy : public SurfDescr {
 public:
  // Nothing is loaded yet; the name is taken without prefix.
  SurfDescrProxy(const ObjectNameMapper& mapper, const std::string& name, SimpleBodyPart* parent,
                 const std::string& dir, const std::string& file);
  // "Name" (with the prefix), optional "Parent", "Dir", "File"; remembers a
  // copy of the mapper in force.
  SurfDescrProxy(const IModelNode& node, const std::string& prefix);
  ~SurfDescrProxy() override;
  static Storable* create(const IModelNode& node, const std::string& prefix);

  void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const override;
  const Knots& getUKnots() const override;
  const Knots& getVKnots() const override;
  int getUOrder() const override;
  int getVOrder() const override;
  Point3d eval(double u, double v) const override;
  PointNet getCtrlPoints() const override;
  Derivatives evalDer(double u, double v) const override;
  SimpleBodyPart* getParent() const override { return parent_; }
  DOFSet getInfluencingDOFs() const override;
  bool isPrimary() const override;

  // "SurfDescrProxy" with "Name", "Dir", "File" and, with a parent, "Parent".
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return "SurfDescrProxy"; }

  bool isLoaded() const { return loaded_ != nullptr; }

 private:
  const SurfDescr& loaded() const;
  void loadObjectIfNecessary() const;

  mutable std::unique_ptr<SurfDescr> loaded_;
  SimpleBodyPart* parent_ = nullptr;
  std::string dir_;
  std::string file_;
  std::unique_ptr<ObjectNameMapper> mapper_;
};

class TrimmedSurfDescr : public SurfDescr {
 public:
  TrimmedSurfDescr(const IModelNode& node, const std::string& prefix);
  ~TrimmedSurfDescr() override;
  static Storable* create(const IModelNode& node, const std::string& prefix);

  // The four bounds.
  void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const override;
  // Computed on first use.
  const Knots& getUKnots() const override;
  const Knots& getVKnots() const override;
  int getUOrder() const override { return base_->getUOrder(); }
  int getVOrder() const override { return base_->getVOrder(); }
  // A parameter below a lower bound is mirrored to the upper end and one
  // above an upper bound to the lower end; then the base answers.
  Point3d eval(double u, double v) const override;
  // Computed anew on every call.
  PointNet getCtrlPoints() const override;
  Derivatives evalDer(double u, double v) const override;
  SimpleBodyPart* getParent() const override { return base_->getParent(); }
  DOFSet getInfluencingDOFs() const override { return base_->getInfluencingDOFs(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return "TrimmedSurfDescr"; }

  const SurfDescr& getBaseSurface() const { return *base_; }

 private:
  void mapParameters(double& u, double& v) const;
  void computeTrimmed() const;

  const SurfDescr* base_ = nullptr;
  double lower_u_ = 0, upper_u_ = 0, lower_v_ = 0, upper_v_ = 0;
  mutable bool trimmed_valid_ = false;
  mutable Knots u_knots_;
  mutable Knots v_knots_;
  mutable PointNet net_;
};

// Boehm's knot insertion of `t` into the clamped B-spline of degree
// `degree` given by `knots` and the rows `rows` (u: whole rows; used for v
// on the transposed net as well).  Shared by the trimmed and the blending
// surfaces.  BasicManikinException 2 when t does not lie inside the knots.
void insertKnotIntoRows(double t, int degree, BSplineSurfaceIf::Knots& knots,
                        BSplineSurfaceIf::PointNet& rows);

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_SURF_DESCR_PROXY_H
