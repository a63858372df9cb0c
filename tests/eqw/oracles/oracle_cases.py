"""The case-file loop the equation writer's oracle scripts share."""


def run_cases(path, check, require_cases=True):
    """check(fields) -> None when the line holds, else why not. Prints the failing lines (at most
    20) and a summary; answers the exit code: 1 when a case fails (or, with require_cases, when
    the file holds none)."""
    failures = []
    count = 0
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            count += 1
            why = check(fields)
            if why:
                failures.append(line.rstrip()[:200] + '  <- ' + why)
    return report(failures, count, require_cases)


def report(failures, count, require_cases=True):
    for line in failures[:20]:
        print(line)
    print(f'{count} cases, {len(failures)} failures')
    return 1 if failures or (require_cases and count == 0) else 0
