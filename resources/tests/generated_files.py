"""The committed pictures, icons and sounds are what their scripts draw now.

Runs every generator into a scratch folder and compares each file it writes with the committed one by
what the file shows (size, depth, every pixel; format, rate, every sample), not by its bytes, so a
different but equal encoding passes and one changed pixel or sample fails. A committed picture or
sound in a generator's folder that no generator writes fails too: it could drift unseen.

    generated_files.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(SOURCE, "resources"))
import mediafiles  # noqa: E402

# The generators, relative to the source folder; each writes the files of its own folder.
GENERATORS = [
    "resources/orbmon/pictures/make_pictures.py",
    "resources/orbmon/pictures/prefs/make_pictures.py",
    "resources/orbmon/pictures/help/make_pictures.py",
    "resources/orbmon/sounds/make_sounds.py",
    "packaging/icons/make_icons.py",
]


def show(value):
    if isinstance(value, tuple):
        return "(" + ", ".join(str(v) for v in value) + ")"
    return str(value)


def first_difference(committed, drawn):
    """Where two decoded files differ first, in words, or None when they show the same."""
    if committed.format != drawn.format:
        return "the committed file is %s, the script writes %s" % (committed.format, drawn.format)
    if committed.kind == "sound":
        for i, (a, b) in enumerate(zip(committed.content, drawn.content)):
            if a != b:
                differing = sum(1 for x, y in zip(committed.content, drawn.content) if x != y)
                return "frame %d is %s committed, %s from the script (%d frames differ)" % (i, show(a), show(b), differing)
        return None
    images = committed.content if committed.kind == "icon" else [committed.content]
    drawn_images = drawn.content if drawn.kind == "icon" else [drawn.content]
    for number, (rows, drawn_rows) in enumerate(zip(images, drawn_images)):
        differing = [(x, y) for y, (r, d) in enumerate(zip(rows, drawn_rows)) for x, (a, b) in enumerate(zip(r, d)) if a != b]
        if differing:
            x, y = differing[0]
            where = "image %d, " % (number + 1) if committed.kind == "icon" else ""
            return "%spixel (%d, %d) is %s committed, %s from the script (%d pixels differ)" % (
                where, x, y, show(rows[y][x]), show(drawn_rows[y][x]), len(differing))
    return None


def main():
    faults = []
    written = set()
    with tempfile.TemporaryDirectory(prefix="orb-generated.") as scratch:
        for script in GENERATORS:
            folder = os.path.dirname(script)
            out = os.path.join(scratch, folder)
            os.makedirs(out, exist_ok=True)
            run = subprocess.run([sys.executable, os.path.join(SOURCE, script), out], capture_output=True, text=True)
            if run.returncode != 0:
                faults.append("%s failed (exit %d): %s" % (script, run.returncode, run.stderr.strip()))
                continue
            for where, _, names in os.walk(out):
                for name in sorted(names):
                    path = os.path.relpath(os.path.join(where, name), scratch)
                    written.add(path)
                    committed = os.path.join(SOURCE, path)
                    if not os.path.exists(committed):
                        faults.append("%s: %s writes it, but it is not committed" % (path, script))
                        continue
                    read = mediafiles.READERS.get(os.path.splitext(name)[1].lower())
                    if read is None:
                        faults.append("%s: %s writes a kind of file this test cannot read" % (path, script))
                        continue
                    try:
                        difference = first_difference(read(committed), read(os.path.join(where, name)))
                    except (ValueError, EOFError, OSError) as error:
                        difference = "cannot be read: %s" % error
                    if difference:
                        faults.append("%s differs from what %s draws: %s" % (path, script, difference))
    for script in GENERATORS:
        folder = os.path.join(SOURCE, os.path.dirname(script))
        for where, _, names in os.walk(folder):
            for name in sorted(names):
                path = os.path.relpath(os.path.join(where, name), SOURCE)
                if os.path.splitext(name)[1].lower() in mediafiles.READERS and path not in written:
                    faults.append("%s: committed, but no script writes it" % path)
    for fault in faults:
        print("FAULT: " + fault, file=sys.stderr)
    if faults:
        return 1
    print("%d pictures, icons and sounds are what their scripts draw" % len(written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
