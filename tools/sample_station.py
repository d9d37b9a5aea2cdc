#!/usr/bin/env python3
"""Writes the sample station 霧岬 (era 2023) as the data-generation tool's user CSV files.

The station is described compactly below (tracks as node blocks, lines, paths, a day's timetable built
from hourly patterns) and written out in code page 932 with every column filled, so the readers never
carry a field over from the line before. Run it from the source tree's root:

    python3 tools/sample_station.py data/sample

The output is committed; the build reads the CSV files, not this script. Nothing here is random: the
same description always gives the same bytes.
"""
import math
import os
import sys

YEAR = 2023

# ---------------------------------------------------------------------------------------------------
# Track layout. Every platform and station track is a block of 60 nodes: a south throat (+0..+9), the
# track body (+10..+49) and a north throat (+50..+59). Every outside line is a run of 50 nodes. Trains
# running north travel in direction +1 (left to right on the panel), trains running south in -1.
# Node 0..9 stay spare: a path's node list ends at its second 0, so no path may use node 0.

PLATFORMS = [1, 2, 3, 4, 5]
TRACKS = [12, 13]
BLOCK = {}
for i, loc in enumerate(PLATFORMS + TRACKS):
    BLOCK[loc] = 10 + 60 * i
LINES = [22, 23, 24, 25, 26, 27]
LINE_FIRST = {}
for i, loc in enumerate(LINES):
    LINE_FIRST[loc] = 10 + 60 * len(BLOCK) + 50 * i
NODE_COUNT = LINE_FIRST[LINES[-1]] + 50

# Platform length in cars, usable length, platform group (the connection groups of the pairs).
PLATFORM_DATA = {1: (6, 8, 1), 2: (10, 12, 1), 3: (10, 12, 2), 4: (10, 12, 2), 5: (12, 14, 3)}
TRACK_DATA = {12: (0, 12, 4), 13: (0, 12, 5)}
KEYS = {1: 2, 2: 3, 3: 4, 4: 5, 5: 6, 12: 16, 13: 17}  # DirectInput codes of the keys 1..5, Q, W

# Screen positions (the panel draws node (x, y); the coordinate file stores y - 46). The platforms lie
# 66 apart: a train's score pop-up stands from 22 above its track to 14 below it, and each platform's
# label (24 high, LABEL_ABOVE over the track, on a strip two pixels wider) stands between its own
# track's pop-ups and those of the track above.
Y_PLATFORM = {1: 266, 2: 332, 3: 398, 4: 464, 5: 530}
LABEL_ABOVE = 48
Y_TRACK = {12: 540, 13: 540}
BODY_X0, BODY_X1 = 700, 1220
JUNCTION_S = (560, 398)
JUNCTION_N = (1360, 398)
# The outside lines run in level with the junctions: arrivals and departures 30 either side.
Y_LINE = {22: 428, 23: 368, 24: 368, 25: 428}

LINE_NAMES = {22: "港町線着", 23: "港町線発", 24: "北浜線着", 25: "北浜線発", 26: "岬線着", 27: "岬線発"}
PLATFORM_NAMES = {1: "1番線", 2: "2番線", 3: "3番線", 4: "4番線", 5: "5番線", 12: "留置1", 13: "留置2"}


def block_nodes(loc):
    b = BLOCK[loc]
    return list(range(b, b + 60))


