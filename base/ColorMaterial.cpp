/*
 * Describes a surface by four RGBA colours and converts between these and a compact form: one base
 * colour, a factor each for ambient, diffuse and specular, and one alpha. Setting the compact form
 * multiplies it out into the colours; asking for it returns the stored values or, if there are
 * none, picks a base, fits the factors and stores the result. Texture parameters are held
 * separately, with a shared default standing in while a material has none. ColorMaterialList keeps
 * materials under either integer or string keys, depending on type_, and can search for the
 * nearest colour.
 */
#include "base/ColorMaterial.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- RGBADef

RGBADef::RGBADef(float r, float g, float b, float a) { setValues(r, g, b, a); }

void RGBADef::getValues(float& r, float& g, float& b) const {
  r = r_;
  g = g_;
  b = b_;
}

void RGBADef::getValues(float& r, float& g, float& b, float& a) const {
  getValues(r, g, b);
  a = a_;
}

// Leaves alpha as it was.
void RGBADef::setValues(float r, float g, float b) {
  setValue(r_, r);
  setValue(g_, g);
  setValue(b_, b);
}

void RGBADef::setValues(float r, float g, float b, float a) {
  setValues(r, g, b);
  setValue(a_, a);
}

// The setters and the four-value constructor all pass through here, which keeps components within
// 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. The factor fitting below relies on that range.
void RGBADef::setValue(float& target, float value) {
  if (value <= 0.0f) {
    target = 0.0f;
  } else if (value >= 1.0f) {
    target = 1.0f;
  } else if (std::isnan(value)) {
    target = 0.0f;  // NaN compares false everywhere; keep the component in range
  } else {
    target = value;
  }
}

// Exact comparison without tolerance; colours that differ only by rounding are unequal.
bool RGBADef::operator==(const RGBADef& o) const {
  return r_ == o.r_ && g_ == o.g_ && b_ == o.b_ && a_ == o.a_;
}

// ---------------------------------------------------------------- TextureParam

TextureParam::TextureParam(const std::string& f, TextureMode m, TextureWrap wrap, int oS, int oT)
    : TextureParam(f, m, wrap, wrap, oS, oT) {}

// Sets no size: imageSizeFlag, the width and height and the size factors keep what the class
// declares for them.
TextureParam::TextureParam(const std::string& f, TextureMode m, TextureWrap wS, TextureWrap wT,
                           int oS, int oT)
    : filename(f), offsetS(oS), offsetT(oT), mode(m), wrapS(wS), wrapT(wT) {}

TextureParam::TextureParam(const std::string& f, TextureMode m, TextureWrap wrap, int w, int h,
                           int oS, int oT)
    : TextureParam(f, m, wrap, wrap, w, h, oS, oT) {}

// Integer arguments select this form with a fixed width and height, floating-point ones the form
// with size factors: 2, 2 is a size, 2.0, 2.0 a scale. A changed argument type therefore silently
// changes the meaning.
TextureParam::TextureParam(const std::string& f, TextureMode m, TextureWrap wS, TextureWrap wT,
                           int w, int h, int oS, int oT)
    : filename(f),
      imageSizeFlag(false),
      width(w),
      height(h),
      offsetS(oS),
      offsetT(oT),
      mode(m),
      wrapS(wS),
      wrapT(wT) {}

TextureParam::TextureParam(const std::string& f, TextureMode m, TextureWrap wrap, double fS,
                           double fT, int oS, int oT)
    : TextureParam(f, m, wrap, wrap, fS, fT, oS, oT) {}

TextureParam::TextureParam(const std::string& f, TextureMode m, TextureWrap wS, TextureWrap wT,
                           double fS, double fT, int oS, int oT)
    : filename(f),
      imageSizeFlag(false),
      sizeFactorFlag(true),
      sizeFactorS(fS),
      sizeFactorT(fT),
      offsetS(oS),
      offsetT(oT),
      mode(m),
      wrapS(wS),
      wrapT(wT) {}

bool TextureParam::operator==(const TextureParam& o) const {
  if (filename != o.filename || mode != o.mode || imageSizeFlag != o.imageSizeFlag ||
      offsetS != o.offsetS || offsetT != o.offsetT || wrapS != o.wrapS || wrapT != o.wrapT)
    return false;
  // Only the size setting in effect is compared. With imageSizeFlag set on both sides, widths of
  // 64 and 128 still count as equal; with size factors in use, width and height are ignored.
  if (imageSizeFlag) return true;
  if (sizeFactorFlag != o.sizeFactorFlag) return false;
  if (sizeFactorFlag) return sizeFactorS == o.sizeFactorS && sizeFactorT == o.sizeFactorT;
  return width == o.width && height == o.height;
}

