// The body measures of one manikin: named dimensions (lengths between body
// points, circumferences of skin slices) that the system measures on the
// manikin itself, each in a measuring posture of its own so that the value
// does not depend on the posture the manikin happens to be in.
//
// The administration reads the measures from a measure definition file (a
// model file whose top element holds one member per measure, created
// through the registry by its element name) and answers: the value of a
// measure, which degrees of freedom change a measure, the names of all
// anthropometry degrees of freedom of the manikin, and the value and limits
// of one of them, which it can also set.  Measures are kept and iterated in
// file order.
//
// The measuring postures are one master list per process over the path key
// "ANTHROPOMETRY" ("postures.master", no suffix), built on first use.
//
// Errors are BodyMeasureAdminException: 1 a member that is no measure, 2/3
// save/restore of a measure, 6 no manikin, 8 a measure yields no copy, 9 no
// measure of that name, 10 no degree of freedom of that name.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/master_list.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class BasicManikin;
class Posture;
}  // namespace NSModelFoundation

namespace NSCommonCode {

class BodyMeasureAdmin {
 public:
  class BodyMeasure : public NSModelFoundation::Storable {
   public:
    ~BodyMeasure() override;

    // Not supported: BodyMeasureAdminException 2 and 3.
    void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
              bool qualified) const override;
    void restore(const NSModelFoundation::IModelNode& node) override;
    std::string getClassNameForObject() const override { return "BodyMeasureAdmin::BodyMeasure"; }

    // The measured value.  With `restorePosture` the manikin ends in the
    // posture it had; without, it stays in the measuring posture.
    virtual double getValue(bool restorePosture) const = 0;
    // Whether the manikin has everything the measure needs.
    virtual bool isValid() const = 0;
    virtual BodyMeasure* clone() const = 0;

    // The manikin; BodyMeasureAdminException 6 ("BodyMeasure") without one.
    NSModelFoundation::BasicManikin& getManikin() const;
    const std::string& getPostureName() const { return posture_name_; }

    // The degrees of freedom among the candidates of determineInfluencingDOFs
    // whose doubling changes the value by more than 0.0001 in the measuring
    // posture.  Computed once, by the first call, whatever the type: later
    // calls return the same set, also after the dimensions changed.  The
    // posture is the same afterwards.
    NSModelFoundation::DOFSet getInfluencingDOFs(
        NSModelFoundation::DegreeOfFreedom::Type type) const;

    // Whether getValue(false) changes the manikin only through
    // applyMeasurePosture, so that a measurement run may take it between
    // others without a posture guard of its own.  False unless a measure
    // says so.
    virtual bool changesOnlyMeasurePosture() const { return false; }

   protected:
    // Puts the manikin into the measure's measuring posture, through the
    // administration's resolution while one is open.
    void applyMeasurePosture() const;

    // From the base-class node "BodyMeasureAdmin::BodyMeasure" of a measure:
    // "Name" (stored without prefix) and "Posture".
    BodyMeasure(const NSModelFoundation::IModelNode& node, const std::string& prefix);
    // Name and posture name; no manikin, empty cache.
    BodyMeasure(const BodyMeasure& other);
    BodyMeasure& operator=(const BodyMeasure&) = delete;

   private:
    friend class BodyMeasureAdmin;
    // getInfluencingDOFs after the cache, without its posture guard.
    NSModelFoundation::DOFSet computeInfluencingDOFs(
        NSModelFoundation::DegreeOfFreedom::Type type) const;
    // The degrees of freedom that may change the measure.
    virtual NSModelFoundation::DOFSet determineInfluencingDOFs(
        NSModelFoundation::DegreeOfFreedom::Type type) const = 0;

    std::string posture_name_;
    NSModelFoundation::BasicManikin* manikin_ = nullptr;
    const BodyMeasureAdmin* admin_ = nullptr;
    mutable NSModelFoundation::DOFSet influencing_;
  };

  using Measures = std::vector<BodyMeasure*>;
  using const_iterator = Measures::const_iterator;

  // While one lives, the measures of the administration find the degrees
  // of freedom of each measuring posture on the manikin once and write
  // through those handles afterwards, instead of looking every name up
  // again for every measurement.  For runs of measurements and value
  // changes only: no part, attached object or name of the manikin may come
  // or go meanwhile.  Scopes nest; the last one to end forgets the handles.
  class PostureResolution {
   public:
    explicit PostureResolution(const BodyMeasureAdmin& admin);
    ~PostureResolution();
    PostureResolution(const PostureResolution&) = delete;
    PostureResolution& operator=(const PostureResolution&) = delete;

   private:
    const BodyMeasureAdmin& admin_;
  };

  // Measurements of several measures of the administration one after the
  // other, each with the result getValue(true) and getInfluencingDOFs give
  // it alone: taken from the posture values the manikin had when the run
  // began, which it has again when the run ends (and after a failed
  // measurement).  One posture guard serves the run instead of one per
  // measurement; before a measuring posture is written, the posture values
  // the earlier ones wrote and it does not write are put back.  A measure
  // that does not say it changes only its measuring posture, or whose
  // posture is not written by name only, is taken alone as before.  Opens
  // a posture resolution, with its conditions; runs do not nest.
  class MeasurementRun {
   public:
    explicit MeasurementRun(const BodyMeasureAdmin& admin);
    ~MeasurementRun();
    MeasurementRun(const MeasurementRun&) = delete;
    MeasurementRun& operator=(const MeasurementRun&) = delete;

