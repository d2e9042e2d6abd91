// Bytes as a sequence of plain geometry records of the flat interface
// (every type, and types beyond them), each handed to
// KvsGeoObjects::createObject: the name, the counts and whether each array
// is there are chosen independently, the values freely (NaN and infinities
// included), and references name earlier objects, nothing or random
// numbers.  An array that is there holds as many entries as its count says
// (the records' contract with their producers).  Each record gives an
// object or an InterfaceException; a crash, another exception or a leak is
// a finding, and so is an archive that changed size for a refused record.
// Each input ends with removeAllObjects, which must leave the archive
// empty.  Every record first goes through the exchange-file writer, which
// must never read an array that is not there.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/flat_interface/kvs_geo_export.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/interface/interface_exception.h"

namespace {

// The closing 0 and the types without a case in Record() give records that carry a name and a type
// but no drawn data.
const int kTypes[] = {GT_POINT,
                      GT_LINE,
                      GT_POLYLINE,
                      GT_CIRCLE,
                      GT_PLANE,
                      GT_BSPLINE_CURVE,
                      GT_BSPLINE_SURFACE,
                      GT_CONS,
                      GT_FACE,
                      GT_GROUP,
                      GT_LINE_SEGMENT,
                      GT_TRIANGLE_LIST,
                      GT_POLYNOMIAL_CURVE,
                      0};
// Record() picks from this list with the fixed index range 0 to 5, so a name added here stays
// unused until that range grows too. With so few names, several records of one input often share
// one.
const char* const kNames[] = {"A", "B", "C", "Surface", "", nullptr};

// Everything a record points to lives here until the input is done.
struct Storage {
  // Growing a deque at its end leaves the existing elements where they are, so pointers already
  // written into a record stay valid while later arrays are added.
  std::deque<std::vector<double>> doubles;
  std::deque<std::vector<t3DPoint>> points;
  std::deque<std::vector<t3DPoint*>> rows;
  std::deque<std::vector<double*>> weight_rows;
  std::deque<std::vector<tParamPoint>> params;
  std::deque<std::vector<kvs_geometry_object_ref>> refs;
  std::deque<std::vector<tCurveOnSurfacePart>> parts;
  std::deque<std::vector<tFaceBoundary>> boundaries;
};

// Turns the input bytes into records. It is an aggregate built from the provider and the storage,
// both held by reference, so both must outlive it.
struct Decoder {
  FuzzedDataProvider& in;
  Storage& store;
  // Numbers that Ref() may hand out. These four are there before any object has been created; the
  // id of each created object is appended, so the list is never empty and the index range in Ref()
  // cannot underflow.
  std::vector<long> ids{0, 1, -1, 4096};

