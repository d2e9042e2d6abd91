/*
 * Gives the entity kinds their saving, restoring, copying and pointer fixing, along with the
 * constructors and setters that keep their links and use counts. A class lists its fields once in
 * own_fields, and macros send that list through visitors: Saver writes it, Restorer reads it,
 * Mapper turns a copy's pointers into list positions, and Fixer turns positions into entities. The
 * order of calls in own_fields is therefore the record layout, and changing it changes the file
 * format. Pointers of a restored or copied entity are usable only after fix_pointers. Groups and
 * the attribute searches at the end work on the attribute chain of each entity.
 */
#include "platform/modeller/kinds.h"

#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/sat_internal.h"
#include "platform/modeller/savres.h"

// ---------------------------------------------------------------- B-spline holders

bs3_curve bs3_curve_of(const Handle(Geom_BSplineCurve) & c) { return new bs3_curve_def{c}; }
// The new record holds the handle it is given, not a copy of the geometry. Whoever receives the
// raw pointer must delete it or pass it to a bs_holder, which does so.
bs3_surface bs3_surface_of(const Handle(Geom_BSplineSurface) & s) { return new bs3_surface_def{s}; }
bs2_curve bs2_curve_of(const Handle(Geom2d_BSplineCurve) & c) { return new bs2_curve_def{c}; }

namespace {
// A deep copy: the geometry is duplicated along with the record. A null record stays null, and a
// record with a null handle gives a new record with a null handle, since Copy cannot be called on
// it.
bs3_curve_def* Clone(const bs3_curve_def* d) {
  if (d == nullptr) return nullptr;
  return new bs3_curve_def{
      d->curve.IsNull() ? d->curve : Handle(Geom_BSplineCurve)::DownCast(d->curve->Copy())};
}
bs3_surface_def* Clone(const bs3_surface_def* d) {
  if (d == nullptr) return nullptr;
  return new bs3_surface_def{
      d->surface.IsNull() ? d->surface : Handle(Geom_BSplineSurface)::DownCast(d->surface->Copy())};
}
bs2_curve_def* Clone(const bs2_curve_def* d) {
  if (d == nullptr) return nullptr;
  return new bs2_curve_def{
      d->curve.IsNull() ? d->curve : Handle(Geom2d_BSplineCurve)::DownCast(d->curve->Copy())};
}
}  // namespace

// Two holders never share a record, so each destructor can delete its own. The copy_data methods
// rely on this when they copy a whole entity with its copy constructor.
template <class Def>
bs_holder<Def>::bs_holder(const bs_holder& other) : def_(Clone(other.def_)) {}
template <class Def>
bs_holder<Def>& bs_holder<Def>::operator=(const bs_holder& other) {
  // The clone is complete before reset deletes the old record.
  if (this != &other) reset(Clone(other.def_));
  return *this;
}
template <class Def>
bs_holder<Def>::~bs_holder() {
  delete def_;
}
// Takes over the record and deletes the one held before. Passing the record already held changes
// nothing, where an unconditional delete would leave a dangling pointer.
template <class Def>
void bs_holder<Def>::reset(Def* def) {
  if (def != def_) delete def_;
  def_ = def;
}
// The member bodies live in this source file, so other sources can link only to the instantiations
// named here. A further record type needs a Clone overload and a line of its own.
template class bs_holder<bs3_curve_def>;
template class bs_holder<bs3_surface_def>;
template class bs_holder<bs2_curve_def>;

// ---------------------------------------------------------------- B-spline text

namespace {

// Knots with their multiplicities, as Open CASCADE keeps them.
void WriteKnots(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults) {
  // The count comes first, then each knot followed by its multiplicity: knots 0 and 1 of
  // multiplicity 4 are written as 2, 0, 4, 1, 4.
  write_int(knots.Length());
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
    write_real(knots(i));
    write_int(mults(i));
  }
}

// The highest degree that Open CASCADE's B-spline classes accept.
const int kMaxDegree = 25;

// The degree is checked before use because ReadKnots bounds the multiplicities and derives the
// number of poles from it.
int ReadDegree() {
  const int d = read_int();
  if (d < 1 || d > kMaxDegree) sys_error(SAT_READ_ERROR);
  return d;
}

// Reads knots and multiplicities; the number of poles they call for.
long ReadKnots(TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults, int degree,
               bool periodic) {
  const long n = read_long();
  if (n < 2) sys_error(SAT_READ_ERROR);
  // The count comes from the file, so it is checked before it sizes the arrays; 2 stands for the
  // knot and the multiplicity read per item.
  check_count(n, 2);
  knots.Resize(1, static_cast<int>(n), false);
  mults.Resize(1, static_cast<int>(n), false);
  long sum = 0;
  for (int i = 1; i <= n; ++i) {
    knots(i) = read_real();
    const int m = read_int();
    // A multiplicity of degree + 1 is what a clamped end has, and no knot may exceed it.
    if (m < 1 || m > degree + 1) sys_error(SAT_READ_ERROR);
    mults(i) = m;
    sum += m;
  }
  // An open cubic with two knots of multiplicity 4 has 8 - 3 - 1 = 4 poles. In a periodic curve
  // the last knot repeats the first, so its multiplicity is left out: four knots of multiplicity 1
  // call for 3 poles.
  const long poles = periodic ? sum - mults(static_cast<int>(n)) : sum - degree - 1;
  if (poles < 2) sys_error(SAT_READ_ERROR);
  return poles;
}

// The WritePole and ReadPole overloads hide the difference between space and parameter-plane
// poles, so one curve template serves both dimensions.
void WritePole(const gp_Pnt& p) { write_position(SPAposition(p.X(), p.Y(), p.Z())); }
void WritePole(const gp_Pnt2d& p) {
  write_real(p.X());
  write_real(p.Y());
}
void ReadPole(gp_Pnt& p) {
  const SPAposition q = read_position();
  p.SetCoord(q.x(), q.y(), q.z());
}
void ReadPole(gp_Pnt2d& p) {
  // Two statements fix the order in which u and v are read; as arguments of one call they could be
  // evaluated in either order.
  const double u = read_real();
  const double v = read_real();
  p.SetCoord(u, v);
}

// A B-spline curve in 3D (Geom_BSplineCurve) or in a parameter space
// (Geom2d_BSplineCurve): form, degree, closure, knots, poles and weights.
template <class Curve>
void WriteBsCurve(const Curve& c) {
  // This word also tells the reader whether a weight follows each pole, so both tests of
  // IsRational must agree.
  write_word(c.IsRational() ? "nurbs" : "nubs");
  write_int(c.Degree());
  write_word(c.IsPeriodic() ? "periodic" : "open");
  WriteKnots(c.Knots(), c.Multiplicities());
  for (int i = 1; i <= c.NbPoles(); ++i) {
    WritePole(c.Pole(i));
    if (c.IsRational()) write_real(c.Weight(i));
  }
}

template <class Curve, class PoleArray>
Handle(Curve) ReadBsCurve(int dimension) {
  // read_logical answers true for the second of its two words, here "nurbs".
  const bool rational = read_logical("nubs", "nurbs");
  const int degree = ReadDegree();
  const bool periodic = read_logical("open", "periodic");
  // The bounds are placeholders, since ReadKnots resizes both arrays once it knows the count.
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  const long n = ReadKnots(knots, mults, degree, periodic);
  // The second argument is the count of numbers per pole: 3 in space or 2 in a parameter plane,
  // and one more when weights are present.
  check_count(n, rational ? dimension + 1 : dimension);
  PoleArray poles(1, static_cast<int>(n));
  TColStd_Array1OfReal weights(1, static_cast<int>(n));
  for (int i = 1; i <= n; ++i) {
    ReadPole(poles(i));
    // The weight is read even though the array is filled either way; the value 1.0 is a filler
    // that the non-rational constructor below never sees.
    weights(i) = rational ? read_real() : 1.0;
  }
  // Open CASCADE's constructors check what was not checked above, such as knots that do not
  // increase or weights that are not positive. Their exception is turned into the reader's own
  // error.
  try {
    if (rational) return new Curve(poles, weights, knots, mults, degree, periodic);
    return new Curve(poles, knots, mults, degree, periodic);
  } catch (const Standard_Failure&) {
    sys_error(SAT_READ_ERROR);
  }
}

