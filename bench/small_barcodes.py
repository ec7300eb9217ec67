#!/usr/bin/env python3
"""A synthetic set of small, tightly cropped product barcodes: EAN-13, EAN-8 and UPC-A
written by zint, then turned slightly, shrunk to 150-250 pixels wide, cut close to or
through the quiet zone, blurred and JPEG-compressed by ImageMagick; and a no-code set of
pictures of the same kind (text, stripes, noise) that must give nothing.
Usage: small_barcodes.py DIR [COUNT]  (writes DIR/codes/NAME.jpg + NAME.txt, DIR/nocode/)"""
import os
import random
import subprocess
import sys


def check_digit(digits):
    """The EAN/UPC check digit of the digits before it."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def make_codes(out, count, seed=31):
    rng = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    kinds = [("EANX", 12), ("EANX", 7), ("UPCA", 11)]
    for i in range(count):
        kind, n = kinds[i % 3]
        digits = "".join(rng.choice("0123456789") for _ in range(n))
        if kind == "EANX" and n == 12 and digits[0] == "0":
            digits = "4" + digits[1:]  # a leading 0 would make it a UPC-A
        full = digits + check_digit(digits)
        expected = "0" + full if kind == "UPCA" else full
        name = os.path.join(out, f"{i:03d}")
        raw = name + "-raw.png"
        subprocess.run(["zint", "-b", kind, "--scale=2", "-d", digits, "-o", raw], check=True,
                       capture_output=True)
        width = rng.randint(150, 250)
        angle = rng.choice([0, 0, 0.5, -0.5, 1, -1, 2, -2, 3, -3])
        blur = rng.choice([0, 0.3, 0.5, 0.7, 0.9])
        quality = rng.choice([30, 45, 60, 75, 90])
        # Quiet zone kept on each side, in per cent of the width: from a little margin to
        # a cut that takes part of the guard bars' surroundings.
        keep = rng.choice([6, 3, 1, 0, -1])
        # zint leaves the quiet zone EAN and UPC ask for; trim it to `keep` per cent.
        subprocess.run(["convert", raw, "-background", "white", "-rotate", str(angle), "-trim", "+repage",
                        "-bordercolor", "white", "-border", f"{max(keep, 0)}%x8%",
                        *(["-shave", f"{-keep}%x0"] if keep < 0 else []),
                        "-resize", f"{width}x", "-blur", f"0x{blur}", "-quality", str(quality), name + ".jpg"],
                       check=True)
        os.remove(raw)
        with open(name + ".txt", "w") as f:
            f.write(expected)


def make_nocode(out, count=30, seed=7):
    rng = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        name = os.path.join(out, f"{i:03d}.jpg")
        kind = i % 3
        if kind == 0:  # stripes of random widths: a barcode's look without its checks
            args = ["-size", "240x110", "xc:white", "-fill", "black"]
            x = 10
            while x < 230:
                w = 2 * rng.randint(1, 4)
                if rng.random() < 0.5:
                    args += ["-draw", f"rectangle {x},8 {x + w - 1},100"]
                x += w
        elif kind == 1:  # digits as printed under a barcode, without bars
            digits = "".join(rng.choice("0123456789") for _ in range(13))
            args = ["-size", "220x90", "xc:white", "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                    "-pointsize", "22", "-annotate", "+10+55", digits]
        else:  # noise
            args = ["-size", "200x100", "xc:gray50", "+noise", "Random", "-colorspace", "Gray"]
        subprocess.run(["convert", *args, "-blur", "0x0.5", "-quality", "60", name], check=True)


if __name__ == "__main__":
    target = sys.argv[1]
    make_codes(os.path.join(target, "codes"), int(sys.argv[2]) if len(sys.argv) > 2 else 150)
    make_nocode(os.path.join(target, "nocode"))