  // Of the eight draws, one gives NaN, one positive infinity, one a double from the whole finite
  // range, and the other five a value from -2 to 2.
  double Value() {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return std::numeric_limits<double>::quiet_NaN();
      case 1:
        return std::numeric_limits<double>::infinity();
      case 2:
        return in.ConsumeFloatingPoint<double>();
      default:
        return in.ConsumeFloatingPointInRange<double>(-2, 2);
    }
  }
  // Draw 0 gives -1 to -3, draw 1 gives zero, and draws 2 to 5 give 1 to 8. The small upper limit
  // keeps nested grids small.
  int Count() {
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0:
        return -in.ConsumeIntegralInRange(1, 3);
      case 1:
        return 0;
      default:
        return in.ConsumeIntegralInRange(1, 8);
    }
  }
  // False for one draw in eight. An exhausted provider returns the lower bound, so once the bytes
  // run out every further array is absent and an unfinished record ends quickly.
  bool Present() { return in.ConsumeIntegralInRange(0, 7) != 0; }
  // Clamps negative counts to zero, since casting -2 straight to size_t would request an enormous
  // array. Callers add one entry: a count of -2 or 0 still yields one element and hence a pointer
  // that is not null, and a count of 5 yields six.
  std::size_t Size(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

  double* Doubles(int count, bool sorted = false) {
    if (!Present()) return nullptr;
    store.doubles.emplace_back(Size(count) + 1);
    std::vector<double>& v = store.doubles.back();
    double last = 0;
    for (double& x : v) {
      // A sorted entry either advances the running value by 0 or 1 or, when the bool is false, is
      // a free value that leaves the running value alone. Steps 1, 0, free 0.5, 1 give 1, 1, 0.5,
      // 2: mostly rising knots with repeats and occasional breaks in the order.
      x = sorted && in.ConsumeBool() ? (last += in.ConsumeIntegralInRange(0, 1)) : Value();
    }
    return v.data();
  }
  // Braces evaluate their elements from left to right, unlike function arguments, so the same
  // bytes decode to the same coordinates with every compiler.
  t3DPoint PointValue() { return t3DPoint{Value(), Value(), Value()}; }
  t3DPoint* Points(int count) {
    if (!Present()) return nullptr;
    store.points.emplace_back(Size(count) + 1);
    for (t3DPoint& p : store.points.back()) p = PointValue();
    return store.points.back().data();
  }
  // Each row decides its own presence in Points(), so a grid that is there can still contain null
  // rows.
  t3DPoint** Rows(int count_u, int count_v) {
    if (!Present()) return nullptr;
    store.rows.emplace_back(Size(count_u) + 1);
    for (t3DPoint*& row : store.rows.back()) row = Points(count_v);
    return store.rows.back().data();
  }
  // Drawn separately from the control point grid: either may be there without the other, and
  // single weight rows may be null.
  double** WeightRows(int count_u, int count_v) {
    if (!Present()) return nullptr;
    store.weight_rows.emplace_back(Size(count_u) + 1);
    for (double*& row : store.weight_rows.back()) row = Doubles(count_v);
    return store.weight_rows.back().data();
  }
  kvs_geometry_object_ref Ref() {
    kvs_geometry_object_ref r{};
    // The range widens as objects are created: after two successes the index runs from 0 to 5.
    r.objGlobalID = ids[in.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)];
    return r;
  }
  kvs_geometry_object_ref* Refs(int count) {
    if (!Present()) return nullptr;
    store.refs.emplace_back(Size(count) + 1);
    for (auto& r : store.refs.back()) r = Ref();
    return store.refs.back().data();
  }

  // Draws one record. Each count is stored before its array is drawn, because the array is sized
  // from it; keep that order when adding a type.
  kvs_geometry_object Record() {
    kvs_geometry_object r{};
    // The cast only satisfies the field's type. The names are string literals, so nothing may
    // write through this pointer.
    r.name = const_cast<char*>(kNames[in.ConsumeIntegralInRange<std::size_t>(0, 5)]);
    r.type = kTypes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTypes) - 1)];
    switch (r.type) {
      case GT_POINT:
        r.data.point = PointValue();
        break;
      case GT_LINE:
      case GT_LINE_SEGMENT:
        r.data.line = {PointValue(), PointValue()};
        break;
      case GT_POLYLINE: {
        const int n = Count();
        r.data.polyline = {n, Points(n)};
        break;
      }
      case GT_CIRCLE:
        r.data.circle = {Value(), Value(), Value(), PointValue(), PointValue(), PointValue()};
        break;
      case GT_PLANE:
        r.data.plane = {Value(), Value(), Value(), Value()};
        break;
      case GT_BSPLINE_CURVE: {
        tBSplineCurve& c = r.data.bsplineCurve;
        c.bspType = in.ConsumeIntegralInRange(-1, 2);
        // The order is drawn independently of the knot and control point counts, so the three need
        // not fit together.
        c.order = in.ConsumeIntegralInRange(-1, 5);
        c.numOfKnots = Count();
        c.knots = Doubles(c.numOfKnots, true);
        c.numOfControlPts = Count();
        c.controlPts = Points(c.numOfControlPts);
        // Weights have no count of their own; they are sized by the number of control points.
        c.weights = Doubles(c.numOfControlPts);
        break;
      }
      case GT_BSPLINE_SURFACE: {
        tBSplineSurface& s = r.data.bsplineSurface;
        s.bspType = in.ConsumeIntegralInRange(-1, 2);
        s.ordU = in.ConsumeIntegralInRange(-1, 4);
        s.ordV = in.ConsumeIntegralInRange(-1, 4);
        s.numOfKnotsU = Count();
        s.knotsU = Doubles(s.numOfKnotsU, true);
        s.numOfKnotsV = Count();
        s.knotsV = Doubles(s.numOfKnotsV, true);
        // Both dimensions must be known before the two grids below, which share them.
        s.numOfControlPtsU = Count();
        s.numOfControlPtsV = Count();
        s.controlPts = Rows(s.numOfControlPtsU, s.numOfControlPtsV);
        s.weights = WeightRows(s.numOfControlPtsU, s.numOfControlPtsV);
        break;
      }
      case GT_CONS: {
        tCurveOnSurface& c = r.data.cons;
        c.numKnots = Count();
        c.knots = Doubles(c.numKnots, true);
        c.numCtrlPoints = Count();
        if (Present()) {
          store.params.emplace_back(Size(c.numCtrlPoints) + 1);
          for (tParamPoint& p : store.params.back()) p = {Value(), Value()};
          c.ctrlPoints = store.params.back().data();
        }
        c.weights = Doubles(c.numCtrlPoints);
        c.order = in.ConsumeIntegralInRange(-1, 4);
        c.actualSurface = Ref();
        break;
      }
      case GT_FACE: {
        tFace& f = r.data.face;
        f.numOfBoundaries = Count();
        if (Present()) {
          store.boundaries.emplace_back(Size(f.numOfBoundaries) + 1);
          // The vector value-initialises its boundaries, so one drawn without parts keeps a null
          // pointer beside whatever count it was given. The parts go into another deque, which
          // leaves this loop's range untouched.
          for (tFaceBoundary& b : store.boundaries.back()) {
            b.numOfCurveOnSurface = Count();
            if (Present()) {
              store.parts.emplace_back(Size(b.numOfCurveOnSurface) + 1);
              for (tCurveOnSurfacePart& p : store.parts.back()) p = {Ref(), Value(), Value()};
              b.curveOnSurfaceParts = store.parts.back().data();
            }
          }
          f.boundaries = store.boundaries.back().data();
        }
        f.actualSurface = Ref();
        break;
      }
      case GT_GROUP: {
        const int n = Count();
        r.data.group = {n, Refs(n)};
        break;
      }
      default:
        break;
    }
    return r;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libFuzzer calls this once, before the first input.
  fuzz_support::UseRepositoryInstallation("geometry_object");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Storage store;
  Decoder decoder{in, store};
  // Both instances outlive a single input, which is why the archive has to be emptied at the end
  // of each one.
  auto& archive = NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance();
  KvsGeoObjects& geo = KvsGeoObjects::getInstance();
  // Remaining bytes are checked only between records. A record that runs out midway is still
  // completed from lower bounds: counts become -1, values NaN and arrays absent.
  for (int records = 0; records < 16 && in.remaining_bytes() > 0; ++records) {
    const kvs_geometry_object record = decoder.Record();
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the marker line.
    if (kvs_target_geometry_record(record).rfind("+++++\n", 0) != 0) std::abort();
    const std::size_t before = archive.size();
    bool healed = false;
    try {
      const long id = geo.createObject(&record, healed);
      // Reached only when createObject returns, so refused records add no id. Later records can
      // then refer to this object.
      decoder.ids.push_back(id);
      fuzz_floor::Reached();
    } catch (const NSKorvel::NSInterface::InterfaceException&) {
      // Compares the number of objects only: an archive holding three before the refused record
      // must hold three after it.
      if (archive.size() != before) std::abort();
    }
  }
  // The storage is still alive here, as it is destroyed only when the function returns.
  geo.removeAllObjects();
  if (archive.size() != 0) std::abort();
  return 0;
}