void WriteBs3Surface(const Geom_BSplineSurface& s) {
  // One rational direction is enough for a weight to be written with every pole.
  const bool rational = s.IsURational() || s.IsVRational();
  write_word(rational ? "nurbs" : "nubs");
  write_int(s.UDegree());
  write_int(s.VDegree());
  write_word(s.IsUPeriodic() ? "periodic" : "open");
  write_word(s.IsVPeriodic() ? "periodic" : "open");
  WriteKnots(s.UKnots(), s.UMultiplicities());
  WriteKnots(s.VKnots(), s.VMultiplicities());
  // U is the outer loop and V the inner one. ReadBs3Surface must nest its loops the same way or
  // the poles would be transposed.
  for (int i = 1; i <= s.NbUPoles(); ++i) {
    for (int j = 1; j <= s.NbVPoles(); ++j) {
      const gp_Pnt& p = s.Pole(i, j);
      write_position(SPAposition(p.X(), p.Y(), p.Z()));
      if (rational) write_real(s.Weight(i, j));
    }
  }
}

Handle(Geom_BSplineSurface) ReadBs3Surface() {
  const bool rational = read_logical("nubs", "nurbs");
  const int udeg = ReadDegree();
  const int vdeg = ReadDegree();
  const bool uper = read_logical("open", "periodic");
  const bool vper = read_logical("open", "periodic");
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  const long nu = ReadKnots(uk, um, udeg, uper);
  const long nv = ReadKnots(vk, vm, vdeg, vper);
  // Each count is checked alone before the two are multiplied. A rational net of 4 by 5 poles then
  // asks for 20 items of 4 numbers.
  check_count(nu, 1);
  check_count(nv, 1);
  check_count(nu * nv, rational ? 4 : 3);
  TColgp_Array2OfPnt poles(1, static_cast<int>(nu), 1, static_cast<int>(nv));
  TColStd_Array2OfReal weights(1, static_cast<int>(nu), 1, static_cast<int>(nv));
  for (int i = 1; i <= nu; ++i) {
    for (int j = 1; j <= nv; ++j) {
      const SPAposition p = read_position();
      poles(i, j) = gp_Pnt(p.x(), p.y(), p.z());
      weights(i, j) = rational ? read_real() : 1.0;
    }
  }
  try {
    if (rational)
      return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, udeg, vdeg, uper, vper);
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, udeg, vdeg, uper, vper);
  } catch (const Standard_Failure&) {
    sys_error(SAT_READ_ERROR);
  }
}

// Writes a surface in full the first time and as a reference after that. The key is the address of
// the geometry, so a surface shared by a face and several parameter curves is stored once, while a
// cloned surface has its own address and is written again.
void WriteSurfaceSubtype(const bs3_surface_def* d) {
  const void* key = d && !d->surface.IsNull() ? d->surface.get() : nullptr;
  const int written = key ? sat_subtype_written(key) : -1;
  if (written >= 0) {
    sat_subtype_ref(written);
    return;
  }
  // Without geometry there is no key, so the lookup above was skipped and this test is always
  // reached for a null surface.
  if (key == nullptr) sys_error(BAD_GEOMETRY);
  sat_subtype_begin(key);
  write_word("exactsur");
  write_word("full");
  WriteBs3Surface(*d->surface);
  // The reader takes this number and drops it, so the two sides must keep it together.
  write_real(0.0);
  sat_subtype_end();
}

// Reads either form that WriteSurfaceSubtype produces. A reference returns the handle registered
// under its number, so entities that shared a surface when saved share it again.
Handle(Geom_BSplineSurface) ReadSurfaceSubtype() {
  int number = -1;
  if (!sat_read_subtype_begin(number)) {
    Handle(Geom_BSplineSurface) s =
        Handle(Geom_BSplineSurface)::DownCast(sat_subtype_object(number));
    // The cast also gives null when the number belongs to an object of another type, such as a
    // curve.
    if (s.IsNull()) sys_error(SAT_BAD_SUBTYPE);
    return s;
  }
  if (read_word() != "exactsur") sys_error(SAT_READ_ERROR);
  // Both words are the same because only the check that the word is there matters; the answer is
  // not used.
  read_logical("full", "full");
  Handle(Geom_BSplineSurface) s = ReadBs3Surface();
  read_real();
  sat_read_subtype_end();
  // Registered only after the whole definition was read, under the number given at its beginning,
  // so that later references can find it.
  sat_set_subtype_object(number, s);
  return s;
}

// ---------------------------------------------------------------- visitors

class Saver : public field_visitor {
 public:
  // Saver is the writing half of the format and Restorer the reading half; a change to what one
  // does for a field needs the same change in the other. The list is passed on to write_ptr with
  // every pointer.
  explicit Saver(ENTITY_LIST& list) : list_(list) {}
  void ptr(ENTITY*& slot, ref_role, bool (*)(const ENTITY*)) override { write_ptr(slot, list_); }
  void integer(long& v) override { write_long(v); }
  void real(double& v) override { write_real(v); }
  void logical(bool& v, const char* f, const char* t) override { write_logical(v, f, t); }
  void choice(int& v, const char* const* words, int count) override {
    // A value outside the table is written as the first word, so the record stays readable.
    write_word(words[v >= 0 && v < count ? v : 0]);
  }
  void text(std::string& s) override { write_string(s); }
  void position(SPAposition& p) override { write_position(p); }
  void vector(SPAvector& v) override { write_vector(v); }
  // An infinite bound is saved as "I" without its sign; Restorer::bound gets the sign from the
  // field itself.
  void bound(double& v) override {
    if (std::isfinite(v)) {
      write_word("F");
      write_real(v);
    } else {
      write_word("I");
    }
  }
  void transf(SPAtransf& t) override {
    // Rows of the matrix that acts on row vectors, then the translation.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) write_real(t.affine().element(c, r));
    // The element indices above are swapped, (c, r), because the stored matrix acts on column
    // vectors while the file has it for row vectors. Restorer::transf swaps them back.
    write_vector(t.translation());
    write_real(t.scaling());
    write_logical(t.rotate(), "no_rotate", "rotate");
    write_logical(t.reflect(), "no_reflect", "reflect");
    write_logical(t.shear(), "no_shear", "shear");
  }
  // Works like WriteSurfaceSubtype: the address of the curve is the key, and a curve already
  // written becomes a reference.
  void curve3(bs_holder<bs3_curve_def>& c) override {
    if (c.get() == nullptr || c.get()->curve.IsNull()) sys_error(BAD_GEOMETRY);
    const void* key = c.get()->curve.get();
    const int written = sat_subtype_written(key);
    if (written >= 0) {
      sat_subtype_ref(written);
      return;
    }
    sat_subtype_begin(key);
    write_word("exactcur");
    write_word("full");
    WriteBsCurve(*c.get()->curve);
    write_real(0.0);
    sat_subtype_end();
  }
  void surface3(bs_holder<bs3_surface_def>& s) override { WriteSurfaceSubtype(s.get()); }
  void curve2(bs_holder<bs2_curve_def>& c, bs_holder<bs3_surface_def>& s) override {
    if (c.get() == nullptr || c.get()->curve.IsNull()) sys_error(BAD_GEOMETRY);
    // The null key means that the parameter curve itself is never referred to later and is written
    // in full each time. The surface nested in it may still be a reference.
    sat_subtype_begin(nullptr);
    write_word("exp_par_cur");
    write_word("full");
    WriteBsCurve(*c.get()->curve);
    WriteSurfaceSubtype(s.get());
    write_real(0.0);
    sat_subtype_end();
  }
  void members(std::vector<ENTITY*>& list) override {
    write_long(static_cast<long>(list.size()));
    for (ENTITY* e : list) write_ptr(e, list_);
  }

