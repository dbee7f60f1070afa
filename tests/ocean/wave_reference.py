#!/usr/bin/env python3
"""Independent double-precision model of the ocean surface, used to work the
expected numbers of the ocean tests. Run: python3 wave_reference.py"""
import math
import struct

OFFSETS = [  # rotation (turns), length, amplitude, steepness, time scale factors
    (0.0, 1.05, 1.4, 1.2, 1.0),
    (-0.05, 0.65, 1.1, 0.6, 1.0),
    (0.045, 1.85, 2.1, 1.35, 1.0),
    (0.02, 0.65, 0.9, 0.9, 1.0),
    (-0.015, 1.28, 1.854, 1.2, 1.0),
    (0.065, 0.75, 1.15, 0.5, 1.0),
    (0.01, 1.15, 1.55, 1.15, 1.0),
    (-0.04, 1.45, 1.75, 0.45, 1.0),
]
DEFAULT_CLUSTER = (0.45, 1200.0, 100.0, 0.8, 1.0)


def direction(rot, g):
    a = math.radians(360.0 * rot)
    x = g[0] * math.cos(a) - g[1] * math.sin(a)
    y = g[0] * math.sin(a) + g[1] * math.cos(a)
    n = math.hypot(x, y)
    return (0.0, 0.0) if n * n < 1e-8 else (x / n, y / n)


def wave_sum(p, t, clusters=(DEFAULT_CLUSTER,), overrides=(), g=(0.0, 1.0), amp=1.0, horiz=True, vert=True):
    sx = sy = sz = 0.0
    for i, c in enumerate(clusters):
        offs = overrides[i] if i < len(overrides) else OFFSETS
        for o in offs:
            rho, lam = o[0] + c[0], o[1] * c[1]
            a, s, tau = c[2] * amp * o[2], o[3] * c[3], o[4] * c[4] * t
            d = direction(rho, g)
            th = 2 * math.pi / lam * (d[0] * p[0] + d[1] * p[1]) + tau
            if horiz:
                sx += d[0] * a * s * math.cos(th)
                sy += d[1] * a * s * math.cos(th)
            if vert:
                sz += a * math.sin(th)
    n = 8 * len(clusters)
    return (sx / n, sy / n, sz / n)


def full(p, t, z0, two=False, height_only=False, m=1.0, **kw):
    if two:
        d = wave_sum(p, t, horiz=True, vert=False, **kw)
        h = wave_sum((p[0] - d[0], p[1] - d[1]), t, horiz=False, vert=True, **kw)
        return (m * d[0], m * d[1], m * h[2] + z0)
    r = wave_sum(p, t, horiz=not height_only, **kw)
    return (m * r[0], m * r[1], m * r[2] + z0)


def srgb_to_linear(byte):
    c = byte / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def damping(red, z0, land_z=0.0, scale_z=1.0, start=-2000.0, top=200.0, power=0.9):
    ht = (red - 0.5) * 512 * scale_z + land_z
    h = (ht - z0 - start) / abs(start - top)
    h = 0.0 if not h >= 0 else min(h, 1.0)
    return (1 - h) ** power


def half(x):
    """Nearest IEEE binary16 value."""
    return struct.unpack("e", struct.pack("e", x))[0]


def show(label, v):
    print(label, ", ".join("%.6f" % x for x in v) if isinstance(v, tuple) else "%.10g" % v)


if __name__ == "__main__":
    P, T, Z0 = (300.0, 700.0), 1.5, 250.0
    show("full", full(P, T, Z0))
    show("two iterations", full(P, T, Z0, two=True))
    show("height at (300,700) t=11.5", full(P, 11.5, Z0)[2])
    show("height at (300,700) t=3.0", full(P, 3.0, Z0)[2])
    show("zero direction", full(P, T, Z0, g=(0.0, 0.0)))
    show("direction slot 1", direction(0.45, (0.0, 1.0)))
    four = ((0.45, 1200.0, 100.0, 0.8, 1.0), (0.1, 800.0, 40.0, 0.5, 1.3),
            (-0.2, 2500.0, 150.0, 1.0, 0.7), (0.3, 600.0, 20.0, 0.3, 2.0))
    show("four clusters", full(P, T, Z0, clusters=four, g=(1.0, 2.0)))
    flat = [(0.0, 1.0, 1.0, 1.0, 1.0)] * 8
    show("override short", full(P, T, Z0, clusters=four[:2], overrides=(flat,)))
    show("srgb 188", srgb_to_linear(188))
    show("srgb 10", srgb_to_linear(10))
    show("damping red 0.5 at rest", damping(0.5, 0.0))
    show("damping red 0.25, land z 500, rest 250", damping(0.25, 250.0, land_z=500.0))
    m = damping(0.25, 250.0, land_z=500.0)
    show("full damped 0.25", full(P, T, Z0, m=m))
    show("two iterations damped 0.25", full(P, T, Z0, two=True, m=m))
    show("full damped red 0.5", full(P, T, Z0, m=damping(0.5, 250.0, land_z=250.0)))
    for b in (188, 20, 10, 0, 255):
        show("half(srgb(%d))" % b, half(srgb_to_linear(b)))
    show("half(51/255)", half(51 / 255))
