// The page around the game: the loading screen, the choice of the SIMD or plain build, the download of the
// program and its content with a progress bar, the pointer glue, and the offline cache.
(function () {
  "use strict";

  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = document.getElementById("fill");
  var statusLine = document.getElementById("status");
  var params = new URLSearchParams(location.search);

  function setProgress(share, text) {
    var pct = Math.max(0, Math.min(100, Math.round(share * 100)));
    fill.style.width = pct + "%";
    loading.setAttribute("aria-valuenow", String(pct));
    if (text !== undefined) statusLine.textContent = text;
  }

  function fail(text) {
    statusLine.textContent = text;
    fill.style.background = "#ff6b6b";
  }

  // The smallest module with a SIMD instruction (i8x16.popcnt): browsers without wasm SIMD reject it.
  function hasSimd() {
    try {
      return WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2,
        1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));
    } catch (e) {
      return false;
    }
  }

  // The game's options from the address: ?seed=3&ads-fill=0 -> ["--seed", "3", "--ads-fill", "0"]. A script
  // (?script=ADDRESS) is fetched by the page and handed over as a file of the game's file system.
  var SCRIPT_FILE = "/play-script.jsonl";
  function gameArguments() {
    var args = [];
    params.forEach(function (value, name) {
      if (name === "simd") return; // the page's own
      args.push("--" + name, name === "script" ? SCRIPT_FILE : value);
    });
    return args;
  }

  function fetchScript() {
    var address = params.get("script");
    if (!address) return Promise.resolve(null);
    return fetch(address, {cache: "no-cache"}).then(function (r) {
      if (!r.ok) throw new Error(address + ": HTTP " + r.status);
      return r.arrayBuffer();
    });
  }

  // Downloads every file in turn to an ArrayBuffer, reporting the bytes so far.
  function download(files, total, onBytes) {
    var done = 0;
    return Promise.all(files.map(function (file) {
      return fetch(file.name).then(function (response) {
        if (!response.ok) throw new Error(file.name + ": HTTP " + response.status);
        if (!response.body || !response.body.getReader) {
          return response.arrayBuffer().then(function (buf) {
            done += buf.byteLength;
            onBytes(done);
            return buf;
          });
        }
        var reader = response.body.getReader();
        var chunks = [];
        var size = 0;
        function pump() {
          return reader.read().then(function (step) {
            if (step.done) {
              var out = new Uint8Array(size);
              var at = 0;
              chunks.forEach(function (c) { out.set(c, at); at += c.length; });
              return out.buffer;
            }
            chunks.push(step.value);
            size += step.value.length;
            done += step.value.length;
            onBytes(Math.min(done, total));
            return pump();
          });
        }
        return pump();
      });
    }));
  }

  // Keeps what was downloaded before the service worker took over, so that the next start works offline.
  function keepForOffline(build, files, buffers) {
    if (!("caches" in window) || !window.isSecureContext) return;
    caches.open("memodraw-" + build.id).then(function (cache) {
      files.forEach(function (file, i) {
        var url = new URL(file.name, location.href).href;
        cache.match(url).then(function (hit) {
          if (!hit) return cache.put(url, new Response(buffers[i], {headers: {"Content-Type": file.type}}));
        });
      });
    }).catch(function () {});
  }

  function registerServiceWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("MemoDraw: no offline start (" + e + ")");
    });
  }

  // Asks once ever that the browser keep the saved progress under storage pressure.
  function askPersistentStorage() {
    try {
      if (!navigator.storage || !navigator.storage.persist) return;
      if (localStorage.getItem("memodraw.persistAsked")) return;
      localStorage.setItem("memodraw.persistAsked", "1");
      navigator.storage.persisted().then(function (yes) {
        if (!yes) return navigator.storage.persist();
      }).catch(function () {});
    } catch (e) {
      // Storage switched off: the game says so itself.
    }
  }

  // ---- Pointer glue: the primary pointer only, in CSS pixels from the canvas's top-left corner. ----
  var debug = window.memodrawDebug = {pointerCancels: 0, secondPointers: 0, events: []};
  var active = null; // the pointerId that drives the game

  function send(kind, e) {
    if (!Module.calledRun || !Module._memodraw_web_pointer) return;
    var r = canvas.getBoundingClientRect();
    Module._memodraw_web_pointer(kind, e.clientX - r.left, e.clientY - r.top, e.pointerType === "mouse" ? 1 : 0);
  }

  function installPointerGlue() {
    canvas.addEventListener("pointerdown", function (e) {
      e.preventDefault(); // no compatibility mouse events, no focus, no selection
      if (active !== null || !e.isPrimary || (e.pointerType === "mouse" && e.button !== 0)) {
        if (active !== null) debug.secondPointers++;
        return; // one finger only
      }
      active = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* a pointer that is already gone */ }
      send(0, e);
    }, {passive: false});
    canvas.addEventListener("pointermove", function (e) {
      if (e.pointerId === active) {
        e.preventDefault();
        send(1, e);
      } else if (active === null && e.pointerType === "mouse") {
        send(1, e); // a mouse hovers
      }
    }, {passive: false});
    function end(kind) {
      return function (e) {
        if (e.pointerId !== active) return;
        if (kind === 3) debug.pointerCancels++;
        active = null;
        send(kind, e);
      };
    }
    canvas.addEventListener("pointerup", end(2));
    canvas.addEventListener("pointercancel", end(3));
    canvas.addEventListener("lostpointercapture", end(3));
    // Browsers that scroll or zoom on touches despite touch-action (older iOS) are stopped here.
    ["touchstart", "touchmove", "touchend"].forEach(function (type) {
      canvas.addEventListener(type, function (e) { if (e.cancelable) e.preventDefault(); }, {passive: false});
    });
    // A page that goes away mid-touch may never see the release; the game lets go itself (Web.cpp).
    document.addEventListener("visibilitychange", function () { if (document.hidden) active = null; });
    ["gesturestart", "gesturechange", "contextmenu", "dblclick", "selectstart", "dragstart"].forEach(function (type) {
      document.addEventListener(type, function (e) { e.preventDefault(); }, {passive: false});
    });
  }

  // The centre of the first active game object with this name, in CSS pixels of the page, or null: for
  // tests and diagnostics ("PlayButton", ...).
  window.memodrawFind = function (name) {
    if (!Module.calledRun || !Module._memodraw_web_find) return null;
    var out = Module._malloc(16);
    try {
      if (!Module.ccall("memodraw_web_find", "number", ["string", "number"], [name, out])) return null;
      var r = canvas.getBoundingClientRect();
      return {x: r.left + Module.HEAPF64[out >> 3], y: r.top + Module.HEAPF64[(out >> 3) + 1]};
    } finally {
      Module._free(out);
    }
  };
  // The text of the first label on or under that object, or null.
  window.memodrawText = function (name) {
    if (!Module.calledRun || !Module._memodraw_web_text) return null;
    var p = Module.ccall("memodraw_web_text", "number", ["string"], [name]);
    if (!p) return null;
    var text = Module.UTF8ToString(p);
    Module._free(p);
    return text;
  };
  window.memodrawFrames = function () {
    return Module.calledRun && Module._memodraw_web_frames ? Module._memodraw_web_frames() : 0;
  };

  // ---- Start. ----
  var simd = params.get("simd") !== "0" && hasSimd();
  var variant = simd ? "memodraw" : "memodraw-nosimd";

  var Module = window.Module = {
    canvas: canvas,
    arguments: gameArguments(),
    noInitialRun: false,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onGameEvent: function (name, a, b) {
      debug.events.push(name);
      if (name === "script-ended") debug.scriptEnded = {status: a, frames: b};
      if (name === "started") {
        setProgress(1, "");
        loading.classList.add("done");
        setTimeout(function () { loading.style.display = "none"; }, 400);
      } else if (name === "failed") {
        loading.classList.remove("done");
        loading.style.display = "";
        fail("The game could not start.");
      }
    },
    // A scripted frame (?script=): its number, start and length in ms, pixels redrawn, rectangles, the
    // browser's time of the frame it ran in, and the ms of its length spent handing it to the canvas.
    onFrameStats: function (frame, start, ms, pixels, rects, shown, presentMs) {
      (debug.frameStats || (debug.frameStats = [])).push([frame, start, ms, pixels, rects, shown, presentMs]);
    },
    onAbort: function (what) {
      loading.style.display = "";
      loading.classList.remove("done");
      fail("The game stopped: " + what);
    },
    variant: simd ? "simd" : "plain"
  };

  installPointerGlue();
  registerServiceWorker();
  askPersistentStorage();
  withGameLock(start);

  // The tabs of this site share one saved progress, so one tab at a time plays: a second game would
  // overwrite the first one's progress. The lock is held for the page's life; a second tab says why it
  // waits and starts by itself once the first one is closed. Without Web Locks, every tab starts.
  function withGameLock(then) {
    if (!navigator.locks || !navigator.locks.request) return then();
    var forever = function () { return new Promise(function () {}); };
    navigator.locks.request("memodraw", {ifAvailable: true}, function (lock) {
      if (lock) {
        then();
        return forever();
      }
      debug.openElsewhere = true;
      setProgress(0, "MemoDraw is open in another tab. Close it there to play here.");
      return navigator.locks.request("memodraw", function () {
        debug.openElsewhere = false;
        then();
        return forever();
      });
    }).catch(function (e) {
      console.warn("MemoDraw: no tab lock (" + e + ")");
      then();
    });
  }

  function start() {
    fetch("build.json", {cache: "no-cache"}).then(function (r) {
      if (!r.ok) throw new Error("build.json: HTTP " + r.status);
      return r.json();
    }).then(function (build) {
      var wasm = build.files[variant + ".wasm"];
      var data = build.files["memodraw.data"];
      var files = [
        {name: variant + ".wasm", size: wasm, type: "application/wasm"},
        {name: "memodraw.data", size: data, type: "application/octet-stream"}
      ];
      var total = wasm + data;
      setProgress(0, "Loading… 0 of " + (total / 1048576).toFixed(1) + " MB");
      return Promise.all([download(files, total, function (bytes) {
        setProgress(bytes / total * 0.95,
          "Loading… " + (bytes / 1048576).toFixed(1) + " of " + (total / 1048576).toFixed(1) + " MB");
      }), fetchScript()]).then(function (loaded) {
        var buffers = loaded[0], script = loaded[1];
        keepForOffline(build, files, buffers);
        if (script) {
          Module.preRun = [function () {
            Module.FS_createDataFile("/", SCRIPT_FILE.slice(1), new Uint8Array(script), true, false);
          }];
        }
        setProgress(0.97, "Starting…");
        Module.wasmBinary = buffers[0];
        Module.getPreloadedPackage = function (name) {
          return name.indexOf("memodraw.data") >= 0 ? buffers[1] : null;
        };
        return loadScript("memodraw.data.js").then(function () { return loadScript(variant + ".js"); });
      });
    }).catch(function (e) {
      fail(navigator.onLine === false ? "You are offline, and the game has not been kept for offline play yet."
                                       : "Loading failed: " + e.message);
    });
  }

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement("script");
      s.src = src;
      s.onload = resolve;
      s.onerror = function () { reject(new Error(src + " did not load")); };
      document.body.appendChild(s);
    });
  }
})();
