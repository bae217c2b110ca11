#!/usr/bin/env python3
"""Writes the small seed corpus of every harness into fuzz/corpus/<harness>/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(harness, name, data):
    folder = os.path.join(HERE, "corpus", harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


def user(name, security, second=b""):
    r = bytearray(256)
    r[0:31] = name.ljust(31, b" ")[:31]
    r[133:135] = struct.pack("<h", security)
    r[200:231] = second.ljust(31, b" ")[:31]
    return bytes(r)


def conference(name, network, security=0, check=0, alias=0):
    r = bytearray(256)
    struct.pack_into("<hh", r, 0, security, 0 if network is None else 1)
    struct.pack_into("<h", r, 10, check)
    struct.pack_into("<h", r, 14, alias)
    r[20:20 + len(name)] = name
    if network is not None:
        r[61:61 + len(network)] = network
    return bytes(r)


SETTINGS_7_TO_15 = [b"@CLS@", b"@PAUSE@", b"1", b"@X0B", b"@X0E", b"@X0F", b"@X07", b"@X0C",
                    b"@X0A"]
NETWORKS = [b"Local", b"Local Conferences", b"echonet  ", b"EchoNet Mail", b"INTERNET",
            b"Usenet"]

# Text lines: the first byte is the read-block size.
put("text_line", "mixed", b"\x03a\r\nb\rc\n\rd\x00e\r\n\r\nlast")
put("text_line", "lf_only", b"\x01one\ntwo\nthree\n")
put("text_line", "end_mark", b"\x05line\r\n\x1aafter the mark\r\n")
put("text_line", "crlf_split", b"\x02ab\r\ncd\r\nef\r")
put("text_line", "caller_log", b"\x20" + b"MARY JONES logged on at 10:45\r\n   Logged off\r\n" * 3
    + b"logged\x00 on\r\nA\nlogged on\r\n")

# Configuration files.
cfg = crlf([b"Kelvanir", b"", b"BBS\\", b"BBS\\", b"BBS\\", b""] + SETTINGS_7_TO_15)
put("configuration", "no_networks", cfg)
put("configuration", "two_networks", cfg + crlf(NETWORKS[:4]))
put("configuration", "missing_title", cfg + crlf(NETWORKS[:3]))
put("configuration", "many_networks", cfg + crlf([b"N%d" % i for i in range(44)]))

# Records.
put("records", "user", user(b"MARY JONES", 20, b"MJ"))
put("records", "conference", conference(b"Chatter", b"ECHONET", 10, 1, 1))
put("records", "local", conference(b"General", None))
put("records", "no_nul", b"\x01" * 256)

# Whole runs.
SEP = b"\n%%\n"
users = user(b"SYSOP", 110) + user(b"JOHN SMITH", 10) + user(b"MARY JONES", 20, b"MJ")
confs = (conference(b"General", None) + conference(b"Chatter", b"ECHONET", 10, 1, 1) +
         conference(b"Secret", b"ECHONET", 100) + conference(b"News", b"internet", 0, 1) +
         conference(b"Zed", b"EchoNet ", 0, 0, 1))
sup = bytearray(3 * 50)
for c in (1, 2, 4):
    struct.pack_into("<h", sup, 2 * 50 + 10 * c - 8, 1)
log = crlf([b"JOHN SMITH logged on at 10:02", b"  uploaded FILE.ZIP",
            b"MARY JONES logged on at 10:45"])
board = [b"Kelvanir\nline two", crlf(SETTINGS_7_TO_15) + crlf(NETWORKS), log, users, confs, b"",
         bytes(sup)]
put("run", "board", b"\x09\x09\x00\x00" + SEP.join(board))
put("run", "local_mode", b"\x21\x0b\x05\x02" + SEP.join(board))
unsorted = list(board)
unsorted[1] = unsorted[1].replace(b"\r\n1\r\n", b"\r\n0\r\n", 1)
put("run", "unsorted", b"\x00\x00\x00\x00" + SEP.join(unsorted))
put("run", "no_log", b"\x12\x24\x02\x01" + SEP.join(board))
