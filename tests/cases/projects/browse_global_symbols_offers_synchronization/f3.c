/* Third of five one-line functions, each a global symbol to browse. */
int f3(void) { return 3; }
