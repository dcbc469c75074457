// Reports on the project into the current buffer: a file saved and synchronized in, the
// references of one function, and an old project deleted.

macro Report()
{
    out = GetCurrentBuf()
    p = GetCurrentProj()
    AppendBufLine(out, "files " # GetProjFileCount(p) # ", symbols " # GetProjSymCount(p))
    g = NewBuf("new")
    PutBufLine(g, 0, "int gamma(void) { return alpha(0); }")
    SaveBufAs(g, GetProjDir(p) # "/src/gamma.c")
    CloseBuf(g)
    SyncProjEx(p, 1, 0, 1)
    AppendBufLine(out, "files " # GetProjFileCount(p) # ", symbols " # GetProjSymCount(p))
    refs = NewBuf("refs")
    SearchForRefs(refs, "alpha", 0)
    n = GetBufLineCount(refs)
    i = 0
    while i < n {
        AppendBufLine(out, GetBufLine(refs, i))
        i = i + 1
    }
    SaveBuf(out)
    DeleteProj("OLD")
    OpenProj("OLD")
}
