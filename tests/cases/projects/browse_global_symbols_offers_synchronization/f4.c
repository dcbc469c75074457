/* Fourth of five one-line functions, each a global symbol to browse. */
int f4(void) { return 4; }
