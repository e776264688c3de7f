#!/usr/bin/env python3
# Writes text_export_golden.txt, the text that "pvxexport txt" gives for the log set of the text
# export test (export_test_util.h), computed here on its own: python3 make_text_golden.py
import math
import struct

def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]

def dms(degrees_in):
    d = (degrees_in / 57.29577951308232) * 57.29577951308232
    n = int(math.floor(abs(d) * 3600000 + 0.5)) & 0xFFFFFFFF
    sign = '-' if d < 0 else ''
    return '%s%d,%d,%d,%d,' % (sign, n // 3600000, (n // 60000) % 60, (n // 1000) % 60, n % 1000)

def grid(values):
    return ''.join(','.join('%.3f' % values[r * 30 + c] for c in range(30)) + '\n' for r in range(30))

lines = dms(-0.5) + dms(139.75) + '30,30,10,10,60,' + '2024,7,1,9,30,15,' + '2024,7,1,9,0,0\n'
depth = [max(0.0, f32(((k % 9) - 2) * 0.05 + 0.0001)) for k in range(900)]
u = [f32((k % 13) * 0.01 - 0.05) for k in range(900)]
v = [f32((k % 11) * -0.02 + 0.1) for k in range(900)]
lines += '0,1\n' + '30,60\n' + grid(depth) + grid(u) + grid(v)
lines += '61,0\n'
lines += '%d,0\n' % ((-1) & 0xFFFFFFFFFFFFFFFF)
with open('text_export_golden.txt', 'w', newline='\n') as out:
    out.write(lines)