 private:
  ENTITY_LIST& list_;
};

class Restorer : public field_visitor {
 public:
  // The value is stored without looking at its kind; Fixer applies the accept test once the
  // entities exist.
  void ptr(ENTITY*& slot, ref_role, bool (*)(const ENTITY*)) override { slot = read_ptr(); }
  void integer(long& v) override { v = read_long(); }
  void real(double& v) override { v = read_real(); }
  void logical(bool& v, const char* f, const char* t) override { v = read_logical(f, t); }
  // Gives the index of the word in the table. Unlike Saver, which falls back to the first word, an
  // unknown word is an error here.
  void choice(int& v, const char* const* words, int count) override {
    const std::string w = read_word();
    for (int i = 0; i < count; ++i) {
      if (w == words[i]) {
        v = i;
        return;
      }
    }
    sys_error(SAT_READ_ERROR);
  }
  void text(std::string& s) override { s = read_string(); }
  void position(SPAposition& p) override { p = read_position(); }
  void vector(SPAvector& v) override { v = read_vector(); }
  // For "I" the value the field already holds decides the sign: -1 becomes minus infinity, 0 or 1
  // plus infinity. A class must therefore give its lower bound a negative value before restoring
  // if that bound may be infinite.
  void bound(double& v) override {
    const std::string w = read_word();
    if (w == "F")
      v = read_real();
    else if (w == "I")
      v = v < 0 ? -HUGE_VAL : HUGE_VAL;
    else
      sys_error(SAT_READ_ERROR);
  }
  void transf(SPAtransf& t) override {
    SPAmatrix m;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m.element(c, r) = read_real();
    // Each part goes into a local of its own so that the parts are read in the order they were
    // written, before restore_transf puts them together.
    const SPAvector tr = read_vector();
    const double s = read_real();
    const bool rot = read_logical("no_rotate", "rotate");
    const bool ref = read_logical("no_reflect", "reflect");
    const bool sh = read_logical("no_shear", "shear");
    t = restore_transf(m, tr, s, rot, ref, sh);
  }
  void curve3(bs_holder<bs3_curve_def>& c) override {
    int number = -1;
    if (!sat_read_subtype_begin(number)) {
      Handle(Geom_BSplineCurve) g = Handle(Geom_BSplineCurve)::DownCast(sat_subtype_object(number));
      if (g.IsNull()) sys_error(SAT_BAD_SUBTYPE);
      // The new record shares the registered handle, so curves that were one object when saved are
      // one object again.
      c.reset(bs3_curve_of(g));
      return;
    }
    if (read_word() != "exactcur") sys_error(SAT_READ_ERROR);
    read_logical("full", "full");
    Handle(Geom_BSplineCurve) g = ReadBsCurve<Geom_BSplineCurve, TColgp_Array1OfPnt>(3);
    read_real();
    sat_read_subtype_end();
    sat_set_subtype_object(number, g);
    c.reset(bs3_curve_of(g));
  }
  void surface3(bs_holder<bs3_surface_def>& s) override {
    s.reset(bs3_surface_of(ReadSurfaceSubtype()));
  }
  void curve2(bs_holder<bs2_curve_def>& c, bs_holder<bs3_surface_def>& s) override {
    int number = -1;
    // Saver::curve2 never writes a reference for a parameter curve, so one found here is refused.
    if (!sat_read_subtype_begin(number)) sys_error(SAT_BAD_SUBTYPE);
    if (read_word() != "exp_par_cur") sys_error(SAT_READ_ERROR);
    read_logical("full", "full");
    Handle(Geom2d_BSplineCurve) g = ReadBsCurve<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(2);
    Handle(Geom_BSplineSurface) surf = ReadSurfaceSubtype();
    read_real();
    sat_read_subtype_end();
    // The holders are filled only after the whole definition was read, so an error on the way
    // leaves both as they were.
    c.reset(bs2_curve_of(g));
    s.reset(bs3_surface_of(surf));
  }
  void members(std::vector<ENTITY*>& list) override {
    const long n = read_long();
    check_count(n, 1);
    list.clear();
    // These are references, not usable entities, until Fixer::members has replaced them.
    for (long i = 0; i < n; ++i) list.push_back(read_ptr());
  }
};

// Turns the references of a fresh copy into positions in the scan list.
class Mapper : public ref_visitor {
 public:
  // Runs on the copy, never on the source entity, because it overwrites the pointers it visits.
  explicit Mapper(const ENTITY_LIST& list) : list_(list) {}
  void ptr(ENTITY*& slot, ref_role, bool (*)(const ENTITY*)) override {
    slot = copy_ref(list_, slot);
  }
  void members(std::vector<ENTITY*>& list) override {
    // Members that are not in the scan list are not being copied, so the copied group simply goes
    // without them. The others keep their order.
    std::vector<ENTITY*> kept;
    for (ENTITY* e : list)
      if (list_.lookup(e) >= 0) kept.push_back(copy_ref(list_, e));
    list.swap(kept);
  }

 private:
  const ENTITY_LIST& list_;
};

// Turns positions into entities, checks their kinds and counts uses.
class Fixer : public ref_visitor {
 public:
  // The array must be in the same order as the positions that Mapper or the reader stored in the
  // pointers.
  explicit Fixer(ENTITY* array[]) : array_(array) {}
  void ptr(ENTITY*& slot, ref_role role, bool (*accept)(const ENTITY*)) override {
    const long i = index_of_ref(slot);
    // A negative position stands for a null pointer.
    slot = i < 0 ? nullptr : array_[i];
    if (slot != nullptr && !accept(slot)) {
      // The pointer is cleared before the error is raised, so the entity is not left pointing at
      // something of the wrong kind.
      slot = nullptr;
      sys_error(SAT_WRONG_KIND);
    }
    // Copied and restored pointers do not pass through the setters, so their uses are counted
    // here. Only REF_USE pointers count; links up and down the topology do not.
    if (slot != nullptr && role == REF_USE) slot->add();
  }
  void members(std::vector<ENTITY*>& list) override {
    // Null and repeated entries are dropped and the first occurrence keeps its place: references
    // to entity 5, null, 5 and 7 give a list of 5 and 7. This keeps the rule of add_member_entry.
    // Members are not counted as uses.
    std::vector<ENTITY*> fixed;
    for (ENTITY* ref : list) {
      const long i = index_of_ref(ref);
      ENTITY* e = i < 0 ? nullptr : array_[i];
      if (e != nullptr && std::find(fixed.begin(), fixed.end(), e) == fixed.end())
        fixed.push_back(e);
    }
    list.swap(fixed);
  }

 private:
  ENTITY** array_;
};

}  // namespace

// Generates a class's record methods from own_fields. Saving writes the class's name and level,
// lets the parent write its part, then adds its own fields; restoring reads the parent's part
// first for the same reason. Since the parent handles its own fields there, these two use
// own_fields. Copying and fixing use all_fields, which walks the whole chain, so fix_pointers
// calls ENTITY's fix_common directly and not the parent's fix_pointers, which would visit the
// parent's fields twice. The const_cast is needed because one non-const own_fields serves both
// reading and writing.
#define SPA_KIND_DEF_IMPL(C, PARENT, ID, LEVEL, MAKE)                   \
  SPA_ENTITY_CLASS_DEF(C, ID, LEVEL, PARENT::class_info(), MAKE)        \
  void C::save_common(ENTITY_LIST& list) const {                        \
    write_id_level(ID, LEVEL);                                          \
    PARENT::save_common(list);                                          \
    Saver s(list);                                                      \
    const_cast<C*>(this)->own_fields(s);                                \
  }                                                                     \
  void C::restore_common() {                                            \
    PARENT::restore_common();                                           \
    Restorer r;                                                         \
    own_fields(r);                                                      \
  }                                                                     \
  ENTITY* C::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {            \
    C* c = new C(*this);                                                \
    c->set_attrib(reinterpret_cast<ATTRIB*>(copy_ref(list, attrib()))); \
    Mapper m(list);                                                     \
    c->all_fields(m);                                                   \
    return c;                                                           \
  }                                                                     \
  void C::fix_pointers(ENTITY* array[], SCAN_TYPE reason) {             \
    ENTITY::fix_common(array, reason);                                  \
    Fixer f(array);                                                     \
    all_fields(f);                                                      \
  }                                                                     \
  void C::all_fields(field_visitor& v) {                                \
    PARENT::all_fields(v);                                              \
    own_fields(v);                                                      \
  }

