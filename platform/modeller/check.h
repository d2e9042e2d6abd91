// Entity checks and the modeller's integer options.
//
// The functions (checks): `api_set_int_option`/`get_int_option`
// ("check_level", 10 to 70, default 20); `api_set_str_option`/`get_str_option`
// ("iges_dbt_file"); `api_check_entity` (links of faces, loops, coedges and
// edges, closed rings on shared vertices, from level 30 also vertices on their
// curves and coedge starts on their edges; one line per finding, then "<n>
// problem(s) found in <kind>").
#ifndef KORVEL_PLATFORM_MODELLER_CHECK_H
#define KORVEL_PLATFORM_MODELLER_CHECK_H

#include <cstdio>

#include "platform/modeller/kinds.h"

// Integer options by name; the one known option is "check_level" (10 to 70,
// default 20).  Unknown names and values out of range: API_FAILED, nothing
// changed.
outcome api_set_int_option(const char* name, int value);
int get_int_option(const char* name);
// String options by name; the one known option is "iges_dbt_file" (the
// default option file of the IGES translator, empty by default).  Unknown
// names: API_FAILED, nothing changed.
outcome api_set_str_option(const char* name, const char* value);
// The value, or null for an unknown name.
const char* get_str_option(const char* name);

// Checks the entity's own links and geometry and writes its findings, one
// line each ("<kind>: <finding>"), then "<n> problem(s) found in <kind>",
// to the stream.  Levels of 30 and above also check that edge ends lie on
// their curves and boundary curves on their surfaces.  NULL_ENTITY for a
// null entity (nothing written).
outcome api_check_entity(const ENTITY* entity, FILE* out = stdout);

#endif  // KORVEL_PLATFORM_MODELLER_CHECK_H
