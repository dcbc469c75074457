/* Declares helper without defining it here, and main calls it once. */
int helper(int x);

int main(void)
{
  return helper(1);
}