// The lambda makes an empty object for the restore methods to fill, so each class defined this way
// needs a default constructor.
#define SPA_KIND_DEF(C, PARENT, ID, LEVEL) \
  SPA_KIND_DEF_IMPL(C, PARENT, ID, LEVEL, []() -> ENTITY* { return new C; })
// Abstract bases: never restored under their own name.
#define SPA_BASE_DEF(C, PARENT, ID, LEVEL) SPA_KIND_DEF_IMPL(C, PARENT, ID, LEVEL, nullptr)

namespace {
// These are the accept tests for pointers that may lead to more than one kind. Fixer calls them on
// non-null pointers only and raises SAT_WRONG_KIND when they answer false.
bool AnyEntity(const ENTITY* e) { return e != nullptr; }
bool CoedgeOwner(const ENTITY* e) {
  return is_kind<LOOP>(e) || is_kind<WIRE>(e) || is_kind<SURFACE>(e);
}
bool WireOwner(const ENTITY* e) {
  return is_kind<BODY>(e) || is_kind<SHELL>(e) || is_kind<SUBSHELL>(e);
}
bool SubshellParent(const ENTITY* e) { return is_kind<SHELL>(e) || is_kind<SUBSHELL>(e); }
}  // namespace

// ---------------------------------------------------------------- topology

SPA_KIND_DEF(TRANSFORM, ENTITY, "transform", 1)
void TRANSFORM::own_fields(field_visitor& v) { v.transf(transform_); }

// The transform is reached as REF_DOWN, so Fixer counts no use for it, unlike the curves, surfaces
// and points that topology refers to as REF_USE.
SPA_KIND_DEF(BODY, ENTITY, "body", 1)
void BODY::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(lump_, REF_DOWN);
  v.p(wire_, REF_DOWN);
  v.p(transform_, REF_DOWN);
}

SPA_KIND_DEF(LUMP, ENTITY, "lump", 1)
void LUMP::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(next_, REF_DOWN);
  v.p(shell_, REF_DOWN);
  v.p(body_, REF_UP);
}
// The owner methods form the way up: loop to face, face to shell or subshell, shell to lump, lump
// to body. api_rh_get_entity_rgb climbs it to find an inherited colour.
ENTITY* LUMP::owner() const { return body_; }

SPA_KIND_DEF(SHELL, ENTITY, "shell", 1)
void SHELL::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(next_, REF_DOWN);
  v.p(subshell_, REF_DOWN);
  v.p(face_, REF_DOWN);
  v.p(wire_, REF_DOWN);
  v.p(lump_, REF_UP);
}
ENTITY* SHELL::owner() const { return lump_; }

SPA_KIND_DEF(SUBSHELL, ENTITY, "subshell", 1)
void SUBSHELL::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  // A subshell may hang under a shell or under another subshell, so the test admits both.
  v.ptr(parent_, REF_UP, SubshellParent);
  v.p(next_, REF_DOWN);
  v.p(child_, REF_DOWN);
  v.p(face_, REF_DOWN);
  v.p(wire_, REF_DOWN);
}

SPA_KIND_DEF(FACE, ENTITY, "face", 1)
void FACE::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(next_, REF_DOWN);
  v.p(loop_, REF_DOWN);
  v.p(shell_, REF_UP);
  v.p(subshell_, REF_UP);
  v.p(surface_, REF_USE);
  v.logical(reversed_, "forward", "reversed");
  v.logical(double_sided_, "single", "double");
  // The word exists only for double-sided faces. While reading, the line above has just set
  // double_sided_, so it must stay before this one.
  if (double_sided_) v.logical(contain_in_, "out", "in");
}
FACE::FACE(LOOP* loop, FACE* next, SURFACE* geometry) : next_(next), loop_(loop) {
  // The surface is not put in the initialiser list, because set_geometry is what counts its use.
  set_geometry(geometry);
  for (LOOP* l = loop; l != nullptr; l = l->next()) {
    l->set_face(this);
    // The loops may form a ring or a chain that ends in null; this test ends the walk for a ring.
    if (l->next() == loop) break;
  }
}
ENTITY* FACE::owner() const {
  // The shell is preferred when both links are set; with neither the answer is null.
  return shell_ ? static_cast<ENTITY*>(shell_) : static_cast<ENTITY*>(subshell_);
}
// The new surface gains its use before the old one loses its own, and the face already points to
// the new one when remove is called on the old. The setters for curves, points and parameter
// curves keep the same order.
void FACE::set_geometry(SURFACE* s) {
  if (s == surface_) return;
  if (s) s->add();
  SURFACE* old = surface_;
  surface_ = s;
  if (old) old->remove();
}

SPA_KIND_DEF(LOOP, ENTITY, "loop", 1)
void LOOP::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(next_, REF_DOWN);
  v.p(coedge_, REF_DOWN);
  v.p(face_, REF_UP);
}
// Claims every coedge from the start until the ring closes or the chain ends. The coedges must be
// linked before this constructor runs, since later additions are not visited.
LOOP::LOOP(COEDGE* start, LOOP* next) : next_(next), coedge_(start) {
  for (COEDGE* c = start; c != nullptr; c = c->next()) {
    c->set_owner(this);
    if (c->next() == start) break;
  }
}
ENTITY* LOOP::owner() const { return face_; }

SPA_KIND_DEF(COEDGE, ENTITY, "coedge", 1)
void COEDGE::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(next_, REF_DOWN);
  v.p(prev_, REF_DOWN);
  v.p(partner_, REF_UP);
  v.p(edge_, REF_DOWN);
  v.logical(reversed_, "forward", "reversed");
  v.ptr(owner_, REF_UP, CoedgeOwner);
  v.p(pcurve_, REF_USE);
}
COEDGE::COEDGE(EDGE* edge, bool reversed, COEDGE* prev, COEDGE* next)
    : next_(next), prev_(prev), edge_(edge), reversed_(reversed) {
  // Links the neighbours back to this coedge, so the caller need not set both directions. An edge
  // takes the first coedge made on it and keeps it when more follow.
  if (prev) prev->set_next(this);
  if (next) next->set_previous(this);
  if (edge && edge->coedge() == nullptr) edge->set_coedge(this);
}
// The owner may be a loop, a wire or a surface, so the casts in loop and wire answer null when it
// is of another kind.
LOOP* COEDGE::loop() const { return dynamic_cast<LOOP*>(owner_); }
WIRE* COEDGE::wire() const { return dynamic_cast<WIRE*>(owner_); }
void COEDGE::set_loop(LOOP* l) { owner_ = l; }
void COEDGE::set_wire(WIRE* w) { owner_ = w; }
VERTEX* COEDGE::start() const {
  if (edge_ == nullptr) return nullptr;
  // A reversed coedge runs against its edge, so start and end trade places; end does the same the
  // other way round.
  return reversed_ ? edge_->end() : edge_->start();
}
VERTEX* COEDGE::end() const {
  if (edge_ == nullptr) return nullptr;
  return reversed_ ? edge_->start() : edge_->end();
}
SPAinterval COEDGE::param_range() const {
  if (edge_ == nullptr) return SPAinterval(0.0, 0.0);
  const SPAinterval r = edge_->param_range();
  // Negating and swapping keeps the interval ascending: an edge over 2 to 5 seen by a reversed
  // coedge runs over -5 to -2.
  return reversed_ ? SPAinterval(-r.end_pt(), -r.start_pt()) : r;
}
void COEDGE::set_geometry(PCURVE* p) {
  if (p == pcurve_) return;
  if (p) p->add();
  PCURVE* old = pcurve_;
  pcurve_ = p;
  if (old) old->remove();
}

