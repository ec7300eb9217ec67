#!/usr/bin/env python3
"""Still-picture decode rates, `morvaneqr decode` beside zbarimg and a bare ZXing call
(local-average binarizer, try-harder), all in one run, on three sets:
  1. the shared photo corpus's QR and EAN folders (peers: QR, EAN-13, EAN-8);
  2. a synthetic set of small, tightly cropped EAN-13, EAN-8 and UPC-A barcodes made by
     small_barcodes.py with zint and ImageMagick, and its no-code set (peers: EAN/UPC);
  3. the corpus's other symbology folders (peers: every format they read).
"peers" counts the pictures either peer reads. Usage: decode_rate.py BUILD [CORPUS]"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import small_barcodes  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
corpus = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else os.path.join(os.path.dirname(__file__), "..", "..",
                                                                             "shared", "corpus")
if not os.path.isdir(corpus):
    corpus = "/work/shared/corpus"
cli = os.path.join(build, "morvaneqr")
bench = os.path.join(build, "bench", "decode_bench")
ORIGINAL = ("qrcode", "ean13", "ean8")
ZBAR_ORIGINAL = ["-Sdisable", "-Sqrcode.enable", "-Sean13.enable", "-Sean8.enable"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def same(got, want):
    """A peer may give a UPC-A as its 12 digits where the expected text is its EAN-13 form."""
    return got is not None and (got == want or b"0" + got == want)


def ours(files, home):
    found = {}
    for i in range(0, len(files), 200):
        out = subprocess.run([cli, "--home", home, "--json", "decode", *files[i:i + 200]], capture_output=True).stdout
        for o in json.loads(out):
            found[o["file"]] = o["text"].encode("utf-8", "surrogateescape") if o.get("text") is not None else None
    return found


def zbarimg(path, args):
    r = subprocess.run(["zbarimg", "-q", "--raw", *args, path], capture_output=True)
    return [line for line in r.stdout.split(b"\n") if line] if r.stdout else []


def zxing(files, formats):
    out = subprocess.run([bench, "--bare-zxing", formats, *files], capture_output=True).stdout.decode("utf-8",
                                                                                                       "replace")
    found = {}
    for line in out.splitlines():
        o = json.loads(line)
        found[o["file"]] = o["text"].encode("utf-8") if o["text"] is not None else None
    return found


def pictures(d):
    return sorted(os.path.join(d, f) for f in os.listdir(d)
                  if f.endswith((".png", ".jpg")) and os.path.exists(os.path.join(d, f.rsplit(".", 1)[0] + ".txt")))


def rate(folders, zbar_args, zx_formats, home):
    """Rows (folder, files, ours, zbarimg, ZXing, peers) and the files a peer reads but we miss."""
    rows, missed = [], []
    for name, d in folders:
        files = pictures(d)
        if not files:
            continue
        want = {f: read(f.rsplit(".", 1)[0] + ".txt") for f in files}
        mine, zx = ours(files, home), zxing(files, zx_formats)
        n = [0, 0, 0, 0]
        for f in files:
            by_us = same(mine.get(f), want[f])
            by_zbar = any(same(t, want[f]) for t in zbarimg(f, zbar_args))
            by_zx = same(zx.get(f), want[f])
            for i, hit in enumerate((by_us, by_zbar, by_zx, by_zbar or by_zx)):
                n[i] += hit
            if (by_zbar or by_zx) and not by_us:
                missed.append(os.path.relpath(f, os.path.dirname(d)))
        rows.append((name, len(files), *n))
    return rows, missed


def camera_rate(folders, home):
    """Barcode mode (3) on the pictures shown as camera frames: every linear format (ZXing)
    beside the original reading (zbar, EAN only), as files read."""
    n = [0, 0, 0]
    for _, d in folders:
        files = pictures(d)
        want = {f: read(f.rsplit(".", 1)[0] + ".txt") for f in files}
        n[0] += len(files)
        for i, extra in enumerate(({}, {"MORVANEQR_SCAN_FORMATS": "original"})):
            out = subprocess.run([cli, "--home", home, "--json", "decode", "--camera-mode", "3", *files],
                                 capture_output=True, env={**os.environ, **extra}).stdout
            got = {o["file"]: (o.get("text") or "").encode() for o in json.loads(out)}
            n[i + 1] += sum(1 for f in files if same(got.get(f), want[f]))
    return n


def false_reads(files, zbar_args, zx_formats, home):
    mine, zx = ours(files, home), zxing(files, zx_formats)
    return (sum(1 for f in files if mine.get(f) is not None), sum(1 for f in files if zbarimg(f, zbar_args)),
            sum(1 for f in files if zx.get(f) is not None))


def table(title, rows, missed):
    print(f"\n{title}")
    print(f"{'set':<14} {'files':>5} {'morvaneqr':>9} {'zbarimg':>8} {'ZXing':>6} {'peers':>6}")
    totals = [sum(r[i] for r in rows) for i in range(1, 6)]
    for r in rows + ([("total", *totals)] if len(rows) > 1 else []):
        print(f"{r[0]:<14} {r[1]:>5} {r[2]:>9} {r[3]:>8} {r[4]:>6} {r[5]:>6}")
    print("read by a peer but not by morvaneqr:", ", ".join(missed) or "none")


def main():
    with tempfile.TemporaryDirectory() as work:
        home = os.path.join(work, "home")
        folders = sorted((f, os.path.join(corpus, f)) for f in os.listdir(corpus)
                         if os.path.isdir(os.path.join(corpus, f)))
        shared = [(n, d) for n, d in folders if n.startswith(ORIGINAL)]
        others = [(n, d) for n, d in folders if not n.startswith(ORIGINAL)]
        table("1. shared corpus, QR and EAN", *rate(shared, ZBAR_ORIGINAL, "original", home))

        small = os.path.join(work, "small")
        small_barcodes.make_codes(os.path.join(small, "codes"), 150)
        small_barcodes.make_nocode(os.path.join(small, "nocode"))
        zbar_ean = ["-Sdisable", "-Sean13.enable", "-Sean8.enable"]
        table("2. synthetic small barcodes (EAN-13, EAN-8, UPC-A)",
              *rate([("small", os.path.join(small, "codes"))], zbar_ean, "original", home))
        nocode = sorted(os.path.join(small, "nocode", f) for f in os.listdir(os.path.join(small, "nocode")))
        fr = false_reads(nocode, zbar_ean, "original", home)
        print(f"no-code set ({len(nocode)} pictures), false reads: morvaneqr {fr[0]}, zbarimg {fr[1]}, ZXing {fr[2]}")

        table("3. shared corpus, other symbologies", *rate(others, [], "all", home))

        eans = [(n, d) for n, d in shared if n.startswith(("ean13", "ean8"))]
        files, every, original = camera_rate(eans, home)
        print(f"\n4. shared EAN photos as camera frames, barcode mode: {files} files, every linear format "
              f"{every}, original reading (zbar) {original}")


main()
