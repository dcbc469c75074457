/* One-line C function returning 1, a file for the folder-adding case. */
int alpha(void) { return 1; }