// The bounds and the curve follow the fields of COEDGE in the record. The curve is counted as a
// use separately from the coedge's parameter curve.
SPA_KIND_DEF(TCOEDGE, COEDGE, "tcoedge", 2)
void TCOEDGE::own_fields(field_visitor& v) {
  v.bound(lo_);
  v.bound(hi_);
  v.p(curve_, REF_USE);
}
void TCOEDGE::set_3D_curve(CURVE* c) {
  if (c == curve_) return;
  if (c) c->add();
  CURVE* old = curve_;
  curve_ = c;
  if (old) old->remove();
}

// Each end parameter stands directly after its vertex in the record, so the four fields must keep
// this order.
SPA_KIND_DEF(EDGE, ENTITY, "edge", 1)
void EDGE::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(start_, REF_DOWN);
  v.real(start_param_);
  v.p(end_, REF_DOWN);
  v.real(end_param_);
  v.p(coedge_, REF_UP);
  v.p(curve_, REF_USE);
  v.logical(reversed_, "forward", "reversed");
  v.text(convexity_);
}
EDGE::EDGE(VERTEX* start, VERTEX* end, CURVE* curve, bool reversed, double start_param,
           double end_param)
    : start_(start),
      start_param_(start_param),
      end_(end),
      end_param_(end_param),
      reversed_(reversed) {
  // The curve goes through the setter so that its use is counted.
  set_geometry(curve);
  // A vertex remembers only the first edge that claims it; further edges meeting there do not
  // replace the link.
  if (start && start->edge() == nullptr) start->set_edge(this);
  if (end && end->edge() == nullptr) end->set_edge(this);
}
void EDGE::set_geometry(CURVE* c) {
  if (c == curve_) return;
  if (c) c->add();
  CURVE* old = curve_;
  curve_ = c;
  if (old) old->remove();
}

SPA_KIND_DEF(VERTEX, ENTITY, "vertex", 1)
void VERTEX::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(edge_, REF_UP);
  v.p(point_, REF_USE);
}
VERTEX::VERTEX(APOINT* point) { set_geometry(point); }
void VERTEX::set_geometry(APOINT* p) {
  if (p == point_) return;
  if (p) p->add();
  APOINT* old = point_;
  point_ = p;
  if (old) old->remove();
}

// A wire may belong to a body, a shell or a subshell, which is why its owner has a test of its
// own.
SPA_KIND_DEF(WIRE, ENTITY, "wire", 1)
void WIRE::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.p(next_, REF_DOWN);
  v.p(coedge_, REF_DOWN);
  v.ptr(owner_, REF_UP, WireOwner);
  v.p(subshell_, REF_UP);
  v.logical(inside_, "out", "in");
}
WIRE::WIRE(COEDGE* start, WIRE* next) : next_(next), coedge_(start) {
  // A closed wire ends the walk back at its start and an open one at a null next. If start is
  // null, no coedge is touched.
  for (COEDGE* c = start; c != nullptr; c = c->next()) {
    c->set_owner(this);
    if (c->next() == start) break;
  }
}

// ---------------------------------------------------------------- geometry

SPA_KIND_DEF(APOINT, ENTITY, "point", 1)
void APOINT::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.position(position_);
}
bool APOINT::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  // Several vertices can share one point. The list of those already done makes sure it moves once,
  // however often it is reached.
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  // The attributes are told of the transform while the point still has its old position.
  trans_attrib(this, t);
  position_ = position_ * t;
  return true;
}

// The pattern link belongs to the base, so it comes before the geometry in the record of every
// curve kind.
SPA_BASE_DEF(CURVE, ENTITY, "curve", 1)
void CURVE::own_fields(field_visitor& v) { v.ptr(pattern_, REF_UP, AnyEntity); }

SPA_KIND_DEF(STRAIGHT, CURVE, "straight", 2)
void STRAIGHT::own_fields(field_visitor& v) {
  v.position(root_);
  v.vector(direction_);
  v.bound(bounds_[0]);
  v.bound(bounds_[1]);
}
// The parameter counts in lengths of direction_, which is not normalised here: from the origin
// with direction (2, 0, 0), t = 3 gives x = 6.
SPAposition STRAIGHT::eval_position(double t) const { return root_ + t * direction_; }

SPA_KIND_DEF(ELLIPSE, CURVE, "ellipse", 2)
void ELLIPSE::own_fields(field_visitor& v) {
  v.position(centre_);
  v.vector(normal_);
  v.vector(major_);
  v.real(ratio_);
  v.bound(bounds_[0]);
  v.bound(bounds_[1]);
}
SPAposition ELLIPSE::eval_position(double t) const {
  // The product of the two vectors is their cross product. With normal (0, 0, 1), major axis (2,
  // 0, 0) and ratio 0.5 the minor axis is (0, 1, 0), which is the offset from the centre at a
  // quarter turn.
  const SPAvector minor = ratio_ * (SPAunit_vector(normal_) * major_);
  return centre_ + std::cos(t) * major_ + std::sin(t) * minor;
}

SPA_KIND_DEF(INTCURVE, CURVE, "intcurve", 2)
void INTCURVE::own_fields(field_visitor& v) {
  v.logical(reversed_, "forward", "reversed");
  v.curve3(curve_);
  v.bound(bounds_[0]);
  v.bound(bounds_[1]);
}
// The holder takes the curve over and deletes it with the entity, so the caller must not delete it
// or give it to another holder.
INTCURVE::INTCURVE(bs3_curve curve, bool reversed) : reversed_(reversed) { curve_.reset(curve); }

SPA_KIND_DEF(PCURVE, ENTITY, "pcurve", 1)
void PCURVE::own_fields(field_visitor& v) {
  v.ptr(pattern_, REF_UP, AnyEntity);
  v.integer(type_);
  v.logical(reversed_, "forward", "reversed");
  // One call handles both holders because the surface is nested inside the parameter curve's
  // definition in the file.
  v.curve2(curve_, surface_);
  v.real(offset_u_);
  v.real(offset_v_);
}
// Both the curve and the surface become the property of this entity, as with INTCURVE.
PCURVE::PCURVE(bs2_curve curve, bs3_surface surface, bool reversed) : reversed_(reversed) {
  curve_.reset(curve);
  surface_.reset(surface);
}

SPA_BASE_DEF(SURFACE, ENTITY, "surface", 1)
void SURFACE::own_fields(field_visitor& v) { v.ptr(pattern_, REF_UP, AnyEntity); }

SPA_KIND_DEF(PLANE, SURFACE, "plane", 2)
void PLANE::own_fields(field_visitor& v) {
  v.position(root_);
  v.vector(normal_);
  v.vector(u_dir_);
  v.logical(reverse_v_, "forward_v", "reverse_v");
  // The bounds are visited in array order, so the array's length and order are part of the record.
  for (double& b : bounds_) v.bound(b);
}
PLANE::PLANE(const SPAposition& root, const SPAunit_vector& normal) : root_(root) {
  set_normal(normal);
}
// Also replaces u_dir_, so a direction chosen earlier has to be set again after this call.
void PLANE::set_normal(const SPAvector& n) {
  normal_ = normalise(n);
  // Any direction across the normal.
  const SPAvector axis = std::fabs(normal_.x()) < 0.9 ? SPAvector(1, 0, 0) : SPAvector(0, 1, 0);
  // Takes the part of the axis that lies across the normal. With the normal's x below 0.9 that
  // part is at least about 0.43 long; nearer to the X axis it could shrink to nothing, so the Y
  // axis is used instead. For normal (0, 0, 1) the result is (1, 0, 0).
  u_dir_ = normalise(axis - (axis % normal_) * normal_);
}

SPA_KIND_DEF(SPHERE, SURFACE, "sphere", 2)
void SPHERE::own_fields(field_visitor& v) {
  v.position(centre_);
  v.real(radius_);
  v.vector(uv_origin_);
  v.vector(pole_);
  v.logical(reverse_v_, "forward_v", "reverse_v");
  for (double& b : bounds_) v.bound(b);
}

