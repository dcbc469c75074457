/* Second of five one-line functions, each a global symbol to browse. */
int f2(void) { return 2; }
