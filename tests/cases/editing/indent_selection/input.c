/* Unindented one-function C input for the selection-indenting case. */
int f(void)
{
return 0;
}