SPA_KIND_DEF(CONE, SURFACE, "cone", 2)
void CONE::own_fields(field_visitor& v) {
  v.position(centre_);
  v.vector(normal_);
  v.vector(major_);
  v.real(ratio_);
  v.bound(base_range_[0]);
  v.bound(base_range_[1]);
  v.real(sine_);
  v.real(cosine_);
  v.real(u_scale_);
  v.logical(reverse_u_, "forward", "reversed");
  for (double& b : bounds_) v.bound(b);
}
// The u scale starts as the length of the major axis: (3, 4, 0) gives 5. Sine and cosine are
// stored as given, so the caller must pass a matching pair.
CONE::CONE(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
           double radius_ratio, double sine_angle, double cosine_angle)
    : centre_(centre),
      normal_(normal),
      major_(major_axis),
      ratio_(radius_ratio),
      sine_(sine_angle),
      cosine_(cosine_angle),
      u_scale_(std::sqrt(major_axis % major_axis)) {}

SPA_KIND_DEF(TORUS, SURFACE, "torus", 2)
void TORUS::own_fields(field_visitor& v) {
  v.position(centre_);
  v.vector(normal_);
  v.real(major_);
  v.real(minor_);
  v.vector(uv_origin_);
  v.logical(reverse_v_, "forward_v", "reverse_v");
  for (double& b : bounds_) v.bound(b);
}
// The direction of uv_origin may have any length other than zero, since it is normalised here.
TORUS::TORUS(const SPAposition& centre, const SPAunit_vector& normal, double major_radius,
             double minor_radius, const SPAvector& uv_origin)
    : centre_(centre),
      normal_(normal),
      major_(major_radius),
      minor_(minor_radius),
      uv_origin_(normalise(uv_origin)) {}

SPA_KIND_DEF(SPLINE, SURFACE, "spline", 2)
void SPLINE::own_fields(field_visitor& v) {
  v.logical(reversed_, "forward", "reversed");
  v.surface3(surface_);
  for (double& b : bounds_) v.bound(b);
}
// The surface is taken over by the holder, as the curve of an INTCURVE is.
SPLINE::SPLINE(bs3_surface surface, bool reversed) : reversed_(reversed) {
  surface_.reset(surface);
}

// ---------------------------------------------------------------- groups

SPA_KIND_DEF(SPAGROUP, ENTITY, "spagroup", 1)
void SPAGROUP::own_fields(field_visitor& v) { v.members(members_); }

// Adds to whatever the list already holds; it is not cleared first.
void SPAGROUP::get_members(ENTITY_LIST& list) const {
  for (ENTITY* e : members_) list.add(e);
}
bool SPAGROUP::is_member(const ENTITY* e) const {
  return std::find(members_.begin(), members_.end(), e) != members_.end();
}
// Keeps the list free of nulls and duplicates. It changes the group's side only; the matching
// attribute on the entity is made by api_ct_add_to_group.
void SPAGROUP::add_member_entry(ENTITY* e) {
  if (e != nullptr && !is_member(e)) members_.push_back(e);
}
void SPAGROUP::remove_member_entry(const ENTITY* e) {
  members_.erase(std::remove(members_.begin(), members_.end(), e), members_.end());
}
// Puts the members named in order first and the rest after them in their old sequence, without
// adding or losing any. Members A, B, C, D with the order C, X, A, C become C, A, B, D.
void SPAGROUP::set_member_order(const std::vector<ENTITY*>& order) {
  std::unordered_set<const ENTITY*> present(members_.begin(), members_.end());
  std::vector<ENTITY*> now;
  now.reserve(members_.size());
  for (ENTITY* e : order)
    if (present.erase(e) != 0) now.push_back(e);
  for (ENTITY* e : members_)
    if (present.count(e) != 0) now.push_back(e);
  members_ = std::move(now);
}
void SPAGROUP::lose() {
  // The loop below runs over a copy and the real list is emptied first, so nothing done to the
  // attributes can disturb the iteration.
  const std::vector<ENTITY*> members = members_;
  members_.clear();
  for (ENTITY* m : members) {
    // The attributes are gathered before any is lost, because losing one changes the chain being
    // walked.
    std::vector<ATTRIB_SPACOLLECTION*> mine;
    for (ATTRIB* a = m->attrib(); a != nullptr; a = a->next()) {
      auto* c = dynamic_cast<ATTRIB_SPACOLLECTION*>(a);
      if (c != nullptr && c->get_group() == this) mine.push_back(c);
    }
    for (ATTRIB_SPACOLLECTION* c : mine) {
      // With the link cleared, the attribute's lose does not call back into this group. The
      // members themselves stay alive.
      c->group_ = nullptr;
      c->lose();
    }
  }
  ENTITY::lose();
}

outcome api_ct_add_to_group(ENTITY* e, SPAGROUP* group) {
  if (e == nullptr || group == nullptr) return outcome(NULL_ENTITY);
  if (e == group) return outcome(WRONG_TYPE);
  // Adding a member again succeeds without giving it a second attribute.
  if (group->is_member(e)) return outcome();
  // The result is not kept because the constructor does all the work: it ties the attribute to the
  // entity and enters the entity in the group.
  new ATTRIB_SPACOLLECTION(e, group);
  return outcome();
}

outcome api_ct_remove_from_group(ENTITY* e, SPAGROUP* group) {
  if (e == nullptr || group == nullptr) return outcome(NULL_ENTITY);
  if (!group->is_member(e)) return outcome(NOT_IN_GROUP);
  std::vector<ATTRIB_SPACOLLECTION*> mine;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    auto* c = dynamic_cast<ATTRIB_SPACOLLECTION*>(a);
    if (c != nullptr && c->get_group() == group) mine.push_back(c);
  }
  for (ATTRIB_SPACOLLECTION* c : mine) c->lose();
  // Each attribute lost above has already removed the entry. This call covers a member that had no
  // attribute, such as one entered with add_member_entry alone.
  group->remove_member_entry(e);
  return outcome();
}

outcome api_ct_lose_group(SPAGROUP* group) {
  if (group == nullptr) return outcome(NULL_ENTITY);
  group->lose();
  return outcome();
}

// The group is linked as REF_UP, so membership does not count as a use of it.
SPA_KIND_DEF(ATTRIB_SPACOLLECTION, ATTRIB, "spacollection", 2)
void ATTRIB_SPACOLLECTION::own_fields(field_visitor& v) { v.p(group_, REF_UP); }
ATTRIB_SPACOLLECTION::ATTRIB_SPACOLLECTION(ENTITY* owner, SPAGROUP* group)
    : ATTRIB(owner), group_(group) {
  set_copy_owner_action(CopyLose);
  set_split_owner_action(SplitLose);
  // The list entry is made together with the attribute, which keeps both sides of the membership
  // in step.
  if (group != nullptr && owner != nullptr) group->add_member_entry(owner);
}
void ATTRIB_SPACOLLECTION::lose() {
  // The entry must go before ATTRIB::lose runs, while entity() still names the owner. Clearing
  // group_ afterwards means a repeated call finds nothing to remove.
  if (group_ != nullptr && entity() != nullptr) group_->remove_member_entry(entity());
  group_ = nullptr;
  ATTRIB::lose();
}

// ---------------------------------------------------------------- attributes

namespace {
// The position of a word in these tables is the numeric value of its action, because
// ATTRIB_GENERIC casts the index to the enumeration. Words must not be reordered, and a new one
// also needs the count in own_fields raised.
const char* const kSplitWords[] = {"lose", "keep", "copy"};
const char* const kMergeWords[] = {"lose", "keep_kept", "keep_lost", "keep_one"};
const char* const kTransWords[] = {"lose", "ignore", "apply"};
const char* const kCopyWords[] = {"lose", "keep", "copy"};
}  // namespace

