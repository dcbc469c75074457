/* Defines add with two named parameters, the symbol this insertion case uses. */
int add(int left, int right)
{
  return left + right;
}

