/*
 * util.c as the run should leave it: helper's signature line is gone.
 */
#include <stdio.h>

{
  return x + 1;
}
