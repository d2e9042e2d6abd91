// The creation parameters of a manikin of the typology's middle classes.
#ifndef KORVEL_APP_CORE_TYPOLOGY_H
#define KORVEL_APP_CORE_TYPOLOGY_H

#include "ngkernel/flat_interface/kvs.h"

// Medium body height, waist and torso of the gender's age group (a child
// of ten years), of the nation in the acceleration year.
tManCreationParams KV_MediumTypology(long gender, long nation, long year);

#endif  // KORVEL_APP_CORE_TYPOLOGY_H
