// The page's accessible layer over the canvas. The game draws everything on one canvas, so a screen
// reader would find nothing: this file adds a live region (role=status) that the game writes what
// to say into (the focused control, the tile under the board's cursor, what a move did, in the
// game's language), and a visually hidden list of stand-in buttons named like the controls on
// screen, which press them in the game. The canvas itself is an application: its keys go to the
// game (arrows, Tab, Enter play the board). The C++ side is engine/platform/web/WebA11y.cpp.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var style = document.createElement('style');
  style.textContent = '.a11y-hidden { position: absolute !important; width: 1px; height: 1px; margin: -1px;' +
    ' padding: 0; border: 0; overflow: hidden; clip: rect(0 0 0 0); clip-path: inset(50%); white-space: nowrap; }';
  document.head.appendChild(style);

  var status = document.createElement('div');
  status.id = 'a11y-status';
  status.className = 'a11y-hidden';
  status.setAttribute('role', 'status');
  status.setAttribute('aria-live', 'polite');
  status.setAttribute('aria-atomic', 'true');
  var controls = document.createElement('div');
  controls.id = 'a11y-controls';
  controls.className = 'a11y-hidden';
  controls.setAttribute('role', 'group');
  controls.setAttribute('aria-label', 'Game controls');
  document.body.appendChild(status);
  document.body.appendChild(controls);
  canvas.setAttribute('role', 'application');
  canvas.setAttribute('aria-label', 'Mahjong solitaire. Arrow keys, Home, End and Tab move over the tiles; Enter takes one.');

  // The same text twice in a row must be said twice: a no-break space tells them apart.
  function say(text, lang) {
    if (lang) status.lang = lang;
    status.textContent = status.textContent === text ? text + '\u00a0' : text;
  }

  function ask(name, argument) {
    var m = window.Module;
    if (!m || !m.mahjong) return null;
    try { return JSON.parse(m.mahjong.ask(name, argument || '')); } catch (e) { return null; }
  }

  // The group's and the canvas's names in the game's language (English until the game answers).
  var labelled = '';
  function label() {
    var l = ask('labels');
    if (!l || !l.group) return;
    var key = JSON.stringify(l);
    if (key === labelled) return;
    labelled = key;
    controls.setAttribute('aria-label', l.group);
    canvas.setAttribute('aria-label', l.board);
    if (l.lang) controls.lang = canvas.lang = l.lang;
  }

  // The stand-in buttons follow the controls on screen (scenes and popups change them).
  var shown = '';
  function refresh() {
    label();
    var list = ask('controls');
    if (!list) return;
    var key = JSON.stringify(list);
    if (key === shown) return;
    shown = key;
    controls.textContent = '';
    list.forEach(function (c) {
      var b = document.createElement('button');
      b.type = 'button';
      b.tabIndex = -1;   // Tab belongs to the board; screen readers reach these by their own moves
      b.textContent = c.label;
      b.setAttribute('data-control', c.id);
      b.addEventListener('click', function (e) {
        e.preventDefault();
        ask('press', c.id);
        canvas.focus();
        later();
      });
      controls.appendChild(b);
    });
  }
  var pending = 0;
  function later() {   // after the fades a press or a key may start
    clearTimeout(pending);
    pending = setTimeout(function () { refresh(); pending = setTimeout(refresh, 600); }, 150);
  }
  setInterval(refresh, 1000);
  window.addEventListener('keyup', later);
  window.addEventListener('pointerup', later);
  window.addEventListener('touchend', later);

  var motion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  if (motion && motion.addEventListener) {
    motion.addEventListener('change', function () { ask('reducedMotion', motion.matches ? '1' : '0'); });
  }

  var m = window.Module || (window.Module = {});
  m.a11ySay = say;
  if (m.a11yPending) say(m.a11yPending[0], m.a11yPending[1]);
})();