def line_nodes(loc):
    f = LINE_FIRST[loc]
    return list(range(f, f + 50))


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def coordinates():
    """x, y and drawing angle of every node, 0 .. NODE_COUNT - 1."""
    pos = {n: (0.0, 0.0) for n in range(NODE_COUNT)}
    for p in PLATFORMS:
        b, y = BLOCK[p], Y_PLATFORM[p]
        for k in range(10):  # south throat from the junction to the track body
            pos[b + k] = lerp(JUNCTION_S, (BODY_X0 - 12, y), (k + 1) / 10.0)
        for k in range(40):
            pos[b + 10 + k] = (BODY_X0 + (BODY_X1 - BODY_X0) * k / 39.0, y)
        for k in range(10):
            pos[b + 50 + k] = lerp((BODY_X1 + 12, y), JUNCTION_N, k / 10.0)
    # Siding 12 lies south-west of the platforms: +59 next to the south junction, +0 at its dead end.
    b, y = BLOCK[12], Y_TRACK[12]
    for k in range(60):
        if k >= 50:
            pos[b + k] = lerp((520, y), (JUNCTION_S[0] - 6, JUNCTION_S[1] + 16), (k - 50) / 9.0)
        else:
            pos[b + k] = (130 + (500 - 130) * k / 49.0, y)
    # Siding 13 lies north-east: +0 next to the north junction, +59 at its dead end.
    b, y = BLOCK[13], Y_TRACK[13]
    for k in range(60):
        if k < 10:
            pos[b + k] = lerp((JUNCTION_N[0] + 6, JUNCTION_N[1] + 16), (1420, y), k / 9.0)
        else:
            pos[b + k] = (1430 + (1860 - 1430) * (k - 10) / 49.0, y)

    def line(loc, far, y, near, toward_station):
        nodes = line_nodes(loc)
        order = nodes if toward_station else list(reversed(nodes))  # far end first
        for k, n in enumerate(order):
            t = k / 49.0
            if k < 42:
                pos[n] = (far + (near[0] - 20 * (1 if far < near[0] else -1) - far) * k / 41.0, y)
            else:
                start = (near[0] - 20 * (1 if far < near[0] else -1), y)
                pos[n] = lerp(start, near, (k - 41) / 8.0)
    # Trains come in over the node order of the arrival lines and go out over that of the departures.
    line(22, 20, Y_LINE[22], (JUNCTION_S[0] - 10, JUNCTION_S[1]), True)
    line(23, 20, Y_LINE[23], (JUNCTION_S[0] - 10, JUNCTION_S[1]), False)
    line(24, 1900, Y_LINE[24], (JUNCTION_N[0] + 10, JUNCTION_N[1]), True)
    line(25, 1900, Y_LINE[25], (JUNCTION_N[0] + 10, JUNCTION_N[1]), False)
    line(26, 1900, 180, (JUNCTION_N[0] + 6, JUNCTION_N[1] - 12), True)
    line(27, 1900, 210, (JUNCTION_N[0] + 6, JUNCTION_N[1] - 12), False)
    out = []
    for n in range(NODE_COUNT):
        x, y = pos[n]
        out.append([int(round(x)), int(round(y)), 0])
    # The drawing angle of a node follows the track towards the next node of its run.
    def angle_of(a, b):
        ax, ay = pos[a]
        bx, by = pos[b]
        return int(round(math.degrees(math.atan2(by - ay, bx - ax)))) % 360
    runs = [block_nodes(l) for l in PLATFORMS + TRACKS] + [line_nodes(l) for l in LINES]
    for run in runs:
        for i, n in enumerate(run):
            a, b = (run[i], run[i + 1]) if i + 1 < len(run) else (run[i - 1], run[i])
            ang = angle_of(a, b)
            if ang > 180:
                ang -= 360
            if ang > 90:
                ang -= 180
            if ang < -90:
                ang += 180
            out[n][2] = ang
    return out


# Line data: direction of trains entering there, entrance node, home-signal node, required direction,
# exit stop node. The arrival lines list their nodes towards the station, the departures away from it.
def line_row(loc):
    n = line_nodes(loc)
    if loc in (22, 24, 26):  # arrivals: appear on node 30, wait at the home signal on node 40
        direction = {22: 1, 24: -1, 26: -1}[loc]
        return direction, n[30], n[40], 0, -1
    direction = {23: 1, 25: -1, 27: -1}[loc]  # direction of a train that would enter there
    check = {23: -1, 25: 1, 27: 1}[loc]       # a leaving train turns round to this direction
    return direction, n[49], n[10], check, n[40]


LINE_NEXT = {22: [1, 2, 3, 4, 5], 24: [1, 2, 3, 4, 5], 26: [1, 2]}
PLATFORM_NEXT = {p: [23, 25, 12, 13] + ([27] if p in (1, 2) else []) for p in PLATFORMS}
TRACK_NEXT = {12: [1, 2, 3, 4, 5], 13: [1, 2, 3, 4, 5]}


