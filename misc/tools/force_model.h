/* The force model: the maximum acceptable hand force (N) or hand moment
 * (N m) that a worker can exert in the manikin's current posture, from
 * force tables over six hand heights, three shoulder, three elbow and three
 * forearm-rotation classes and six force directions (two moment senses),
 * corrected for the arm's weight, sex, fitness, age and the duration or
 * frequency of the job.
 *
 * The tables are read from %KORVEL_RT%/data/forcemodel/ (T1.csv, T2.csv)
 * when the model is initialised.  The body proportions come from the
 * manikin in the installation's reference posture, the current posture from
 * the manikin as it stands (both as the posture snapshots give them).
 *
 * The model keeps its work data process-wide: one computation at a time,
 * one thread.  Results are 0 or message numbers of the user interface. */
#ifndef KORVEL_MISC_TOOLS_FORCE_MODEL_H
#define KORVEL_MISC_TOOLS_FORCE_MODEL_H

#ifdef __cplusplus
extern "C" {
#endif

#define KRAFT_ERR_HAND 23          /* hand neither 0 (left) nor 1 (right) */
#define KRAFT_ERR_BODY_DATA 55     /* body data or tables unreadable */
#define KRAFT_ERR_COMPLEXITY 210   /* repeated job of a complexity other than 1 or 2 */
#define KRAFT_ERR_AGE 368          /* age outside 20..60 */
#define KRAFT_ERR_FREQUENCY 369    /* repeated job: frequency outside 10..25000 */
#define KRAFT_ERR_DURATION 370     /* repeated job: duration outside 1..480 minutes */
#define KRAFT_ERR_HOLDING_TIME 376 /* static job: holding time outside 0.1..10 or above v */

#define KRAFT_TYPE_FORCE 1
#define KRAFT_TYPE_MOMENT 2
#define KRAFT_JOB_STATIC 1

typedef struct tKraftErgebnis {
  long type;            /* 1 force, 2 moment (as given) */
  double acceptable;    /* maximum acceptable force (N) or moment (N m) */
  double capacity;      /* static capacity B + C */
  double sexFactor;     /* 1.0 men, 0.65 women */
  double fitnessFactor; /* 0.8, 0.9, 1.0, 1.2, 1.4 for fitness -2..2 */
  double timeFactor;    /* D, from duration, frequency or holding time */
  double armTerm;       /* C, the arm-weight term (static force jobs only) */
} tKraftErgebnis;

/* Stores the manikin, reads its reference body data and the tables; 0, or
 * 55 when either cannot be read. */
int InitialisiereKraftmodul(long manikin);

/* One result for the manikin's current posture.  sex 0 man, 1 woman; age in
 * years; fitness -2..2 (clamped); hand 1 right, 0 left; gravity and force
 * directions in world coordinates (need not be unit; the force direction is
 * ignored for moments, whose sense is moment_sense 0 or 1); job_mode 1 a
 * static holding job (v the job's duration, w the holding time, both in
 * minutes), otherwise a repeated job (v duration in minutes, w frequency);
 * complexity 1 or 2 (repeated jobs).  0 or a KRAFT_ERR_ code; 55 also when
 * the model was not initialised for this manikin.  The record's type is
 * always set, its other fields are 0 unless the computation succeeds. */
int BerechneKraft(long manikin, int sex, double age, int fitness, int hand, const double* gravity,
                  long type, const double* force_direction, int moment_sense, int job_mode,
                  double v, double w, int complexity, tKraftErgebnis* result);

#ifdef __cplusplus
}
#endif

#endif