// Factors of exactly 1.0 amount to the image's own size. operator== does not treat the two forms
// as the same, since it compares the flags first.
bool TextureParam::useImageSize() const {
  return imageSizeFlag || (sizeFactorFlag && sizeFactorS == 1.0 && sizeFactorT == 1.0);
}

// ---------------------------------------------------------------- ColorMaterial

namespace {
// Alpha is 1 here, so these colours weigh in when getKorvelAlpha averages.
const RGBADef kBlack(0.0f, 0.0f, 0.0f, 1.0f);

RGBADef FromArray(const float v[4]) { return RGBADef(v[0], v[1], v[2], v[3]); }

void ToArray(const RGBADef& c, float v[4]) { c.getValues(v[0], v[1], v[2], v[3]); }
}  // namespace

// With a diffuse alpha of 0.5 the three black colours keep alpha 1, so getKorvelAlpha gives (1 +
// 0.5 + 1 + 1) / 4 = 0.875.
ColorMaterial::ColorMaterial(const RGBADef& d)
    : ambient(kBlack), diffuse(d), specular(kBlack), emission(kBlack) {}

ColorMaterial::ColorMaterial(const RGBADef& a, const RGBADef& d, const RGBADef& s, const RGBADef& e,
                             bool inv)
    : ambient(a), diffuse(d), specular(s), emission(e), invisible(inv) {}

ColorMaterial::ColorMaterial(const tFullMaterial& f, bool inv)
    : ambient(FromArray(f.ambient)),
      diffuse(FromArray(f.diffuse)),
      specular(FromArray(f.specular)),
      emission(FromArray(f.emission)),
      invisible(inv) {}

ColorMaterial::ColorMaterial(const tKorvelMaterial& km, bool inv) : invisible(inv) {
  setKorvelMaterialValues(km);
}

// Takes the four colours and the compact values side by side without checking that they agree.
// getKorvelMaterialValues will return km as given here, not a fit to the colours.
ColorMaterial::ColorMaterial(const RGBADef& a, const RGBADef& d, const RGBADef& s, const RGBADef& e,
                             const tKorvelMaterial& km, bool aux, const TextureParam& t, bool inv)
    : ambient(a),
      diffuse(d),
      specular(s),
      emission(e),
      korvelValues{km.r, km.g, km.b, km.am, km.di, km.sp, km.al},
      auxFlag(aux),
      textureParam(new TextureParam(t)),
      invisible(inv) {}

// The texture parameters are duplicated, so each material owns its own and changing one leaves the
// other alone.
ColorMaterial::ColorMaterial(const ColorMaterial& o)
    : ambient(o.ambient),
      diffuse(o.diffuse),
      specular(o.specular),
      emission(o.emission),
      korvelValues(o.korvelValues),
      auxFlag(o.auxFlag),
      textureParam(o.textureParam ? new TextureParam(*o.textureParam) : nullptr),
      invisible(o.invisible) {}

ColorMaterial& ColorMaterial::operator=(const ColorMaterial& o) {
  if (this == &o) return *this;
  // Copied before any member changes, so a failed allocation here leaves this material as it was.
  std::unique_ptr<TextureParam> t(o.textureParam ? new TextureParam(*o.textureParam) : nullptr);
  ambient = o.ambient;
  diffuse = o.diffuse;
  specular = o.specular;
  emission = o.emission;
  korvelValues = o.korvelValues;
  auxFlag = o.auxFlag;
  textureParam = std::move(t);
  invisible = o.invisible;
  return *this;
}

ColorMaterial::~ColorMaterial() = default;

void ColorMaterial::getValues(RGBADef& a, RGBADef& d, RGBADef& s, RGBADef& e) const {
  a = ambient;
  d = diffuse;
  s = specular;
  e = emission;
}

void ColorMaterial::getValues(RGBADef& a, RGBADef& d, RGBADef& s, RGBADef& e, bool& inv) const {
  getValues(a, d, s, e);
  inv = invisible;
}

