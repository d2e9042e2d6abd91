// The posture prediction end to end, one run over a set of targets.
//
// Tasks:
// - a fixture manikin (testsupport/planar_arm.h, a seven-link planar arm
//   with a smooth posture model), its base fixed and its tip on a target;
//   the targets are seeded postures with every joint inside the middle 80 %
//   of its range, the tip's position in that posture being the target;
// - the standard Man seated (testsupport/standard_man_task.h: hips, heels
//   and balls of the feet held, model "auto", self-penetration off), the
//   right grasping point on a target; the targets are seeded postures of
//   the right arm (shoulder, elbow, wrist) inside the middle 80 % of their
//   ranges and of the lumbar curvature inside the middle 80 % of the
//   shipped limits, the grasping point's position in that posture being the
//   target.
// The manikin is reset to its neutral posture before each prediction.
//
// (a) computeCompletePosture: median, p90 and maximum ms, success rate
//     (result 0, tip within tolerance, joints within limits), callbacks per
//     posture.
// (b) The same NLPs side by side: a routine in the SQP wrapper's seam runs
//     NLopt SLSQP, sqpdco and IPOPT (limited-memory Hessian) on each stage's
//     problem from the same start with the same callbacks, scaling and
//     tolerances, then sqpdco again, whose result goes back: the prediction
//     goes on as without the peers (checked: its postures are bitwise those
//     of (a)).  SLSQP and the timed sqpdco take turns at going first, and
//     both run before IPOPT, whose run leaves the caches cold for whatever
//     follows it.  SLSQP gets the linearly independent equality rows only
//     (see IndependentRow), and the constraints once per point.  By kind:
//     each kind's median time and evaluations for SLSQP and sqpdco.
// (c) Time in the callbacks against time in the solver (sqpdco only).
// (e) Routine calls and SQP iterations per posture, and for the slowest
//     postures, the p90 and the median one each call of the routine: its
//     size, warm or cold start, iterations, exit state, objective
//     evaluations and time.
// (g) The routine calls by kind (size, warm or cold, a single iteration) in
//     (a) and in the side-by-side pass of (b): median time, the solver's own
//     time and the callbacks' time, iterations and evaluations.
// (h) With KORVEL_POSTURE_BENCH_STARTS=1 (the standard Man): each target
//     again from other starts (the neutral posture, the posture the target
//     was made from, (a)'s final posture; no pre-adjustment), and the
//     postures of (a) more than 5 % above the best objective reached so.
//
// KORVEL_POSTURE_BENCH_TRACE=target[:level] (the standard Man) traces the
// routine calls of one target: the solver's iteration report at the level
// (1 unless given; 8 adds the values, 40 the quasi-Newton updates) and the
// callbacks' derivatives at each call's result against central differences.
//
// KORVEL_POSTURE_BENCH_THREADS=k (the standard Man) then runs (a) again on k
// threads, each with a manikin and task of its own taking the next target
// (the sequential default routine, no peers): the wall time of the 1,000
// postures against one thread, and whether every final posture is bitwise
// the one of (a).  Pin such a run to k cores.  With k = 1 the rerun is on
// the calling thread with a fresh task.
//
// KORVEL_POSTURE_BENCH_DUMP=prefix writes the final postures of (a) to
// prefix.<targets>.arm or .man, and beside it (.result) each posture's
// success and the objective of its last routine call;
// KORVEL_POSTURE_BENCH_COMPARE=prefix compares them with such files of
// another build and fails the run when a value differs by more than 1e-6
// (an optimisation of the kinematics must leave the postures where they
// were) unless that posture is the same optimum: successful in both runs
// with objectives within 1e-6 relative (a solver that stops at another
// point of the same optimum within the stages' tolerances).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlopt.h>

#ifdef KORVEL_HAVE_IPOPT
#include <IpStdCInterface.h>
#endif

#include "bench/bench_support.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/sqp_wrapper.h"
#include "testsupport/planar_arm.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/standard_man_task.h"

namespace {

using NSCommonCode::NSPosturePrediction::FixedPointRestriction;
using NSCommonCode::NSPosturePrediction::PosturePrediction;
using NSCommonCode::NSPosturePrediction::RestrSet;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SQPWrapper;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * (v.size() - 1) + 0.5)];
}

// ------------------------------------------------------------ the task
struct Task {
  std::unique_ptr<NSModelFoundation::BasicManikin> manikin;
  std::unique_ptr<korvel_test::QuadraticPostureModel> ownModel;
  NSCommonCode::PostureModel* model = nullptr;
  std::unique_ptr<RestrSet> set;
  FixedPointRestriction* tip = nullptr;
  // The degrees of freedom whose limits are checked, and their neutral
  // values.
  std::vector<DegreeOfFreedom> joints;
  std::vector<double> neutral;
  std::vector<Point3d> targets;
  // Per target the posture it was made from (the standard Man only).
  std::vector<std::vector<double>> seeded;
  std::string name;
};

std::unique_ptr<Task> MakeTask(int targets) {
  auto t = std::make_unique<Task>();
  const std::vector<double> lengths = {300, 250, 200, 150, 120, 100, 80};
  t->manikin = korvel_test::MakePlanarArm(lengths, 2.0);
  std::map<std::string, std::pair<double, double>> terms;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    terms["J" + std::to_string(i + 1) + "-z"] = {0.1 * static_cast<double>(i % 3), 1.0 + i};
  }
  t->ownModel = std::make_unique<korvel_test::QuadraticPostureModel>("smooth", terms);
  t->model = t->ownModel.get();
  t->name = "planar arm";
  t->set = std::make_unique<RestrSet>();
  t->set->setManikin(t->manikin.get());
  t->set->addRestriction(new FixedPointRestriction("Base", Point3d(0, 0, 0)));
  t->tip = new FixedPointRestriction("Tip", Point3d(0, 0, 0));
  t->set->addRestriction(t->tip);
  for (auto it = t->manikin->begin<DegreeOfFreedom>(); it != t->manikin->end<DegreeOfFreedom>();
       ++it) {
    double lo, hi;
    it->getLimits(lo, hi);
    if (lo < hi) t->joints.push_back(*it);
  }
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> unit(0.1, 0.9);
  for (int k = 0; k < targets; ++k) {
    for (const DegreeOfFreedom& d : t->joints) {
      double lo, hi;
      d.getLimits(lo, hi);
      d.setCurrentValue(lo + (hi - lo) * unit(random));
    }
    t->targets.push_back(t->manikin->getWorldCoordinates("Tip"));
  }
  t->neutral.assign(t->joints.size(), 0.0);
  return t;
}

