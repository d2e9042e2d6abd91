/* User-model files: import into a manikin, export of a manikin, the
 * vision-field parameters kept for outside callers, and the flare angle of a
 * visual acuity.  None of them throws. */
#ifndef KORVEL_MISC_PALOMIR_PALOMIR_FUNCTIONS_H
#define KORVEL_MISC_PALOMIR_PALOMIR_FUNCTIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Creates or adjusts a manikin from the file; withJointLimits applies the
 * motor section, withVision reads the vision section (its mean acuity into
 * *acuity when that is not null).  0 with *manikinId; 3 unreadable or
 * incomplete file; 4 no gender in the file; 5 no manikin made. */
int importPalomirUserModelFile(const char* fileName, int withJointLimits, int withVision,
                               double* acuity, long* manikinId);
/* Writes the manikin into the file (from the template when the file does
 * not exist); 0, or 1 on any failure (the file is then as it was). */
int exportPalomirUserModelFile(long manikinId, const char* fileName);

/* For outside callers: 0; 3 null argument; 4 no such file; 5 unreadable or
 * incomplete file, or no manikin made; 6 no gender in the file.  A vision
 * import sets the flare angle of the vision-field parameters. */
int PALOMIR_CreateManikinFromPalomirUserModelFile(const char* fileName, int withJointLimits,
                                                  int withVision, long* manikinId);
/* Copies the nine vision-field parameters (flare angle, then four pairs of
 * lower and upper angles); 3 for null. */
int PALOMIR_GetVisionFieldParameters(double* parameters);

/* The flare angle in degrees of a visual acuity relative to the maximum
 * acuity; -1 outside 0.1 <= visus <= maxVisus <= 2. */
double calcFlareAngle(double visus, double maxVisus);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_PALOMIR_PALOMIR_FUNCTIONS_H */
