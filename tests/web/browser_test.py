#!/usr/bin/env python3
"""The web build in a headless Chromium, driven through the DevTools protocol.

    tests/web/browser_test.py [build-dir] [out-dir]

Loads the game at a phone's size (844 x 390 CSS pixels, touch emulated), checks that the
canvas draws the city, presses Jump, moves the hero with the on-screen joystick, hides and
shows the page, writes a saved value and finds it again after a reload, and damages the store
to see it refused by name and kept. Writes the phone-size
screenshot and the measurements (load time, frame times, download sizes) to out-dir.

Settings: CAPE_WEB_PORT (the local HTTP port; default: a free one the system picks, so two runs
on one machine never collide), CAPE_CHROMIUM (the browser;
default: chromium or chromium-browser on PATH), CAPE_WEB_TIMEOUT (seconds for the page to start,
default 120). Only the standard library is used.
"""
import base64
import importlib.util
import json
import os
import queue
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CONSENT = "/Canvas/Privacy"
JOYSTICK = "/Canvas/PlayerControls/Joystick"
JUMP = "/Canvas/PlayerControls/Jump"
PHONE = {"width": 844, "height": 390, "deviceScaleFactor": 2}


class Skip(Exception):
    """The browser cannot run here for a reason outside the game."""


# ---- DevTools protocol over --remote-debugging-pipe ------------------------------------------

class DevTools:
    def __init__(self, chromium, user_data_dir):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def wire_pipes():  # in the child: the protocol's fds 3 (commands) and 4 (replies)
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-default-browser-check", "--mute-audio", "--disable-dev-shm-usage",
                # WebGL without a GPU: the browser's software renderer.
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-pipe", f"--user-data-dir={user_data_dir}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root
        self.log = open(os.path.join(user_data_dir, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                     close_fds=False, preexec_fn=wire_pipes)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next = 0
        self._replies = {}
        self._events = queue.Queue()
        self._cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                with self._cond:
                    self._replies[None] = True
                    self._cond.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self._cond:
                        self._replies[msg["id"]] = msg
                        self._cond.notify_all()
                else:
                    self._events.put(msg)

    def call(self, method, params=None, session=None, timeout=60):
        self._next += 1
        msg = {"id": self._next, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self._to_browser, json.dumps(msg).encode() + b"\0")
        deadline = time.time() + timeout
        with self._cond:
            while self._next not in self._replies:
                if None in self._replies:
                    raise Skip("the browser closed its DevTools pipe (see chromium.log)")
                left = deadline - time.time()
                if left <= 0:
                    raise TimeoutError(f"no answer to {method} in {timeout} s")
                self._cond.wait(left)
            reply = self._replies.pop(self._next)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


class Page:
    def __init__(self, tools):
        self.tools = tools
        target = tools.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride",
                  {**PHONE, "mobile": True, "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def call(self, method, params=None, timeout=60):
        return self.tools.call(method, params, self.session, timeout)

    def eval(self, expression, timeout=60):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r["result"].get("value")

    def state(self, rects=None):
        rects = rects or [JOYSTICK, JUMP]
        text = self.eval("window.Module && Module.calledRun && Module._cape_web_state ? "
                         f"Module.ccall('cape_web_state', 'string', ['string'], ['{','.join(rects)}']) : null")
        return json.loads(text) if text else None

    def wait_ready(self, timeout, on_screen=JOYSTICK):
        """Waits until the game runs with the UI object `on_screen` shown."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            s = self.state([on_screen] if on_screen != JOYSTICK else None)
            if s and s.get("error"):
                raise AssertionError("the game stopped: " + s["error"])
            if s and s.get("ready") and s["rects"].get(on_screen):
                return s
            shown = self.eval("(document.getElementById('status') || {}).className === 'error' ? "
                              "document.getElementById('status').textContent : ''")
            if shown:
                raise AssertionError("the page shows an error: " + shown)
            time.sleep(0.1)
        raise AssertionError(f"the game did not start within {timeout} s")

    def wait_frames(self, count, at_least_seconds=0.0, timeout=60):
        """Waits until the game has run `count` more frames and `at_least_seconds` have passed
        (a slow software renderer runs few frames a second)."""
        start, t0 = self.state()["frames"], time.time()
        while self.state()["frames"] < start + count or time.time() - t0 < at_least_seconds:
            if time.time() - t0 > timeout:
                raise AssertionError(f"the game ran fewer than {count} frames in {timeout} s")
            time.sleep(0.05)

    def record_heights(self):
        """Starts noting the hero's height at every display frame in the page itself (polls
        from here miss frames while a touch is being delivered to a busy page)."""
        self.eval("window.capeHeights = []; (function note() {"
                  " var s = JSON.parse(Module.ccall('cape_web_state', 'string', ['string'], ['']));"
                  " if (s.player) capeHeights.push(s.player[1]);"
                  " if (capeHeights.length < 5000 && !window.capeHeightsDone) requestAnimationFrame(note); })(); true")

    def recorded_heights(self):
        return self.eval("window.capeHeightsDone = true; capeHeights")

    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])


# ---- A PNG reader for the screenshot check -----------------------------------------------------

def read_png(data):
    """Width, height and rows of (r, g, b) for an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"PNG depth {depth} colour type {colour}"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def picture_stats(png):
    """How much of the picture is not its most common colour, and how many colours it has
    (on a coarse grid, colours rounded to 1/16)."""
    width, height, rows = read_png(png)
    counts = {}
    for y in range(0, height, 4):
        for x in range(0, width, 4):
            r, g, b = rows[y][x]
            key = (r >> 4, g >> 4, b >> 4)
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    return 1 - max(counts.values()) / total, len(counts)


# ---- The checks --------------------------------------------------------------------------------

class Checks:
    def __init__(self):
        self.passed, self.failed = 0, 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"  ok    {name}" + (f" ({detail})" if detail else ""), flush=True)
        else:
            self.failed += 1
            print(f"  FAIL  {name}" + (f": {detail}" if detail else ""), flush=True)
        return ok


