/* foo.c as the run should leave it: only "two" and "four" remain. */
two
four
