/* One function and one macro: two global symbols for the case. */
int alpha(void) { return 1; }
#define BETA 2
