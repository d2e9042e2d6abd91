// SAT text through the modeller's restore (with the store's own classes
// registered), into a running store that has layer names of its own.  A
// restored list is saved and restored again: the second save must give the
// same records.  Layer names restored from the file must stay unique, and
// every name conflict must pair a layer named before the load with a loaded
// one.  Everything restored is deleted, so a leak shows.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "geom/geom_manager.h"
#include "geom/korvel_material_attrib.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/savres.h"

namespace {

std::string WithoutDate(const std::string& text) {
  const std::size_t a = text.find('\n');
  const std::size_t b = a == std::string::npos ? a : text.find('\n', a + 1);
  return b == std::string::npos ? text : text.substr(0, a) + text.substr(b);
}

// The store's layer names before each input.
void NamesBeforeTheLoad(GEOMETRY_MANAGER* gm) {
  gm->SetLayerNameEntity(nullptr);
  gm->SetLayerName(0, "Base");
  gm->ClearLayerNames();
  gm->SetLayerName(0, "Base");
  gm->SetLayerName(4, "Engine");
  gm->SetLayerName(5, "Layer 2");
  GEOMETRY_MANAGER::ClearFirstNewLayerCache();
}

void CheckLayerNames(const ENTITY_LIST& list) {
  std::set<std::string> seen;
  for (const auto& entry : NAMEDLAYERS::Names())
    if (!seen.insert(entry.second).second) std::abort();
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
    const auto* n = dynamic_cast<const NAMEDLAYERS*>(e);
    if (n == nullptr) continue;
    tLayerNameConflicts c = n->GetLayerNameConflicts();
    for (int i = 0; i < c.count; ++i)
      if (c.existingLayers[i] >= n->LayerNumberOffset() || c.loadedLayers[i] == c.existingLayers[i])
        std::abort();
    FreeLayerNameConflicts(c);
  }
}

// Everything the list reaches, so that owners above the top level go too.
void DeleteReached(ENTITY_LIST& list) {
  ENTITY_LIST all;
  for (ENTITY* e : reached_entities(list)) all.add(e);
  api_del_entity_list(all);
  list.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Keeps the store's classes registered.
  static const int registered = TRIANGLEMESH::type_number() + TRIANGLE::type_number() +
                                ATTRIB_KORVEL_MATERIAL::type_number() + NAMEDLAYERS::type_number();
  (void)registered;
  static GEOMETRY_MANAGER* const gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  NamesBeforeTheLoad(gm);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ENTITY_LIST list;
  if (!api_restore_entity_list_text(text, list).ok()) return 0;
  fuzz_floor::Reached();
  CheckLayerNames(list);
  std::string first;
  if (!api_save_entity_list_text(first, list).ok()) std::abort();
  // The saved names go back onto an empty table at layer 0, as saved.
  gm->ClearLayerNames();
  GEOMETRY_MANAGER::ClearFirstNewLayerCache();
  ENTITY_LIST again;
  if (!api_restore_entity_list_text(first, again).ok()) std::abort();
  CheckLayerNames(again);
  std::string second;
  if (!api_save_entity_list_text(second, again).ok()) std::abort();
  if (WithoutDate(first) != WithoutDate(second)) std::abort();
  DeleteReached(list);
  DeleteReached(again);
  return 0;
}
