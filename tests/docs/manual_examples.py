#!/usr/bin/env python3
"""Makes the manuals' examples again from the programs' own units and scripts.

Every example lies between "<!-- begin: NAME -->" and "<!-- end: NAME -->", in one of the manuals.
  manual_examples.py --check [DOCS_EXAMPLES [RECORDER]]   fails, showing the difference, when a manual differs
  manual_examples.py --write [DOCS_EXAMPLES [RECORDER]]   rewrites the examples in the manuals, and copies
                                                          the screenshots of the last package_e2e run into docs/
DOCS_EXAMPLES defaults to build/native/tests/docs/docs_examples, RECORDER to build/native/bin/velmora-recorder.
"""
import difflib
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
MANUALS = [ROOT / "docs/windows-programs.md", ROOT / "docs/linux-recorder.md"]
SCREENSHOTS = {"package-recorder-window.png": "recorder-window.png",
               "package-kellomar-dialog.png": "kellomar-dialog.png"}

# The worked example: a scheduler's order for one recording.
ORDER = [
    ("--title", "Le journal de 20 h — édition spéciale"),
    ("--channel", "France 2"),
    ("--mrl", "udp://@239.0.0.1:1234"),
    ("--file", r"C:\Enregistrements\Journal du 25.mpg"),
    ("--profile", "DVD MPEG-2"),
    ("--start", "2026-12-25 20:00"),
    ("--stop", "2026-12-25 20:45"),
]
LINUX_ORDER = [
    ("--program", "./velmora-recorder"),
    ("--title", "Le journal"),
    ("--mrl", "http://192.168.1.20:8080/live.ts"),
    ("--file", "/srv/enregistrements/journal.ts"),
    ("--profile", "Copie TS"),
    ("--start", "now"),
    ("--stop", "now+45"),
    ("--posix", None),
]


def run(*command):
    environment = dict(os.environ, COLUMNS="100")
    return subprocess.run(command, check=True, capture_output=True, text=True, cwd=ROOT, env=environment).stdout


def shown_command(arguments):
    """The scripts/order call as a reader types it, one option per line."""
    words = [" ".join(shlex.quote(word) for word in (option, value) if word is not None) for option, value in arguments]
    return "$ scripts/order " + " \\\n    ".join(words)


def order_arguments(arguments):
    return [word for pair in arguments for word in pair if word is not None]


def fenced(language, text):
    return f"```{language}\n{text.rstrip()}\n```"


def order_example(docs_examples):
    line = run("scripts/order", *order_arguments(ORDER)).strip()
    read = run(docs_examples, "order", "samples/Programmations/", line)
    rows = [entry.split("\t", 1) for entry in read.splitlines()]
    parameters = "\n".join(f"| `{key}` | {value or '(empty)'} |" for key, value in rows if key != "option")
    options = "\n".join(value for key, value in rows if key == "option")
    return {
        "order-example": fenced("text", shown_command(ORDER) + "\n" + line),
        "order-read": "| Parameter | As the recorder reads it |\n|---|---|\n" + parameters,
        "order-options": fenced("text", options),
    }


def sections(docs_examples, recorder):
    chains = run(docs_examples, "chains", "samples/Programmations/profils.xml")
    chain_rows = []
    for entry in chains.splitlines():
        name, chain = entry.split("\t", 1)
        label = f'"{name}"' if name else "absent or unknown"
        chain_rows.append(f"| {label} | `{chain}` |")
    result = {
        "order-help": fenced("text", "$ scripts/order --help\n" + run("scripts/order", "--help")),
        "recorder-help": fenced("text", "$ velmora-recorder --help\n" + run(recorder, "--help")),
        "linux-order": fenced("text", shown_command(LINUX_ORDER) + "\n" + run("scripts/order", *order_arguments(LINUX_ORDER))),
        "message-example": fenced("c", (ROOT / "docs/examples/recorder-control.c").read_text()),
        "chains": "| Profile | Stream-output chain |\n|---|---|\n" + "\n".join(chain_rows),
        "playlist": fenced("text", run(docs_examples, "playlist").replace("\r\n", "\n")),
    }
    result.update(order_example(docs_examples))
    return result


def filled(text, generated, found):
    """The text with its examples made again; `found` collects the names it holds."""

    def replace(match):
        name = match.group(1)
        if name not in generated:
            raise SystemExit(f"manual_examples: no example named {name}")
        if name in found:
            raise SystemExit(f"manual_examples: the example {name} is shown twice")
        found.add(name)
        return f"<!-- begin: {name} -->\n{generated[name]}\n<!-- end: {name} -->"

    return re.sub(r"<!-- begin: ([\w-]+) -->\n.*?<!-- end: \1 -->", replace, text, flags=re.S)


# The 32-bit programs' pictures where this machine ran them, else the 64-bit ones.
SCREENSHOT_FOLDERS = ["build/e2e-output", "build/e2e-output-win64"]


def copy_screenshots():
    for taken, kept in SCREENSHOTS.items():
        sources = [ROOT / folder / taken for folder in SCREENSHOT_FOLDERS if (ROOT / folder / taken).exists()]
        if sources:
            # Without the dates ImageMagick writes in, so that the file changes only with the picture.
            subprocess.run(["convert", str(sources[0]), "-strip", str(ROOT / "docs" / kept)], check=True)
        else:
            print(f"manual_examples: no {taken}; run the package suite (ctest -R package) first", file=sys.stderr)


def main(arguments):
    if not arguments or arguments[0] not in ("--check", "--write") or len(arguments) > 3:
        sys.exit(__doc__)
    programs = [str(Path(program).resolve()) for program in arguments[1:]]
    programs += [str(ROOT / "build/native/tests/docs/docs_examples"),
                 str(ROOT / "build/native/bin/velmora-recorder")][len(programs):]
    generated = sections(*programs)
    found = set()
    differs = False
    for manual in MANUALS:
        text = manual.read_text(encoding="utf-8")
        expected = filled(text, generated, found)
        if expected == text:
            continue
        if arguments[0] == "--write":
            manual.write_text(expected, encoding="utf-8")
        else:
            differs = True
            shown = str(manual.relative_to(ROOT))
            sys.stdout.writelines(difflib.unified_diff(text.splitlines(True), expected.splitlines(True),
                                                       shown, shown + " as the programs make it"))
    missing = set(generated) - found
    if missing:
        sys.exit(f"manual_examples: no manual shows {', '.join(sorted(missing))}")
    if arguments[0] == "--write":
        copy_screenshots()
    elif differs:
        sys.exit("manual_examples: the manuals' examples differ; update them with tests/docs/manual_examples.py --write")

if __name__ == "__main__":
    main(sys.argv[1:])
