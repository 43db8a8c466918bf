/* The figure library of the stereogram saver: 23 depth figures and their titles.
   Exported with C linkage from libtizmo_32.so under exactly these names. */
#ifndef TIZMO_32_FIGURES_TIZMOMATH_H
#define TIZMO_32_FIGURES_TIZMOMATH_H

#if defined(TIZMO_32_BUILDING_LIBRARY)
#define TIZMO_EXPORT __attribute__((visibility("default")))
#else
#define TIZMO_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Copies "3.40" and its terminator (5 bytes) into buffer; returns buffer. */
TIZMO_EXPORT char* _GetLibVersion(char* buffer);
/* Creates a new title table and makes it current. */
TIZMO_EXPORT void _InitFigureTitles(void);
/* Releases the current title table, if any. */
TIZMO_EXPORT void _UnloadFigureTitles(void);
/* Always 23. */
TIZMO_EXPORT int _GetFigureCount(void);
/* Slot index (0..22) of the title, compared byte for byte; -1 when none matches
   (and when no table is loaded). */
TIZMO_EXPORT int _GetFigureIndex(const char* title);
/* Copies the title of slot index (0..22) like strncpy: zero-padded up to size bytes,
   no terminator when the title has size characters or more. Any other index, or no
   table loaded, gives "UNDEFINED" and its terminator (10 bytes). Returns buffer. */
TIZMO_EXPORT char* _GetFigureTitle(int index, char* buffer, int size);
/* Depth level of figure |figure| (1..23; anything else is the flat plane) at (x, y),
   measured from the centre (centreX, centreY), rotated by rotation degrees. */
TIZMO_EXPORT int _GetFigureLevel(int x, int y, int centreX, int centreY, int rotation, int figure);

#ifdef __cplusplus
}
#endif

#endif
