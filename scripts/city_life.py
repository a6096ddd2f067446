#!/usr/bin/env python3
"""How alive the gameplay city is, over seeded headless runs of the runner (a measuring tool, not
a test: CI does not run it).

  scripts/city_life.py traffic [--seeds 0-2] [--seconds 120]
      after the given time: the share of AI-driven cars away from the hero (over 30 m) that are
      moving (standing still for less than 5 s), the share of wandering people (calm, state
      Normal) on a sidewalk or a zebra crossing, and the people and traffic cars alive.
  scripts/city_life.py police [--seeds 0-23] [--offstart]
      the hero made hard to kill (a million health points, by a call), three kills at frame 50
      (the wanted level's own kill report, called on /Traffic), then 60 s:
      in how many seeds a police car has begun its stop sequence (CopVehicleAI.stopCheck). With
      --offstart the hero first sprints 2 s up the street, off his start crossing.

  scripts/city_life.py wanted [--seeds 0-7] [--stars 1] [--seconds 20]
      the kills that light the given stars at frame 50 (called on /Traffic), the hero standing
      still at his start: in how many seeds he is still alive after the given time, his health.

Options: --capecity PATH (default build/capecity), --assets DIR, --jobs N (default 4), --quality 0|1|2 (the saved
graphics preset, default: none saved, the game's default).
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def run(capecity, seed, frames, events, quality, assets):
    with tempfile.TemporaryDirectory(prefix="city_life_") as tmp:
        save = os.path.join(tmp, "save")
        os.makedirs(save)
        all_events = list(events)
        inp = os.path.join(tmp, "input.json")
        if quality is not None:
            # The graphics preset is read when the game starts: a first short run stores it.
            with open(inp, "w") as f:
                json.dump({"events": [{"frame": 0, "call": "/GameManager", "component": "PlayerPrefsManager",
                                       "method": "SetPrefs", "args": ["SettingsGraphicsPreset", quality]}]}, f)
            subprocess.run([capecity, "--headless", "--scene", "Gameplay", "--frames", "2", "--save-dir", save, "--input", inp,
                            "--assets", assets], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(inp, "w") as f:
            json.dump({"events": all_events}, f)
        dump = os.path.join(tmp, "dump.json")
        start = time.monotonic()
        subprocess.run([capecity, "--headless", "--scene", "Gameplay", "--frames", str(frames), "--seed", str(seed),
                        "--save-dir", save, "--input", inp, "--dump", dump, "--assets", assets],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        wall = time.monotonic() - start
        with open(dump) as f:
            return json.load(f), wall


def comp(obj, kind):
    for c in obj["components"]:
        if c["type"] == kind:
            return c["fields"]
    return None


class City:
    """The generated layout: where the carriageways and the zebra crossings are."""

    def __init__(self, dump):
        gen = None
        for o in dump["objects"]:
            if o["path"] == "/City":
                gen = comp(o, "CityGenerator")
                self.origin = o["position"]
        self.block = gen["blockSize"]
        self.street = gen["streetWidth"]
        pitch = self.block + self.street

        def lines(n):
            return [(i - n // 2) * pitch for i in range(n + 1)]

        self.xs = lines(gen["blocksX"])
        self.zs = lines(gen["blocksZ"])

    def on_street(self, a, lines):
        return min(abs(a - l) for l in lines) < self.street * 0.5

    def on_crossing(self, across, along, lines_across, lines_along):
        # A zebra lies across a street at each end of a stretch: 3 m long, 2 to 5 m... from the
        # junction's kerb line (its centre 2 m inside the stretch's end).
        if not self.on_street(across, lines_across):
            return False
        for l in lines_along:
            d = abs(along - l) - self.street * 0.5
            if 0.0 <= d <= 3.5 + 0.5:
                return True
        return False

    def place(self, x, z):
        x -= self.origin[0]
        z -= self.origin[2]
        sx, sz = self.on_street(x, self.xs), self.on_street(z, self.zs)
        if not sx and not sz:
            return "sidewalk"
        if sx and sz:
            return "junction"
        if sx and self.on_crossing(x, z, self.xs, self.zs):
            return "crossing"
        if sz and self.on_crossing(z, x, self.zs, self.xs):
            return "crossing"
        return "road"


def traffic_figures(dump):
    hero = None
    for o in dump["objects"]:
        if o["path"] == "/Player":
            hero = o["position"]
    city = City(dump)
    cars = moving = 0
    people = wanderers = on_walk = 0
    live_cars = live_people = 0
    for o in dump["objects"]:
        if o["path"].count("/") != 1:
            continue
        despawn = comp(o, "Despawn")
        ai = comp(o, "AIVehicle")
        if despawn and despawn["vehicle"] and not despawn["cop"]:
            live_cars += 1
        if ai and ai["vehicleStatus"] == 2 and not (despawn and despawn["cop"]):
            far = math.dist([o["position"][0], o["position"][2]], [hero[0], hero[2]]) > 30
            if far:
                cars += 1
                moving += ai["standingFor"] < 5
        if despawn and despawn["human"] and not despawn["cop"]:
            live_people += 1
            mind = comp(o, "AIBehaviour")
            health = comp(o, "NPCHealthManager")
            if mind and mind["agentCurrentState"] == 0 and (not health or health["isAlive"]):
                wanderers += 1
                on_walk += city.place(o["position"][0], o["position"][2]) in ("sidewalk", "crossing")
        people += 0
    return {"cars": cars, "moving": moving, "wanderers": wanderers, "onWalk": on_walk,
            "liveCars": live_cars, "livePeople": live_people}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", choices=["traffic", "police", "wanted"])
    ap.add_argument("--stars", type=int, default=1)
    ap.add_argument("--seeds")
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--offstart", action="store_true")
    ap.add_argument("--capecity", default=os.path.join(ROOT, "build", "capecity"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--quality", type=int)
    ap.add_argument("--assets", help="the assets folder (default: the one beside the runner, else the checkout's)")
    args = ap.parse_args()
    if not args.assets:
        beside = os.path.join(os.path.dirname(os.path.abspath(args.capecity)), "assets")
        args.assets = beside if os.path.isdir(beside) else os.path.join(ROOT, "assets")

    if args.mode == "traffic":
        seeds = seeds_of(args.seeds or "0-2")
        frames = int(round(args.seconds / 0.05))

        def one(seed):
            dump, wall = run(args.capecity, seed, frames, [], args.quality, args.assets)
            f = traffic_figures(dump)
            f["msPerFrame"] = 1000 * wall / frames
            return seed, f

        with ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(one, seeds))
        tot = {"cars": 0, "moving": 0, "wanderers": 0, "onWalk": 0}
        for seed, f in results:
            print(f"seed {seed}: {f['moving']}/{f['cars']} cars moving, {f['onWalk']}/{f['wanderers']} wanderers on "
                  f"sidewalks or crossings; alive {f['livePeople']} people, {f['liveCars']} cars; "
                  f"{f['msPerFrame']:.1f} ms per frame (wall, whole run)")
            for k in tot:
                tot[k] += f[k]
        print(f"TOTAL after {args.seconds:.0f} s: cars moving {tot['moving']}/{tot['cars']}, "
              f"wanderers on sidewalks {tot['onWalk']}/{tot['wanderers']}")
        return

    if args.mode == "wanted":
        seeds = seeds_of(args.seeds or "0-7")
        kills = sum([3, 2, 3, 3, 4][:args.stars])
        events = [{"frame": 50 + k, "call": "/Traffic", "component": "WantedLevelManager",
                   "method": "UpdateWantedLevel", "args": []} for k in range(kills)]
        frames = 50 + kills + int(args.seconds / 0.05)

        def one_wanted(seed):
            dump, _ = run(args.capecity, seed, frames, events, args.quality, args.assets)
            for o in dump["objects"]:
                if o["path"] == "/Player":
                    h = comp(o, "PlayerHealthManager")
                    return seed, h["isAlive"], h["health"]
            return seed, False, 0

        with ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(one_wanted, seeds))
        alive = sum(1 for _, a, _ in results if a)
        print(" ".join(f"{seed}:{h:.0f}" for seed, _, h in results))
        print(f"TOTAL: {args.stars} star(s), standing still: alive after {args.seconds:.0f} s in {alive} of {len(seeds)} seeds")
        return

    seeds = seeds_of(args.seeds or "0-23")
    kill_frame = 50
    events = []
    if args.offstart:
        events += [{"frame": 0, "button": "Sprint", "state": "down"},
                   {"frame": 0, "axis": "Horizontal", "value": 1, "engine": True},
                   {"frame": 40, "button": "Sprint", "state": "up"},
                   {"frame": 40, "axis": "Horizontal", "value": 0, "engine": True}]
    # The pursuit alone is measured: the officers on foot must not end the run, so the hero gets a
    # million health points first (a measuring device only; the tests play with real input).
    events.append({"frame": 1, "call": "/Player", "component": "PlayerHealthManager", "method": "GetDamage",
                   "args": [-1000000]})
    for k in range(3):
        events.append({"frame": kill_frame + k, "call": "/Traffic", "component": "WantedLevelManager",
                       "method": "UpdateWantedLevel", "args": []})
    frames = kill_frame + 3 + int(60 / 0.05)

    def one(seed):
        dump, _ = run(args.capecity, seed, frames, events, args.quality, args.assets)
        reached = False
        hero = None
        cars = 0
        for o in dump["objects"]:
            if o["path"] == "/Player":
                hero = o["position"]
            cop = comp(o, "CopVehicleAI")
            if cop is not None:
                cars += 1
                reached = reached or cop["stopCheck"]
        return seed, reached, cars, hero

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, seeds))
    n = 0
    for seed, reached, cars, hero in results:
        n += reached
        print(f"seed {seed}: {'reached' if reached else 'not reached'} ({cars} police cars; hero at "
              f"{hero[0]:.1f}, {hero[2]:.1f})")
    print(f"TOTAL: a police car reached the hero within 60 s in {n} of {len(seeds)} seeds")


if __name__ == "__main__":
    sys.exit(main())
