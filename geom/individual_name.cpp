/*
 * Sets, reads and removes an object's second name, taking a store reference with Exemplar for one
 * call and giving it back with Lose.
 */
#include "geom/individual_name.h"

#include <string>

#include "base/str.h"
#include "geom/geom_manager.h"

long KGS_SetIndividualName(unsigned long identifier, const char* name) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  // A null name acts as an empty one.
  const bool done = gm->SetIndividualName(identifier, name != nullptr ? name : "");
  gm->Lose();
  return done ? 0 : 1;
}

long KGS_GetIndividualName(unsigned long identifier, char** name) {
  if (name == nullptr) return 1;
  *name = nullptr;
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  std::string value;
  const bool has = gm->GetIndividualName(identifier, value);
  // value is a local string, so the store can go before the caller's copy is made.
  gm->Lose();
  if (!has) return 1;
  *name = StrNewF2(value.c_str(), "individual_name", __LINE__);
  return *name != nullptr ? 0 : 1;
}

long KGS_RemoveIndividualName(unsigned long identifier) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  const bool done = gm->RemoveIndividualName(identifier);
  gm->Lose();
  return done ? 0 : 1;
}
