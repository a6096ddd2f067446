# Wraps a recording (capecity --record) into a scenario of tests/scenarios: the recording is the
# input, the run has its frames, and the checks are what the recorded run ended with (the
# named objects' places within 5 cm, plus the given checks).
#   scripts/recording_scenario.py RECORDING.json RECORDED_DUMP.json OUT.json 'how it was made' OBJECT... -- CHECKS.json
import json, sys
rec_path, dump_path, out_path, how = sys.argv[1:5]
rest = sys.argv[5:]
objects = rest[:rest.index('--')] if '--' in rest else rest
extra = json.load(open(rest[rest.index('--') + 1])) if '--' in rest else []
rec = json.load(open(rec_path))
dump = json.load(open(dump_path))
rec['recorded']['how'] = how
frames = rec['recorded']['frames']
checks = []
by_path = {o['path']: o for o in dump['objects']}
for path in objects:
    p = by_path[path]['position']
    for i in (0, 2):
        checks.append({"object": path, "key": "position", "index": i, "near": round(p[i], 4), "tolerance": 0.05})
checks += extra
scenario = {"args": ["--frames", str(frames)], "allowStderr": ["Null Animator"], "input": rec, "checks": checks}
text = json.dumps(scenario, indent=1)
open(out_path, 'w').write(text + '\n')
print(out_path, len(text), 'bytes', frames, 'frames')
