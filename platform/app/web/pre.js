// Runs inside the game's module before main: the saved values' file system, read back from
// IndexedDB before the game starts, and the copy back to IndexedDB that follows each write.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("cape-saved-values");
  FS.syncfs(true, function (err) {
    if (err) {
      // The game does not start: a store it cannot read is never overwritten.
      if (Module.capeShowError) Module.capeShowError("the saved values could not be read from IndexedDB: " + err);
      return;
    }
    removeRunDependency("cape-saved-values");
  });
});

(function () {
  var running = false, again = false;
  Module.capeSavesFlushed = 0;
  // One copy at a time; writes during a copy are taken by one more copy after it.
  Module.capeFlushSaves = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error("capecity: the saved values could not be stored in IndexedDB: " + err);
      else Module.capeSavesFlushed++;
      if (again) {
        again = false;
        Module.capeFlushSaves();
      }
    });
  };
  Module.capeSavesPending = function () {
    return running || again;
  };
})();
