/* Fifth of five one-line functions, each a global symbol to browse. */
int f5(void) { return 5; }
