/* A small C file with the usual shapes. */
#include <stdio.h>
#define BUF_SIZE 128
#define MIN(a, b) ((a) < (b) ? (a) : (b))

struct point {
	int x, y;
};

typedef struct {
	char name[16];
} record_t;

enum color { RED, GREEN = 2, BLUE };

static const char *names[] = { "a", "b", NULL };
unsigned long counter, *cursor;

static int helper(int v);

/* Definition with its opening brace on the next line. */
static int helper(int v)
{
	if (v > 0) {
		return v;
	}
	return -v;
}

int main(int argc, char **argv)
{
#ifdef EXTRA
	if (argc > 1) {
#else
	if (argc > 2) {
#endif
		printf("%d\n", helper(argc));
	}
	return 0;
}

void (*callback)(int);