// The seated Man of the milestone tests; needs the standard installation.
std::unique_ptr<Task> MakeManTask(int targets) {
  korvel_test::ManTask man = korvel_test::SeatedManTask();
  auto t = std::make_unique<Task>();
  t->name = "standard Man seated";
  t->model = NSCommonCode::PostureModel::find("auto");
  t->tip = man.hand;
  t->set = std::move(man.task);
  for (auto it = man.man->begin<DegreeOfFreedom>(); it != man.man->end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    t->joints.push_back(*it);
    t->neutral.push_back(it->getCurrentValue());
  }
  // Seated legs as the task holds them, the arm and the lumbar spine seeded.
  for (const char* side : {"R", "L"}) {
    man.dof(std::string("GHU") + side + "-z").setCurrentValue(80 * korvel_test::kManDeg);
    man.dof(std::string("GKN") + side + "-y").setCurrentValue(100 * korvel_test::kManDeg);
  }
  std::mt19937 random(20261217);
  for (int k = 0; k < targets; ++k) {
    korvel_test::SetSeededReachPosture(random, [&](const char* name) { return man.dof(name); });
    t->targets.push_back(man.world("RG1R_0_6"));
    std::vector<double> v;
    for (const DegreeOfFreedom& d : t->joints) v.push_back(d.getCurrentValue());
    t->seeded.push_back(std::move(v));
  }
  t->manikin = std::move(man.man);
  return t;
}

void Neutral(Task& t) {
  for (std::size_t i = 0; i < t.joints.size(); ++i) t.joints[i].setCurrentValue(t.neutral[i]);
}

// Every restriction of the task within its tolerance.
bool Fulfilled(Task& t) {
  for (NSCommonCode::NSPosturePrediction::Restriction& r : *t.set) {
    if (!r.isFulfilled()) return false;
  }
  return true;
}

bool WithinLimits(const Task& t) {
  for (const DegreeOfFreedom& d : t.joints) {
    double lo, hi;
    d.getLimits(lo, hi);
    const double v = d.getCurrentValue();
    if (v < lo || v > hi) return false;
  }
  return true;
}

// ------------------------------------------------------------ the side-by-side seam
struct Peer {
  std::vector<double> ms, evals, objective;
  std::vector<bool> success;
};
Peer g_peers[3];  // SLSQP, IPOPT, sqpdco
bool g_compare = false;
// NLopt's result codes (offset by 10), for the report.
long g_slsqpResults[20] = {};
double g_callbackSeconds = 0.0;
long g_stageCalls = 0;
// The size of the largest stage problem seen.
int g_n = 0, g_m = 0;

// The problem as the routine got it.
struct Nlp {
  int n = 0, m = 0;
  const double *lower = nullptr, *upper = nullptr, *tol = nullptr;
  double tauF = 0.0;
  SqpConFun con = nullptr;
  SqpObjFun obj = nullptr;
  long evals = 0;
  std::vector<double> c, jac, g;
  // The point of the last evaluation for NLopt's constraint rows, and whether
  // it computed the Jacobian.
  std::vector<double> rowsAt;
  bool rowsJac = false;
};

double Objective(Nlp& p, const double* x, double* grad) {
  std::int32_t flags = grad ? 3 : 1, n = p.n, status = 0;
  double f = 0.0;
  p.g.resize(p.n);
  p.obj(&flags, &n, x, &f, grad ? grad : p.g.data(), &status);
  ++p.evals;
  return f;
}

void Constraints(Nlp& p, const double* x, bool withJac) {
  p.rowsAt.clear();
  std::int32_t flags = withJac ? 3 : 1, n = p.n, m = p.m, status = 0;
  p.c.assign(p.m, 0.0);
  p.jac.assign(static_cast<std::size_t>(p.m) * p.n, 0.0);
  p.con(&flags, &m, &n, &m, x, p.c.data(), p.jac.data(), &status);
}

// Converged with every constraint within its tolerance.
bool Feasible(Nlp& p, const double* x) {
  Constraints(p, x, false);
  for (int j = 0; j < p.m; ++j) {
    const double t = p.tol[p.n + j];
    if (p.c[j] < p.lower[p.n + j] - t || p.c[j] > p.upper[p.n + j] + t) return false;
  }
  return true;
}

// NLopt: h(x) <= 0 for each finite side, h(x) = 0 where lower = upper.
struct Rows {
  Nlp* p;
  std::vector<int> index;
  std::vector<double> bound, sign;
};
void NlRows(unsigned count, double* result, unsigned n, const double* x, double* grad, void* d) {
  auto* r = static_cast<Rows*>(d);
  // NLopt asks for the equality and the inequality rows at each point one
  // after the other: the constraints are evaluated once per point, as every
  // other solver here gets them.
  Nlp& p = *r->p;
  if (!(p.rowsAt.size() == n && std::equal(x, x + n, p.rowsAt.begin()) &&
        (p.rowsJac || grad == nullptr))) {
    Constraints(p, x, grad != nullptr);
    p.rowsAt.assign(x, x + n);
    p.rowsJac = grad != nullptr;
  }
  for (unsigned k = 0; k < count; ++k) {
    const int j = r->index[k];
    result[k] = r->sign[k] * (r->p->c[j] - r->bound[k]);
    if (grad) {
      for (unsigned i = 0; i < n; ++i) grad[k * n + i] = r->sign[k] * r->p->jac[j + r->p->m * i];
    }
  }
}
double NlObj(unsigned, const double* x, double* grad, void* d) {
  return Objective(*static_cast<Nlp*>(d), x, grad);
}