def centre(rect):
    return rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2


def horizontal(a, b):
    return ((a[0] - b[0]) ** 2 + (a[2] - b[2]) ** 2) ** 0.5


def run(build, out, port, chromium):
    serve = importlib.util.spec_from_file_location("serve", os.path.join(ROOT, "scripts", "web", "serve.py"))
    serve_mod = importlib.util.module_from_spec(serve)
    serve.loader.exec_module(serve_mod)
    import functools
    import http.server
    os.environ["CAPE_WEB_QUIET"] = "1"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(serve_mod.Handler, directory=build))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    print(f"browser: serving on port {port}", flush=True)
    url = f"http://127.0.0.1:{port}/"
    profile = tempfile.mkdtemp(prefix="capecity-chromium-")
    tools = DevTools(chromium, profile)
    checks = Checks()
    report = {"viewport": PHONE}
    try:
        page = Page(tools)
        timeout = float(os.environ.get("CAPE_WEB_TIMEOUT", "120"))
        started = time.time()
        # The page itself opens as the phone game does: the start-up screen with the consent panel.
        page.call("Page.navigate", {"url": url})
        try:
            s = page.wait_ready(timeout, CONSENT)
        except AssertionError as e:
            if "WebGL 2" in str(e):
                raise Skip(str(e))
            raise
        report["loadSeconds"] = round(time.time() - started, 2)
        checks.check("the page starts at the start-up screen with the consent panel",
                     s.get("scene") == "Splash" and s["rects"].get(CONSENT) is not None,
                     f"scene {s.get('scene')}, consent panel {s['rects'].get(CONSENT)}")

        # The rest plays the city, as a test or a demo picks it with ?scene=.
        page.call("Page.navigate", {"url": url + "?scene=Gameplay"})
        s = page.wait_ready(timeout)
        print(f"  page started in {report['loadSeconds']} s: screen {s['screen']}, css {s['css']}", flush=True)
        checks.check("the canvas fills the phone screen at the pixel ratio",
                     s["css"] == [PHONE["width"], PHONE["height"]] and
                     s["screen"] == [PHONE["width"] * PHONE["deviceScaleFactor"], PHONE["height"] * PHONE["deviceScaleFactor"]],
                     f"css {s['css']}, pixels {s['screen']}")

        # Let the city settle, then look at it.
        page.wait_frames(30)
        png = page.screenshot()
        with open(os.path.join(out, "phone.png"), "wb") as f:
            f.write(png)
        share, colours = picture_stats(png)
        checks.check("the canvas draws the city", share > 0.25 and colours >= 12,
                     f"{share:.0%} off the main colour, {colours} colours")

        sound = "typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'no sound'"
        sound_before = page.eval(sound)

        # Jump: a tap on the button lifts the hero off the ground where he stands at the start.
        s = page.state()
        ground = s["player"][1]
        bx, by = centre(s["rects"][JUMP])
        page.record_heights()
        page.touch("touchStart", [{"x": bx, "y": by, "id": 2}])
        page.wait_frames(3)  # held across frames, as a finger is
        page.touch("touchEnd", [])
        start = page.state()
        while (now := page.state())["time"] < start["time"] + 1.5 or now["frames"] < start["frames"] + 10:
            time.sleep(0.05)
        top = max([ground] + page.recorded_heights())
        checks.check("Jump lifts the hero", top - ground > 0.3, f"{top - ground:.2f} m up from a height of {ground:.2f} m")
        sound_after = page.eval(sound)
        full = page.eval("!!document.fullscreenElement")
        checks.check("the first tap starts the sound and asks for full screen",
                     sound_before == "suspended" and sound_after == "running" and full,
                     f"sound {sound_before} -> {sound_after}, full screen {full}")

        # The joystick: a finger down on it, pushed up (forward) and held.
        page.wait_frames(5, 0.5)  # back on the ground
        s = page.state()
        before = s["player"]
        jx, jy = centre(s["rects"][JOYSTICK])
        reach = s["rects"][JOYSTICK]["height"] * 0.45
        page.touch("touchStart", [{"x": jx, "y": jy, "id": 1}])
        for i in range(1, 6):
            page.touch("touchMove", [{"x": jx, "y": jy - reach * i / 5, "id": 1}])
            time.sleep(0.05)
        held, start = time.time(), page.state()
        # Long enough in game time to walk a few metres, short of the nearest walls (the hero
        # would climb them); a slow renderer runs few long frames.
        while (now := page.state())["time"] < start["time"] + 1.0 or now["frames"] < start["frames"] + 5:
            page.touch("touchMove", [{"x": jx + (0.5 if int((time.time() - held) * 10) % 2 else -0.5),
                                      "y": jy - reach, "id": 1}])
            time.sleep(0.1)
        page.touch("touchEnd", [])
        after = page.state()["player"]
        moved = horizontal(before, after)
        checks.check("the joystick walks the hero", moved > 1.0,
                     f"{moved:.2f} m, from {[round(v, 2) for v in before]} to {[round(v, 2) for v in after]}")

        # A gamepad (the Gamepad API, here a standard pad the page reports): the left stick
        # pushed up walks the hero as on the desktop; unplugged, he stops.
        page.wait_frames(5, 0.5)
        before = page.state()["player"]
        page.eval("window.capeTestPad = {id: 'test pad', index: 0, connected: true, mapping: 'standard',"
                  " timestamp: performance.now(), axes: [0, -1, 0, 0],"
                  " buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};"
                  "navigator.getGamepads = () => [window.capeTestPad]; true")
        start = page.state()
        while (now := page.state())["time"] < start["time"] + 1.0 or now["frames"] < start["frames"] + 5:
            time.sleep(0.1)
        page.eval("navigator.getGamepads = () => []; true")
        after = page.state()["player"]
        page.wait_frames(5, 0.5)
        rest = page.state()["player"]
        moved, drift = horizontal(before, after), horizontal(after, page.state()["player"])
        page.wait_frames(5, 0.5)
        still = horizontal(rest, page.state()["player"])
        checks.check("a gamepad's stick walks the hero and an unplugged pad lets go", moved > 1.0 and still < 0.05,
                     f"{moved:.2f} m with the stick up, then {still:.3f} m once unplugged (drift {drift:.2f} m)")

        # A hidden page stops the game; a shown one goes on.
        flushed_before = page.eval("Module.capeSavesFlushed")
        page.eval("Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                  "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
                  "document.dispatchEvent(new Event('visibilitychange')); true")
        time.sleep(0.2)
        a = page.state()
        time.sleep(0.6)
        b = page.state()
        checks.check("a hidden page pauses the game", a["hidden"] and b["frames"] == a["frames"] and b["time"] == a["time"],
                     f"frames {a['frames']} -> {b['frames']}")
        checks.check("a hidden page stores the saved values and stops the sound",
                     page.eval("Module.capeSavesFlushed") > flushed_before and page.eval(sound) == "suspended",
                     f"copies to IndexedDB {flushed_before} -> {page.eval('Module.capeSavesFlushed')}, sound {page.eval(sound)}")
        page.eval("delete document.hidden; delete document.visibilityState;"
                  "document.dispatchEvent(new Event('visibilitychange')); true")
        time.sleep(0.6)
        c = page.state()
        checks.check("a shown page resumes the game and the sound", not c["hidden"] and c["frames"] > b["frames"] and
                     page.eval(sound) == "running", f"frames {b['frames']} -> {c['frames']}, sound {page.eval(sound)}")

        # The frame time at phone size, over the last frames.
        report["frameMs"] = round(c["frameMs"], 2)
        report["intervalMs"] = round(c["intervalMs"], 2)

        # A saved value outlives the page.
        marker = 20000 + int(time.time()) % 10000
        page.eval(f"Module.ccall('cape_web_set_value', null, ['string', 'number'], ['WebCheck', {marker}]); true")
        deadline = time.time() + 10
        while page.eval("Module.capeSavesPending() || Module.capeSavesFlushed < 1") and time.time() < deadline:
            time.sleep(0.05)
        page.call("Page.reload", {"ignoreCache": False})
        time.sleep(0.5)
        s = page.wait_ready(timeout)
        checks.check("a saved value is there after a reload", s["prefs"].get("WebCheck") == marker,
                     f"WebCheck = {s['prefs'].get('WebCheck')}, wrote {marker}")

        # A damaged store stops the game with the file and the place named, and stays as it was.
        damaged = '{\n "Coins": 12,\n "WebCheck" 5\n}\n'
        page.eval(f"FS.writeFile('/save/prefs.json', {json.dumps(damaged)}); Module.capeFlushSaves(); true")
        deadline = time.time() + 10
        while page.eval("Module.capeSavesPending()") and time.time() < deadline:
            time.sleep(0.05)
        page.call("Page.reload", {"ignoreCache": False})
        shown, deadline = "", time.time() + timeout
        while not shown and time.time() < deadline:
            time.sleep(0.2)
            shown = page.eval("(document.getElementById('status') || {}).className === 'error' ? "
                              "document.getElementById('status').textContent : ''") or ""
        kept = page.eval("FS.readFile('/save/prefs.json', {encoding: 'utf8'})")
        with open(os.path.join(out, "damaged-store.png"), "wb") as f:
            f.write(page.screenshot())
        checks.check("a damaged store is named with its place and left as it was",
                     "/save/prefs.json" in shown and "line 3" in shown and kept == damaged, shown or "no message")
    finally:
        tools.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)

    sizes = {f: os.path.getsize(os.path.join(build, f)) for f in sorted(os.listdir(build))
             if f.startswith("capecity.") and f.rsplit(".", 1)[1] in ("html", "js", "wasm", "data")}
    report["bytes"] = sizes
    report["downloadBytes"] = sum(sizes.values())
    checks.check("the download is at most 15 MB", report["downloadBytes"] <= 15 * 1000 * 1000,
                 f"{report['downloadBytes'] / 1e6:.2f} MB")
    with open(os.path.join(out, "measurements.json"), "w") as f:
        json.dump(report, f, indent=1)
    print(f"  load {report['loadSeconds']} s, frame {report['frameMs']} ms of work every {report['intervalMs']} ms, "
          f"download {report['downloadBytes'] / 1e6:.2f} MB ({out}/measurements.json)", flush=True)
    return checks


def find_chromium():
    wanted = os.environ.get("CAPE_CHROMIUM")
    if wanted:
        return shutil.which(wanted) or (wanted if os.access(wanted, os.X_OK) else None)
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web"))
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "browser-test"))
    os.makedirs(out, exist_ok=True)
    port = int(os.environ.get("CAPE_WEB_PORT", "0"))
    chromium = find_chromium()
    if not chromium:
        print("browser: skipped: no chromium on PATH (or CAPE_CHROMIUM)")
        return 0
    print(f"browser: {chromium}", flush=True)
    try:
        checks = run(build, out, port, chromium)
    except Skip as e:
        print(f"browser: skipped: {e}")
        return 0
    except Exception as e:  # a check that could not even be made is a failure
        print(f"  FAIL  {type(e).__name__}: {e}")
        print("browser: 0 passed, 1 failed")
        return 1
    print(f"browser: {checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
