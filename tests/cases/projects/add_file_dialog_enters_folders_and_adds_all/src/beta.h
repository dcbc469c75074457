/* Header declaring a one-field struct, the second file to add. */
struct beta { int b; };
