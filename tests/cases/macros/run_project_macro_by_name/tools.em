// Editing helpers of the project.

macro Shout()
{
    b = GetCurrentBuf()
    i = 0
    while i < GetBufLineCount(b) {
        PutBufLine(b, i, ToUpper(GetBufLine(b, i)) # Mark(i))
        i = i + 1
    }
}

macro Mark(n)
{
    if n == 0 return "!"
    return ""
}
