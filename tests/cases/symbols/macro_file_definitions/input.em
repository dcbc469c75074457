/* Small helpers for everyday editing. */

macro InsertDate()
{
    b = GetCurrentBuf()
    ln = GetBufLnCur(b)
    InsBufLine(b, ln, "Date: " # GetEnv("TODAY"))
}

// Comments out the current line.
macro CommentLine()
{
    b = GetCurrentBuf()
    ln = GetBufLnCur(b)
    PutBufLine(b, ln, "// " # GetBufLine(b, ln))
}

MACRO Repeat(text, count)
{
    s = ""
    while (count > 0) {
        s = s # text
        count = count - 1
    }
    return s
}