void ColorMaterial::getValues(RGBADef& a, RGBADef& d, RGBADef& s, RGBADef& e, bool& aux,
                              TextureParam& t, bool& inv) const {
  getValues(a, d, s, e, inv);
  aux = auxFlag;
  t = getTextureParam();
}

void ColorMaterial::getValues(tFullMaterial& f) const {
  ToArray(ambient, f.ambient);
  ToArray(diffuse, f.diffuse);
  ToArray(specular, f.specular);
  ToArray(emission, f.emission);
}

void ColorMaterial::getValues(tKorvelMaterial& km) const { getKorvelMaterialValues(km); }

void ColorMaterial::setValues(const tKorvelMaterial& km) { setKorvelMaterialValues(km); }

// Creates own parameters on demand, because the caller may write through the reference and must
// not reach the shared default. Even a mere look through a non-const material therefore allocates.
TextureParam& ColorMaterial::getTextureParam() {
  if (!textureParam) textureParam.reset(new TextureParam());
  return *textureParam;
}

// Never allocates; without own parameters it refers to the default that all materials share.
const TextureParam& ColorMaterial::getTextureParam() const {
  return textureParam ? *textureParam : getDefaultTextureParam();
}

// Existing parameters are overwritten in place, so references handed out earlier by
// getTextureParam stay valid.
void ColorMaterial::setTextureParam(const TextureParam& t) {
  if (textureParam) {
    *textureParam = t;
  } else {
    textureParam.reset(new TextureParam(t));
  }
}

bool ColorMaterial::isEqualDefault(const TextureParam& t) { return t == getDefaultTextureParam(); }

// A material without texture parameters equals one whose own parameters match the default.
// korvelValues is left out, so two equal materials stay equal after one of them has been asked for
// its compact form.
bool ColorMaterial::operator==(const ColorMaterial& o) const {
  return getTextureParam() == o.getTextureParam() && ambient == o.ambient && diffuse == o.diffuse &&
         specular == o.specular && emission == o.emission && auxFlag == o.auxFlag &&
         invisible == o.invisible;
}

const TextureParam& ColorMaterial::getDefaultTextureParam() {
  static const TextureParam kDefault;
  return kDefault;
}

// One bit per non-zero component: (0.5, 0, 0.2) gives 1 + 4 = 5.
int ColorMaterial::getMask(float a, float b, float c) {
  return (a != 0.0f ? 1 : 0) | (b != 0.0f ? 2 : 0) | (c != 0.0f ? 4 : 0);
}

// Least-squares fit of c by f * b: finds the f from 0 to 1 / bmax with the smallest squared
// distance. The upper limit keeps each component of f * b at 1 or below. For c = (0.4, 0.2, 0) and
// b = (0.8, 0.8, 0) the limit is 1.25 and the result 0.48 / 1.28 = 0.375.
float ColorMaterial::getApproxFactor(double c1, double c2, double c3, double b1, double b2,
                                     double b3) {
  const double cc = c1 * c1 + c2 * c2 + c3 * c3;
  const double bb = b1 * b1 + b2 * b2 + b3 * b3;
  // A black colour needs factor 0, and a black base would make cb / bb divide by zero.
  if (cc == 0.0 || bb == 0.0) return 0.0f;
  const float bmax = std::max(std::max(float(b1), float(b2)), float(b3));
  if (!(bmax > 0.0f)) return 0.0f;  // only negative or NaN components: no usable scale
  const double fmax = 1.0 / bmax;
  const double cb = c1 * b1 + c2 * b2 + c3 * b3;
  // The squared distance |c - f * b|² multiplied out, a parabola in f that opens upwards with its
  // lowest point at cb / bb.
  auto q = [&](double f) { return cc - 2.0 * f * cb + f * f * bb; };
  const double q0 = q(0.0);
  const double qmax = q(fmax);
  const double end = qmax < q0 ? fmax : 0.0;
  const double best = std::min(q0, qmax);
  const double fstar = cb / bb;
  // The lowest point counts only inside the allowed range; otherwise the better of the two ends is
  // taken.
  if (fstar >= 0.0 && fstar <= fmax && q(fstar) < best) return float(fstar);
  return float(end);
}

