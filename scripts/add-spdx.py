#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Puts an SPDX licence line at the top of every source file that lacks one
(after a shebang or an XML declaration). Run from the top of the tree; it
prints the files it changed. With --check it changes nothing and fails if a
file lacks the line (a test of the suite runs it so)."""
import subprocess
import sys

TAG = "SPDX-License-Identifier:"
STYLES = {  # file ending: the line to add
    (".cpp", ".h", ".c", ".mjs"): "// SPDX-License-Identifier: MIT",
    (".sh", ".py", ".cmake", "CMakeLists.txt", ".stc", ".supp", ".desktop", ".clang-format",
     ".gitignore", ".ci/run"): "# SPDX-License-Identifier: MIT",
    (".asm",): "; SPDX-License-Identifier: MIT",
    (".1",): '.\\" SPDX-License-Identifier: MIT',
    (".svg", ".manifest", ".html"): "<!-- SPDX-License-Identifier: MIT -->",
    (".metainfo.xml",): "<!-- SPDX-License-Identifier: CC0-1.0 -->",
    (".rc",): "// SPDX-License-Identifier: MIT",
}


def line_for(path):
    for endings, line in STYLES.items():
        if path.endswith(endings):
            return line
    return None


def main():
    files = subprocess.run(["git", "ls-files"], capture_output=True, text=True,
                           check=True).stdout.split()
    missing = []
    for path in files:
        line = line_for(path)
        if line is None or path.startswith("tests/fuzz/corpus/"):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if TAG in "\n".join(text.split("\n")[:3]):
            continue
        if "--check" in sys.argv:
            missing.append(path)
            continue
        lines = text.split("\n")
        firsts = ("#!", "<?xml", "<!DOCTYPE")  # these must stay first
        at = 1 if lines and lines[0].startswith(firsts) else 0
        lines.insert(at, line)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        print(path)
    if missing:
        print("no SPDX line:", *missing, sep="\n  ")
        sys.exit(1)


if __name__ == "__main__":
    main()
