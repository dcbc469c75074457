/* A global count, used twice in main: three occurrences for replace-all. */
int count;
int main(void) { return count + count; }
