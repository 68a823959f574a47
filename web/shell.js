// The page around the game: loading bar, orientation guard, canvas fit, back gesture, offline cache,
// and the data files fetched after the first frame. The C++ side (engine/platform/web) owns the GL
// context, input and the frame loop; this file only prepares the page and starts the program once the
// bundle is in and the device is held sideways.
//
// mahjong.data holds what the splash needs; the files late-files.json lists are fetched once the first
// frame is up: the title's first, then the chosen background and tile set, then the rest. Should the
// game want one before it has arrived, fetchLateNow reads it at once (a synchronous request).
(function () {
  'use strict';
  // The game is laid out for landscape, from 4:3 tablets to 19.5:9 phones; wider or taller windows are
  // letterboxed to the nearest of the two.
  var MIN_ASPECT = 4 / 3, MAX_ASPECT = 19.5 / 9;
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  var rotate = document.getElementById('rotate');
  var started = false, ready = false, listed = false, startAspect = 0;
  var late = { order: [], pending: {} };   // names under res/ still to come

  function putLate(name, bytes) {
    if (!(name in late.pending)) return;
    delete late.pending[name];
    var path = '/res/' + name;
    Module.FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
    Module.FS.writeFile(path, bytes);
  }

  // What the stored settings choose (the game's own keys: C4 the background, C5 the tile set).
  function chosenFiles() {
    try {
      var s = JSON.parse(window.localStorage.getItem('mahjong.settings') || '{}');
      return ['bg' + (Number(s.C4) || 0) + '.png', 'card/card' + (Number(s.C5) || 0) + '.png'];
    } catch (e) { return ['bg0.png', 'card/card0.png']; }
  }

  function fetchLate(list) {
    var first = list.title.concat(chosenFiles());
    var queue = first.concat(list.later).filter(function (n, i, all) { return n in late.pending && all.indexOf(n) === i; });
    var next = 0;
    function one() {
      if (next >= queue.length) return null;
      var name = queue[next++];
      if (!(name in late.pending)) return one();
      return fetch('res/' + name).then(function (r) {
        if (!r.ok) throw new Error(r.status);
        return r.arrayBuffer();
      }).then(function (b) { putLate(name, new Uint8Array(b)); })
        .catch(function (e) { console.warn('res/' + name + ': not fetched (' + e + '); it is read when the game asks'); })
        .then(one);
    }
    for (var i = 0; i < 4; i++) one();
  }

  fetch('late-files.json').then(function (r) { return r.ok ? r.json() : { title: [], later: [] }; })
    .catch(function () { return { title: [], later: [] }; })
    .then(function (list) {
      late.list = list;
      list.title.concat(list.later).forEach(function (n) { late.pending[n] = true; });
      listed = true;
      tryStart();
    });

  function portrait() { return window.innerHeight > window.innerWidth; }
  function clampAspect(a) { return Math.min(MAX_ASPECT, Math.max(MIN_ASPECT, a)); }

  // Sizes the canvas's CSS box to the largest rectangle of the start aspect that fits the window.
  function fitCanvas() {
    var w = window.innerWidth, h = window.innerHeight;
    var aspect = startAspect || clampAspect(w / h);
    var cw = w, ch = w / aspect;
    if (ch > h) { ch = h; cw = h * aspect; }
    canvas.style.width = Math.floor(cw) + 'px';
    canvas.style.height = Math.floor(ch) + 'px';
  }

  function updateOrientation() {
    // While the bundle loads the loading bar shows; after that, portrait shows the "turn" picture.
    rotate.classList.toggle('hidden', !(portrait() && (started || ready)));
    fitCanvas();
    tryStart();
  }

  function tryStart() {
    if (started || !ready || !listed || portrait()) return;
    started = true;
    performance.mark('mahjong-main');
    startAspect = clampAspect(window.innerWidth / window.innerHeight);
    fitCanvas();
    loading.classList.add('hidden');
    rotate.classList.add('hidden');
    // One extra history entry catches the browser's back gesture, which becomes the game's back key.
    history.pushState({ mahjong: true }, '');
    Module.callMain(Module.arguments || []);
    canvas.focus();
  }

  window.addEventListener('popstate', function () {
    if (!started) return;
    if (Module._eng_web_back_key) Module._eng_web_back_key();
    history.pushState({ mahjong: true }, '');
  });
  window.addEventListener('resize', updateOrientation);
  window.addEventListener('orientationchange', updateOrientation);

  var params = new URLSearchParams(window.location.search);
  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    // ?seed=N and ?deal=R_S:N (a deal to open straight into) become the program's own options
    arguments: [].concat(params.has('seed') ? ['--seed', params.get('seed')] : [],
                         params.has('deal') ? ['--deal', params.get('deal')] : []),
    startAspect: function () { return startAspect; },
    // The game wants a late file now: 1 when it has just been put in place.
    fetchLateNow: function (name) {
      if (!(name in late.pending)) return 0;
      var xhr = new XMLHttpRequest();
      xhr.open('GET', 'res/' + name, false);
      xhr.overrideMimeType('text/plain; charset=x-user-defined');
      try { xhr.send(); } catch (e) { return 0; }
      if (xhr.status !== 200) return 0;
      var text = xhr.responseText, bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
      putLate(name, bytes);
      return 1;
    },
    onFirstFrame: function () {
      window.mahjongFirstFrame = performance.now();
      fetchLate(late.list);
      registerOfflineCache();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // The file packager reports "Downloading data... (loaded/total)".
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      if (text) statusLine.textContent = text.replace(/\s*\(.*\)$/, '');
    },
    monitorRunDependencies: function (left) {
      if (left === 0) fill.style.width = '100%';
    },
    onRuntimeInitialized: function () {
      performance.mark('mahjong-runtime');
      ready = true;
      fill.style.width = '100%';
      statusLine.textContent = portrait() ? 'Turn your device sideways to play' : '';
      updateOrientation();
    },
    onAbort: function (what) {
      loading.classList.remove('hidden');
      statusLine.textContent = 'The game stopped: ' + what;
    }
  };

  function registerOfflineCache() {
    if ('serviceWorker' in navigator && window.location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('offline cache unavailable: ' + e); });
    }
  }
  fitCanvas();
})();