SPA_BASE_DEF(ATTRIB_GENERIC, ATTRIB, "gen", 2)
void ATTRIB_GENERIC::own_fields(field_visitor& v) {
  // The actions are reached through getters and setters, so the visitor works on local copies that
  // are stored back afterwards. When saving, this puts back the same values; when restoring, it
  // stores the ones just read.
  int s = get_split_owner_action(), m = get_merge_owner_action(), t = get_trans_owner_action(),
      c = get_copy_owner_action();
  v.choice(s, kSplitWords, 3);
  v.choice(m, kMergeWords, 4);
  v.choice(t, kTransWords, 3);
  v.choice(c, kCopyWords, 3);
  set_split_owner_action(static_cast<split_action>(s));
  set_merge_owner_action(static_cast<merge_action>(m));
  set_trans_owner_action(static_cast<trans_action>(t));
  set_copy_owner_action(static_cast<copy_action>(c));
}

SPA_BASE_DEF(ATTRIB_GEN_NAME, ATTRIB_GENERIC, "name_attrib", 3)
void ATTRIB_GEN_NAME::own_fields(field_visitor& v) { v.text(name_); }
// A null name is kept as an empty string, so name_ is always usable.
ATTRIB_GEN_NAME::ATTRIB_GEN_NAME(ENTITY* owner, const char* name, split_action s, merge_action m,
                                 trans_action t, copy_action c)
    : ATTRIB_GENERIC(owner), name_(name ? name : "") {
  set_split_owner_action(s);
  set_merge_owner_action(m);
  set_trans_owner_action(t);
  set_copy_owner_action(c);
}
// Only TransApply changes the value; the other actions are left to the base class.
void ATTRIB_GEN_NAME::trans_owner(const SPAtransf& t) {
  if (get_trans_owner_action() == TransApply)
    transform_value(t);
  else
    ATTRIB::trans_owner(t);
}

// FIELD_CALL and TRANSFORM_BODY are pasted into the two methods and use their parameters v and t
// by name, so those names must not change.
#define SPA_GEN_ATTRIB_DEF(C, ID, FIELD_CALL, TRANSFORM_BODY) \
  SPA_KIND_DEF(C, ATTRIB_GEN_NAME, ID, 4)                     \
  void C::own_fields(field_visitor& v) { FIELD_CALL; }        \
  void C::transform_value(const SPAtransf& t) { TRANSFORM_BODY; }

// Integers, reals and strings ignore the transform even under TransApply; the (void)t only marks
// the parameter as used. Positions and vectors are replaced by their transformed values.
SPA_GEN_ATTRIB_DEF(ATTRIB_GEN_INTEGER, "integer_attrib", v.integer(value_), (void)t)
SPA_GEN_ATTRIB_DEF(ATTRIB_GEN_REAL, "real_attrib", v.real(value_), (void)t)
SPA_GEN_ATTRIB_DEF(ATTRIB_GEN_STRING, "string_attrib", v.text(value_), (void)t)
SPA_GEN_ATTRIB_DEF(ATTRIB_GEN_POSITION, "position_attrib", v.position(value_), value_ = value_ * t)
SPA_GEN_ATTRIB_DEF(ATTRIB_GEN_VECTOR, "vector_attrib", v.vector(value_), value_ = value_ * t)

void ATTRIB_GEN_INTEGER::debug_ent(FILE* fp) const {
  ATTRIB::debug_ent(fp);
  debug_string("name", name(), fp);
  debug_long("value", value_, fp);
}
void ATTRIB_GEN_REAL::debug_ent(FILE* fp) const {
  ATTRIB::debug_ent(fp);
  debug_string("name", name(), fp);
  debug_real("value", value_, fp);
}
void ATTRIB_GEN_STRING::debug_ent(FILE* fp) const {
  ATTRIB::debug_ent(fp);
  debug_string("name", name(), fp);
  debug_string("value", value_.c_str(), fp);
}
void ATTRIB_GEN_POSITION::debug_ent(FILE* fp) const {
  ATTRIB::debug_ent(fp);
  debug_string("name", name(), fp);
  debug_real("x", value_.x(), fp);
  debug_real("y", value_.y(), fp);
  debug_real("z", value_.z(), fp);
}
void ATTRIB_GEN_VECTOR::debug_ent(FILE* fp) const {
  ATTRIB::debug_ent(fp);
  debug_string("name", name(), fp);
  debug_real("x", value_.x(), fp);
  debug_real("y", value_.y(), fp);
  debug_real("z", value_.z(), fp);
}

// This family is separate from ATTRIB_GEN_NAME: it stores a name but no owner actions, and
// api_find_named_attribute does not see it because it casts to ATTRIB_GEN_NAME.
SPA_BASE_DEF(NAMED_ATTRIB, ATTRIB, "named_attrib", 2)
void NAMED_ATTRIB::own_fields(field_visitor& v) { v.text(name_); }
SPA_KIND_DEF(NAMED_INT_ATTRIB, NAMED_ATTRIB, "named_int", 3)
void NAMED_INT_ATTRIB::own_fields(field_visitor& v) { v.integer(value_); }
// The logical is stored as an integer, not as one of two words.
SPA_KIND_DEF(NAMED_LOGICAL_ATTRIB, NAMED_ATTRIB, "named_logical", 3)
void NAMED_LOGICAL_ATTRIB::own_fields(field_visitor& v) { v.integer(value_); }
SPA_KIND_DEF(NAMED_POS_ATTRIB, NAMED_ATTRIB, "named_pos", 3)
void NAMED_POS_ATTRIB::own_fields(field_visitor& v) { v.position(value_); }
SPA_KIND_DEF(NAMED_REAL_ATTRIB, NAMED_ATTRIB, "named_real", 3)
void NAMED_REAL_ATTRIB::own_fields(field_visitor& v) { v.real(value_); }
SPA_KIND_DEF(NAMED_STRING_ATTRIB, NAMED_ATTRIB, "named_string", 3)
void NAMED_STRING_ATTRIB::own_fields(field_visitor& v) { v.text(value_); }
SPA_KIND_DEF(NAMED_VEC_ATTRIB, NAMED_ATTRIB, "named_vec", 3)
void NAMED_VEC_ATTRIB::own_fields(field_visitor& v) { v.vector(value_); }

// Has no fields of its own, but still adds its name and level to the record of each class derived
// from it.
SPA_BASE_DEF(ATTRIB_ST, ATTRIB, "st", 2)
void ATTRIB_ST::own_fields(field_visitor&) {}
SPA_KIND_DEF(ATTRIB_RGB, ATTRIB_ST, "rgb_color", 3)
void ATTRIB_RGB::own_fields(field_visitor& v) {
  v.real(color_.red);
  v.real(color_.green);
  v.real(color_.blue);
}

// ---------------------------------------------------------------- unknown records

namespace {
void SaveOpaque(const OPAQUE_DATA& d) {
  for (const OPAQUE_DATA::word& w : d.words) {
    // A word beginning with "$" is a pointer by its record number in the file it was read from.
    // The number means nothing in a new file, so "$12" is written as "$-1", the null pointer. The
    // test on is_string comes first so that a string starting with "$" is kept as it is.
    if (w.is_string)
      write_string(w.text);
    else if (!w.text.empty() && w.text[0] == '$')
      write_word("$-1");
    else
      write_word(w.text.c_str());
  }
}
void RestoreOpaque(OPAQUE_DATA& d) {
  // The kind flag is kept with every word so that SaveOpaque can write strings and plain words
  // back in their own form.
  OPAQUE_DATA::word w;
  while (sat_read_raw(w.text, w.is_string)) d.words.push_back(w);
}
// The record name without the part the base class writes.
std::string OwnPart(const std::string& name, const char* base_suffix) {
  // For "foo-attrib" and the suffix "-attrib" the answer is "foo". Without this the base part
  // would appear twice when the parent's save_common writes it. A name that consists of the suffix
  // alone, or an empty suffix, leaves the name unchanged.
  const std::size_t n = std::strlen(base_suffix);
  if (n > 0 && name.size() > n && name.compare(name.size() - n, n, base_suffix) == 0)
    return name.substr(0, name.size() - n);
  return name;
}
}  // namespace

