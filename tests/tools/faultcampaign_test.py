"""The fault campaign's own verdicts: what it builds and runs for a fault, and when a run proves
nothing. Run by ctest (label "tools") as: python3 -m unittest faultcampaign_test"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "faultcampaign"))
import faultcampaign as fc  # noqa: E402


def fault(file, labels=(), tests=None):
    f = fc.Fault("f")
    f.file, f.labels, f.tests = file, list(labels), tests
    return f


class BuildTargets(unittest.TestCase):
    def test_each_label_builds_its_program_and_what_its_tests_need(self):
        self.assertEqual(fc.build_targets(fault("src/voice/X.cpp", ["voice", "render"])),
                         ["test_voice", "test_render", "dolm-render"])
        self.assertEqual(fc.build_targets(fault("tools/faultcampaign/faultcampaign.py", ["tools"])), [])

    def test_the_standalone_is_built_for_a_fault_in_its_own_code(self):
        for path in ("src/standalone/KeyboardStrip.cpp", "src/plugin/StandaloneApp.cpp"):
            with self.subTest(path=path):
                self.assertIn("Dolm_Standalone", fc.build_targets(fault(path, ["editor"])))
        self.assertEqual(fc.build_targets(fault("src/standalone/KeyboardStrip.cpp", ["standalone"])).count("Dolm_Standalone"), 1)
        self.assertNotIn("Dolm_Standalone", fc.build_targets(fault("src/editor/X.cpp", ["editor"])))

    def test_without_labels_every_release_suite_is_built(self):
        targets = fc.build_targets(fault("src/dsp/X.cpp"))
        for label in ("tuning", "loudness", "processor", "editor"):
            self.assertIn(f"test_{label}", targets)


class CtestCommand(unittest.TestCase):
    def test_the_standalone_window_checks_run_only_when_named(self):
        named = fc.ctest_command(fault("src/standalone/X.cpp", ["standalone"]), "build", 2, 600)
        self.assertIn("^(standalone)$", named)
        self.assertNotIn("-LE", named)
        other = fc.ctest_command(fault("src/editor/X.cpp", ["editor"], "Widget"), "build", 2, 600)
        self.assertEqual(other[other.index("-LE") + 1], "standalone")
        self.assertEqual(other[other.index("-R") + 1], "Widget")
        self.assertIn("--no-tests=error", other)


class Verdicts(unittest.TestCase):
    def test_a_run_that_tested_nothing_is_recognised(self):
        self.assertTrue(fc.ran_no_tests("Test project /b\nNo tests were found!!!\n"))
        self.assertFalse(fc.ran_no_tests("100% tests passed, 0 tests failed out of 12\n"))
        self.assertFalse(fc.ran_no_tests("95% tests passed, 1 tests failed out of 20\n"))

    def test_runs_that_prove_nothing_are_campaign_errors(self):
        faults = [fc.Fault(i) for i in ("a", "b", "c", "d", "e")]
        results = {"a": {"result": "caught"}, "b": {"result": "no tests"}, "c": {"result": "not caught"},
                   "d": {"result": "build failed"}, "e": {"result": "pattern"}}
        self.assertEqual(fc.campaign_errors(faults, results), ["b", "d", "e"])

    def test_no_tests_is_never_counted_as_caught(self):
        faults = [fc.Fault("a"), fc.Fault("b")]
        report = fc.summarise(faults, {"a": {"result": "caught"}, "b": {"result": "no tests"}}, None)
        self.assertIn("caught 1 of 1", report)
        self.assertIn("not counted: b (no tests", report)


class FaultsFile(unittest.TestCase):
    def test_every_fault_of_the_campaign_is_found_once_in_its_file(self):
        for f in fc.parse_faults(fc.DEFAULT_FAULTS):
            text = (fc.ROOT / f.file).read_text()
            for find, _ in f.edits:
                with self.subTest(fault=f.ident):
                    self.assertEqual(text.count(find), 1)
                    text = text.replace(find, _)


if __name__ == "__main__":
    unittest.main()
