/* Defines alpha, which returns its argument plus one; beta.c calls it. */
int alpha(int x)
{
    return x + 1;
}
