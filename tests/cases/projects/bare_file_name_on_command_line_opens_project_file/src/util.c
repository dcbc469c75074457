/*
 * util.c before the run: an include and helper returning x plus one.
 */
#include <stdio.h>

int helper(int x)
{
  return x + 1;
}
