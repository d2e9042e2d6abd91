// The autonomous manikin's motion mathematics beside Eigen: angle triple to
// matrix and back in the orders "ZYX" and "XYZ", matrix to quaternion and
// back, slerp, and spline evaluation of 60 joint columns.  Run with
// KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <random>
#include <vector>

#include "misc/autonom/Angle3D.h"
#include "misc/autonom/CSplineInterpolator.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/autonom/Quaternion.h"

namespace {

// Each conversion is timed twice, once with the program's own classes and once with Eigen, on the
// same input. The random input comes from fixed seeds and is prepared before the timed loops,
// which then walk through it again and again. Results go to DoNotOptimize so that the work is not
// dropped; they are not compared with the input.
std::vector<CAngle3D> Triples() {
  std::mt19937 rng(3);
  // The middle angle stays within 85 degrees of zero. At 90 the outer two axes would line up, and
  // the triple could no longer be told from the matrix.
  std::uniform_real_distribution<double> outer(-170, 170), middle(-85, 85);
  std::vector<CAngle3D> v;
  // The language leaves open in which order the three draws are made, but both sides call this one
  // function and so get the same triples.
  for (int i = 0; i < 256; ++i) v.emplace_back(outer(rng), middle(rng), outer(rng));
  return v;
}

void RoundTrip(benchmark::State& state, ERotationType type) {
  const std::vector<CAngle3D> triples = Triples();
  size_t i = 0;
  for (auto _ : state) {
    CMatrix4D m;
    // The index wraps at 256, so pass 256 takes triple 0 again.
    m.createRotationMatrix(triples[i++ % triples.size()], type);
    CAngle3D back;
    benchmark::DoNotOptimize(back.convert(type, m));
    benchmark::DoNotOptimize(back);
  }
}
void BM_AngleMatrixAngle_ZYX(benchmark::State& s) { RoundTrip(s, VHC_ZYX); }
void BM_AngleMatrixAngle_XYZ(benchmark::State& s) { RoundTrip(s, VHC_XYZ); }
BENCHMARK(BM_AngleMatrixAngle_ZYX);
BENCHMARK(BM_AngleMatrixAngle_XYZ);

// Eigen: the same rotations as AngleAxis products, back with eulerAngles.
void EigenRoundTrip(benchmark::State& state, bool zyx) {
  const std::vector<CAngle3D> triples = Triples();
  size_t i = 0;
  for (auto _ : state) {
    const CAngle3D& a = triples[i++ % triples.size()];
    // AngleAxisd takes radians, so the getB calls have to deliver the angles in that unit.
    const Eigen::AngleAxisd rx(a.getBx(), Eigen::Vector3d::UnitX());
    const Eigen::AngleAxisd ry(a.getBy(), Eigen::Vector3d::UnitY());
    const Eigen::AngleAxisd rz(a.getBz(), Eigen::Vector3d::UnitZ());
    // "ZYX" is R_X R_Y R_Z, "XYZ" is R_Z R_Y R_X.
    const Eigen::Matrix3d m =
        zyx ? (rx * ry * rz).toRotationMatrix() : (rz * ry * rx).toRotationMatrix();
    // The axis numbers must follow the order of the product: 0, 1, 2 undoes rx * ry * rz, and 2,
    // 1, 0 undoes rz * ry * rx, with the z angle first in the result. Eigen may return another
    // triple for the same rotation.
    Eigen::Vector3d back = zyx ? m.eulerAngles(0, 1, 2) : m.eulerAngles(2, 1, 0);
    benchmark::DoNotOptimize(back);
  }
}
void BM_Eigen_AngleMatrixAngle_ZYX(benchmark::State& s) { EigenRoundTrip(s, true); }
void BM_Eigen_AngleMatrixAngle_XYZ(benchmark::State& s) { EigenRoundTrip(s, false); }
BENCHMARK(BM_Eigen_AngleMatrixAngle_ZYX);
BENCHMARK(BM_Eigen_AngleMatrixAngle_XYZ);

void BM_MatrixQuaternionMatrix(benchmark::State& state) {
  std::vector<CMatrix4D> ms;
  for (const CAngle3D& a : Triples()) {
    CMatrix4D m;
    m.createRotationMatrix(a, VHC_XYZ);
    ms.push_back(m);
  }
  size_t i = 0;
  for (auto _ : state) {
    CQuaternion q;
    q.matrixToQuaternion(ms[i++ % ms.size()]);
    CMatrix4D back;
    back.quaternionToMatrix(q);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_MatrixQuaternionMatrix);

void BM_Eigen_MatrixQuaternionMatrix(benchmark::State& state) {
  std::vector<Eigen::Matrix3d> ms;
  for (const CAngle3D& a : Triples()) {
    // This product is the "XYZ" order, so the matrices describe the same rotations as those of the
    // timing above.
    ms.push_back((Eigen::AngleAxisd(a.getBz(), Eigen::Vector3d::UnitZ()) *
                  Eigen::AngleAxisd(a.getBy(), Eigen::Vector3d::UnitY()) *
                  Eigen::AngleAxisd(a.getBx(), Eigen::Vector3d::UnitX()))
                     .toRotationMatrix());
  }
  size_t i = 0;
  for (auto _ : state) {
    const Eigen::Quaterniond q(ms[i++ % ms.size()]);
    Eigen::Matrix3d back = q.toRotationMatrix();
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_Eigen_MatrixQuaternionMatrix);

void BM_Slerp(benchmark::State& state) {
  // Both have length 1, as 0.64 + 0.36 = 1. Their dot product is 0.48, so they are about 61
  // degrees apart and neither nearly equal nor opposite.
  const CQuaternion a(0.8, 0.6, 0, 0), b(0.6, 0, 0.8, 0);
  double t = 0;
  for (auto _ : state) {
    // The parameter changes at every pass, so the result cannot be worked out once and reused. It
    // starts again at 0 after it has passed 1.
    t = t > 1 ? 0 : t + 0.001;
    CQuaternion r = interpolateLinear(a, b, t);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Slerp);

void BM_Eigen_Slerp(benchmark::State& state) {
  const Eigen::Quaterniond a(0.8, 0.6, 0, 0), b(0.6, 0, 0.8, 0);
  double t = 0;
  for (auto _ : state) {
    t = t > 1 ? 0 : t + 0.001;
    Eigen::Quaterniond r = a.slerp(t, b);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Eigen_Slerp);

// 60 joint columns (20 joints, three angles) over 10 key frames.
void BM_Spline60Columns(benchmark::State& state) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> angle(-90, 90);
  std::vector<CStdKey> keys(10);
  for (size_t k = 0; k < keys.size(); ++k) {
    std::vector<double> values;
    for (int c = 0; c < 60; ++c) values.push_back(angle(rng));
    // The ten keys are spread evenly from 0 to 9 / 9 = 1, which is the range the queries below
    // cover.
    keys[k].setKeyValues(static_cast<double>(k) / 9.0, values);
  }
  CSplineInterpolator spline;
  spline.init(keys);
  double t = 0;
  for (auto _ : state) {
    // After 73 steps t is 1.0001; the query is then held at 1, and the next pass starts again at
    // 0. A step of 0.0137 puts about eight queries between two keys.
    t = t >= 1 ? 0 : t + 0.0137;
    std::vector<double> v = spline.GetValuesAt(t > 1 ? 1 : t);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Spline60Columns);

}  // namespace
