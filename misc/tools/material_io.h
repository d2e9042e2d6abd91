/* Material files of external figures: the surface materials of objects
 * attached to a manikin, in a subset of the Wavefront material format (MTL).
 *
 * Statements: "newmtl" name, "Ka"/"Kd"/"Ks" three colour components, "Ns"
 * shininess, "d" opacity, "map_Kd" texture file.  The reader also takes
 * "Tr" into the opacity (unconverted) and "map_Ka" as the texture; every
 * other statement ("illum", comments) is skipped to the end of its line. */
#ifndef KORVEL_MISC_TOOLS_MATERIAL_IO_H
#define KORVEL_MISC_TOOLS_MATERIAL_IO_H

#ifdef __cplusplus
extern "C" {
#endif

/* One material.  Records handed out by the reader and their strings are
 * allocated with the base library's tracked allocator (MemAllocF2); the
 * caller frees them (MIO_FreePoserMaterials does it all). */
typedef struct tMaterial {
  char* name;
  double ambient[3]; /* r, g, b */
  double diffuse[3];
  double specular[3];
  double shininess;
  double opacity;
  char* texture; /* full file name, or null */
} tMaterial;

/* Writes `count` materials in array order: "newmtl", "Ns" (only when not
 * negative), "d" (only when not negative), "Ka", "Kd", "Ks" and "map_Kd"
 * (only with a texture), numbers with six significant digits, lines ending
 * in a line feed.  The file is written beside and renamed, so a failure
 * leaves the previous file.  0; 1 when the file cannot be written (also for
 * a null path, a negative count or a null array with materials). */
long MIO_WritePoserMaterials(const char* path, int count, const tMaterial* materials);

/* Reads a material file word by word.  New records start with the defaults
 * (black colours, shininess 0, opacity 1, no texture).  A texture name is
 * the rest of its line (at most 99 characters, blanks trimmed) relative to
 * the directory of the material file (an absolute name stays as it is).
 * Statements before the first "newmtl" are skipped to the end of their
 * line.  On success: 0, *count and *materials a new array of *count
 * pointers to new records in file order (null for none).  Otherwise nothing
 * is handed over (*count 0, *materials null): 1 the file cannot be opened
 * (or a null argument); 2 a number or name is missing or malformed; 3 no
 * memory; 4 a texture file cannot be opened for reading. */
long MIO_ReadPoserMaterials(const char* path, int* count, tMaterial*** materials);

/* Frees `count` records of an array made by the reader, their strings and
 * the array, and sets *materials to null.  Null entries are skipped. */
void MIO_FreePoserMaterials(int count, tMaterial*** materials);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_TOOLS_MATERIAL_IO_H */
