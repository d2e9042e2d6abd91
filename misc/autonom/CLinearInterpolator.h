// Timed keys of several value columns, the one-dimensional interpolation
// functions of one column and the interpolators that hold one function per
// column; the piecewise linear kind.  Failures are thrown as the
// CSException family (misc/process/errors.h).
#ifndef KORVEL_MISC_AUTONOM_CLINEARINTERPOLATOR_H
#define KORVEL_MISC_AUTONOM_CLINEARINTERPOLATOR_H

#include <vector>

#include "misc/autonom/Base3D.h"
#include "misc/autonom/ErrorData.h"
#include "misc/autonom/Vector3D.h"

enum EInterpolationType { IT_NONE = 0, IT_LINEAR = 1, IT_SPLINE = 2 };

// A time index and the values of that key, one per column.
class CStdKey : public CKey {
 public:
  ErrorData addKeyValue(double v) {
    values_.push_back(v);
    return ED_TRUE;
  }
  // Stores t without the sign check and a copy of the values.
  ErrorData setKeyValues(double t, const std::vector<double>& values);
  void clearKeyValue() { values_.clear(); }
  // std::out_of_range for an invalid index.
  double getKeyValue(int i) const { return values_.at(static_cast<size_t>(i)); }
  int getValueCount() const { return static_cast<int>(values_.size()); }

 private:
  std::vector<double> values_;
};

// A function of time built from one value column of the keys.
class CFunction {
 public:
  virtual ~CFunction() = default;
  virtual double GetValueAt(double t, bool flag = false) const = 0;
  virtual double GetValueAt(double t, CVector3D& direction, bool flag) const = 0;
  virtual ErrorData InitFunction(const std::vector<CStdKey>& keys, int column) = 0;
};

// One function per value column.
class CInterpolator {
 public:
  virtual ~CInterpolator() = default;
  virtual std::vector<double> GetValuesAt(double, bool = false) const { return {}; }
  virtual std::vector<double> GetValuesAt(double, CVector3D&, bool) const { return {}; }
  virtual ErrorData init(const std::vector<CStdKey>&, const std::vector<CVector3D>&) {
    return ED_TRUE;
  }
  virtual ErrorData init(const std::vector<CStdKey>& keys) = 0;
};

// One segment: value = offset + slope * t.
struct CLinearFunctionLine_ {
  double offset = 0.0;
  double slope = 0.0;
  CVector3D direction;
};

class CLinearFunction : public CFunction {
 public:
  // Segment k serves t from breakpoint k to k + 1; the first and last
  // segments extend beyond the keys.  CNoDataException without keys.
  double GetValueAt(double t, bool flag = false) const override;
  // With the flag: the segment's direction into `direction` and 0.
  double GetValueAt(double t, CVector3D& direction, bool flag) const override;
  // The keys in their order.  CNoDataException for none,
  // CMissingDataException for one, CBadPositionException (the function left
  // empty) for a key without the column or two consecutive keys at the same
  // time.
  ErrorData InitFunction(const std::vector<CStdKey>& keys, int column) override;
  // The same; segment i - 1 carries directions[i] (zero where missing).
  ErrorData InitFunction(const std::vector<CStdKey>& keys, int column,
                         const std::vector<CVector3D>& directions);

 private:
  const CLinearFunctionLine_& segmentAt(double t) const;

  std::vector<CLinearFunctionLine_> lines_;
  std::vector<double> breakpoints_;
};

class CLinearInterpolator : public CInterpolator {
 public:
  // Values of all functions at t, in column order; CNoDataException
  // without functions.
  std::vector<double> GetValuesAt(double t, bool flag = false) const override;
  // With the flag, also the direction of the first function's segment.
  std::vector<double> GetValuesAt(double t, CVector3D& direction, bool flag) const override;
  // One function per value column of the first key; the previous functions
  // are discarded first.  CNoDataException without keys.
  ErrorData init(const std::vector<CStdKey>& keys) override;
  ErrorData init(const std::vector<CStdKey>& keys,
                 const std::vector<CVector3D>& directions) override;
  size_t getFunctionCount() const { return functions_.size(); }

 private:
  std::vector<CLinearFunction> functions_;
};

#endif  // KORVEL_MISC_AUTONOM_CLINEARINTERPOLATOR_H