// Whether row j of the column-major m x n Jacobian is linearly independent
// of the rows in `basis` (orthonormal, Gram-Schmidt); an independent row
// joins the basis.  SLSQP's least-squares subproblem stops at its first
// step (NLOPT_ROUNDOFF_LIMITED) on equality rows that are linearly
// dependent, as the Man's are: the two hip centres on the rigid pelvis
// make one combination of their rows vanish.  sqpdco copes with such rows;
// SLSQP gets the independent ones only.
bool IndependentRow(const std::vector<double>& jac, int m, int n, int j,
                    std::vector<std::vector<double>>& basis) {
  std::vector<double> v(n);
  double norm0 = 0.0;
  for (int i = 0; i < n; ++i) v[i] = jac[j + m * i], norm0 += v[i] * v[i];
  for (const std::vector<double>& b : basis) {
    double d = 0.0;
    for (int i = 0; i < n; ++i) d += v[i] * b[i];
    for (int i = 0; i < n; ++i) v[i] -= d * b[i];
  }
  double norm = 0.0;
  for (double e : v) norm += e * e;
  if (norm <= 1e-16 * norm0 || norm == 0.0) return false;
  norm = std::sqrt(norm);
  for (double& e : v) e /= norm;
  basis.push_back(v);
  return true;
}

void RunSlsqp(Nlp& p, const double* x0) {
  std::vector<double> x(x0, x0 + p.n);
  nlopt_opt opt = nlopt_create(NLOPT_LD_SLSQP, static_cast<unsigned>(p.n));
  nlopt_set_lower_bounds(opt, p.lower);
  nlopt_set_upper_bounds(opt, p.upper);
  nlopt_set_min_objective(opt, NlObj, &p);
  Rows eq{&p, {}, {}, {}}, in{&p, {}, {}, {}};
  // Rows without derivatives that hold already (a fixed base) are left out,
  // as sqpdco clears them too: SLSQP stops on such equalities.
  Constraints(p, x.data(), true);
  const std::vector<double> c0 = p.c, jac0 = p.jac;
  std::vector<std::vector<double>> eqBasis;
  for (int j = 0; j < p.m; ++j) {
    const double lo = p.lower[p.n + j], up = p.upper[p.n + j];
    double norm = 0.0;
    for (int i = 0; i < p.n; ++i) norm += jac0[j + p.m * i] * jac0[j + p.m * i];
    const double t = p.tol[p.n + j];
    if (norm < 1e-7 && c0[j] >= lo - t && c0[j] <= up + t) continue;
    if (lo == up) {
      if (IndependentRow(jac0, p.m, p.n, j, eqBasis))
        eq.index.push_back(j), eq.bound.push_back(lo), eq.sign.push_back(1.0);
      continue;
    }
    if (lo > -1e19) in.index.push_back(j), in.bound.push_back(lo), in.sign.push_back(-1.0);
    if (up < 1e19) in.index.push_back(j), in.bound.push_back(up), in.sign.push_back(1.0);
  }
  std::vector<double> eqTol(eq.index.size()), inTol(in.index.size());
  for (std::size_t k = 0; k < eq.index.size(); ++k) eqTol[k] = p.tol[p.n + eq.index[k]];
  for (std::size_t k = 0; k < in.index.size(); ++k) inTol[k] = p.tol[p.n + in.index[k]];
  if (!eq.index.empty()) {
    nlopt_add_equality_mconstraint(opt, static_cast<unsigned>(eq.index.size()), NlRows, &eq,
                                   eqTol.data());
  }
  if (!in.index.empty()) {
    nlopt_add_inequality_mconstraint(opt, static_cast<unsigned>(in.index.size()), NlRows, &in,
                                     inTol.data());
  }
  nlopt_set_ftol_rel(opt, p.tauF);
  nlopt_set_maxeval(opt, 2000);
  double f = 0.0;
  p.evals = 0;
  const auto start = Clock::now();
  const nlopt_result r = nlopt_optimize(opt, x.data(), &f);
  g_peers[0].ms.push_back(Ms(Clock::now() - start));
  nlopt_destroy(opt);
  g_peers[0].evals.push_back(static_cast<double>(p.evals));
  g_peers[0].objective.push_back(Objective(p, x.data(), nullptr));
  g_peers[0].success.push_back(r > 0 && Feasible(p, x.data()));
  ++g_slsqpResults[static_cast<int>(r) + 10];
}

#ifdef KORVEL_HAVE_IPOPT
Bool IpF(Index, Number* x, Bool, Number* f, UserDataPtr d) {
  *f = Objective(*static_cast<Nlp*>(d), x, nullptr);
  return TRUE;
}
Bool IpGradF(Index, Number* x, Bool, Number* g, UserDataPtr d) {
  Objective(*static_cast<Nlp*>(d), x, g);
  return TRUE;
}
Bool IpG(Index, Number* x, Bool, Index m, Number* g, UserDataPtr d) {
  auto* p = static_cast<Nlp*>(d);
  Constraints(*p, x, false);
  std::copy(p->c.begin(), p->c.begin() + m, g);
  return TRUE;
}
Bool IpJac(Index n, Number* x, Bool, Index m, Index, Index* iRow, Index* jCol, Number* values,
           UserDataPtr d) {
  auto* p = static_cast<Nlp*>(d);
  if (values == nullptr) {
    for (Index i = 0; i < n; ++i) {
      for (Index j = 0; j < m; ++j) iRow[i * m + j] = j, jCol[i * m + j] = i;
    }
    return TRUE;
  }
  Constraints(*p, x, true);
  std::copy(p->jac.begin(), p->jac.end(), values);
  return TRUE;
}
Bool IpH(Index, Number*, Bool, Number, Index, Number*, Bool, Index, Index*, Index*, Number*,
         UserDataPtr) {
  return FALSE;
}

