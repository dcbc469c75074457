/* Declares alpha and defines beta as alpha(2) * alpha(3), 12 here. */
int alpha(int x);

int beta(void)
{
    return alpha(2) * alpha(3);
}