// For records of a kind with no class here. The parent's part is read as usual, so those fields
// are live, and the rest is kept as raw words. all_fields visits the parent's fields only:
// pointers among the raw words are neither mapped nor fixed, and a copy carries the words along
// unchanged.
#define SPA_OPAQUE_DEF(C, PARENT, SUFFIX)                                                          \
  SPA_ENTITY_CLASS_DEF(C, "opaque", PARENT::class_info().level + 1, PARENT::class_info(), nullptr) \
  void C::own_fields(field_visitor&) {}                                                            \
  void C::all_fields(field_visitor& v) { PARENT::all_fields(v); }                                  \
  void C::save_common(ENTITY_LIST& list) const {                                                   \
    write_id_level(OwnPart(data_.name, SUFFIX).c_str(), klass().level);                            \
    PARENT::save_common(list);                                                                     \
    SaveOpaque(data_);                                                                             \
  }                                                                                                \
  void C::restore_common() {                                                                       \
    PARENT::restore_common();                                                                      \
    RestoreOpaque(data_);                                                                          \
  }                                                                                                \
  ENTITY* C::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {                                       \
    C* c = new C(*this);                                                                           \
    c->set_attrib(reinterpret_cast<ATTRIB*>(copy_ref(list, attrib())));                            \
    Mapper m(list);                                                                                \
    c->all_fields(m);                                                                              \
    return c;                                                                                      \
  }                                                                                                \
  void C::fix_pointers(ENTITY* array[], SCAN_TYPE reason) {                                        \
    ENTITY::fix_common(array, reason);                                                             \
    Fixer f(array);                                                                                \
    all_fields(f);                                                                                 \
  }

// The last argument must match the name the base class writes for itself, or OwnPart cannot remove
// it.
SPA_OPAQUE_DEF(OPAQUE_ENTITY, ENTITY, "")
SPA_OPAQUE_DEF(OPAQUE_ATTRIB, ATTRIB, "-attrib")
SPA_OPAQUE_DEF(OPAQUE_CURVE, CURVE, "-curve")
SPA_OPAQUE_DEF(OPAQUE_SURFACE, SURFACE, "-surface")

// ---------------------------------------------------------------- named attributes

namespace {

template <class T, class V>
outcome AddGeneric(ENTITY* e, const char* name, const V& value, split_action s, merge_action m,
                   trans_action t, copy_action c) {
  if (e == nullptr) return outcome(NULL_ENTITY);
  if (name == nullptr || *name == '\0') return outcome(API_FAILED);
  // Only attributes of the same value type are replaced, so an integer and a string of the same
  // name can stand side by side. They are gathered first because losing one alters the chain.
  std::vector<ATTRIB*> old;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    auto* g = dynamic_cast<T*>(a);
    if (g != nullptr && std::strcmp(g->name(), name) == 0) old.push_back(a);
  }
  for (ATTRIB* a : old) a->lose();
  // The constructor ties the new attribute to the entity, so the pointer need not be kept.
  new T(e, name, value, s, m, t, c);
  return outcome();
}

}  // namespace

outcome api_add_generic_named_attribute(ENTITY* e, const char* name, long value, split_action s,
                                        merge_action m, trans_action t, copy_action c) {
  return AddGeneric<ATTRIB_GEN_INTEGER>(e, name, value, s, m, t, c);
}
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, int value, split_action s,
                                        merge_action m, trans_action t, copy_action c) {
  // The int overload exists because an int argument would convert equally well to long and to
  // double, which makes the call ambiguous.
  return AddGeneric<ATTRIB_GEN_INTEGER>(e, name, static_cast<long>(value), s, m, t, c);
}
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, double value, split_action s,
                                        merge_action m, trans_action t, copy_action c) {
  return AddGeneric<ATTRIB_GEN_REAL>(e, name, value, s, m, t, c);
}
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, const char* value,
                                        split_action s, merge_action m, trans_action t,
                                        copy_action c) {
  // A null value is stored as an empty string, and the text is copied.
  return AddGeneric<ATTRIB_GEN_STRING>(e, name, std::string(value ? value : ""), s, m, t, c);
}
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, const SPAposition& value,
                                        split_action s, merge_action m, trans_action t,
                                        copy_action c) {
  return AddGeneric<ATTRIB_GEN_POSITION>(e, name, value, s, m, t, c);
}
outcome api_add_generic_named_attribute(ENTITY* e, const char* name, const SPAvector& value,
                                        split_action s, merge_action m, trans_action t,
                                        copy_action c) {
  return AddGeneric<ATTRIB_GEN_VECTOR>(e, name, value, s, m, t, c);
}

outcome api_find_named_attribute(const ENTITY* e, const char* name, ATTRIB_GEN_NAME*& found) {
  found = nullptr;
  if (e == nullptr) return outcome(NULL_ENTITY);
  if (name == nullptr) return outcome(API_FAILED);
  // Takes the first attribute of that name, whatever its value type. Finding none is still a
  // success, so callers must test found and not just the outcome.
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    auto* g = dynamic_cast<ATTRIB_GEN_NAME*>(a);
    if (g != nullptr && std::strcmp(g->name(), name) == 0) {
      found = g;
      break;
    }
  }
  return outcome();
}

outcome api_remove_generic_named_attribute(ENTITY* e, const char* name) {
  if (e == nullptr) return outcome(NULL_ENTITY);
  if (name == nullptr) return outcome(API_FAILED);
  // Removes every attribute of that name across all value types, unlike AddGeneric, which replaces
  // one type only. Having nothing to remove is a success.
  std::vector<ATTRIB*> doomed;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    auto* g = dynamic_cast<ATTRIB_GEN_NAME*>(a);
    if (g != nullptr && std::strcmp(g->name(), name) == 0) doomed.push_back(a);
  }
  for (ATTRIB* a : doomed) a->lose();
  return outcome();
}

ATTRIB* find_attrib(const ENTITY* e, int type, int level, int subtype, int sublevel) {
  if (e == nullptr) return nullptr;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    // A negative level means the attribute's own level, and a negative type or subtype matches
    // anything. With all four arguments at -1 the first attribute is returned.
    const int at = level < 0 ? a->klass().level : level;
    if (type >= 0 && a->identity(at) != type) continue;
    if (subtype >= 0 && a->identity(sublevel < 0 ? a->klass().level : sublevel) != subtype)
      continue;
    return a;
  }
  return nullptr;
}

ATTRIB* find_leaf_attrib(const ENTITY* e, int type) {
  if (e == nullptr) return nullptr;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next())
    if (a->identity(0) == type) return a;
  return nullptr;
}

// Goes on after the given attribute with the same type, so a loop can start with find_leaf_attrib
// and repeat this call until it answers null.
ATTRIB* find_next_leaf_attrib(const ATTRIB* a) {
  if (a == nullptr) return nullptr;
  const int type = a->identity(0);
  for (ATTRIB* b = a->next(); b != nullptr; b = b->next())
    if (b->identity(0) == type) return b;
  return nullptr;
}

outcome api_rh_get_entity_rgb(const ENTITY* e, rgb_color& color, bool inherit, bool& found) {
  // White is only the default; found tells whether the entity really has a colour.
  color = rgb_color{1.0, 1.0, 1.0};
  found = false;
  if (e == nullptr) return outcome(NULL_ENTITY);
  // Remembers the entities already visited, so a ring of owners ends the climb instead of
  // repeating it for ever.
  std::unordered_set<const ENTITY*> seen;
  // Without inherit only the entity itself is looked at. With it the nearest colour wins: a face
  // without one takes its shell's before its body's.
  for (const ENTITY* x = e; x != nullptr && seen.insert(x).second;
       x = inherit ? x->owner() : nullptr) {
    if (auto* a = dynamic_cast<const ATTRIB_RGB*>(find_leaf_attrib(x, ATTRIB_RGB::type_number()))) {
      color = a->color();
      found = true;
      break;
    }
  }
  return outcome();
}
