# Sorts (key, a, b) triples as the data editor's sort must order them: by key, ascending or
# descending (argument "asc" or "desc"); equal keys are put in the order of the whole triple so
# that the caller can compare runs of equal keys as sets. One triple a line in, the same out.
import sys

rows = [tuple(int(v) for v in line.split()) for line in open(sys.argv[1]) if line.strip()]
desc = sys.argv[2] == "desc"
for t in sorted(rows, key=lambda t: (-t[0] if desc else t[0], t)):
    print(*t)
