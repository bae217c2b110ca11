#!/usr/bin/env python3
"""Writes the sample board: the host BBS files as a BBS would leave them, and its KELVAN.CFG.

    make-board.py [DIRECTORY]

writes the board into DIRECTORY (created when missing), or else into board/ beside this script.

USERS.DAT and MCONF.DAT are 256-byte records, FAREA.DAT 1280-byte records, USERS.SUP one
record of 10 bytes per conference and 2 per file area for each user; integers are 16-bit,
signed, least significant byte first. Run it again after changing the tables below.
"""
import os
import struct
import sys

if len(sys.argv) > 2:
    sys.exit("usage: make-board.py [DIRECTORY]")
HERE = sys.argv[1] if len(sys.argv) == 2 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "board")

# name, second name, security
USERS = [
    ("SYSOP", "", 110),
    ("JOHN SMITH", "", 10),
    ("MARY JONES", "Mary J", 20),
    ("GUEST", "", 5),
]

# name, network (None: a local conference), security, supplement check, alias
CONFERENCES = [
    ("General", None, 0, 0, 0),
    ("Sysops Only", None, 100, 0, 0),
    ("Chatter", "ECHONET", 10, 0, 1),
    ("Programming", "ECHONET", 10, 0, 0),
    ("Trading Post", "ECHONET", 10, 0, 0),
    ("Moderators", "ECHONET", 10, 1, 0),
    ("Beta Testers", "ECHONET", 10, 1, 1),
    ("Star Chat", "STARNET", 0, 0, 1),
    ("Star News", "STARNET", 0, 0, 0),
    ("Star Help Desk", "STARNET", 0, 0, 0),
    ("Ham Radio", "HAMLINK", 0, 0, 0),
    ("Announcements", None, 0, 0, 0),
]

FILE_AREAS = 2

# (user, conference): AccessFlag; every other flag is 1.
ACCESS_DENIED = {(3, 6), (2, 6), (4, 6), (4, 7), (2, 7)}

CALLERS_LOG = [
    "JOHN SMITH logged on at 09:12 on node 1",
    "JOHN SMITH logged off at 09:40",
    "MARY JONES logged on at 10:45 on node 1",
]


ESC = "\x1b"
# KELVAN.CFG: the fifteen settings, then a Key and Title line per network. The display codes
# are ANSI colour sequences, which the BBS passes on to the caller's terminal.
CONFIGURATION = [
    "Kelvanir sample board",           # not used
    "(this line is not used either)",  # not used
    "BBS\\",                           # UserDir: USERS.DAT
    "BBS\\DATA\\",                     # DataDir: MCONF.DAT, FAREA.DAT, USERS.SUP
    "BBS\\",                           # LogDir: CALLERS.LOG
    "BBS\\",                           # ScreenDir: MSGALL.BBS
    "",                                # PageHead
    ESC + "[0m",                       # PageTail
    "1",                               # SortFlag
    ESC + "[1;34m",                    # RuleCode
    ESC + "[1;33m",                    # TitleCode
    ESC + "[1;36m",                    # NumberCode
    ESC + "[0;37m",                    # NameCode
    ESC + "[1;35m",                    # AliasCode
    ESC + "[1;32m",                    # PageCode
    "Local", "Local Conferences",
    "EchoNet", "EchoNet International",
    "StarNet", "StarNet Chat Areas",
]


def field(text, width):
    data = text.encode("cp437")
    return data + b"\0" * (width - len(data))


def user_record(name, second, security):
    record = bytearray(256)
    record[0:31] = field(name, 31)
    record[133:135] = struct.pack("<h", security)
    record[200:231] = field(second, 31)
    return bytes(record)


def conference_record(name, network, security, check, alias):
    record = bytearray(256)
    record[0:2] = struct.pack("<h", security)
    record[2:4] = struct.pack("<h", 0 if network is None else 1)
    record[10:12] = struct.pack("<h", check)
    record[14:16] = struct.pack("<h", alias)
    record[20:61] = field(name, 41)
    record[61:102] = field(network or "", 41)
    return bytes(record)


def supplement():
    length = 10 * len(CONFERENCES) + 2 * FILE_AREAS
    data = bytearray(length * len(USERS))
    for user in range(1, len(USERS) + 1):
        for conference in range(1, len(CONFERENCES) + 1):
            flag = 0 if (user, conference) in ACCESS_DENIED else 1
            offset = length * (user - 1) + 10 * conference - 8
            data[offset:offset + 2] = struct.pack("<h", flag)
    return bytes(data)


def write(relative, data):
    os.makedirs(os.path.dirname(os.path.join(HERE, relative)), exist_ok=True)
    with open(os.path.join(HERE, relative), "wb") as out:
        out.write(data)


write("BBS/USERS.DAT", b"".join(user_record(*u) for u in USERS))
write("BBS/DATA/MCONF.DAT", b"".join(conference_record(*c) for c in CONFERENCES))
write("BBS/DATA/FAREA.DAT", bytes(1280 * FILE_AREAS))
write("BBS/DATA/USERS.SUP", supplement())
write("KELVAN.CFG", b"".join(line.encode("cp437") + b"\r\n" for line in CONFIGURATION))
write("BBS/CALLERS.LOG", b"".join(line.encode("cp437") + b"\r\n" for line in CALLERS_LOG))
