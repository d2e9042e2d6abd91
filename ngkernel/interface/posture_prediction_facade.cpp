// The posture prediction facade: running a calculation over the manikin's
// task, its single-restriction helpers, its results, and the partial
// posture of one chain computed with temporaries of its own.
#include <algorithm>
#include <iterator>
#include <memory>

#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/restrictions.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

namespace pp = NSCommonCode::NSPosturePrediction;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;

template <class K>
K& kernelOf(K* object) {
  if (!object) throw InterfaceException(InterfaceException::NULL_POINTER, "no kernel object");
  return *object;
}

// One target restriction on one manikin in a set and a prediction of their
// own, without posture model.  The restriction is taken off the set and the
// set off the manikin before prediction, set and restriction go, in this
// order, whatever happens in between.
class PartialTask {
 public:
  PartialTask(Manikin& manikin, const IBodyPoint& point, const std::string& target)
      : manikin_(kernelOf(manikin.getObject())) {
    kernelOf(point.getObject());
    restriction_ =
        std::make_unique<pp::TargetRestriction>(manikin.getGenName(point), target, false);
    set_ = std::make_unique<pp::RestrSet>();
    set_->addRestriction(restriction_.get());
    added_ = true;
    set_->setManikin(&manikin_);
    bound_ = true;
    prediction_ = std::make_unique<pp::PosturePrediction>(set_.get(), nullptr);
  }
  ~PartialTask() {
    try {
      if (added_) set_->removeRestriction(restriction_.get());
      if (bound_) set_->detachManikin(&manikin_);
    } catch (...) {
      // Nothing of the kernel's is to leave a destructor.
    }
    prediction_.reset();
    set_.reset();
    restriction_.reset();
  }
  PartialTask(const PartialTask&) = delete;
  PartialTask& operator=(const PartialTask&) = delete;

  pp::PosturePrediction& prediction() { return *prediction_; }
  pp::TargetRestriction& restriction() { return *restriction_; }

 private:
  KorvelManikin& manikin_;
  std::unique_ptr<pp::TargetRestriction> restriction_;
  std::unique_ptr<pp::RestrSet> set_;
  std::unique_ptr<pp::PosturePrediction> prediction_;
  bool added_ = false;
  bool bound_ = false;
};

}  // namespace

IPosturePrediction::Result IPosturePrediction::computeCompletePosture() {
  return guarded(
      [&] { return static_cast<Result>(kernelOf(prediction_.get()).computeCompletePosture()); });
}

void IPosturePrediction::initTargetRestriction(const ITargetRestriction& restriction) {
  guarded([&] {
    kernelOf(prediction_.get()).initTargetRestriction(kernelOf(restriction.getObject()));
  });
}

void IPosturePrediction::initForceCouplingRestriction(
    const IForceCouplingRestriction& restriction) {
  guarded([&] {
    kernelOf(prediction_.get()).initForceCouplingRestriction(kernelOf(restriction.getObject()));
  });
}

std::pair<Point3d, Point3d> IPosturePrediction::getDistPoints(
    const ITargetRestriction& restriction) {
  return guarded([&] {
    return kernelOf(prediction_.get()).getTargetDistPoints(kernelOf(restriction.getObject()));
  });
}

std::pair<Point3d, Point3d> IPosturePrediction::getDistPoints(
    const ILimitSurfaceRestriction& restriction) {
  return guarded([&] {
    return kernelOf(prediction_.get()).getLimitSurfaceDistPoints(kernelOf(restriction.getObject()));
  });
}

std::pair<Point3d, Point3d> IPosturePrediction::getDistPoints(
    const IFixedPointRestriction& restriction) {
  return guarded([&] {
    return kernelOf(prediction_.get()).getFixedPointDistPoints(kernelOf(restriction.getObject()));
  });
}

std::pair<Point3d, Point3d> IPosturePrediction::getDistPoints(
    const IForceCouplingRestriction& restriction) {
  return guarded([&] {
    return kernelOf(prediction_.get())
        .getForceCouplingDistPoints(kernelOf(restriction.getObject()));
  });
}

void IPosturePrediction::setAbortFunc(bool (*abort)()) {
  guarded([&] { kernelOf(prediction_.get()).setAbortFunc(abort); });
}

void IPosturePrediction::enableSelfPenetrationTest(bool on) {
  guarded([&] { kernelOf(prediction_.get()).enableSelfPenetrationTest(on); });
}

void IPosturePrediction::destroy() {
  pp::PosturePrediction* prediction = prediction_.get();
  if (!prediction) return;
  prediction_.set(nullptr);
  guarded([&] { delete prediction; });
}

void IPosturePrediction::getEquilibrationInfo(bool& used, bool& fulfilled, Vector3d& force,
                                              Vector3d& moment, CouplingLoads& couplings) const {
  couplings.clear();
  guarded([&] {
    pp::PosturePrediction::CouplingLoads loads;
    kernelOf(prediction_.get()).getEquilibrationInfo(used, fulfilled, force, moment, loads);
    CouplingLoads out;
    out.reserve(loads.size());
    for (const auto& entry : loads)
      out.emplace_back(IForceCouplingRestriction(entry.first, false), entry.second);
    couplings.swap(out);
  });
}

std::map<std::string, double> IPosturePrediction::getRelativeJointLoads() const {
  return guarded([&] { return kernelOf(prediction_.get()).getRelativeJointLoads(); });
}

IPosturePrediction::Result IPosturePrediction::computePartialPosture(Manikin& manikin,
                                                                     const IJoint& joint,
                                                                     const IBodyPoint& point,
                                                                     const std::string& target) {
  return guarded([&] {
    const DOFSet moving = kernelOf(point.getObject()).getInfluencingDOFs(DegreeOfFreedom::kPosture);
    const DOFSet above = kernelOf(joint.getObject()).getInfluencingDOFs(DegreeOfFreedom::kPosture);
    // Both sets are ordered by the degrees of freedom's owner, then index.
    DOFSet chain;
    std::set_difference(moving.begin(), moving.end(), above.begin(), above.end(),
                        std::inserter(chain, chain.end()));
    PartialTask task(manikin, point, target);
    pp::PosturePrediction& prediction = task.prediction();
    prediction.enablePreadjustment(false);
    prediction.enablePostureModelOptimization(false);
    prediction.enableSelfPenetrationTest(false);
    return static_cast<Result>(prediction.computePartialPosture(chain));
  });
}

bool IPosturePrediction::isPartialPostureFulfilled(Manikin& manikin, const IJoint& /*joint*/,
                                                   const IBodyPoint& point,
                                                   const std::string& target,
                                                   std::pair<Point3d, Point3d>& points) {
  return guarded([&] {
    PartialTask task(manikin, point, target);
    const bool fulfilled = task.restriction().isFulfilled();
    points = task.prediction().getTargetDistPoints(task.restriction());
    return fulfilled;
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