void RunIpopt(Nlp& p, const double* x0) {
  std::vector<double> x(x0, x0 + p.n), lo(p.lower, p.lower + p.n), up(p.upper, p.upper + p.n);
  std::vector<double> gl(p.lower + p.n, p.lower + p.n + p.m),
      gu(p.upper + p.n, p.upper + p.n + p.m);
  IpoptProblem nlp = CreateIpoptProblem(p.n, lo.data(), up.data(), p.m, gl.data(), gu.data(),
                                        p.n * p.m, 0, 0, &IpF, &IpG, &IpGradF, &IpJac, &IpH);
  AddIpoptStrOption(nlp, const_cast<char*>("hessian_approximation"),
                    const_cast<char*>("limited-memory"));
  AddIpoptIntOption(nlp, const_cast<char*>("print_level"), 0);
  AddIpoptStrOption(nlp, const_cast<char*>("sb"), const_cast<char*>("yes"));
  AddIpoptNumOption(nlp, const_cast<char*>("tol"), p.tauF);
  double ctol = 1e-6;
  for (int j = 0; j < p.m; ++j) ctol = std::min(ctol, p.tol[p.n + j]);
  AddIpoptNumOption(nlp, const_cast<char*>("constr_viol_tol"), ctol);
  double f = 0.0;
  p.evals = 0;
  const auto start = Clock::now();
  const ApplicationReturnStatus r =
      IpoptSolve(nlp, x.data(), nullptr, &f, nullptr, nullptr, nullptr, &p);
  g_peers[1].ms.push_back(Ms(Clock::now() - start));
  FreeIpoptProblem(nlp);
  g_peers[1].evals.push_back(static_cast<double>(p.evals));
  g_peers[1].objective.push_back(Objective(p, x.data(), nullptr));
  g_peers[1].success.push_back((r == Solve_Succeeded || r == Solved_To_Acceptable_Level) &&
                               Feasible(p, x.data()));
}
#endif

// The real callbacks, timed.
SqpObjFun g_obj = nullptr;
SqpConFun g_con = nullptr;
void TimedObj(const std::int32_t* a, const std::int32_t* b, const double* x, double* f, double* g,
              std::int32_t* s) {
  const auto start = Clock::now();
  g_obj(a, b, x, f, g, s);
  g_callbackSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}
// The constraint callbacks that computed the Jacobian, and those that
// computed values only.
double g_jacobianSeconds = 0.0, g_valueSeconds = 0.0;
long g_jacobianCalls = 0, g_valueCalls = 0;
void TimedCon(const std::int32_t* a, const std::int32_t* b, const std::int32_t* c,
              const std::int32_t* d, const double* x, double* v, double* j, std::int32_t* s) {
  const auto start = Clock::now();
  g_con(a, b, c, d, x, v, j, s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  g_callbackSeconds += seconds;
  if (*a & 2) {
    g_jacobianSeconds += seconds;
    ++g_jacobianCalls;
  } else {
    g_valueSeconds += seconds;
    ++g_valueCalls;
  }
}

long g_sqpEvals = 0;
// The kind (size, a single iteration of sqpdco) of each problem in g_peers.
std::vector<std::string> g_peerKinds;
// The routine calls of the running posture, for the report on the slowest
// postures: size, start, iterations, exit state and time.
struct StageCall {
  int n = 0, m = 0, cold = 0, iterations = 0, exitState = 0;
  long evals = 0;
  double ms = 0.0;
  double objective = 0.0;  // at the call's result
  double cbMs = 0.0;       // in the callbacks
};
std::vector<StageCall> g_calls;
// KORVEL_POSTURE_BENCH_TRACE=target[:level] runs that target's routine calls
// with the solver's trace at the level (1 unless given) on the output unit,
// each followed by a check of the derivatives at its result.
int g_traceTarget = -1, g_traceLevel = 1;
bool g_tracing = false;
void CountingObj(const std::int32_t* a, const std::int32_t* b, const double* x, double* f,
                 double* g, std::int32_t* s) {
  ++g_sqpEvals;
  TimedObj(a, b, x, f, g, s);
}
// Counted, not timed: the peers' callbacks are not timed either.
void CountOnlyObj(const std::int32_t* a, const std::int32_t* b, const double* x, double* f,
                  double* g, std::int32_t* s) {
  ++g_sqpEvals;
  g_obj(a, b, x, f, g, s);
}

// The callbacks' derivatives at x against central differences (step 1e-6,
// variables within 1e-5 of a bound left out): per constraint row and for the
// objective's gradient the largest deviation and the largest entry.  The
// evaluations move the model; the last one is at x again.
void CheckDerivatives(int n, int m, const double* lower, const double* upper, SqpConFun con,
                      SqpObjFun obj, const double* x0) {
  Nlp p;
  p.n = n;
  p.m = m;
  p.con = con;
  p.obj = obj;
  std::vector<double> x(x0, x0 + n), g(n);
  Constraints(p, x.data(), true);
  const std::vector<double> jac = p.jac;
  Objective(p, x.data(), g.data());
  std::vector<double> rowErr(m, 0.0), rowMax(m, 0.0);
  double gErr = 0.0, gMax = 0.0;
  const double h = 1e-6;
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    if (xi - lower[i] < 1e-5 || upper[i] - xi < 1e-5) continue;
    x[i] = xi + h;
    Constraints(p, x.data(), false);
    const std::vector<double> cp = p.c;
    const double fp = Objective(p, x.data(), nullptr);
    x[i] = xi - h;
    Constraints(p, x.data(), false);
    const double fm = Objective(p, x.data(), nullptr);
    x[i] = xi;
    for (int j = 0; j < m; ++j) {
      rowErr[j] = std::max(rowErr[j], std::fabs((cp[j] - p.c[j]) / (2 * h) - jac[j + m * i]));
      rowMax[j] = std::max(rowMax[j], std::fabs(jac[j + m * i]));
    }
    gErr = std::max(gErr, std::fabs((fp - fm) / (2 * h) - g[i]));
    gMax = std::max(gMax, std::fabs(g[i]));
  }
  Constraints(p, x.data(), false);
  std::printf("derivatives against differences: objective deviation %.3g (largest entry %.3g)\n",
              gErr, gMax);
  for (int j = 0; j < m; ++j)
    std::printf("  constraint %d: value %.6g, deviation %.3g (largest entry %.3g)\n", j + 1, p.c[j],
                rowErr[j], rowMax[j]);
}