float ColorMaterial::getKorvelFactor(const RGBADef& c, float r, float g, float b) {
  const int bmask = getMask(r, g, b);
  if (bmask == 0) return 0.0f;
  float cr, cg, cb;
  c.getValues(cr, cg, cb);
  // Equal masks mean the same components are non-zero, so each division below has a non-zero
  // divisor. If all ratios agree, the colour is an exact multiple of the base and needs no fit:
  // (0.4, 0.2, 0) over (0.8, 0.4, 0) gives 0.5. Otherwise the approximation decides.
  if (getMask(cr, cg, cb) == bmask) {
    float ratios[3];
    int n = 0;
    if (bmask & 1) ratios[n++] = cr / r;
    if (bmask & 2) ratios[n++] = cg / g;
    if (bmask & 4) ratios[n++] = cb / b;
    bool same = true;
    for (int i = 1; i < n; ++i) same = same && ratios[i] == ratios[0];
    if (same) return ratios[0];
  }
  return getApproxFactor(cr, cg, cb, r, g, b);
}

float ColorMaterial::getKorvelFactor(const RGBADef& c, const tKorvelMaterial& base) {
  return getKorvelFactor(c, base.r, base.g, base.b);
}

float ColorMaterial::getKorvelAlpha() const {
  const float a[4] = {ambient.getAlpha(), diffuse.getAlpha(), specular.getAlpha(),
                      emission.getAlpha()};
  // Returning the common value directly avoids the rounding that summing and dividing could add.
  if (a[0] == a[1] && a[0] == a[2] && a[0] == a[3]) return a[0];
  return (a[0] + a[1] + a[2] + a[3]) / 4.0f;
}

// Takes the first colour with a component of at least 0.05, in the order diffuse, ambient,
// specular, emission, since dividing by a nearly black base would give huge factors. If all are
// darker, diffuse serves; should it be fully black, the factors all become 0.
const RGBADef& ColorMaterial::getBase() const {
  for (const RGBADef* c : {&diffuse, &ambient, &specular, &emission}) {
    float r, g, b;
    c->getValues(r, g, b);
    if (r >= 0.05f || g >= 0.05f || b >= 0.05f) return *c;
  }
  return diffuse;
}

void ColorMaterial::getKorvelMaterialValues(tKorvelMaterial& km) const {
  // Stored values win over a new fit, so a compact form that was set comes back unchanged.
  if (korvelValues.size() >= 7) {
    km = {korvelValues[0], korvelValues[1], korvelValues[2], korvelValues[3],
          korvelValues[4], korvelValues[5], korvelValues[6]};
    return;
  }
  // The base must be in km before the factors are computed, because getKorvelFactor reads r, g and
  // b from it.
  getBase().getValues(km.r, km.g, km.b);
  km.di = getKorvelFactor(diffuse, km);
  km.am = getKorvelFactor(ambient, km);
  km.sp = getKorvelFactor(specular, km);
  // Moves a factor above 1 into the base without changing the products. With grey values of 0.2
  // ambient, 0.4 diffuse and 0.8 specular the base is 0.4 and the factors are 0.5, 1 and 2; d = 2
  // turns them into base 0.8 and factors 0.25, 0.5 and 1.
  const float d = std::max(std::max(km.am, km.di), km.sp);
  if (d > 1.0f) {
    km.r *= d;
    km.g *= d;
    km.b *= d;
    km.am /= d;
    km.di /= d;
    km.sp /= d;
  }
  km.al = getKorvelAlpha();
  // Written from a const method, so even reading the compact form changes the object and
  // concurrent readers need a lock.
  korvelValues = {km.r, km.g, km.b, km.am, km.di, km.sp, km.al};
}

// Products above 1 are clamped in the colours, but korvelValues keeps the input: r = 0.8 with di =
// 2 gives a diffuse red of 1 and still reads back as 0.8 and 2. Emission has no factor in this
// form and becomes black.
void ColorMaterial::setKorvelMaterialValues(const tKorvelMaterial& km) {
  ambient = RGBADef(km.am * km.r, km.am * km.g, km.am * km.b, km.al);
  diffuse = RGBADef(km.di * km.r, km.di * km.g, km.di * km.b, km.al);
  specular = RGBADef(km.sp * km.r, km.sp * km.g, km.sp * km.b, km.al);
  emission = RGBADef(0.0f, 0.0f, 0.0f, km.al);
  korvelValues = {km.r, km.g, km.b, km.am, km.di, km.sp, km.al};
}

// ---------------------------------------------------------------- ColorMaterialList

