// Colour materials: the four colours of the OpenGL lighting model (ambient,
// diffuse, specular, emission, each with alpha), an optional texture and an
// invisible flag, with the conversion to and from the compact seven-value
// material (base colour, three intensity factors, alpha).
#ifndef KORVEL_BASE_COLORMATERIAL_H
#define KORVEL_BASE_COLORMATERIAL_H

#include <map>
#include <memory>
#include <string>
#include <vector>

// Compact material: base colour r, g, b, ambient/diffuse/specular factors, alpha.
struct tKorvelMaterial {
  float r, g, b, am, di, sp, al;
};

// Full material: ambient, diffuse, specular and emission colours, each r, g, b, a.
struct tFullMaterial {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float emission[4];
};

// A colour with alpha; every component is clamped into [0, 1] on the way in.
class RGBADef {
 public:
  RGBADef() = default;  // (0, 0, 0, 1)
  RGBADef(float r, float g, float b, float a);
  RGBADef(const RGBADef&) = default;
  RGBADef& operator=(const RGBADef&) = default;

  void getValues(float& r, float& g, float& b) const;
  void getValues(float& r, float& g, float& b, float& a) const;
  float getAlpha() const { return a_; }
  void setValues(float r, float g, float b);
  void setValues(float r, float g, float b, float a);
  void setAlpha(float a) { setValue(a_, a); }
  // Stores `value` clamped into [0, 1]: <= 0 gives 0, >= 1 gives 1.
  static void setValue(float& target, float value);

  bool operator==(const RGBADef& o) const;
  bool operator!=(const RGBADef& o) const { return !(*this == o); }
  // Alpha 0.
  bool isInvisible() const { return a_ == 0.0f; }
  // Alpha other than 1.
  bool isTransparent() const { return a_ != 1.0f; }

 private:
  float r_ = 0.0f, g_ = 0.0f, b_ = 0.0f, a_ = 1.0f;
};

// How the display applies a texture; only stored, copied and compared here.
enum TextureMode : int { TM_DEFAULT = 0 };
// Texture wrapping per direction.
enum TextureWrap : int { TW_CLAMP = 0, TW_REPEAT = 1 };

// Texture of a material: image file name, size rule, offsets, mode, wrapping.
class TextureParam {
 public:
  // The default set: no file, mode 0, clamp, offsets 0, image size, factors 1.
  TextureParam() = default;
  // Image's own size.
  TextureParam(const std::string& filename, TextureMode mode, TextureWrap wrap, int offsetS,
               int offsetT);
  TextureParam(const std::string& filename, TextureMode mode, TextureWrap wrapS, TextureWrap wrapT,
               int offsetS, int offsetT);
  // Explicit size (both flags false).
  TextureParam(const std::string& filename, TextureMode mode, TextureWrap wrap, int width,
               int height, int offsetS, int offsetT);
  TextureParam(const std::string& filename, TextureMode mode, TextureWrap wrapS, TextureWrap wrapT,
               int width, int height, int offsetS, int offsetT);
  // Size as factors of the image size.
  TextureParam(const std::string& filename, TextureMode mode, TextureWrap wrap, double sizeFactorS,
               double sizeFactorT, int offsetS, int offsetT);
  TextureParam(const std::string& filename, TextureMode mode, TextureWrap wrapS, TextureWrap wrapT,
               double sizeFactorS, double sizeFactorT, int offsetS, int offsetT);

  // Equal in file, mode, image-size flag, offsets and wraps, and unless the
  // image size is used, in the size rule and the numbers of that rule.
  bool operator==(const TextureParam& o) const;
  bool operator!=(const TextureParam& o) const { return !(*this == o); }
  // Image-size flag, or factor flag with both factors exactly 1.
  bool useImageSize() const;
  void setTextureFilename(const std::string& name) { filename = name; }

  std::string filename;
  bool imageSizeFlag = true;
  bool sizeFactorFlag = false;
  double sizeFactorS = 1.0;
  double sizeFactorT = 1.0;
  int width = 0;
  int height = 0;
  int offsetS = 0;
  int offsetT = 0;
  TextureMode mode = TM_DEFAULT;
  TextureWrap wrapS = TW_CLAMP;
  TextureWrap wrapT = TW_CLAMP;
};