void SideBySide(std::int32_t* maxIter, const std::int32_t* msgLevel, std::int32_t* merit,
                const std::int32_t* n, const std::int32_t* meq, const std::int32_t* m,
                const std::int32_t* total, const std::int32_t* zero, const double* infinity,
                const double* tauF, const double* eta, const double* beta, const double* unused,
                const double* lower, const double* upper, const double* tol, SqpConFun con,
                SqpObjFun obj, const std::int32_t* initFlag, double* x, std::int32_t* w1,
                double* w2, std::int32_t* exitState) {
  ++g_stageCalls;
  g_n = std::max(g_n, static_cast<int>(*n));
  g_m = std::max(g_m, static_cast<int>(*m));
  g_obj = obj;
  g_con = con;
  if (g_compare && *initFlag == 1) {
    Nlp p;
    p.n = *n;
    p.m = *m;
    p.lower = lower;
    p.upper = upper;
    p.tol = tol;
    p.tauF = *tauF;
    p.con = con;
    p.obj = obj;
    // sqpdco from the same start on copies of its arguments, timed.
    const auto runOurs = [&]() {
      std::vector<double> xc(x, x + *n);
      std::int32_t iterations = *maxIter, lv = *msgLevel, mf = *merit, it = 0, state = 0;
      double f = 0.0;
      g_sqpEvals = 0;
      const auto start = Clock::now();
      sqpdco(&iterations, &lv, &mf, n, meq, m, total, zero, infinity, tauF, eta, beta, unused,
             lower, upper, tol, con, &CountOnlyObj, initFlag, xc.data(), &it, &f, &state);
      g_peers[2].ms.push_back(Ms(Clock::now() - start));
      g_peers[2].evals.push_back(static_cast<double>(g_sqpEvals));
      g_peers[2].objective.push_back(Objective(p, xc.data(), nullptr));
      g_peers[2].success.push_back((state == 0 || state == 4) && Feasible(p, xc.data()));
      g_peerKinds.push_back(std::to_string(*n) + "x" + std::to_string(*m) +
                            (it <= 1 ? " 1 it" : ""));
    };
    const bool oursFirst = g_peerKinds.size() % 2 == 1;
    if (oursFirst) runOurs();
    RunSlsqp(p, x);
    if (!oursFirst) runOurs();
#ifdef KORVEL_HAVE_IPOPT
    RunIpopt(p, x);
#endif
  }
  g_sqpEvals = 0;
  const std::vector<double> x0(x, x + *n);
  const std::int32_t level = g_tracing ? g_traceLevel : *msgLevel;
  if (g_tracing)
    std::printf("---- routine call %zu, n %d, m %d, %s start\n", g_calls.size() + 1, *n, *m,
                *initFlag ? "cold" : "warm");
  const double cb0 = g_callbackSeconds;
  const auto start = Clock::now();
  sqpdco(maxIter, &level, merit, n, meq, m, total, zero, infinity, tauF, eta, beta, unused, lower,
         upper, tol, &TimedCon, &CountingObj, initFlag, x, w1, w2, exitState);
  g_calls.push_back({*n, *m, *initFlag, *w1, *exitState, g_sqpEvals, Ms(Clock::now() - start), *w2,
                     1e3 * (g_callbackSeconds - cb0)});
  if (g_tracing) CheckDerivatives(*n, *m, lower, upper, con, obj, x);
}

// CPU time of this thread: on a shared machine it varies less than the
// wall time.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

struct RunResult {
  std::vector<double> ms, cpuMs;
  int success = 0;
  double callbacks = 0.0;
  double jacobianSeconds = 0.0, valueSeconds = 0.0;
  long jacobianCalls = 0, valueCalls = 0;
  std::vector<std::vector<double>> finals;
  std::vector<std::vector<StageCall>> calls;
  std::vector<bool> ok;
  double callbackSeconds = 0.0, totalSeconds = 0.0;
};

RunResult Run(Task& t, int count) {
  RunResult out;
  const double jacobianBefore = g_jacobianSeconds, valueBefore = g_valueSeconds;
  const long jacobianCallsBefore = g_jacobianCalls, valueCallsBefore = g_valueCalls;
  for (int k = 0; k < count; ++k) {
    t.tip->updateSpacePoint(t.targets[k]);
    Neutral(t);
    PosturePrediction pp(t.set.get(), t.model);
    const long before = SQPWrapper::getEvaluationCount();
    const double cbBefore = g_callbackSeconds;
    g_calls.clear();
    g_tracing = k == g_traceTarget;
    const double cpuStart = ThreadCpuMs();
    const auto start = Clock::now();
    const int result = pp.computeCompletePosture();
    const auto elapsed = Clock::now() - start;
    out.cpuMs.push_back(ThreadCpuMs() - cpuStart);
    out.ms.push_back(Ms(elapsed));
    out.totalSeconds += std::chrono::duration<double>(elapsed).count();
    out.callbackSeconds += g_callbackSeconds - cbBefore;
    out.callbacks += static_cast<double>(SQPWrapper::getEvaluationCount() - before);
    const bool ok = result == 0 && Fulfilled(t) && WithinLimits(t);
    if (ok) ++out.success;
    out.ok.push_back(ok);
    std::vector<double> v;
    for (const DegreeOfFreedom& d : t.joints) v.push_back(d.getCurrentValue());
    out.finals.push_back(v);
    out.calls.push_back(g_calls);
    g_tracing = false;
  }
  out.callbacks /= count;
  out.jacobianSeconds = g_jacobianSeconds - jacobianBefore;
  out.valueSeconds = g_valueSeconds - valueBefore;
  out.jacobianCalls = g_jacobianCalls - jacobianCallsBefore;
  out.valueCalls = g_valueCalls - valueCallsBefore;
  return out;
}

