/* The plain records that KVS_ functions take or fill.  Fields that hold a
 * constant of the flat interface are long, whatever C type names their
 * family. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RECORDS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RECORDS_H

#include "ngkernel/flat_interface/kvs_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What manikin KVS_CreateManikin makes. */
typedef struct tManDefinition {
  long gender; /* GENDER_ */
  long model;  /* MODEL_; only MODEL_M0597 is built */
} tManDefinition;

/* How KVS_CreateManikin sets the new manikin's body measures. */
typedef struct tManCreationParams {
  long mode; /* MDT_TYPOLOGY or MDT_FILE */
  union {
    long typologyHeight;      /* MDT_TYPOLOGY: TH_ */
    const char* bodyMeasFile; /* MDT_FILE: path of a body-measure data set */
  } height;
  long typologyCorpulence; /* TC_ */
  long typologyProportion; /* TP_ */
  long ageGroup;           /* AGE_; AGE_CHILD for (and only for) a child */
  long nation;             /* NATION_ */
  long childAge;           /* a child's age in months */
  long accelerationYear;   /* within the nation's acceleration range */
} tManCreationParams;

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_RECORDS_H */
