// The base of the surface descriptions of a manikin: named B-spline
// surfaces that belong to the manikin's attached objects (the skin's
// patches, imported objects), with the degrees of freedom that move them
// and a primary flag read from the model file.
//
// While surface descriptions are restored, the names in the file (body
// points, body parts, other surfaces) are resolved by the object-name mapper
// on top of a process-wide stack: whoever restores them pushes the mapper of
// the owning object before and pops it after (MapperScope does both).
//
// A description read from a model file may keep a copy of its element, so
// that saving writes back exactly what was read; the document it came from
// may be freed meanwhile.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_SURF_DESCR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_SURF_DESCR_H

#include <memory>
#include <string>
#include <utility>

#include "ngkernel/model_foundation/base_mechanisms/attribute/object_name_mapper.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_if.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {

class SimpleBodyPart;

class SurfDescr : public BSplineSurfaceIf, public Storable {
 public:
  using Derivatives = std::pair<Vector3d, Vector3d>;

  // Pushes a mapper for the time of its life; pops it however it ends.
  class MapperScope {
   public:
    explicit MapperScope(const ObjectNameMapper* mapper) { setObjectNameMapper(mapper); }
    ~MapperScope() { setObjectNameMapper(nullptr); }
    MapperScope(const MapperScope&) = delete;
    MapperScope& operator=(const MapperScope&) = delete;
  };

  ~SurfDescr() override;
  SurfDescr(const SurfDescr&) = delete;
  SurfDescr& operator=(const SurfDescr&) = delete;

  // The two first partial derivatives at (u, v): by u, then by v.
  virtual Derivatives evalDer(double u, double v) const = 0;
  // The simple body part that carries the surface, or null.
  virtual SimpleBodyPart* getParent() const = 0;
  // Every degree of freedom that moves the surface.
  virtual DOFSet getInfluencingDOFs() const = 0;
  virtual bool isPrimary() const { return primary_; }

  // A mapper is pushed; null pops the top one (nothing on an empty stack).
  static void setObjectNameMapper(const ObjectNameMapper* mapper);
  // The mapper on top of the stack; null when the stack is empty.
  static const ObjectNameMapper* getObjectNameMapper();

 protected:
  SurfDescr(const std::string& name, const std::string& prefix);

  // Sets the primary flag from "Primary", else "primary": true for "1",
  // "true" and "yes" exactly.  Reader errors leave it false.
  void readIsPrimaryAttribute(const IModelNode& node);

  // Keeps a deep copy of `node`'s element for writing it back.
  void keepElement(const IModelNode& node);
  bool hasKeptElement() const { return kept_ != nullptr; }
  // Writes the kept element below `node` as an element named by the class
  // name and `type`, with the kept attributes and children unchanged.
  void writeKeptElement(OModelNode& node, OModelNode::SaveType type) const;

  // The line "Method <class>::<method> not yet implemented in file <file>,
  // line <line>" on standard output.
  static void reportNotImplemented(const std::string& class_name, const std::string& method,
                                   const char* file, int line);

 private:
  struct KeptElement;
  struct KeptElementDeleter {
    void operator()(KeptElement* kept) const;
  };

  bool primary_ = false;
  std::unique_ptr<KeptElement, KeptElementDeleter> kept_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_SURF_DESCR_H
