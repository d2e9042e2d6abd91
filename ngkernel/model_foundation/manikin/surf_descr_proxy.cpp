/*
 * Provides two surfaces that borrow their geometry from another one. A proxy stores only a
 * directory, a file and a name, and loads the real surface on the first geometric query, then
 * forwards to it. A trimmed surface refers to a base surface in the manikin, evaluates points
 * directly on it, and derives its own knots and control net by inserting knots and cutting off
 * what lies outside its limits. Both resolve names through the mapper on top of the SurfDescr
 * stack, so one must be pushed before either is restored from a node.
 */
#include "ngkernel/model_foundation/manikin/surf_descr_proxy.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_object.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

namespace {

// The registered names must equal the element names found in files, since loading creates a member
// by its node name.
const RegisterStorable kRegisterProxy("SurfDescrProxy", &SurfDescrProxy::create,
                                      typeid(SurfDescrProxy));
const RegisterStorable kRegisterTrimmed("TrimmedSurfDescr", &TrimmedSurfDescr::create,
                                        typeid(TrimmedSurfDescr));

[[noreturn]] void fail(const char* where, int line, int error, const std::string& info = "") {
  throw BasicManikinException(where, line, error, info);
}

// The result belongs to whoever pushed it, so code that needs a mapper later has to clone it.
const ObjectNameMapper& mapperInForce(const char* where, int line) {
  const ObjectNameMapper* mapper = SurfDescr::getObjectNameMapper();
  if (!mapper) fail(where, line, BasicManikinException::NAME_NOT_FOUND);
  return *mapper;
}

// The surfaces being loaded by proxies on this thread (directory, file,
// local name), so that a file leading back to one of them is refused
// instead of recursing; two manikins on two threads may load one file.
std::vector<std::string>& loadsInProgress() {
  thread_local std::vector<std::string> loads;
  return loads;
}

// Whether `file` names a file below its directory: not empty, not
// absolute, no ".." component (either separator).
bool fileInsideDirectory(const std::string& file) {
  if (file.empty() || file[0] == '/' || file[0] == '\\') return false;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing separator yields one last empty component, still a
  // valid position for compare. "a/../b" is refused at its second component, while "a..b" passes
  // because only a whole component counts.
  while (start <= file.size()) {
    std::size_t end = file.find_first_of("/\\", start);
    if (end == std::string::npos) end = file.size();
    if (file.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

BSplineSurfaceIf::PointNet transposed(const BSplineSurfaceIf::PointNet& net) {
  BSplineSurfaceIf::PointNet result;
  if (net.empty()) return result;
  // The first row fixes the size: 2 rows of 3 points become 3 rows of 2. Points beyond that width
  // are dropped, and gaps from shorter rows keep a default Point3d.
  result.assign(net.front().size(), std::vector<Point3d>(net.size()));
  for (std::size_t i = 0; i < net.size(); ++i) {
    for (std::size_t j = 0; j < net[i].size() && j < result.size(); ++j) result[j][i] = net[i][j];
  }
  return result;
}

// Compares exactly, which works for clampAt because the inserted knot is t itself, so each
// insertion raises the count by one.
long multiplicity(const BSplineSurfaceIf::Knots& knots, double t) {
  return std::count(knots.begin(), knots.end(), t);
}

// Makes t a knot of full multiplicity `order` when it lies inside the
// knots (not at an end).
void clampAt(double t, int order, BSplineSurfaceIf::Knots& knots,
             BSplineSurfaceIf::PointNet& rows) {
  while (multiplicity(knots, t) < order) insertKnotIntoRows(t, order - 1, knots, rows);
}

// Removes the knots outside [lower, upper] with their rows.
void trimRows(double lower, double upper, BSplineSurfaceIf::Knots& knots,
              BSplineSurfaceIf::PointNet& rows) {
  // One row goes with each knot, which keeps the difference between knot and row counts equal to
  // the order. This gives the right rows only once the bound has full multiplicity: with order 3,
  // knots 0 0 0 .5 .5 .5 1 1 1 and 6 rows, a lower bound of .5 removes three knots and three rows
  // and leaves a complete piece on .5 to 1.
  while (!knots.empty() && !rows.empty() && lower > knots.front()) {
    knots.erase(knots.begin());
    rows.erase(rows.begin());
  }
  while (!knots.empty() && !rows.empty() && upper < knots.back()) {
    knots.pop_back();
    rows.pop_back();
  }
}

}  // namespace

// Inserts one knot without changing the shape, by blending neighbouring rows. For degree 2, knots
// 0 0 0 1 1 1 and t = 0.5, s is 3 and k is 2; both alphas are 0.5, so rows r0 r1 r2 become r0, the
// midpoint of r0 and r1, the midpoint of r1 and r2, and r2. The knots must be sorted and number
// rows + degree + 1.
void insertKnotIntoRows(double t, int degree, BSplineSurfaceIf::Knots& knots,
                        BSplineSurfaceIf::PointNet& rows) {
  // lower_bound finds the first knot not below t, so knots[k] stays strictly below t even when t
  // is already present.
  const long s = std::lower_bound(knots.begin(), knots.end(), t) - knots.begin();
  const long k = s - 1;
  const long p = degree;
  if (p < 0 || k - p < 0 || k >= static_cast<long>(rows.size()) || !(knots[k] < t))
    fail("TrimmedSurfDescr", __LINE__, BasicManikinException::WRONG_OBJECT_KIND);
  // Collected apart from rows, because each blend reads two old rows that must not be overwritten
  // yet.
  std::vector<std::vector<Point3d>> q;
  for (long i = k - p + 1; i <= k; ++i) {
    // i lies at or before k and i + p after it, so knots[i] < t <= knots[i + p]: the divisor is
    // positive and alpha is above 0 and at most 1. Once t already occurs p times, every alpha is
    // 1, and the insertion merely duplicates row k.
    const double alpha = (t - knots[i]) / (knots[i + p] - knots[i]);
    const auto& a = rows[i - 1];
    const auto& b = rows[i];
    std::vector<Point3d> row(a.size());
    for (std::size_t j = 0; j < a.size() && j < b.size(); ++j)
      row[j] = a[j] * (1 - alpha) + b[j] * alpha;
    q.push_back(std::move(row));
  }
  // The first p - 1 blends replace old rows, and the last one goes in before the old row k, so the
  // count grows by exactly one.
  for (long i = k - p + 1; i < k; ++i) rows[i] = q[i - (k - p + 1)];
  rows.insert(rows.begin() + k, q.back());
  knots.insert(knots.begin() + s, t);
}

// ------------------------------------------------------------------ proxy

SurfDescrProxy::SurfDescrProxy(const ObjectNameMapper& mapper, const std::string& name,
                               SimpleBodyPart* parent, const std::string& dir,
                               const std::string& file)
    : SurfDescr(name, ""), parent_(parent), dir_(dir), file_(file), mapper_(mapper.clone()) {}

SurfDescrProxy::SurfDescrProxy(const IModelNode& node, const std::string& prefix)
    : SurfDescr(node.getStringAttribute("Name"), prefix) {
  // Fails when no mapper is pushed, before any name is looked up.
  const ObjectNameMapper& mapper = mapperInForce("SurfDescrProxy", __LINE__);
  if (node.attributeExists("Parent")) {
    parent_ = mapper.find<SimpleBodyPart>(node.getStringAttribute("Parent"));
  }
  dir_ = node.getStringAttribute("Dir");
  file_ = node.getStringAttribute("File");
  // The file must stay inside its logical directory.
  if (!fileInsideDirectory(file_))
    fail("SurfDescrProxy", __LINE__, BasicManikinException::WRONG_OBJECT_KIND, file_);
  // Loading happens later, when the pushed mapper may be gone, so the proxy keeps its own clone.
  mapper_.reset(mapper.clone());
}

SurfDescrProxy::~SurfDescrProxy() = default;

Storable* SurfDescrProxy::create(const IModelNode& node, const std::string& prefix) {
  return new SurfDescrProxy(node, prefix);
}

// Finds the named member in the file, creates it under the proxy's own mapper and keeps it for all
// later calls. Every failure throws and leaves loaded_ unset, so a later query tries again.
void SurfDescrProxy::loadObjectIfNecessary() const {
  if (loaded_) return;
  const std::string local = BodyObject::localName(getName());
  // The line breaks keep the parts apart: directory "a" with file "bc" must not give the same key
  // as "ab" with "c".
  const std::string key = dir_ + '\n' + file_ + '\n' + local;
  std::vector<std::string>& loads = loadsInProgress();
  if (std::find(loads.begin(), loads.end(), key) != loads.end())
    fail("SurfDescrProxy", __LINE__, BasicManikinException::INCONSISTENT_DATA);
  loads.push_back(key);
  // Removes the mark on every way out, including exceptions; a mark left behind would make a later
  // attempt look like a cycle.
  struct Done {
    std::vector<std::string>& loads;
    ~Done() { loads.pop_back(); }
  } done{loads};

  ModelFile file(PathMap::getFile(dir_, file_), ModelFile::SharedRead);
  const IModelNode top = file.getTopNode();
  for (const IModelNode& member : top.getMemberNodes()) {
    if (!member.attributeExists("Name") || member.getStringAttribute("Name") != local) continue;
    std::unique_ptr<Storable> created;
    {
      // Names inside the member are resolved while it is constructed, so the mapper is needed only
      // for this block. A nested proxy pushes its own when it loads.
      MapperScope scope(mapper_.get());
      created.reset(SaveRestoreRegistry::getInstance().create(member.getNodeName(), member, ""));
    }
    if (auto* surface = dynamic_cast<SurfDescr*>(created.get())) {
      // A proxy loads at once, while this load is marked, so that a chain
      // of proxies leading back here ends with an error.
      if (auto* proxy = dynamic_cast<SurfDescrProxy*>(surface)) proxy->loadObjectIfNecessary();
      // Ownership passes only after a nested proxy has loaded; until then an exception destroys
      // the new object through created.
      created.release();
      loaded_.reset(surface);
      return;
    }
    // The first member with the right name decides. If it is not a surface description, the search
    // ends in the same error as a missing name.
    break;
  }
  fail("SurfDescrProxy", __LINE__, BasicManikinException::INCONSISTENT_DATA);
}

const SurfDescr& SurfDescrProxy::loaded() const {
  loadObjectIfNecessary();
  // Never null here, because loading either sets the surface or throws.
  return *loaded_;
}

void SurfDescrProxy::getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const {
  loaded().getLimits(u_min, u_max, v_min, v_max);
}
const BSplineSurfaceIf::Knots& SurfDescrProxy::getUKnots() const { return loaded().getUKnots(); }
const BSplineSurfaceIf::Knots& SurfDescrProxy::getVKnots() const { return loaded().getVKnots(); }
int SurfDescrProxy::getUOrder() const { return loaded().getUOrder(); }
int SurfDescrProxy::getVOrder() const { return loaded().getVOrder(); }
Point3d SurfDescrProxy::eval(double u, double v) const { return loaded().eval(u, v); }
BSplineSurfaceIf::PointNet SurfDescrProxy::getCtrlPoints() const {
  return loaded().getCtrlPoints();
}
SurfDescr::Derivatives SurfDescrProxy::evalDer(double u, double v) const {
  return loaded().evalDer(u, v);
}
DOFSet SurfDescrProxy::getInfluencingDOFs() const { return loaded().getInfluencingDOFs(); }
// Even the primary flag comes from the real surface, so asking for it can open the file.
bool SurfDescrProxy::isPrimary() const { return loaded().isPrimary(); }

// Writes only the reference and does not load the surface, so a proxy can be saved without its
// file being present.
void SurfDescrProxy::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode own = node.createChild("SurfDescrProxy", type);
  own.setAttribute("Name", qualified ? getName() : BodyObject::localName(getName()));
  own.setAttribute("Dir", dir_);
  own.setAttribute("File", file_);
  if (parent_) own.setAttribute("Parent", parent_->getName());
}

// A proxy gets its data from its constructors only; restoring into an existing one is refused.
void SurfDescrProxy::restore(const IModelNode&) {
  throw ModelBaseException("SurfDescrProxy", __LINE__, 51, "");
}

// ---------------------------------------------------------------- trimmed

TrimmedSurfDescr::TrimmedSurfDescr(const IModelNode& node, const std::string& prefix)
    : SurfDescr(node.getStringAttribute("Name"), prefix) {
  const ObjectNameMapper& mapper = mapperInForce("TrimmedSurfDescr", __LINE__);
  // Held as a plain pointer to a surface of the manikin, which must outlive this object.
  base_ = &mapper.getManikin().findRef<SurfDescr>(
      mapper.mapName(node.getStringAttribute("BaseSurface")));
  lower_u_ = node.getDoubleAttribute("LowerU");
  upper_u_ = node.getDoubleAttribute("UpperU");
  lower_v_ = node.getDoubleAttribute("LowerV");
  upper_v_ = node.getDoubleAttribute("UpperV");
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  // When the base is a proxy, this call loads it.
  base_->getLimits(u0, u1, v0, v1);
  // Stated as a negated condition so that NaN limits fail too. On a base range of 0 to 1, limits
  // 0.2 and 0.8 pass, while 0.5 and 0.5 fail because the piece would be empty.
  if (!(u0 <= lower_u_ && lower_u_ < upper_u_ && upper_u_ <= u1) ||
      !(v0 <= lower_v_ && lower_v_ < upper_v_ && upper_v_ <= v1))
    fail("TrimmedSurfDescr", __LINE__, BasicManikinException::WRONG_OBJECT_KIND);
  std::cout << "Loading TrimmedSurfDescr for " << getName() << std::endl;
  readIsPrimaryAttribute(node);
  // save depends on this copy, since it writes the element back rather than building one from the
  // fields.
  keepElement(node);
}

TrimmedSurfDescr::~TrimmedSurfDescr() = default;

Storable* TrimmedSurfDescr::create(const IModelNode& node, const std::string& prefix) {
  return new TrimmedSurfDescr(node, prefix);
}

void TrimmedSurfDescr::getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const {
  u_min = lower_u_;
  u_max = upper_u_;
  v_min = lower_v_;
  v_max = upper_v_;
}

// Knots are computed once and reused. The reference leads to a member that getCtrlPoints assigns
// anew, so iterators into it do not survive that call.
const BSplineSurfaceIf::Knots& TrimmedSurfDescr::getUKnots() const {
  if (!trimmed_valid_) computeTrimmed();
  return u_knots_;
}

const BSplineSurfaceIf::Knots& TrimmedSurfDescr::getVKnots() const {
  if (!trimmed_valid_) computeTrimmed();
  return v_knots_;
}

BSplineSurfaceIf::PointNet TrimmedSurfDescr::getCtrlPoints() const {
  // Computed afresh on each call, so the net follows the base's present control points, unlike the
  // stored knots.
  computeTrimmed();
  return net_;
}

// Wraps a parameter from beyond one end to the other, by one range length at most. With limits 2
// and 5, u = 1 becomes 5 - (2 - 1) = 4 and u = 6 becomes 2 + (6 - 5) = 3; the limits themselves
// stay unchanged.
void TrimmedSurfDescr::mapParameters(double& u, double& v) const {
  if (u < lower_u_) {
    u = upper_u_ - (lower_u_ - u);
  } else if (u > upper_u_) {
    u = lower_u_ + (u - upper_u_);
  }
  if (v < lower_v_) {
    v = upper_v_ - (lower_v_ - v);
  } else if (v > upper_v_) {
    v = lower_v_ + (v - upper_v_);
  }
}

Point3d TrimmedSurfDescr::eval(double u, double v) const {
  mapParameters(u, v);
  return base_->eval(u, v);
}

SurfDescr::Derivatives TrimmedSurfDescr::evalDer(double u, double v) const {
  mapParameters(u, v);
  return base_->evalDer(u, v);
}

void TrimmedSurfDescr::computeTrimmed() const {
  // Cleared first, so that after an exception the knot getters compute again instead of returning
  // the old result.
  trimmed_valid_ = false;
  Knots u_knots = base_->getUKnots();
  Knots v_knots = base_->getVKnots();
  PointNet net = base_->getCtrlPoints();
  const int u_order = base_->getUOrder();
  const int v_order = base_->getVOrder();
  // Clamping comes before trimming, because dropping one row per knot is right only at a knot of
  // full multiplicity. A limit equal to the end of the knots needs no insertion.
  if (u_knots.front() < lower_u_) clampAt(lower_u_, u_order, u_knots, net);
  if (u_knots.back() > upper_u_) clampAt(upper_u_, u_order, u_knots, net);
  trimRows(lower_u_, upper_u_, u_knots, net);
  // The row helpers work in one direction only, so the net is turned to let them treat v, and
  // turned back afterwards.
  PointNet columns = transposed(net);
  if (v_knots.front() < lower_v_) clampAt(lower_v_, v_order, v_knots, columns);
  if (v_knots.back() > upper_v_) clampAt(upper_v_, v_order, v_knots, columns);
  trimRows(lower_v_, upper_v_, v_knots, columns);
  net = transposed(columns);
  if (u_knots.empty() || v_knots.empty() || net.empty())
    fail("TrimmedSurfDescr", __LINE__, BasicManikinException::WRONG_OBJECT_KIND);
  // The members change only after every step has succeeded; all work above is on local copies.
  u_knots_ = std::move(u_knots);
  v_knots_ = std::move(v_knots);
  net_ = std::move(net);
  trimmed_valid_ = true;
}

// The qualified flag has no effect, as the name is written back exactly as it was read.
void TrimmedSurfDescr::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  if (!hasKeptElement())
    fail("TrimmedSurfDescr", __LINE__, BasicManikinException::INCONSISTENT_DATA);
  writeKeptElement(node, type);
}

void TrimmedSurfDescr::restore(const IModelNode&) {
  fail("TrimmedSurfDescr", __LINE__, BasicManikinException::INCONSISTENT_DATA);
}

}  // namespace NSModelFoundation
