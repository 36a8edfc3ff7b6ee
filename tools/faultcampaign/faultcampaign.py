#!/usr/bin/env python3
"""Fault campaign: do the tests notice what a user would notice?

Applies one single-line fault at a time from a faults file, builds the test programs that the
fault's labels need (incrementally, in an existing build folder), runs those tests, restores the
source file and reports, per fault, whether a test failed ("caught") and which.

    python3 tools/faultcampaign/faultcampaign.py [--build-dir build] [--faults FILE]
                                                  [--only ID,ID] [--ignore REGEX] [--report FILE]

The source file is always restored: after each fault, on a failed build, and on Ctrl-C or
SIGTERM. The build folder must be configured already (release, tests on, as scripts/test.sh).
--ignore REGEX additionally reports what the campaign would have found without the tests whose
names match (for a before/after comparison when tests were added). Runs by hand; not part of CI.
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_FAULTS = Path(__file__).resolve().parent / "faults.txt"

# Every label of the release stage except the Standalone's (its window checks need a virtual
# display and are slow): a fault runs those only when it names the label.
RELEASE_LABELS = ["platform", "resources", "dsp", "tuning", "bank", "voice", "reverb", "room", "presets",
                  "processor", "render", "editor", "editor_art", "loudness", "host", "lv2"]
# Labels whose tests are scripts rather than a test_<label> program.
SCRIPT_LABELS = ("tools", "packaging")
# What a label's tests need built beyond test_<label>.
EXTRA_TARGETS = {"render": ["dolm-render"], "host": ["Dolm_VST3"], "lv2": ["Dolm_LV2"],
                 "standalone": ["Dolm_Standalone"]}
# Sources compiled into the Standalone application only through its own target: a fault there is
# built into it whatever the labels say, so that it is never left uncompiled.
STANDALONE_SOURCES = ("src/standalone/", "src/plugin/")


class Fault:
    def __init__(self, ident):
        self.ident = ident
        self.file = None
        self.edits = []  # (find, replace) pairs, applied in order
        self.notice = ""
        self.labels = []
        self.tests = None  # ctest -R regex, optional

    def check(self):
        if self.file is None or not self.edits or any(r is None for _, r in self.edits):
            raise ValueError(f"fault {self.ident}: needs a file and find/replace pairs")
        if all(f == r for f, r in self.edits):
            raise ValueError(f"fault {self.ident}: the replacement changes nothing")


def parse_faults(path):
    """Blocks of 'key: value' lines, each opened by '[id]'; '#' starts a comment line.
    Keys: file, find (text on one line, exactly once in the file), replace, notice,
    (a fault that moves code, an order fault, gives several find/replace pairs),
    labels (space separated ctest labels; default all release labels), tests (ctest -R)."""
    faults, current = [], None
    for number, raw in enumerate(Path(path).read_text().splitlines(), 1):
        line = raw.rstrip()
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        m = re.fullmatch(r"\[([\w.-]+)\]", line.strip())
        if m:
            current = Fault(m.group(1))
            faults.append(current)
            continue
        m = re.fullmatch(r"\s*(file|find|replace|notice|labels|tests):\s?(.*)", line)
        if not m or current is None:
            raise ValueError(f"{path}:{number}: cannot read '{line}'")
        key, value = m.group(1), m.group(2)
        if key in ("find", "replace"):
            value = value.replace("\\n", "\n")  # a fault may span lines: '\n' in the text
        if key == "labels":
            current.labels = value.split()
        elif key == "find":
            current.edits.append([value, None])
        elif key == "replace":
            if not current.edits or current.edits[-1][1] is not None:
                raise ValueError(f"{path}:{number}: 'replace' without its 'find'")
            current.edits[-1][1] = value
        elif key == "notice" and current.notice:
            current.notice += " " + value
        else:
            setattr(current, key, value)
    for f in faults:
        f.check()
    ids = [f.ident for f in faults]
    if len(ids) != len(set(ids)):
        raise ValueError("fault ids must be unique")
    return faults


class Restorer:
    """Holds the original bytes of the file under test; puts them back exactly once."""

    def __init__(self):
        self.path, self.original = None, None

    def apply(self, path, original, faulty):
        self.path, self.original = path, original
        path.write_bytes(faulty)

    def restore(self):
        if self.path is not None:
            self.path.write_bytes(self.original)
            self.path, self.original = None, None


def run(cmd, log, timeout):
    with open(log, "ab") as out:
        out.write(("\n$ " + " ".join(cmd) + "\n").encode())
        out.flush()
        p = subprocess.run(cmd, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode


def failed_tests(log_text):
    """Names from ctest's 'The following tests FAILED:' list."""
    names, inside = [], False
    for line in log_text.splitlines():
        if "The following tests FAILED:" in line:
            inside = True
            continue
        if inside:
            m = re.match(r"\s*\d+\s+-\s+(\S+)", line)
            if m:
                names.append(m.group(1))
            elif line.strip() and not line.startswith("\t"):
                inside = False
    return names


