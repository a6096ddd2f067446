#!/usr/bin/env python3
# Takes a kept recording's per-frame trace again on the game as it is now, from the same
# recorded input and frame times, when a change to the game (not to the input) makes it differ:
# runs the recording headless, keeps its events and frame times, replaces its trace, and moves
# its position checks to where the run ends. Its other checks stay: read them again afterwards.
#   scripts/retrace_recording.py tests/scenarios/recorded_NAME.json [capecity]
import json, os, subprocess, sys, tempfile

path = sys.argv[1]
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
binary = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build", "capecity")
scenario = json.load(open(path))
args = scenario["args"]
with tempfile.TemporaryDirectory() as tmp:
    given = os.path.join(tmp, "in.json")
    json.dump(scenario["input"], open(given, "w"))
    record, dump = os.path.join(tmp, "rec.json"), os.path.join(tmp, "dump.json")
    subprocess.run([binary, "--headless", *args, "--input", given, "--record", record, "--dump", dump,
                    "--save-dir", os.path.join(tmp, "save")], check=True, capture_output=True)
    new = json.load(open(record))
    ended = {o["path"]: o for o in json.load(open(dump))["objects"]}
if new["events"] != scenario["input"]["events"] or new["frameTimes"] != scenario["input"]["frameTimes"]:
    sys.exit(path + ": the run's input is not the recording's; record it again instead")
scenario["input"]["trace"] = new["trace"]
how = scenario["input"]["recorded"].get("how", "")
note = "; its per-frame trace taken again from the same input on the current game"
if note not in how:
    scenario["input"]["recorded"]["how"] = how + note
for check in scenario["checks"]:
    if "near" in check and check.get("key") == "position":
        check["near"] = round(ended[check["object"]]["position"][check["index"]], 4)
open(path, "w").write(json.dumps(scenario, indent=1) + "\n")
print(path, "traced again")