// (h) Other sound starts (KORVEL_POSTURE_BENCH_STARTS=1, the standard Man):
// each target computed again without the pre-adjustment from the neutral
// posture, from the posture the target was made from and from (a)'s final
// posture.  A posture of (a) counts as a poor optimum when its objective
// (that of its last routine call) lies more than 5 % above the lowest one
// a successful run from another start reached.
void OtherStarts(Task& t, const RunResult& a) {
  const int count = static_cast<int>(a.ok.size());
  int poor = 0, compared = 0;
  double worst = 0.0;
  int worstTarget = -1;
  const char* startNames[3] = {"neutral", "seeded", "final"};
  int bestBy[3] = {0, 0, 0};
  for (int k = 0; k < count; ++k) {
    const double f0 = a.calls[k].empty() ? HUGE_VAL : a.calls[k].back().objective;
    double best = HUGE_VAL;
    int by = -1;
    for (int s = 0; s < 3; ++s) {
      t.tip->updateSpacePoint(t.targets[k]);
      const std::vector<double>& start = s == 0 ? t.neutral : s == 1 ? t.seeded[k] : a.finals[k];
      for (std::size_t i = 0; i < t.joints.size(); ++i) t.joints[i].setCurrentValue(start[i]);
      PosturePrediction pp(t.set.get(), t.model);
      pp.enablePreadjustment(false);
      g_calls.clear();
      int result = -1;
      try {
        result = pp.computeCompletePosture();
      } catch (const std::exception&) {
        continue;
      }
      if (result != 0 || !Fulfilled(t) || !WithinLimits(t) || g_calls.empty()) continue;
      if (g_calls.back().objective < best) {
        best = g_calls.back().objective;
        by = s;
      }
    }
    if (by < 0 || !a.ok[k]) continue;
    ++compared;
    const double excess = (f0 - best) / std::max(1e-9, std::fabs(best));
    if (excess > 0.05) {
      ++poor;
      ++bestBy[by];
      std::printf("    target %d: objective %.6g, %.6g from the %s start (+%.1f %%)\n", k, f0, best,
                  startNames[by], 100.0 * excess);
    }
    if (excess > worst) {
      worst = excess;
      worstTarget = k;
    }
  }
  std::printf(
      "(h) other starts: %d of %d successful postures more than 5 %% above the best objective "
      "of the other starts (best from neutral %d, seeded %d, final %d); largest excess %.1f %% "
      "(target %d)\n",
      poor, compared, bestBy[0], bestBy[1], bestBy[2], 100.0 * worst, worstTarget);
}

// The final postures and the total time of the last (a), for the pass on
// threads.
std::vector<std::vector<double>> g_lastFinals;
double g_lastSeconds = 0.0;