def paths():
    """(from, to, node list) of every base path, in the order the route search tries them."""
    out = []
    for p in PLATFORMS:
        out.append((22, p, line_nodes(22) + block_nodes(p)))
    for p in PLATFORMS:
        out.append((24, p, line_nodes(24) + list(reversed(block_nodes(p)))))
    for p in (1, 2):
        out.append((26, p, line_nodes(26) + list(reversed(block_nodes(p)))))
    for p in PLATFORMS:
        b = block_nodes(p)
        out.append((p, 23, list(reversed(b[:50])) + line_nodes(23)))
    for p in PLATFORMS:
        out.append((p, 25, block_nodes(p)[10:] + line_nodes(25)))
    for p in (1, 2):
        out.append((p, 27, block_nodes(p)[10:] + line_nodes(27)))
    for p in PLATFORMS:  # siding 12: out of the platform southwards, back in northwards
        out.append((p, 12, list(reversed(block_nodes(p)[:50])) + list(reversed(block_nodes(12)))))
        out.append((12, p, block_nodes(12) + block_nodes(p)))
    for p in PLATFORMS:  # siding 13: out northwards, back southwards
        out.append((p, 13, block_nodes(p)[10:] + block_nodes(13)))
        out.append((13, p, list(reversed(block_nodes(13))) + list(reversed(block_nodes(p)))))
    return out


def stop_nodes(loc, direction):
    """Stop node by front correction 0..12 (0: a long train) for a direction."""
    b = BLOCK[loc]
    out = []
    for k in range(13):
        cars = 13 if k == 0 else k
        if loc in TRACKS:
            # The first train runs to the far end, a second one stops behind it.
            if direction == 1:
                out.append(b + 47 if k == 0 else b + 10 + 2 * cars)
            else:
                out.append(b + 12 if k == 0 else b + 49 - 2 * cars)
        else:
            out.append(b + 47 if direction == 1 else b + 12)
    return out


# Lock pairs: the throats of neighbouring platforms cross, so a train on one locks the other's crossing.
LOCKS = []
for p, q in ((1, 2), (2, 3), (3, 4), (4, 5)):
    LOCKS.append((BLOCK[p] + 4, BLOCK[q] + 4))
    LOCKS.append((BLOCK[q] + 55, BLOCK[p] + 55))

# ---------------------------------------------------------------------------------------------------
# Names.

STATIONS = ["霧岬≪止≫", "港町", "北浜", "岬端", "白波", "汐見台", "灯台口", "霧岬車庫"]
TRAIN_NAMES = ["うみどり", "きりのは", "ほしなみ", "霧岬ライナー"]
TYPES = [  # index, name, mark, A, B, C
    (0, "普通", "普", 2, 0, 0), (1, "快速", "快", 1, 2, 0), (2, "急行", "急", 0, 1, 0),
    (3, "特急", "特", 0, 1, 0), (4, "回送", "回", 3, 0, 0), (5, "試運転", "試", 3, 0, 0),
    (6, "単行", "単", 2, 0, 0), (7, "貨物", "貨", 2, 0, 0), (8, "区間快速", "区", 1, 2, 0),
    (9, "附属", "附", -1, 0, 0), (10, "臨時", "臨", 2, 0, 0), (11, "特別快速", "速", 1, 1, 0),
    (12, "通勤快速", "通", 1, 2, 0),
]
# Vehicles (the user's own vehicle set, codes from 1): name, departure sound, arrival-choice sound.
VEHICLES = [("霧100", 18, 27), ("霧200", 16, 16), ("霧300", 22, 23), ("岬40", 14, 14), ("霧300T", 22, 22)]


# ---------------------------------------------------------------------------------------------------
# Timetable.

# A via place above 10000 is the platform where the train numbered place - 10000 stands.
PARTNER = 10000


