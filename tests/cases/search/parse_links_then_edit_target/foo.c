/* Four one-word lines; the links case edits this file to two of them. */
one
two
three
four