// full: also the side-by-side pass (b); without it only (a) and (c) are
// measured.
void Measure(benchmark::State& state, Task& t, int count, bool full) {
  Task* task = &t;
  for (Peer& p : g_peers) p = Peer();
  g_peerKinds.clear();
  std::fill(std::begin(g_slsqpResults), std::end(g_slsqpResults), 0);
  g_n = g_m = 0;
  const SQPWrapper::Routine before = SQPWrapper::setRoutine(&SideBySide);
  RunResult a, cmp;
  for (auto _ : state) {
    g_compare = false;
    a = Run(*task, count);
    if (!full) continue;
    g_compare = true;
    cmp = Run(*task, count);
    g_compare = false;
  }
  const char* starts = std::getenv("KORVEL_POSTURE_BENCH_STARTS");
  if (starts != nullptr && std::atoi(starts) != 0 && !task->seeded.empty()) OtherStarts(*task, a);
  SQPWrapper::setRoutine(before);

  std::printf("\nTask: %s, largest stage problem n = %d variables, m = %d constraints\n",
              task->name.c_str(), g_n, g_m);
  std::printf(
      "(a) %d postures: median %.3f ms, p90 %.3f ms, max %.3f ms, success %.1f %%, "
      "%.1f objective callbacks per posture\n",
      count, Quantile(a.ms, 0.5), Quantile(a.ms, 0.9), *std::max_element(a.ms.begin(), a.ms.end()),
      100.0 * a.success / count, a.callbacks);
  std::printf("    thread CPU time: median %.3f ms, p90 %.3f ms, max %.3f ms\n",
              Quantile(a.cpuMs, 0.5), Quantile(a.cpuMs, 0.9),
              *std::max_element(a.cpuMs.begin(), a.cpuMs.end()));
  const char* names[3] = {"NLopt SLSQP", "IPOPT", "sqpdco"};
  // The best objective per stage problem over the solvers that succeeded.
  const std::size_t problems = g_peers[2].objective.size();
  std::vector<double> best(problems, HUGE_VAL);
  for (const Peer& p : g_peers) {
    for (std::size_t k = 0; k < p.objective.size() && k < problems; ++k) {
      if (p.success[k]) best[k] = std::min(best[k], p.objective[k]);
    }
  }
  const double slsqp = Quantile(g_peers[0].ms, 0.5);
  std::printf("(b) %zu stage problems, same start, callbacks, scaling and tolerances\n", problems);
  std::printf("    %-12s %9s %9s %9s %9s %12s %9s\n", "solver", "median ms", "p90 ms", "evals",
              "success%", "max gap", "x SLSQP");
  for (int s = 0; s < 3; ++s) {
    const Peer& p = g_peers[s];
    if (p.ms.empty()) continue;
    int ok = 0;
    double gap = 0.0;
    for (std::size_t k = 0; k < p.objective.size() && k < problems; ++k) {
      ok += p.success[k] ? 1 : 0;
      if (p.success[k] && std::isfinite(best[k])) gap = std::max(gap, p.objective[k] - best[k]);
    }
    std::printf("    %-12s %9.4f %9.4f %9.1f %9.1f %12.3g %9.2f\n", names[s], Quantile(p.ms, 0.5),
                Quantile(p.ms, 0.9), Quantile(p.evals, 0.5), 100.0 * ok / p.ms.size(), gap,
                slsqp > 0 ? Quantile(p.ms, 0.5) / slsqp : 0.0);
  }
  if (!cmp.finals.empty()) {
    int same = 0;
    for (std::size_t k = 0; k < a.finals.size() && k < cmp.finals.size(); ++k) {
      same += a.finals[k].size() == cmp.finals[k].size() &&
                      std::memcmp(a.finals[k].data(), cmp.finals[k].data(),
                                  a.finals[k].size() * sizeof(double)) == 0
                  ? 1
                  : 0;
    }
    std::printf("    the side-by-side pass: %d of %zu final postures bitwise those of (a)\n", same,
                a.finals.size());
  }
  std::printf("    NLopt results:");
  for (int r = 0; r < 20; ++r) {
    if (g_slsqpResults[r] != 0) std::printf(" %d: %ld", r - 10, g_slsqpResults[r]);
  }
  std::printf("\n");
  // By kind: each solver's median time and evaluations, and sqpdco's median
  // as a multiple of SLSQP's.
  if (!g_peerKinds.empty()) {
    std::vector<std::string> kinds;
    for (const std::string& k : g_peerKinds) {
      if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    }
    std::printf("    by kind: median ms / evals  SLSQP | sqpdco | x SLSQP\n");
    for (const std::string& kind : kinds) {
      std::vector<double> ms[2], evals[2];
      for (std::size_t k = 0; k < g_peerKinds.size(); ++k) {
        if (g_peerKinds[k] != kind) continue;
        for (int s = 0; s < 2; ++s) {
          const Peer& p = g_peers[s == 0 ? 0 : 2];
          if (k < p.ms.size()) ms[s].push_back(p.ms[k]), evals[s].push_back(p.evals[k]);
        }
      }
      const double a = Quantile(ms[0], 0.5), b = Quantile(ms[1], 0.5);
      std::printf("    %-12s %5zu: %.4f / %3.0f | %.4f / %3.0f | %.2f\n", kind.c_str(),
                  ms[1].size(), a, Quantile(evals[0], 0.5), b, Quantile(evals[1], 0.5),
                  a > 0 ? b / a : 0.0);
    }
  }
  std::printf("(c) callbacks %.1f %% of the prediction time (%.3f s of %.3f s)\n",
              100.0 * a.callbackSeconds / a.totalSeconds, a.callbackSeconds, a.totalSeconds);
  std::printf(
      "    constraint callbacks with the Jacobian: %.1f per posture, mean %.2f us; values only: "
      "%.1f per posture, mean %.2f us\n",
      static_cast<double>(a.jacobianCalls) / count,
      a.jacobianCalls ? 1e6 * a.jacobianSeconds / a.jacobianCalls : 0.0,
      static_cast<double>(a.valueCalls) / count,
      a.valueCalls ? 1e6 * a.valueSeconds / a.valueCalls : 0.0);
  // The tail: the slowest postures with their routine calls.
  {
    std::vector<std::size_t> order(a.ms.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return a.ms[x] != a.ms[y] ? a.ms[x] > a.ms[y] : x < y;
    });
    double iterations = 0.0, calls = 0.0;
    for (const std::vector<StageCall>& v : a.calls) {
      calls += static_cast<double>(v.size());
      for (const StageCall& c : v) iterations += c.iterations;
    }
    std::printf(
        "(e) routine calls per posture %.1f, SQP iterations per posture %.1f; the slowest, "
        "the p90 and the median posture:\n",
        calls / count, iterations / count);
    const std::size_t ranks[] = {0, 1, 2, order.size() / 10, order.size() / 2};
    for (std::size_t r : ranks) {
      if (r >= order.size()) continue;
      const std::size_t k = order[r];
      std::printf("    target %zu, %.1f ms, %zu calls:", k, a.ms[k], a.calls[k].size());
      if (a.calls[k].size() > 24) {
        std::printf(" (first 24)");
      }
      int shown = 0;
      for (const StageCall& c : a.calls[k]) {
        if (++shown > 24) break;
        std::printf(" [%dx%d%s it %d exit %d ev %ld %.1f ms]", c.n, c.m, c.cold ? "" : " warm",
                    c.iterations, c.exitState, c.evals, c.ms);
      }
      std::printf("\n");
    }
  }
  // (g) The routine calls by kind (size, warm start, one iteration), in (a)
  // and in the side-by-side pass (b): the median time, its split into the
  // solver's own time and the callbacks', iterations and evaluations.
  for (const RunResult* r : {&a, &cmp}) {
    if (r->calls.empty()) continue;
    std::vector<std::pair<std::string, std::vector<const StageCall*>>> kinds;
    for (const std::vector<StageCall>& v : r->calls) {
      for (const StageCall& c : v) {
        const std::string key = std::to_string(c.n) + "x" + std::to_string(c.m) +
                                (c.cold ? "" : " warm") + (c.iterations <= 1 ? " 1 it" : "");
        auto it =
            std::find_if(kinds.begin(), kinds.end(), [&](const auto& e) { return e.first == key; });
        if (it == kinds.end()) it = kinds.insert(kinds.end(), {key, {}});
        it->second.push_back(&c);
      }
    }
    std::printf("(g) routine calls by kind in %s: median ms, solver / callbacks, it, evals\n",
                r == &a ? "(a)" : "(b)");
    for (const auto& [key, calls] : kinds) {
      std::vector<double> ms, solver, callbacks, iterations, evals;
      for (const StageCall* c : calls) {
        ms.push_back(c->ms);
        solver.push_back(c->ms - c->cbMs);
        callbacks.push_back(c->cbMs);
        iterations.push_back(c->iterations);
        evals.push_back(static_cast<double>(c->evals));
      }
      std::printf("    %-14s %5zu calls: %.4f ms, %.4f / %.4f, it %.0f, ev %.0f\n", key.c_str(),
                  calls.size(), Quantile(ms, 0.5), Quantile(solver, 0.5), Quantile(callbacks, 0.5),
                  Quantile(iterations, 0.5), Quantile(evals, 0.5));
    }
  }
  // The final postures, for comparing two builds: one line per target.
  const auto postureFile = [&](const char* prefix) {
    return std::string(prefix) + "." + std::to_string(task->targets.size()) +
           (task->name == "planar arm" ? ".arm" : ".man");
  };
  // A stored dump of another build: every final value within 1e-6 (rad,
  // or mm for the start part's translation) of the stored one.
  // Per posture: success and the objective of its last routine call.
  std::vector<double> objective(a.calls.size(), 0.0);
  for (std::size_t k = 0; k < a.calls.size(); ++k) {
    if (!a.calls[k].empty()) objective[k] = a.calls[k].back().objective;
  }
  if (const char* stored = std::getenv("KORVEL_POSTURE_BENCH_COMPARE")) {
    double worst = 0.0, worstOk = 0.0, worstObjective = 0.0;
    std::size_t compared = 0;
    int moved = 0, movedOk = 0, sameOptimum = 0;
    bool complete = false, results = false;
    FILE* in = std::fopen(postureFile(stored).c_str(), "r");
    FILE* res = std::fopen((postureFile(stored) + ".result").c_str(), "r");
    results = res != nullptr;
    if (in != nullptr) {
      complete = true;
      for (std::size_t k = 0; complete && k < a.finals.size(); ++k) {
        double posture = 0.0;
        for (double e : a.finals[k]) {
          double was = 0.0;
          if (std::fscanf(in, "%lf", &was) != 1) {
            complete = false;
            break;
          }
          posture = std::max(posture, std::fabs(e - was));
          ++compared;
        }
        int wasOk = 0;
        double wasObjective = 0.0;
        if (results && std::fscanf(res, "%d %lf", &wasOk, &wasObjective) != 2) results = false;
        worst = std::max(worst, posture);
        if (a.ok[k]) worstOk = std::max(worstOk, posture);
        if (posture <= 1e-6) continue;
        ++moved;
        movedOk += a.ok[k] ? 1 : 0;
        if (!results) continue;
        // The same optimum: both successful (every restriction within its
        // tolerance, joints within limits) with objectives within 1e-6
        // relative.
        const double gap = std::fabs(objective[k] - wasObjective) / (1.0 + std::fabs(wasObjective));
        worstObjective = std::max(worstObjective, gap);
        if (a.ok[k] && wasOk != 0 && gap <= 1e-6) ++sameOptimum;
      }
    }
    if (in != nullptr) std::fclose(in);
    if (res != nullptr) std::fclose(res);
    std::printf(
        "    against %s: %zu values, largest difference %.3g%s; %d postures moved by more than "
        "1e-6, %d of them successful here (largest difference among the successful %.3g)\n",
        postureFile(stored).c_str(), compared, worst, complete ? "" : " (INCOMPLETE)", moved,
        movedOk, worstOk);
    if (results) {
      std::printf(
          "    of the moved postures %d are the same optimum (successful in both, objectives "
          "within 1e-6 relative; largest objective difference %.3g relative)\n",
          sameOptimum, worstObjective);
    }
    if (!complete || (moved > 0 && !(results && sameOptimum == moved)))
      state.SkipWithError("postures differ from the stored ones");
  }
  if (const char* dump = std::getenv("KORVEL_POSTURE_BENCH_DUMP")) {
    if (FILE* out = std::fopen(postureFile(dump).c_str(), "w")) {
      for (const std::vector<double>& v : a.finals) {
        for (double e : v) std::fprintf(out, "%.17g ", e);
        std::fprintf(out, "\n");
      }
      std::fclose(out);
    }
    if (FILE* out = std::fopen((postureFile(dump) + ".result").c_str(), "w")) {
      for (std::size_t k = 0; k < a.ok.size(); ++k)
        std::fprintf(out, "%d %.17g\n", a.ok[k] ? 1 : 0, objective[k]);
      std::fclose(out);
    }
  }
  state.counters["median_ms"] = Quantile(a.ms, 0.5);
  state.counters["success_pct"] = 100.0 * a.success / count;
  g_lastFinals = a.finals;
  g_lastSeconds = a.totalSeconds;
}

