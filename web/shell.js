// The page around the game: loading bar, orientation guard, canvas fit, back gesture, offline cache.
// The C++ side (engine/platform/web) owns the GL context, input and the frame loop; this file only
// prepares the page and starts the program once the bundle is in and the device is held sideways.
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
  var started = false, ready = false, startAspect = 0;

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
    if (started || !ready || portrait()) return;
    started = true;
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
    arguments: params.has('seed') ? ['--seed', params.get('seed')] : [],
    startAspect: function () { return startAspect; },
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

  if ('serviceWorker' in navigator && window.location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('offline cache unavailable: ' + e); });
  }
  fitCanvas();
})();
