"""Writes the test payload, its zlib stream (RFC 1950), and a copy of the
stream whose Adler-32 trailer is damaged."""
import sys
import zlib

payload = bytes((i * 7 + i // 251) & 0xFF for i in range(20000)) + b"MZ end of payload\n"
with open(sys.argv[1], "wb") as f:
    f.write(payload)
with open(sys.argv[2], "wb") as f:
    f.write(zlib.compress(payload, 9))
damaged = bytearray(zlib.compress(payload, 9))
damaged[-1] ^= 0xFF
with open(sys.argv[3], "wb") as f:
    f.write(damaged)
