// Editing helpers of the project.

macro Shout()
{
    b = GetCurrentBuf()
    i = 0
    while i < GetBufLineCount(b) {
        PutBufLine(b, i, ToUpper(GetBufLine(b, i)) # Exclaim(i))
        i = i + 1
    }
}

macro Exclaim(n)
{
    if n == 0 return "!"
    return ""
}