// A colour material value; copies duplicate its texture and cached values.
class ColorMaterial {
 public:
  // Diffuse colour only; the other colours (0, 0, 0, 1), no texture, flags false.
  explicit ColorMaterial(const RGBADef& diffuse = RGBADef());
  // The four colours as they are.
  ColorMaterial(const RGBADef& ambient, const RGBADef& diffuse, const RGBADef& specular,
                const RGBADef& emission, bool invisible);
  // The sixteen values, each colour clamped.
  ColorMaterial(const tFullMaterial& full, bool invisible);
  // The four colours derived from the seven values, which are cached.
  ColorMaterial(const tKorvelMaterial& km, bool invisible);
  // Everything given: the seven values are cached as passed.
  ColorMaterial(const RGBADef& ambient, const RGBADef& diffuse, const RGBADef& specular,
                const RGBADef& emission, const tKorvelMaterial& km, bool auxFlag,
                const TextureParam& texture, bool invisible);
  ColorMaterial(const ColorMaterial& o);
  ColorMaterial& operator=(const ColorMaterial& o);
  ~ColorMaterial();

  void getValues(RGBADef& ambient, RGBADef& diffuse, RGBADef& specular, RGBADef& emission) const;
  void getValues(RGBADef& ambient, RGBADef& diffuse, RGBADef& specular, RGBADef& emission,
                 bool& invisible) const;
  // Texture: the material's own set or the default set.
  void getValues(RGBADef& ambient, RGBADef& diffuse, RGBADef& specular, RGBADef& emission,
                 bool& auxFlag, TextureParam& texture, bool& invisible) const;
  void getValues(tFullMaterial& full) const;
  // The seven values: the cached ones, else derived from the colours and cached.
  void getValues(tKorvelMaterial& km) const;
  // Sets the colours from the seven values and caches them.
  void setValues(const tKorvelMaterial& km);

  RGBADef getRGBAValues() const { return diffuse; }
  // Creates the default texture set when the material has none.
  TextureParam& getTextureParam();
  // The material's texture set or the process-wide default set.
  const TextureParam& getTextureParam() const;
  void setTextureParam(const TextureParam& t);
  bool hasTextureParam() const { return textureParam != nullptr; }
  static bool isEqualDefault(const TextureParam& t);
  void setInvisibleFlag(bool f) { invisible = f; }
  bool isInvisibleFlag() const { return invisible; }
  // Texture (absent = default set), the four colours, auxFlag and invisible;
  // the cached seven values are not compared.
  bool operator==(const ColorMaterial& o) const;
  bool operator!=(const ColorMaterial& o) const { return !(*this == o); }

 private:
  static int getMask(float a, float b, float c);
  static float getKorvelFactor(const RGBADef& c, float r, float g, float b);
  static float getKorvelFactor(const RGBADef& c, const tKorvelMaterial& base);
  static float getApproxFactor(double c1, double c2, double c3, double b1, double b2, double b3);
  float getKorvelAlpha() const;
  const RGBADef& getBase() const;
  void getKorvelMaterialValues(tKorvelMaterial& km) const;
  void setKorvelMaterialValues(const tKorvelMaterial& km);
  static const TextureParam& getDefaultTextureParam();

  RGBADef ambient;
  RGBADef diffuse;
  RGBADef specular;
  RGBADef emission;
  mutable std::vector<float> korvelValues;  // cache of the seven values
  bool auxFlag = false;
  std::unique_ptr<TextureParam> textureParam;
  bool invisible = false;
};

// Materials keyed by integer (IndexList) or by name (NameList).
class ColorMaterialList {
 public:
  enum ListType { IndexList = 0, NameList = 1 };

  explicit ColorMaterialList(ListType type) : type_(type) {}
  ~ColorMaterialList() = default;

  // Inserts a copy when the key is absent; nothing for a mismatched key kind.
  void add(int key, const ColorMaterial& m);
  void add(const std::string& key, const ColorMaterial& m);
  // Assigns to an existing entry (its address stays); absent keys do nothing.
  void replace(int key, const ColorMaterial& m);
  void replace(const std::string& key, const ColorMaterial& m);
  ColorMaterial* find(int key);
  ColorMaterial* find(const std::string& key);
  const ColorMaterial* find(int key) const;
  const ColorMaterial* find(const std::string& key) const;
  bool empty() const;
  ListType type() const { return type_; }

  // The entry whose diffuse colour is nearest to the probe's (Euclidean over
  // r, g, b, a); of equal distances the smaller key wins; null when empty.
  ColorMaterial* findClosestRGBA(const ColorMaterial& probe);
  ColorMaterial* findClosestRGBA(const ColorMaterial& probe, int& key);
  ColorMaterial* findClosestRGBA(const ColorMaterial& probe, std::string& key);

  // Entries in key order (for callers that walk a list).
  const std::map<int, ColorMaterial>& indexEntries() const { return byIndex_; }
  const std::map<std::string, ColorMaterial>& nameEntries() const { return byName_; }

 private:
  static double getDifferenceRGBA(const ColorMaterial& a, const ColorMaterial& b);

  ListType type_;
  std::map<int, ColorMaterial> byIndex_;
  std::map<std::string, ColorMaterial> byName_;
};

#endif  // KORVEL_BASE_COLORMATERIAL_H
