// The base of every posture model, and the registry that finds posture
// models and pre-adjustment postures by name.
//
// A posture model knows an optimal value for each degree of freedom it
// covers, puts a manikin into its neutral posture, and turns the manikin's
// current posture into one non-negative objective value with its gradient,
// which the posture prediction minimises.
//
// Registry: the models are named in the list file "PostureModels" in the
// directory of "POSTURE_MODELS"; a model is read from name + ".pm" the
// first time it is asked for and then owned by the registry.  The
// pre-adjustment postures work the same way with "PreAdjustmentPostures"
// and ".pap".  Both lists are built on first use; a missing list file is
// ModelBaseException 54 there (and again on the next use).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/master_list.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class BasicManikin;
class IModelNode;
class Posture;
}  // namespace NSModelFoundation

namespace NSCommonCode {

class PostureModel : public NSModelFoundation::Storable {
 public:
  using BasicManikin = NSModelFoundation::BasicManikin;
  using DOFSet = NSModelFoundation::DOFSet;
  using Gradient = NSModelFoundation::DOFMap<double>;

  explicit PostureModel(const std::string& name);
  // The name is the node's string attribute "Name"; the context is unused.
  PostureModel(const NSModelFoundation::IModelNode& node, const std::string& context);
  // When the registry holds this very object under its name, the entry
  // forgets it (the name stays; the next find reads the file again).  An
  // entry holding another object of the same name is left alone.
  ~PostureModel() override;

  std::string getClassNameForObject() const override { return "PostureModel"; }

  // Puts the listed degrees of freedom into the neutral posture ("LFIX"
  // gets getDefaultLengthLFIX when it is listed).
  virtual void setNeutralPosture(BasicManikin& manikin, const DOFSet& dofs) = 0;
  // The same for every degree of freedom of the manikin the model covers.
  virtual void setNeutralPosture(BasicManikin& manikin) = 0;
  // The optimal value of the named degree of freedom (radians for angles).
  virtual double getOptimalAngle(const std::string& dof_name) const = 0;
  // The objective value of the manikin's current posture, never negative.
  virtual double evaluate(const BasicManikin& manikin) = 0;
  // The partial derivatives of evaluate by those listed degrees of freedom
  // that the model covers and the manikin has.
  virtual Gradient evaluateGradient(const BasicManikin& manikin, const DOFSet& dofs) = 0;
  // evaluateGradient for `set` added densely: out[i] += the derivative by
  // dofs[i] (the degrees of freedom of `set` in ascending order) for each
  // entry evaluateGradient gives.  Here taken from evaluateGradient.
  virtual void addDenseGradient(const BasicManikin& manikin,
                                const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                                const DOFSet& set, double* out);

  static double getDefaultLengthLFIX() { return 1000.0; }

  // ------------------------------------------------------------ registry
  // The model of that name, read on first use; null for an unlisted name
  // (no file is touched then).
  static PostureModel* find(const std::string& name);
  // Puts a model under the name; the registry owns it from now on.
  // ModelBaseException 60 when the name holds another model.
  static void registerPostureModel(const std::string& name, PostureModel* model);
  // Takes the name out of the registry; the model is not deleted.
  static void unregisterPostureModel(const std::string& name);
  // Every name of the registry in byte order.
  static std::vector<std::string> getPostureModels();
  static bool isUserDefinedPostureModel(const std::string& name);
  // Appends the name unless it is listed already.
  static void registerUserDefinedPostureModel(const std::string& name);
  // Removes the first occurrence; nothing for an absent name.
  static void deregisterUserDefinedPostureModel(const std::string& name);
  static std::vector<std::string> getPreAdjustmentPostures();
  static NSModelFoundation::Posture* findPreAdjustmentPosture(const std::string& name);

  // The lists themselves, built on first use.
  static NSModelFoundation::MasterList<PostureModel>& getPostureModelList();
  static NSModelFoundation::MasterList<NSModelFoundation::Posture>& getPreAdjustmentPostureList();

  // For tests: deletes both lists with their objects and forgets the
  // user-defined names, so that the next use reads the installation afresh.
  static void resetRegistry();

 protected:
  // Takes the name out of the registry when its entry holds `model`; the
  // list is not built for it (nothing to remove while it does not exist,
  // e.g. while it is being destroyed at exit).  Returns false when the
  // entry holds another model.
  static bool unregisterIfHeld(const std::string& name, const PostureModel* model);
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_H