    // As measure.getValue(true).
    double getValue(const BodyMeasure& measure);
    // As measure.getInfluencingDOFs(type).
    NSModelFoundation::DOFSet getInfluencingDOFs(const BodyMeasure& measure,
                                                 NSModelFoundation::DegreeOfFreedom::Type type);

   private:
    // Whether the measure can be taken within the run; closes the run's
    // guard (putting the posture back) when not.
    bool enter(const BodyMeasure& measure);
    void close();

    const BodyMeasureAdmin& admin_;
    PostureResolution resolution_;
    bool active_ = false;
    std::unique_ptr<NSModelFoundation::Posture> guard_;
    // The posture degrees of freedom written since the guard was taken,
    // with their values before, in the order first written.
    std::vector<std::pair<NSModelFoundation::DegreeOfFreedom, double>> written_;
    NSModelFoundation::DOFSet written_set_;
    // A posture was written in a way the run did not follow.
    bool untracked_ = false;
    friend class BodyMeasureAdmin;
  };

  // Reads the measures of the definition file at `path`.  Errors of the
  // model file and the registry pass; nothing is kept of a failed read.
  BodyMeasureAdmin(NSModelFoundation::BasicManikin& manikin, const std::string& path);
  virtual ~BodyMeasureAdmin();
  BodyMeasureAdmin& operator=(const BodyMeasureAdmin&) = delete;

  // A detached copy: clones of the measures, no manikin.
  virtual BodyMeasureAdmin* clone() const;

  NSModelFoundation::BasicManikin& getManikin() const;

  // The first measure of that name, or null.
  BodyMeasure* findBodyMeasure(const std::string& name) const;
  // The value of the named measure; error 9 when there is none.
  double getBodyMeasureValue(const std::string& name, bool restorePosture) const;

  const_iterator begin() const { return measures_.begin(); }
  const_iterator end() const { return measures_.end(); }
  std::size_t size() const { return measures_.size(); }

  // Names of the manikin's anthropometry degrees of freedom in its iteration
  // order.
  std::vector<std::string> getInfluencingAnthroDOFs() const;
  // Names of the influencing degrees of freedom of the named measure in the
  // manikin's iteration order; empty for an unknown name.
  std::vector<std::string> getInfluencingDOFsForMeasure(
      const std::string& name, NSModelFoundation::DegreeOfFreedom::Type type) const;
  // Sets the named degree of freedom (clamped to its limits); error 10 when
  // the manikin has none of that name.  The type is not checked.
  void adjustAnthroDOF(const std::string& dof_name, double value);
  void getAnthroDOFData(const std::string& dof_name, double& value, double& lower,
                        double& upper) const;

  // The measuring posture of that name; CommonCodeException 4 (the name)
  // when the list does not know it.
  static const NSModelFoundation::Posture& getMeasurePosture(const std::string& name);
  // Copies the named measuring posture onto `manikin` (values by name); for
  // the measures' getValue.
  static void applyMeasurePosture(const std::string& name,
                                  NSModelFoundation::BasicManikin& manikin);
  // For tests: forgets the list of measuring postures.
  static void resetMeasurePostureList();

 protected:
  BodyMeasureAdmin(const BodyMeasureAdmin& other);

 private:
  // A measuring posture as found on the manikin: the handles its names
  // reach, in the order it writes them, with their values.
  struct ResolvedPosture {
    const NSModelFoundation::Posture* posture = nullptr;
    std::uint64_t list_generation = 0;
    std::vector<std::pair<NSModelFoundation::DegreeOfFreedom, double>> values;
    // The degrees of freedom of `values`, for membership.
    NSModelFoundation::DOFSet dofs;
  };

  const NSModelFoundation::DegreeOfFreedom& findDOF(const std::string& dof_name) const;
  // Applies the named measuring posture to `manikin`, through the open
  // resolution when there is one and `manikin` is the administration's.
  void applyResolvedPosture(const std::string& name,
                            NSModelFoundation::BasicManikin& manikin) const;
  // posture.copyTo(manikin), the open run's measurement starting from the
  // values the run began with and ending the run's guard.
  void copyUntracked(NSModelFoundation::Posture& posture,
                     NSModelFoundation::BasicManikin& manikin) const;

  Measures measures_;
  NSModelFoundation::BasicManikin* manikin_ = nullptr;
  mutable int resolution_scopes_ = 0;
  mutable std::map<std::string, ResolvedPosture> resolved_;
  // The run whose measurement is being taken, or null.
  mutable MeasurementRun* run_ = nullptr;
};

// The manikin attribute "BMAdmin": owns the administration, copies it with
// clone, is never written or read.
struct BMAdminAttrTraits {
  static std::string getClassName() { return "BaseAttr"; }
  static BodyMeasureAdmin* copy(BodyMeasureAdmin* const& v) { return v ? v->clone() : nullptr; }
  static void destroy(BodyMeasureAdmin*& v) {
    delete v;
    v = nullptr;
  }
  static void write(NSModelFoundation::OModelNode&, BodyMeasureAdmin* const&) {}
  static void read(const NSModelFoundation::IModelNode&, BodyMeasureAdmin*&) {}
  static BodyMeasureAdmin* fromNode(const NSModelFoundation::IModelNode&) { return nullptr; }
};
using BMAdminAttr = NSModelFoundation::Attribute<BodyMeasureAdmin*, BMAdminAttrTraits>;

// The administration in the manikin's attribute "BMAdmin", or null.
BodyMeasureAdmin* findBMAdmin(NSModelFoundation::BasicManikin& manikin);

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_H
