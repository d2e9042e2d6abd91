// Front ends of the interpolators: the joint angles of a sequence of key
// frames over time, keyed 3D values, and a position along a polyline by
// travelled distance with the direction of travel.
#ifndef KORVEL_MISC_AUTONOM_INTERPOLATIONINTERFACE_H
#define KORVEL_MISC_AUTONOM_INTERPOLATIONINTERFACE_H

#include <memory>
#include <vector>

#include "misc/autonom/CLinearInterpolator.h"
#include "misc/autonom/KeyFrame.h"

class CActivity;

class CInterpolationInterface {
 public:
  virtual ~CInterpolationInterface() = default;

  // Type 1 a linear, type 2 a spline interpolator initialised with the keys
  // (ED_TRUE); ED_FALSE for any other type.  The interpolator's exceptions
  // reach the caller.
  ErrorData initInterpolator(int type, const std::vector<CStdKey>& keys);
  // Linear only (ED_FALSE for any other type): the keys with the
  // directions of their segments.
  ErrorData initInterpolator(int type, const std::vector<CStdKey>& keys,
                             const std::vector<CVector3D>& directions);
  EInterpolationType getInterpolationType() const { return type_; }
  const CInterpolator* getInterpolator() const { return interpolator_.get(); }

 protected:
  std::unique_ptr<CInterpolator> interpolator_;
  EInterpolationType type_ = IT_NONE;
};

class CInterpolationIOKeyFrame : public CInterpolationInterface {
 public:
  ~CInterpolationIOKeyFrame() override { clearReference(); }

  // The joints of the first key frame become the reference; every frame
  // must hold them (reordered to the reference when needed); then one key
  // per frame of the X, Y, Z angles of its joints.  ED_FALSE, no
  // interpolator built, for an empty list or a frame that does not match.
  // The activity is not used.
  ErrorData init(int type, const std::vector<CKeyFrame*>& frames, CActivity* activity = nullptr);
  // One new record per reference joint with the angles at t appended to
  // `out` (the caller frees them); ED_FALSE for an incomplete last triple
  // or more triples than reference joints (the records appended stay).
  ErrorData getValueAt(double t, std::vector<CKeyFrameJointData*>& out) const;

  // ED_TRUE when the frame's joints are the reference's names in order.
  ErrorData checkGradingKeyFrameJointData(const CKeyFrame& frame) const;
  // ED_TRUE when every reference joint is in the frame (its first record of
  // that name with the reference's priority); the frame's list is then the
  // found records in reference order, and the others are freed.
  ErrorData sortCheckIntegrityKeyFrameJointData(CKeyFrame& frame) const;
  // The frame's joints (names and priorities, zero angles) become the
  // reference.
  ErrorData saveReferenceKeyFrameJointData(const CKeyFrame& frame);
  const std::vector<CKeyFrameJointData*>& getReference() const { return reference_; }

 private:
  void clearReference();

  std::vector<CKeyFrameJointData*> reference_;
};

class CInterpolationIOBase3D : public CInterpolationInterface {
 public:
  // Each key (a CBase3DKey) as a standard key of x, y, z; ED_TRUE.
  static ErrorData convertKeyToStandard(const std::vector<const CKey*>& keys,
                                        std::vector<CStdKey>& out);
  // The first three interpolated values; std::out_of_range with fewer.
  ErrorData getValueAt(double t, CBase3D& out) const;
};

class CInterpolatorIOLinear : public CInterpolationInterface {
 public:
  // A linear interpolation of the polyline over its normalised arc length,
  // segment i - 1 carrying directions[i].  Consecutive equal points are
  // dropped first; ED_FALSE for a polyline without length.
  ErrorData init(const std::vector<CVector3D>& points, const std::vector<CVector3D>& directions);
  // The position at the travelled distance and the direction stored there;
  // ED_FALSE when the values are no complete triple.
  ErrorData getValueAtDistance(double d, double& x, double& y, double& z, double& dx, double& dy,
                               double& dz) const;
  double getPathLength() const { return length_; }

 private:
  double length_ = 0.0;
};

// Two triples of doubles.
struct CPositionData {
  CBase3D position;
  CBase3D direction;
};

#endif  // KORVEL_MISC_AUTONOM_INTERPOLATIONINTERFACE_H
