#!/usr/bin/env python3
"""Names the GoogleTest tests that failed, were skipped or never ended in a
CTest run (usage: test_outcomes.py BUILD_FOLDER).

Each CTest entry runs a whole suite in one process, so CTest's own summary
names suites; this reads the output CTest kept (Testing/Temporary/LastTest.log)
and names the tests inside them. A test that started but printed no result
ended its process: a crash, a sanitizer report or the entry's timeout."""
import pathlib
import re
import sys

RESULT = re.compile(r"^\[ +(RUN|OK|FAILED|SKIPPED) +\] ([^\s,]+\.[^\s,]+)(?:,| \(|$)", re.M)
ENTRY = re.compile(r'^[0-9]+/[0-9]+ Test: (.+)$', re.M)


def outcomes(log):
    """Yields (ctest entry, test, outcome) for the tests that did not pass."""
    starts = list(ENTRY.finditer(log))
    for i, start in enumerate(starts):
        end = starts[i + 1].start() if i + 1 < len(starts) else len(log)
        running = None
        for mark, test in RESULT.findall(log[start.end():end]):
            if mark == "RUN":
                running = test
                continue
            if mark in ("FAILED", "SKIPPED") and test == running:
                yield start.group(1), test, mark.lower()
            running = None
        if running:
            yield start.group(1), running, "did not end"


def main():
    log_path = pathlib.Path(sys.argv[1]) / "Testing" / "Temporary" / "LastTest.log"
    if not log_path.exists():
        return 0
    log = log_path.read_text(errors="replace")
    found = list(outcomes(log))
    for entry, test, outcome in found:
        print(f"{outcome:>12}  {test}  (in {entry})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
