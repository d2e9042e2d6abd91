// Layer names of the store.
//
// A layer without a name of its own is called by its default name ("Layer "
// and its number).  Given names live in one class-wide table of the modeller
// entity NAMEDLAYERS, so that they travel with the geometry in SAT files;
// restoring merges a file's names into the names in use, renaming clashes
// and reporting them as conflicts.
#ifndef KORVEL_GEOM_LAYERS_H
#define KORVEL_GEOM_LAYERS_H

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "geom/entity_tm.h"

// Conflicts of a restore: loaded layers whose names already named an
// existing layer.  The arrays belong to the caller (free with
// FreeLayerNameConflicts); both are null for count 0.
struct tLayerNameConflicts {
  int count;
  int* loadedLayers;
  int* existingLayers;
};
void FreeLayerNameConflicts(tLayerNameConflicts& c);

class NAMEDLAYERS : public ENTITY_TM {
  SPA_ENTITY_CLASS_DECL(NAMEDLAYERS)
 public:
  NAMEDLAYERS() = default;
  NAMEDLAYERS(const NAMEDLAYERS& other);
  NAMEDLAYERS& operator=(const NAMEDLAYERS& other);

  static std::string GetDefaultLayerName(int layer);
  static const char* GetDefaultLayerNamePrefix();
  // The layer number of a default name, -1 when the name is not one.
  static int IsDefaultLayerName(const std::string& name);
  static int GetNamedLayersType() { return type_number(); }

  int SetLayerName(int layer, const std::string& name);
  std::string GetLayerName(int layer, bool with_default);
  int GetLayerNumber(const std::string& name) const;
  // Makes the name unique among the given names (changed in place).
  void GenerateNewLayerName(std::string& name) const;
  int GetFirstNamedLayer() const;
  int GetLastNamedLayer() const;
  void AllLayerExist(bool flag);
  void LayerExist(int layer, bool exists);
  void DeleteExistingLayers();
  void CopyExistingLayers(const NAMEDLAYERS& other);
  tLayerNameConflicts GetLayerNameConflicts() const;
  void ClearConflicts() { conflicts_.clear(); }
  // Empties the class-wide name table.
  void Clear();
  void ResetLayerNumberOffset() { layerOffset_ = 0; }
  int LayerNumberOffset() const { return layerOffset_; }
  // The class-wide table (layer number to given name).
  static const std::map<int, std::string>& Names();

  int identity(int level = 0) const override;
  const char* type_name() const override { return "namedlayers"; }
  int size() const override { return static_cast<int>(sizeof(NAMEDLAYERS)); }
  void debug_ent(FILE* fp) const override;
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason) const override;
  void fix_pointers(ENTITY* array[], SCAN_TYPE reason) override;
  int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
  static void add_method(const METHOD_ID& id, METHOD_FUNCTION fn);
  int lookup(bool create) const override;
  NAMEDLAYERS* make_copy() const override;

 protected:
  ~NAMEDLAYERS() override;

 private:
  int LayerNameExists(const std::string& name) const;
  bool Exists(int layer) const { return allLayersExist_ || existing_.count(layer) > 0; }

  std::map<int, int> conflicts_;  // existing layer -> loaded layer
  int layerOffset_ = 0;
  bool allLayersExist_ = true;
  std::set<int> existing_;
};

bool is_NAMEDLAYERS(const ENTITY* e);
std::ostream& operator<<(std::ostream& out, const NAMEDLAYERS& n);
std::ostream& operator<<(std::ostream& out, const NAMEDLAYERS* n);

// Plain layer functions of the store: each takes the store, asks it and
// gives it back.
extern "C" {
int GetLayerNumber(const char* name);
// A library-owned buffer valid until the next call.
const char* GetLayerName(int layer);
void SetLayerName(int layer, const char* name);
void ClearLayerNames();
int GetFirstLayer();
int GetLastLayer();
int GetFirstNamedLayer();
int GetLastNamedLayer();
void PrintLayerNames();
// The first empty layer from `start` up (0 when the first query fails).
int getFirstEmptyLayer(int start);
// The lowest layer from `first` to `last` that starts `run` empty layers;
// -1 when there is none.
int getFirstEmptyLayerExtended(int first, int run, int last);
}
tLayerNameConflicts GetLayerNamesConflicts();

#endif  // KORVEL_GEOM_LAYERS_H