// (a) on `threads` threads: each has its own task (manikin, restrictions)
// and takes the next target; the final postures against those of (a).
void MeasureThreads(benchmark::State& state, int count, int threads) {
  std::vector<std::unique_ptr<Task>> tasks;
  for (int t = 0; t < threads; ++t) tasks.push_back(MakeManTask(count));
  std::vector<std::vector<double>> finals(count);
  std::vector<int> results(count, -1);
  std::atomic<int> next{0};
  auto work = [&](Task& t) {
    for (int k = next++; k < count; k = next++) {
      t.tip->updateSpacePoint(t.targets[k]);
      Neutral(t);
      PosturePrediction pp(t.set.get(), t.model);
      results[k] = pp.computeCompletePosture();
      std::vector<double> v;
      for (const DegreeOfFreedom& d : t.joints) v.push_back(d.getCurrentValue());
      finals[k] = std::move(v);
    }
  };
  const auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(*tasks[t]));
  work(*tasks[0]);
  for (std::thread& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  int same = 0;
  for (int k = 0; k < count && k < static_cast<int>(g_lastFinals.size()); ++k) {
    same += finals[k].size() == g_lastFinals[k].size() &&
                    std::memcmp(finals[k].data(), g_lastFinals[k].data(),
                                finals[k].size() * sizeof(double)) == 0
                ? 1
                : 0;
  }
  std::printf(
      "(f) %d threads: %d postures in %.3f s (one thread: %.3f s, %.2fx), %.3f ms per posture; "
      "%d of %d final postures bitwise those of one thread\n",
      threads, count, seconds, g_lastSeconds, seconds > 0 ? g_lastSeconds / seconds : 0.0,
      1e3 * seconds / count, same, count);
  if (same != count) state.SkipWithError("postures on threads differ from one thread's");
}
void BM_PosturePrediction(benchmark::State& state) {
  bench_support::UseRepositoryInstallation(__FILE__);
  NSModelFoundation::NumericalParamFile::resetCache();
  const int count = static_cast<int>(state.range(0));
  auto task = MakeTask(count);
  Measure(state, *task, count, state.range(1) != 0);
}
// Arguments: the number of targets; 1 for the side-by-side pass, 0 for (a)
// and (c) alone.
BENCHMARK(BM_PosturePrediction)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ManPosturePrediction(benchmark::State& state) {
  korvel_test::StandardBodyInstallation installation(true);
  NSModelFoundation::NumericalParamFile::resetCache();
  NSCommonCode::PostureModel::resetRegistry();
  const int count = static_cast<int>(state.range(0));
  if (const char* trace = std::getenv("KORVEL_POSTURE_BENCH_TRACE")) {
    if (std::sscanf(trace, "%d:%d", &g_traceTarget, &g_traceLevel) < 2) g_traceLevel = 1;
  }
  auto task = MakeManTask(count);
  Measure(state, *task, count, state.range(1) != 0);
  task.reset();
  if (const char* threads = std::getenv("KORVEL_POSTURE_BENCH_THREADS")) {
    const int k = std::atoi(threads);
    if (k >= 1) MeasureThreads(state, count, k);
  }
  NSCommonCode::PostureModel::resetRegistry();
}
BENCHMARK(BM_ManPosturePrediction)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
