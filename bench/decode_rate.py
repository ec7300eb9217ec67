#!/usr/bin/env python3
"""Still-picture decode rate on the photo corpus: `morvaneqr decode` beside zbarimg
(QR, EAN-13, EAN-8) and a bare ZXing call (QR, EAN-13, EAN-8, local-average binarizer,
try-harder), per folder and in total. Usage: decode_rate.py BUILD [CORPUS]"""
import json
import os
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build"
corpus = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "shared", "corpus")
if not os.path.isdir(corpus):
    corpus = "/work/shared/corpus"
cli = os.path.join(build, "morvaneqr")
bench = os.path.join(build, "bench", "decode_bench")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def ours(files, home):
    out = subprocess.run([cli, "--home", home, "--json", "decode", *files], capture_output=True).stdout
    return {o["file"]: (o.get("text") or "").encode("utf-8", "surrogateescape") if o.get("text") is not None else None
            for o in json.loads(out)}


def zbarimg(path):
    r = subprocess.run(["zbarimg", "-q", "--raw", "-Sdisable", "-Sqrcode.enable", "-Sean13.enable", "-Sean8.enable",
                        path], capture_output=True)
    return r.stdout


def zxing(files):
    out = subprocess.run([bench, "--bare-zxing", *files], capture_output=True).stdout.decode("utf-8", "replace")
    found = {}
    for line in out.splitlines():
        o = json.loads(line)
        found[o["file"]] = o["text"].encode("utf-8") if o["text"] is not None else None
    return found


def main():
    rows = []
    totals = [0, 0, 0, 0]
    missed = []
    with tempfile.TemporaryDirectory() as home:
        for folder in sorted(os.listdir(corpus)):
            d = os.path.join(corpus, folder)
            if not os.path.isdir(d):
                continue
            files = sorted(os.path.join(d, f) for f in os.listdir(d)
                           if f.endswith(".png") and os.path.exists(os.path.join(d, f[:-4] + ".txt")))
            if not files:
                continue
            expected = {f: read(f[:-4] + ".txt") for f in files}
            mine = ours(files, home)
            zx = zxing(files)
            n_ours = sum(1 for f in files if mine.get(f) == expected[f])
            n_zbar = 0
            for f in files:
                out = zbarimg(f)
                want = expected[f] + b"\n"
                by_zbar = out.startswith(want) or (b"\n" + want) in out
                n_zbar += by_zbar
                if (by_zbar or zx.get(f) == expected[f]) and mine.get(f) != expected[f]:
                    missed.append(os.path.relpath(f, corpus))
            n_zx = sum(1 for f in files if zx.get(f) == expected[f])
            rows.append((folder, len(files), n_ours, n_zbar, n_zx))
            for i, v in enumerate((len(files), n_ours, n_zbar, n_zx)):
                totals[i] += v
    print(f"{'folder':<12} {'files':>5} {'morvaneqr':>9} {'zbarimg':>8} {'ZXing':>6}")
    for r in rows + [("total", *totals)]:
        print(f"{r[0]:<12} {r[1]:>5} {r[2]:>9} {r[3]:>8} {r[4]:>6}")
    print("read by a peer but not by morvaneqr:", ", ".join(missed) or "none")


main()
