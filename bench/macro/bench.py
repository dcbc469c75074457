# The three programs of bench/macro_vs_peers.sh in Python.
import sys

which = sys.argv[1]
if which == "count":
    i = 0
    total = 0
    while i < 10000000:
        total = (total + (i * 3) // 2 - i) & 0xFFFFFFFF
        i += 1
    print("count", total)
elif which == "lines":
    found = 0
    with open("data.txt") as f:
        for line in f:
            if "needle" in line:
                found += 1
    print("lines", found)
else:
    total = 0
    for n in range(20000):
        s = ""
        for i in range(100):
            s = s + "ab"
            if len(s) > 255:
                s = s[:255]
        total += len(s)
    print("chars", total)