def build_targets(fault):
    """What to build before the fault's tests run: each label's test program and what its tests
    need, and the Standalone application for a fault in its own code."""
    targets = []
    for label in fault.labels or RELEASE_LABELS:
        if label not in SCRIPT_LABELS:
            targets.append(f"test_{label}")
        targets += EXTRA_TARGETS.get(label, [])
    if fault.file.startswith(STANDALONE_SOURCES) and "Dolm_Standalone" not in targets:
        targets.append("Dolm_Standalone")
    return targets


def ctest_command(fault, build_dir, jobs, timeout):
    """The ctest call that runs the fault's tests: its labels (the Standalone's slow window checks
    only when it names their label), narrowed by its `tests` pattern."""
    labels = fault.labels or RELEASE_LABELS
    cmd = ["ctest", "--test-dir", str(build_dir), f"-j{jobs}", "--timeout", str(timeout),
           "--no-tests=error", "-L", "^(" + "|".join(labels) + ")$"]
    if "standalone" not in labels:
        cmd += ["-LE", "standalone"]
    if fault.tests:
        cmd += ["-R", fault.tests]
    return cmd


def campaign_errors(faults, results):
    """The faults whose run proved nothing (no test ran, no build, a pattern not found once)."""
    return [f.ident for f in faults if results.get(f.ident, {}).get("result") in ("no tests", "build failed", "pattern")]


def ran_no_tests(log_text):
    """ctest found nothing to run (it then fails with --no-tests=error)."""
    return "No tests were found" in log_text or re.search(r"\b0 tests failed out of 0\b", log_text) is not None


def try_fault(fault, args, restorer, log):
    path = ROOT / fault.file
    original = path.read_bytes()
    text = original.decode()
    for find, replace in fault.edits:
        count = text.count(find)
        if count != 1:
            return {"result": "pattern", "detail": f"'{find}' occurs {count} times in {fault.file}"}
        text = text.replace(find, replace)

    targets = build_targets(fault)
    if args.check:
        return {"result": "pattern ok"}
    args.built.update(targets)
    restorer.apply(path, original, text.encode())
    try:
        began = time.monotonic()
        if targets and run(["cmake", "--build", args.build_dir, f"-j{args.jobs}", "--target", *targets], log, 3600) != 0:
            return {"result": "build failed", "detail": "the fault does not compile", "seconds": time.monotonic() - began}
        built = time.monotonic()
        mark = Path(log).stat().st_size
        code = run(ctest_command(fault, args.build_dir, args.jobs, args.timeout), log, 3600)
        with open(log, "rb") as f:
            f.seek(mark)
            output = f.read().decode(errors="replace")
        seconds = {"build_seconds": round(built - began), "test_seconds": round(time.monotonic() - built)}
        if ran_no_tests(output):
            # A run that tested nothing proves nothing: an error of the campaign, never "caught".
            return {"result": "no tests", "detail": "no test matched the fault's labels and tests", **seconds}
        return {"result": "caught" if code != 0 else "not caught", "failed": failed_tests(output), **seconds}
    finally:
        restorer.restore()


