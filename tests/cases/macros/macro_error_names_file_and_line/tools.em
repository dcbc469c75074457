macro Split()
{
    b = GetCurrentBuf()
    half = GetBufLineCount(b) / 2
    each = 10 / (half - 1)
    PutBufLine(b, 0, "never")
}