def hm(minute):
    return "%d:%02d" % (minute // 60, minute % 60)


class Train:
    def __init__(self, cat, arr, dep, plat, ent, ext, origin, mark, num, dest, vehicle, cars,
                 name="-", out=None, work=0, vias=None, run=(0, 0), pair=(0, 0), succ=None):
        self.cat, self.arr, self.dep, self.plat, self.ent, self.ext = cat, arr, dep, plat, ent, ext
        self.origin, self.mark, self.num, self.dest = origin, mark, num, dest
        self.vehicle, self.cars, self.name, self.work = vehicle, cars, name, work
        self.out = out or (mark, num, dest, name)
        self.vias = vias or []
        self.run, self.pair, self.succ = run, pair, succ


def timetable():
    t = []
    # Locals between 港町 and 北浜 every half hour, more in the rush hours; each way its own platform.
    rush = (7, 8, 17, 18)
    for h in range(5, 24):
        # The third rush-hour train comes after the limited express of :45 on the same line.
        minutes = (35,) if h in (5, 23) else (5, 25, 50) if h in rush else (5, 35)
        for m in minutes:
            a = 60 * h + m
            n = 1001 + 2 * len([x for x in t if x.ent == 22 and x.mark == "普"])
            pair = (0, h) if m == 5 and 6 <= h <= 22 else (0, 0)  # waits for the 岬線 train at :58
            t.append(Train("A", a, a + 1, 2, 22, 25, "港町", "普", n, "北浜", 1, 4, pair=pair))
    for h in range(5, 25):
        minutes = (50,) if h == 5 else (20,) if h == 23 else (10,) if h == 24 else (10, 31, 50) if h in rush else (20, 50)
        for m in minutes:
            a = 60 * h + m
            n = 1002 + 2 * len([x for x in t if x.ent == 24 and x.mark == "普"])
            t.append(Train("A", a, a + 1, 4, 24, 23, "北浜", "普", n, "港町", 1, 4))
    # Rapids from 港町 end here and go back; every other one shunts to siding 13 while it waits.
    unit = 0
    for h in range(7, 22):
        a = 60 * h + 12
        n = 3001 + 2 * (h - 7)
        back = ("快", n + 1, "港町", "-")
        if h % 2 == 1:
            vias = [(13, a + 3, 10000), (3, a + 9, 0)]
            t.append(Train("A", a, a + 16, 3, 22, 23, "港町", "快", n, "霧岬≪止≫", 2, 8, out=back, vias=vias))
        else:
            unit = unit % 3 + 1
            t.append(Train("A", a, a + 13, 3, 22, 23, "港町", "快", n, "霧岬≪止≫", 2, 8, out=back, run=(unit, 0)))
    # Limited expresses through the station, with train names.
    go = 1
    for h in range(7, 23, 2):
        a = 60 * h + 45
        t.append(Train("A", a, a + 2, 5, 22, 25, "港町", "特", 11 + 2 * (h - 7), "北浜", 3, 6,
                       name="うみどり%d号" % go))
        go += 2
    go = 2
    for h in range(8, 23, 2):
        a = 60 * h + 15
        if h == 8:
            # The morning one comes in with nine cars and leaves its rear three here; they go back to
            # 北浜 as a local of their own.
            succ = ("普", 1201, "北浜", "-", [(25, a + 25, 0)])
            t.append(Train("A", a, a + 2, 5, 24, 23, "北浜", "特", 10 + 2 * (h - 8), "港町", 3, 9,
                           name="うみどり%d号" % go, work=23, succ=succ))
        else:
            t.append(Train("A", a, a + 2, 5, 24, 23, "北浜", "特", 10 + 2 * (h - 8), "港町", 3, 6,
                           name="うみどり%d号" % go))
        go += 2
    # 岬線 railcars turn round at platform 1; the local at :05 waits for their passengers.
    for h in range(6, 24):
        a = 60 * h - 2
        n = 5001 + 2 * (h - 5)
        back = ("普", n + 1, "岬端", "-")
        pair = (h, 0) if 6 <= h <= 22 else (0, 0)
        t.append(Train("A", a, a + 20, 1, 26, 27, "岬端", "普", n, "霧岬≪止≫", 4, 2, out=back,
                       run=(11 + h % 2, 0), pair=pair))
    # An evening pair of locals from 北浜 leaves as one: the first waits at platform 1 (free between
    # the railcars of 17:18 and 17:58) to be coupled, the second shunts over siding 13 onto it. Its
    # last move names its partner (10000 + 1801), not a platform: it goes wherever 1801 stands to be
    # coupled, and no run mode hands that platform to the program's or the player's choice.
    t.append(Train("A", 17 * 60 + 24, 17 * 60 + 52, 1, 24, 23, "北浜", "普", 1801, "港町", 1, 4, work=1))
    t.append(Train("A", 17 * 60 + 35, 17 * 60 + 50, 4, 24, 23, "北浜", "普", 1803, "港町", 1, 4,
                   vias=[(13, 17 * 60 + 38, 10000), (PARTNER + 1801, 17 * 60 + 43, 2)]))
    # Liners to 北浜 in the evening, named.
    go = 1
    for h in (18, 19, 20, 21):
        a = 60 * h + 28
        t.append(Train("A", a, a + 2, 5, 22, 25, "港町", "通", 2101 + 2 * (h - 18), "北浜", 2, 8,
                       name="霧岬ライナー%d号" % go))
        go += 2
    # Extra trains, dropped at the lower levels of extra trains. The start states are the day as the
    # data tool plays it at 少, which drops a train two minutes before it appears: one that is in play at
    # a start time, or that appears within the two minutes after one, is gone in that state and never
    # comes at a level that runs it. So they keep clear of the editions' start times (08:02, 10:00,
    # 12:30, 15:00, 17:00, 20:00) and the runtime's (08:00, 10:00, 12:00, 15:00, 18:00, 19:50): 9003
    # comes at 12:40, not at 12:30 as the others keep to the half hour.
    for i, a in enumerate((10 * 60 + 30, 12 * 60 + 40, 14 * 60 + 30)):
        t.append(Train("H", a, a + 2, 5, 22, 25, "港町", "臨", 9001 + 2 * i, "北浜", 2, 6, name="ほしなみ%d号" % (1 + 2 * i)))
    for i, h in enumerate((11, 13)):
        a = 60 * h + 32
        t.append(Train("S", a, a + 2, 5, 24, 23, "北浜", "臨", 9002 + 2 * i, "港町", 2, 6, name="ほしなみ%d号" % (2 + 2 * i)))
    t.append(Train("Q", 16 * 60 + 20, 16 * 60 + 22, 5, 22, 25, "港町", "試", 9901, "北浜", 5, 4))
    t.append(Train("-", 15 * 60 + 25, 15 * 60 + 42, 1, 26, 27, "岬端", "単", 5901, "霧岬≪止≫", 4, 1,
                   out=("単", 5902, "岬端", "-")))
    t.sort(key=lambda x: (x.arr, x.ent, x.num))
    return t


def train_rows(trains):
    rows = []
    for tr in trains:
        vehicles = [VEHICLES[tr.vehicle - 1][0]] * tr.cars + [""] * (14 - tr.cars)
        vehicles = vehicles[:14]
        if tr.cars > 14:
            raise SystemExit("too many cars")
        if tr.vehicle == 3 and tr.cars >= 6:
            vehicles[0] = VEHICLES[4][0]  # a limited express runs with its driving trailer in front
        om, on, od, oname = tr.out
        row = [tr.cat, hm(tr.arr), hm(tr.dep), str(tr.plat), LINE_NAMES[tr.ent], LINE_NAMES[tr.ext],
               tr.origin, tr.mark, str(tr.num), "-", tr.dest, tr.name, om, str(on), "-", od, oname,
               str(tr.cars), "0"] + vehicles + [str(tr.work)]
        vias = list(tr.vias)
        if vias:
            # A train with its own moves lists them and ends its list with an empty place.
            for loc, at, extra in vias:
                row += [str(loc), hm(at), str(extra)]
            row += [""] * (3 * (4 - len(vias)))
            row += ["0", "0", "0", "0"]
        else:
            # No moves: the first place stays empty, the other three are filled so that the run
            # numbers and the pair ids behind them are read.
            row += ["", "-", "0"] + ["0", "-", "0"] * 3
            row += [str(tr.run[0]), str(tr.run[1]), str(tr.pair[0]), str(tr.pair[1])]
        rows.append(row)
        if tr.succ:
            sm, sn, sd, sname, svias = tr.succ
            srow = ["1"] + ["-"] * 11 + [sm, str(sn), "-", sd, sname] + ["0", "0"] + [""] * 14 + ["0"]
            for loc, at, extra in svias:
                srow += [str(loc), hm(at), str(extra)]
            srow += [""] * (3 * (4 - len(svias))) + ["0", "0", "0", "0"]
            rows.append(srow)
    return rows


# ---------------------------------------------------------------------------------------------------
# Writing.

# The departure boards along the bottom of the desk, right of the speed and menu buttons that the game
# hit-tests at the desk's left edge (x 10 .. 90, widened by 12 pixels when a press alone clicks).
BOARD_X0, BOARD_STEP, BOARD_Y = 112, 165, 928


def write_csv(folder, name, header_lines, rows):
    path = os.path.join(folder, "%dUser%s.csv" % (YEAR, name))
    text = "".join(h + "\r\n" for h in header_lines)
    for r in rows:
        text += ",".join(str(v) for v in r) + ",\r\n"
    with open(path + ".tmp", "wb") as f:
        f.write(text.encode("cp932"))
    os.replace(path + ".tmp", path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data/sample"
    os.makedirs(folder, exist_ok=True)

    # Platforms and station tracks.
    rows = []
    for loc in PLATFORMS + TRACKS:
        kind, _, _ = PLATFORM_DATA.get(loc) or TRACK_DATA[loc]
        s, n = stop_nodes(loc, -1), stop_nodes(loc, 1)
        # Column 3 is entry 0, columns 4..15 are entries 12..1.
        cols_s = [s[0]] + [s[13 - k] for k in range(1, 13)]
        cols_n = [n[0]] + [n[13 - k] for k in range(1, 13)]
        b = BLOCK[loc]
        rows.append([loc, kind, KEYS[loc]] + cols_s + cols_n + [b + 49, b + 10, 0])
    write_csv(folder, "BansenDB", ["# 番線データ 霧岬 2023", "番線,ホーム長,キー,南停止0,南停止12-1,北停止0,北停止12-1,北端,南端,予備"], rows)

    # Lines, platforms and tracks in the line table.
    rows = []
    for loc in PLATFORMS + TRACKS:
        _, usable, group = PLATFORM_DATA.get(loc) or TRACK_DATA[loc]
        check = {12: -1, 13: 1}.get(loc, 0)
        nxt = PLATFORM_NEXT.get(loc) or TRACK_NEXT[loc]
        b = BLOCK[loc]
        rows.append([PLATFORM_NAMES[loc], loc, 1, group, -1, check, b + 47, usable] + (nxt + [-1] * 14)[:14] + [0])
    for loc in LINES:
        d, start, home, check, exit_node = line_row(loc)
        nxt = LINE_NEXT.get(loc, [-1])
        rows.append([LINE_NAMES[loc], loc, d, start, home, check, exit_node, 16] + (nxt + [-1] * 14)[:14] + [0])
    write_csv(folder, "RosenDB", ["名前,番号,方向,入口,場内,要求方向,出口停止,有効長,行先1-14,予備"], rows)

    # Vehicles: the user's own set (the picture user\Vd2023UserPngDataT.png goes with it).
    rows = [[name, a, b, 0, 0] for name, a, b in VEHICLES] + [["END", 28, 28, 0, 0]]
    write_csv(folder, "SharyoDB", [], rows)

    # Base paths: a node line and its angle line each.
    rows = []
    for i, (a, b, nodes) in enumerate(paths()):
        if len(nodes) > 126:
            raise SystemExit("path too long")
        rows.append([a, b, i + 1, "進路"] + nodes + [0, 0])
        rows.append([a, b, i + 1, "角度補正"] + [0] * len(nodes) + [0, 0])
    write_csv(folder, "PathBase", ["始点,終点,番号,種類,節点..."], rows)

    # Node coordinates.
    rows = [[n, x, y - 46, ang, 0] for n, (x, y, ang) in enumerate(coordinates())]
    write_csv(folder, "ZahyouBase", ["番号,X,Y,角度,予備"], rows)

    write_csv(folder, "LockDB", ["節点A,節点B,予備"], [[a, b, 0] for a, b in LOCKS])

    # Screen layout. Platforms: the label above the track (panel x, y; plate x, y; two hit values).
    # Station tracks: their panel boxes (420 x 64 in a frame 4 pixels wider all round, the plate 40 x 64
    # left of the frame) each above its own siding, 留置1 at the panel's left edge and 留置2 at its
    # right edge, under the lines' tracks: the panel's bottom row between the clock and the 北浜 panel
    # is too short for both side by side. Arrival lines: the approach panels, 港町
    # in the desk's bottom row beside the boards, 岬線 and 北浜 one above the other at the right: 岬線
    # on the desk right of the instruction box, 北浜 above it in the panel's free corner under siding
    # 13: the game tests a click on the boards and panels before its volume and mute buttons at the
    # desk's right edge (x 1830 .. 1910, y 859 .. 1003), so no panel may lie over them, and the
    # bottom row cannot hold both lower panels beside the boards. Departure lines have none. Then the
    # clock, the fourth panel, the instruction box and the ticker, and the instruction buttons packed
    # relative to the instruction box.
    rows = []
    for p in PLATFORMS:
        y = Y_PLATFORM[p]
        rows.append([p, BODY_X0 + 40, y - LABEL_ABOVE, BODY_X0 - 50, y - 16, 540, 40])
    rows.append([12, 60, 448, 16, 448, 428, 72])
    rows.append([13, 1474, 448, 1430, 448, 428, 72])
    # Each line's plate (40 x 96) stands left of its panel frame, clear of the texts that start 24
    # pixels into the box; the panels stand clear of each other, of the boards and of the desk's
    # corner buttons (and the levels the game draws beside them).
    for line, x, y in ((22, 990, 870), (26, 1480, 705), (24, 1480, 556)):
        rows.append([line, x, y, x - 44, y + 12, 428, 128])
    for line in (23, 25, 27):
        rows.append([line, 0, 0, 0, 0, 0, 0])
    rows.append([31, 280, 570, 0, 0, 0, 0])
    rows.append([32, 480, 11, 0, 0, 0, 0])
    rows.append([33, 749, 753, 0, 0, 0, 0])
    rows.append([34, 1224, 15, 0, 0, 0, 0])
    # The instruction buttons, packed against the box's corner: the sidings' inside the box under its
    # line of text, the hold and the cancel (91, 92) where the box draws their pictures, (245, 25) and
    # (351, 25), so that the mouse hits them and shows them hovered there.
    for k, code in enumerate((12, 13)):
        rows.append([30, 100 * k + 8, 26, code, 0, 0, 0])
    rows.append([30, 245, 25, 91, 0, 0, 0])
    rows.append([30, 351, 25, 92, 0, 0, 0])
    write_csv(folder, "MSG3", ["番号,X,Y,値1,値2,値3,値4"], rows)

    # Departure boards of platforms 1..5 in a row along the bottom of the desk (board 0 belongs to
    # platform 11, which this station lacks): x, y, width, hit bottom and top offsets. A board reaches
    # from 70 above its y (the announcement strip) to 93 below it (the destination).
    rows = [[0, 0, 0, 0, 0, 0]]
    for p in PLATFORMS:
        rows.append([p, BOARD_X0 + BOARD_STEP * (p - 1), BOARD_Y, 154, 93, -70])
    write_csv(folder, "MSG5", ["番号,X,Y,幅,下,上"], rows)

    write_csv(folder, "StationDB", [], [[64 + i, name, 0, 0] for i, name in enumerate(STATIONS)])
    write_csv(folder, "TrainNameDB", [], [[64 + i, name, 0, 0] for i, name in enumerate(TRAIN_NAMES)])
    write_csv(folder, "ShubetsuDB", ["番号,名前,略号,A,B,C,予備"], [list(t) + [0] for t in TYPES])

    trains = timetable()
    header = ["# 霧岬 2023 列車ダイヤ",
              "区分,着,発,番線,入口,出口,始発,種別,番号,記号,行先,列車名,発種別,発番号,発記号,発行先,発列車名,"
              "両数,補正,車両1-14,着作業,経由1,時刻1,値1,経由2,時刻2,値2,経由3,時刻3,値3,経由4,時刻4,値4,"
              "運番1,運番2,着ペア,発ペア"]
    write_csv(folder, "TrainDB", header, train_rows(trains))
    print("%d trains, %d nodes, %d paths" % (len(trains), NODE_COUNT, len(paths())))


if __name__ == "__main__":
    main()