def summarise(faults, results, ignore):
    def caught(r, pattern):
        if r["result"] != "caught":
            return False
        names = r.get("failed", [])
        if pattern is None:
            return True
        # A failing run without names (a crash before the list) counts only without --ignore.
        return any(not re.search(pattern, n) for n in names)

    lines = ["| fault | result | failing tests | what a user would notice |", "|---|---|---|---|"]
    for f in faults:
        r = results.get(f.ident)
        if r is None:
            continue
        failed = r.get("failed", [])
        shown = ", ".join(failed[:3]) + (f" (+{len(failed) - 3})" if len(failed) > 3 else "")
        result = r["result"]
        if ignore and result == "caught" and not caught(r, ignore):
            result = "caught (only by ignored)"
        lines.append(f"| {f.ident} | {result} | {shown or r.get('detail', '')} | {f.notice} |")

    counted = [f.ident for f in faults if f.ident in results and results[f.ident]["result"] in ("caught", "not caught")]
    total = len(counted)
    n_all = sum(caught(results[i], None) for i in counted)
    lines.append("")
    lines.append(f"caught {n_all} of {total} ({100.0 * n_all / max(total, 1):.0f} %)")
    if ignore:
        n_old = sum(caught(results[i], ignore) for i in counted)
        lines.append(f"without the tests matching '{ignore}': caught {n_old} of {total} ({100.0 * n_old / max(total, 1):.0f} %)")
    others = [i for i in results if results[i]["result"] not in ("caught", "not caught")]
    for i in others:
        lines.append(f"not counted: {i} ({results[i]['result']}: {results[i].get('detail', '')})")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--faults", default=str(DEFAULT_FAULTS))
    parser.add_argument("--only", help="comma-separated fault ids")
    parser.add_argument("--ignore", help="also report without the tests matching this regex")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=int, default=600, help="per test, seconds")
    parser.add_argument("--results", default=None, help="JSON file of results (read and extended; default <build>/faultcampaign.json)")
    parser.add_argument("--report", help="also write the markdown report here")
    parser.add_argument("--summarise", action="store_true", help="only report the stored results")
    parser.add_argument("--check", action="store_true", help="only check that every fault's text is found once")
    args = parser.parse_args()
    args.built = set()

    faults = parse_faults(args.faults)
    if args.only:
        wanted = set(args.only.split(","))
        unknown = wanted - {f.ident for f in faults}
        if unknown:
            sys.exit(f"unknown fault ids: {', '.join(sorted(unknown))}")
        faults = [f for f in faults if f.ident in wanted]

    build_dir = ROOT / args.build_dir
    results_path = Path(args.results) if args.results else build_dir / "faultcampaign.json"
    results = json.loads(results_path.read_text()) if results_path.exists() else {}

    if args.check:
        bad = 0
        for fault in faults:
            r = try_fault(fault, args, Restorer(), None)
            if r["result"] != "pattern ok":
                bad += 1
                print(f"{fault.ident}: {r['detail']}")
        print(f"{len(faults)} faults, {bad} with a bad pattern")
        sys.exit(1 if bad else 0)

    if not args.summarise:
        if not (build_dir / "CMakeCache.txt").exists():
            sys.exit(f"{build_dir} is not configured")
        # The files the faults edit must be as committed: a fault applied to work in progress
        # measures neither.
        files = sorted({f.file for f in faults})
        dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no", "--", *files], cwd=ROOT,
                               capture_output=True, text=True).stdout.strip()
        if dirty:
            sys.exit("files the faults edit have uncommitted changes; commit or stash them first:\n" + dirty)

        restorer = Restorer()

        def stop(signum, _frame):
            restorer.restore()
            sys.exit(f"stopped by signal {signum}; the tree is restored")

        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        log = build_dir / "faultcampaign.log"
        for i, fault in enumerate(faults, 1):
            print(f"[{i}/{len(faults)}] {fault.ident} ({fault.file}) ...", end=" ", flush=True)
            try:
                r = try_fault(fault, args, restorer, log)
            finally:
                restorer.restore()
            results[fault.ident] = r
            results_path.write_text(json.dumps(results, indent=1))
            failed = r.get("failed", [])
            print(r["result"] + (f": {failed[0]}" if failed else "") +
                  (f" ({r.get('build_seconds', 0)} s build, {r.get('test_seconds', 0)} s tests)" if "build_seconds" in r else ""),
                  flush=True)

        # The last fault's programs are still in the build folder: build them again from the
        # restored tree, so that the folder matches the sources.
        if args.built:
            print("rebuilding from the restored tree ...", flush=True)
            run(["cmake", "--build", args.build_dir, f"-j{args.jobs}", "--target", *sorted(args.built)], log, 3600)

    report = summarise(faults, results, args.ignore)
    print("\n" + report)
    if args.report:
        Path(args.report).write_text(report + "\n")
    errors = campaign_errors(faults, results)
    if errors:
        sys.exit("campaign errors (fix the faults file): " + ", ".join(errors))


if __name__ == "__main__":
    main()
