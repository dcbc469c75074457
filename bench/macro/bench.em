// The three programs of bench/macro_vs_peers.sh, as editor macros.

macro CountLoop()
{
    i = 0
    sum = 0
    while i < 10000000 {
        sum = sum + i * 3 / 2 - i
        i = i + 1
    }
    MSG("count " # sum)
}

macro CountLines()
{
    b = OPENBUF("data.txt")
    n = GETBUFLINECOUNT(b)
    ln = 0
    found = 0
    while ln < n {
        r = SEARCHINBUF(b, "needle", ln, 0, 1, 0, 1)
        if r == "" break
        found = found + 1
        ln = r.lnFirst + 1
    }
    MSG("lines " # found)
}

macro BuildStrings()
{
    n = 0
    total = 0
    while n < 20000 {
        s = ""
        i = 0
        while i < 100 {
            s = s # "ab"
            i = i + 1
        }
        total = total + STRLEN(s)
        n = n + 1
    }
    MSG("chars " # total)
}