void ColorMaterialList::add(int key, const ColorMaterial& m) {
  // emplace leaves an entry already stored under the key untouched; replace is the call that
  // changes one. A key of the kind the list does not use is ignored.
  if (type_ == IndexList) byIndex_.emplace(key, m);
}

void ColorMaterialList::add(const std::string& key, const ColorMaterial& m) {
  if (type_ == NameList) byName_.emplace(key, m);
}

void ColorMaterialList::replace(int key, const ColorMaterial& m) {
  // Does nothing for an unknown key. The entry is assigned in place, so pointers obtained from
  // find stay valid and show the new values.
  if (ColorMaterial* e = find(key)) *e = m;
}

void ColorMaterialList::replace(const std::string& key, const ColorMaterial& m) {
  if (ColorMaterial* e = find(key)) *e = m;
}

// The returned pointer refers to the entry inside the list, which keeps ownership; writing through
// it changes the list.
ColorMaterial* ColorMaterialList::find(int key) {
  if (type_ != IndexList) return nullptr;
  auto it = byIndex_.find(key);
  return it == byIndex_.end() ? nullptr : &it->second;
}

ColorMaterial* ColorMaterialList::find(const std::string& key) {
  if (type_ != NameList) return nullptr;
  auto it = byName_.find(key);
  return it == byName_.end() ? nullptr : &it->second;
}

const ColorMaterial* ColorMaterialList::find(int key) const {
  // The non-const find modifies nothing, so the cast only saves a second copy of the lookup.
  return const_cast<ColorMaterialList*>(this)->find(key);
}

const ColorMaterial* ColorMaterialList::find(const std::string& key) const {
  return const_cast<ColorMaterialList*>(this)->find(key);
}

bool ColorMaterialList::empty() const {
  if (type_ == IndexList) return byIndex_.empty();
  if (type_ == NameList) return byName_.empty();
  return true;
}

// Euclidean distance over the four components, alpha included: differences of 0.3 and 0.4 in two
// of them give 0.5. With components from 0 to 1 it cannot exceed 2.
double ColorMaterialList::getDifferenceRGBA(const ColorMaterial& a, const ColorMaterial& b) {
  const RGBADef da = a.getRGBAValues();
  const RGBADef db = b.getRGBAValues();
  if (da == db) return 0.0;
  float x[4], y[4];
  da.getValues(x[0], x[1], x[2], x[3]);
  db.getValues(y[0], y[1], y[2], y[3]);
  double s = 0.0;
  for (int i = 0; i < 4; ++i) s += double(x[i] - y[i]) * double(x[i] - y[i]);
  return std::sqrt(s);
}

namespace {
template <typename Map>
typename Map::iterator Closest(Map& map, const ColorMaterial& probe,
                               double (*diff)(const ColorMaterial&, const ColorMaterial&)) {
  // Larger than any distance getDifferenceRGBA can give, so a map with entries always yields one
  // and end() means it was empty.
  double best = 1000.0;
  auto found = map.end();
  for (auto it = map.begin(); it != map.end(); ++it) {
    const double d = diff(it->second, probe);
    if (d == 0.0) return it;
    // Strictly smaller, so among equally distant entries the first in map order is kept.
    if (d < best) {
      best = d;
      found = it;
    }
  }
  return found;
}
}  // namespace

ColorMaterial* ColorMaterialList::findClosestRGBA(const ColorMaterial& probe) {
  if (type_ == IndexList) {
    int k;
    return findClosestRGBA(probe, k);
  }
  // A list of neither kind also gets here, and the string overload answers it with null.
  std::string k;
  return findClosestRGBA(probe, k);
}

ColorMaterial* ColorMaterialList::findClosestRGBA(const ColorMaterial& probe, int& key) {
  if (type_ != IndexList) return nullptr;
  auto it = Closest(byIndex_, probe, &getDifferenceRGBA);
  if (it == byIndex_.end()) return nullptr;
  // Written only on success; when null is returned, the caller's key keeps its old value.
  key = it->first;
  return &it->second;
}

ColorMaterial* ColorMaterialList::findClosestRGBA(const ColorMaterial& probe, std::string& key) {
  if (type_ != NameList) return nullptr;
  auto it = Closest(byName_, probe, &getDifferenceRGBA);
  if (it == byName_.end()) return nullptr;
  key = it->first;
  return &it->second;
}
