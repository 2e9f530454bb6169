# SPDX-License-Identifier: GPL-2.0-or-later
"""Every program and script a user or maintainer runs answers --help with
its usage (status 0) and wrong usage with what is wrong (status 2), before
it builds, installs or starts anything; those with a version say it."""

import os
import subprocess
import unittest

from bundor_remote import Bundor, launcher, repo_tool

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))


def script(path):
    interpreter = "/usr/bin/python3" if path.endswith(".py") else "sh"
    return [interpreter, os.path.join(SOURCE, path)]


class Usage(unittest.TestCase):
    def run_program(self, command, *args):
        ran = subprocess.run([*command, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=60, cwd=SOURCE,
                             env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        return ran.returncode, ran.stdout.splitlines()[:1], ran.stderr.splitlines()[:1]

    def test_help_version_and_wrong_usage(self):
        with Bundor() as bundor:
            programs = {
                "Bundor": [*launcher(), bundor.path("Bundor")],
                "bundor-repo": repo_tool(),
                **{path: script(path) for path in (
                    "demo/run.sh", "demo/make-repo.py", "demo/throttled-http.py", "tools/test.sh",
                    "tools/build.sh", "tools/sanitize.sh", "tools/cross.sh", "tools/fuzz.sh",
                    "tools/deps.sh", "tools/bench.sh", "tools/layers.sh", "tools/screenshots.py")},
            }
            # Each program's wrong usage, and the first line that says what is wrong.
            wrong = {
                "Bundor": (["--bogus"], "Bundor: unknown option --bogus"),
                "bundor-repo": (["sign", "."], "bundor-repo sign: --key FILE is missing"),
                "demo/run.sh": (["--fast"], "demo/run.sh: unknown option --fast"),
                "demo/make-repo.py": ([], "demo/make-repo.py: the following arguments are "
                                          "required: dir"),
                "demo/throttled-http.py": (["dir", "80", "fast"], "demo/throttled-http.py: "
                                           "argument rate: invalid int value: 'fast'"),
                "tools/test.sh": (["browse"], "tools/test.sh: browse is no ctest option (-R "
                                              "browse runs the tests whose names match it)"),
                "tools/build.sh": (["Release"], "tools/build.sh: Release is no cmake option "
                                                "(-DNAME=VALUE sets a cache entry)"),
                "tools/sanitize.sh": (["unit"], "tools/sanitize.sh: unit is no ctest option (-R "
                                                "unit runs the tests whose names match it)"),
                "tools/cross.sh": (["e2e"], "tools/cross.sh: e2e is no ctest option (-R e2e "
                                            "runs the tests whose names match it)"),
                "tools/fuzz.sh": (["fuzz_nothing"], "tools/fuzz.sh: no fuzz target fuzz_nothing"),
                "tools/deps.sh": ([], "tools/deps.sh: names no set or package"),
                "tools/bench.sh": (["wire"], "tools/bench.sh: takes no arguments, not wire"),
                "tools/layers.sh": (["src"], "tools/layers.sh: takes no arguments, not src"),
                "tools/screenshots.py": (["doc"], "tools/screenshots.py: unrecognized arguments: doc"),
            }
            versions = {"Bundor": "Bundor ", "bundor-repo": "bundor-repo "}
            for name, command in programs.items():
                with self.subTest(name):
                    status, out, _ = self.run_program(command, "--help")
                    self.assertEqual(status, 0, out)
                    self.assertRegex(out[0], rf"^usage: {name}( |$)")
                    args, first = wrong[name]
                    self.assertEqual(self.run_program(command, *args), (2, [], [first]))
                    if name in versions:
                        status, out, _ = self.run_program(command, "--version")
                        self.assertEqual(status, 0)
                        self.assertRegex(out[0], "^" + versions[name] + r"\d+\.\d+")
            # --help started nothing: no lock was taken, no log written.
            self.assertFalse(os.path.exists(bundor.path("Bundor.log")))


if __name__ == "__main__":
    unittest.main()
