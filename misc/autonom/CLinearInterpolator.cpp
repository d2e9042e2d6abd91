/*
 * Turns timed keys into straight segments, one function per value column, and evaluates them at a
 * given time. CLinearInterpolator::init builds a CLinearFunction for each column of the first key,
 * and GetValuesAt asks all of them for the same t. Both classes build into local lists and swap
 * them in at the end, so an exception leaves the object empty and not half built. Initialisation
 * must have succeeded before values are asked for.
 */
#include "misc/autonom/CLinearInterpolator.h"

#include "misc/process/errors.h"

namespace {
const char kModule[] = "CLinearInterpolator";
}

ErrorData CStdKey::setKeyValues(double t, const std::vector<double>& values) {
  time_index_ = t;
  values_ = values;
  return ED_TRUE;
}

ErrorData CLinearFunction::InitFunction(const std::vector<CStdKey>& keys, int column) {
  return InitFunction(keys, column, std::vector<CVector3D>());
}

ErrorData CLinearFunction::InitFunction(const std::vector<CStdKey>& keys, int column,
                                        const std::vector<CVector3D>& directions) {
  lines_.clear();
  breakpoints_.clear();
  if (keys.empty()) throw CNoDataException(kModule, __LINE__);
  if (keys.size() == 1) throw CMissingDataException(kModule, __LINE__);
  std::vector<CLinearFunctionLine_> lines;
  std::vector<double> breakpoints;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (column < 0 || column >= keys[i].getValueCount()) {
      throw CBadPositionException(kModule, __LINE__);
    }
    breakpoints.push_back(keys[i].getTimeIndex());
    if (i == 0) continue;
    const double t0 = keys[i - 1].getTimeIndex();
    const double t1 = keys[i].getTimeIndex();
    // Two keys at one time give no slope.
    if (t1 == t0) throw CBadPositionException(kModule, __LINE__);
    CLinearFunctionLine_ line;
    const double v0 = keys[i - 1].getKeyValue(column);
    // The line is stored by its value at time 0: keys (1, 10) and (3, 20) give slope 5 and offset
    // 10 - 1 * 5 = 5, so t = 2 yields 15.
    line.slope = (keys[i].getKeyValue(column) - v0) / (t1 - t0);
    line.offset = v0 - t0 * line.slope;
    // directions[i] belongs to the segment that ends at key i, so directions[0] is not used.
    if (i < directions.size()) line.direction = directions[i];
    lines.push_back(line);
  }
  lines_.swap(lines);
  breakpoints_.swap(breakpoints);
  return ED_TRUE;
}

// The scan stops at the first breakpoint not below t, so the keys need rising times. With
// breakpoints 0, 1, 3, both t = -1 and t = 1 give segment 0 and t = 2 gives segment 1; t = 5
// reaches k = 2, which is cut back to the last segment, 1.
const CLinearFunctionLine_& CLinearFunction::segmentAt(double t) const {
  if (lines_.empty()) throw CNoDataException(kModule, __LINE__);
  size_t k = 0;
  for (size_t i = 0; i < breakpoints_.size() && t > breakpoints_[i]; ++i) k = i;
  if (k >= lines_.size()) k = lines_.size() - 1;
  return lines_[k];
}

double CLinearFunction::GetValueAt(double t, bool) const {
  const CLinearFunctionLine_& line = segmentAt(t);
  return line.offset + line.slope * t;
}

double CLinearFunction::GetValueAt(double t, CVector3D& direction, bool flag) const {
  if (!flag) return GetValueAt(t, false);
  direction = segmentAt(t).direction;
  return 0.0;
}

std::vector<double> CLinearInterpolator::GetValuesAt(double t, bool) const {
  if (functions_.empty()) throw CNoDataException(kModule, __LINE__);
  std::vector<double> values;
  values.reserve(functions_.size());
  for (const CLinearFunction& f : functions_) values.push_back(f.GetValueAt(t, false));
  return values;
}

std::vector<double> CLinearInterpolator::GetValuesAt(double t, CVector3D& direction,
                                                     bool flag) const {
  std::vector<double> values = GetValuesAt(t, false);
  // The columns are built from the same keys and directions, so the first function's segment
  // speaks for all of them.
  if (flag) functions_.front().GetValueAt(t, direction, true);
  return values;
}

ErrorData CLinearInterpolator::init(const std::vector<CStdKey>& keys) {
  return init(keys, std::vector<CVector3D>());
}

ErrorData CLinearInterpolator::init(const std::vector<CStdKey>& keys,
                                    const std::vector<CVector3D>& directions) {
  functions_.clear();
  if (keys.empty()) throw CNoDataException(kModule, __LINE__);
  // The first key sets the number of columns: a later key with fewer makes InitFunction throw, and
  // extra values in later keys are ignored.
  std::vector<CLinearFunction> functions(static_cast<size_t>(keys.front().getValueCount()));
  for (size_t c = 0; c < functions.size(); ++c) {
    functions[c].InitFunction(keys, static_cast<int>(c), directions);
  }
  functions_.swap(functions);
  return ED_TRUE;
}
