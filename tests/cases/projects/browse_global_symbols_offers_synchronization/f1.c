/* One of five one-line functions giving the browser global symbols. */
int f1(void) { return 1; }
