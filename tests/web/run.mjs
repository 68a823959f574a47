// Browser test of the WebAssembly build: Debian's Chromium driven by playwright-core (no browser
// download). It serves build/web/site, plays a stage by tapping the canvas as a phone player would,
// loses and regains the WebGL context, reloads and finds the progress kept, then checks that the page
// starts and deals a stage offline from its cache.
//   node tests/web/run.mjs [--site DIR] [--shots DIR]
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { arg, root, sleep, requireSite, startServer, launchBrowser, gameHelpers } from './harness.mjs';

const site = path.resolve(arg('--site', path.join(root, 'build/web/site')));
const shots = path.resolve(arg('--shots', path.join(root, 'build/web/shots')));
mkdirSync(shots, { recursive: true });

let failures = 0;
function check(cond, what) {
  console.log((cond ? 'ok   ' : 'FAIL ') + what);
  if (!cond) failures++;
  return cond;
}

async function main() {
  requireSite(site);
  const { proc, port } = await startServer(site);
  const browser = await launchBrowser('mahjong-web-', {
    viewport: { width: 960, height: 540 },
    deviceScaleFactor: 2,
    hasTouch: true,
    isMobile: true,
  });
  const { context, page } = browser;
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('pageerror: ' + e.message));
  const url = `http://127.0.0.1:${port}/index.html?seed=7`;
  const { ask, dump, waitFor, toPage, tapDesign, tapNode, toFirstStage } = gameHelpers(page);
  // Mean difference of two screenshots per colour channel (0-255), decoded by the page itself.
  async function shotDifference(a, b) {
    return page.evaluate(async ([pa, pb]) => {
      const load = (b64) => new Promise((res, rej) => {
        const img = new Image(); img.onload = () => res(img); img.onerror = rej; img.src = 'data:image/png;base64,' + b64;
      });
      const [ia, ib] = await Promise.all([load(pa), load(pb)]);
      const pixels = (img) => {
        const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
        const g = c.getContext('2d'); g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height).data;
      };
      const da = pixels(ia), db = pixels(ib);
      let sum = 0;
      for (let i = 0; i < da.length; i += 4) sum += Math.abs(da[i] - db[i]) + Math.abs(da[i + 1] - db[i + 1]) + Math.abs(da[i + 2] - db[i + 2]);
      return sum / (da.length / 4 * 3);
    }, [a.toString('base64'), b.toString('base64')]);
  }

  try {
    await page.goto(url);
    await waitFor((s) => s.scene === 2, 'the title');
    check(true, 'the page loads and reaches the title');
    await page.screenshot({ path: path.join(shots, 'title.png') });

    let s = await toFirstStage();
    check(s.cards > 0, `a board of ${s.cards} tiles is dealt`);
    await sleep(300);
    const board = await page.screenshot({ path: path.join(shots, 'play.png') });

    // A lost WebGL context comes back with the board drawn: the textures are read again from their files.
    await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl');
      window.loseContext = gl.getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    await sleep(300);
    const lost = await page.screenshot();
    await page.evaluate(() => window.loseContext.restoreContext());
    await sleep(600);
    const back = await page.screenshot({ path: path.join(shots, 'context-back.png') });
    const whileLost = await shotDifference(board, lost), afterwards = await shotDifference(board, back);
    check(whileLost > 20 && afterwards < 3,
      `a lost WebGL context comes back with the board drawn (difference ${afterwards.toFixed(2)}; ${whileLost.toFixed(1)} while lost)`);

    // Zoom and pan on the page: the wheel zooms about the pointer, the right button drags, two
    // fingers pinch about their centre, and the key 0 goes back to the fitted view; the page itself
    // neither scrolls nor zooms.
    {
      const fitted = await dump();
      const at = await toPage(fitted.boardX, fitted.boardY);
      await page.mouse.move(at.x, at.y);
      for (let i = 0; i < 3; i++) { await page.mouse.wheel(0, -100); await sleep(40); }
      let z = await waitFor((st) => st.boardScale > 1.05, 'a zoom by the wheel');
      const still = Math.hypot(z.boardX - fitted.boardX, z.boardY - fitted.boardY);
      const pageStill = await page.evaluate(() => window.scrollX === 0 && window.scrollY === 0 && window.visualViewport.scale === 1);
      check(still < 1 && pageStill, `the wheel zooms the board about the pointer (x${z.boardScale}, centre moved ${still.toFixed(2)}) and not the page`);
      const from = await toPage(300, 250), to = await toPage(360, 220);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down({ button: 'right' });
      await page.mouse.move(to.x, to.y, { steps: 4 });
      await page.mouse.up({ button: 'right' });
      const panned = await waitFor((st) => Math.abs(st.boardX - z.boardX) > 1, 'a pan by the right button');
      check(Math.abs(panned.boardX - z.boardX - 60) < 1.5 && Math.abs(panned.boardY - z.boardY + 30) < 1.5 && panned.popup === 0,
        `the right button drags the board (by ${(panned.boardX - z.boardX).toFixed(1)}, ${(panned.boardY - z.boardY).toFixed(1)}) and opens nothing`);
      await page.keyboard.press('Digit0');
      const reset = await waitFor((st) => st.boardScale === 1, 'the fitted view after the key 0');
      check(Math.abs(reset.boardX - fitted.boardX) < 1.5, 'the key 0 brings back the fitted view');
      // two fingers 200 units apart on the board, the second moving 100 units further out
      const cdp = await context.newCDPSession(page);
      const a = await toPage(fitted.boardX - 100, fitted.boardY), b = await toPage(fitted.boardX + 100, fitted.boardY);
      const b2 = await toPage(fitted.boardX + 200, fitted.boardY);
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
      await touch('touchStart', [{ x: a.x, y: a.y, id: 0 }]);
      await touch('touchStart', [{ x: a.x, y: a.y, id: 0 }, { x: b.x, y: b.y, id: 1 }]);
      for (let i = 1; i <= 4; i++)
        await touch('touchMove', [{ x: a.x, y: a.y, id: 0 }, { x: b.x + (b2.x - b.x) * i / 4, y: b.y, id: 1 }]);
      await touch('touchEnd', []);
      const pinched = await waitFor((st) => st.boardScale > 1.2, 'a pinch zoom', 5000).catch(() => null);
      check(pinched && Math.abs(pinched.boardScale - 1.5) < 0.05 && pinched.selected === 0,
        `two fingers pinch the board (x${pinched && pinched.boardScale}) and drop the first finger's selection`);
      await page.keyboard.press('Digit0');
      await waitFor((st) => st.boardScale === 1, 'the fitted view again');
      await sleep(400);
    }

    // The browser's back gesture is the game's back key: during play it opens the pause popup,
    // and the page keeps its history entry to catch the next one.
    await page.goBack();
    s = await waitFor((st) => st.popup === 3, 'the pause popup after the back gesture');
    check(s.scene === 5, 'the back gesture pauses the play and stays on the page');
    await sleep(400);
    await tapNode('btnPlay');
    await waitFor((st) => st.popup === 0, 'the play to resume');

    // Play by tapping the pair the hint would show, as a player following hints would.
    for (let i = 0; i < 400; i++) {
      s = await dump();
      if (s.popup === 4) break;
      const pair = await ask('hint');
      if (pair && pair.pair) {
        await tapDesign(pair.x1, pair.y1);
        await tapDesign(pair.x2, pair.y2);
      }
      await sleep(120);
    }
    s = await waitFor((st) => st.popup === 4, 'the result popup', 30000);
    check(s.popup === 4, `the stage is cleared by taps and the result shows (${s.stars} stars, score ${s.score})`);
    await sleep(1500);
    await page.screenshot({ path: path.join(shots, 'result.png') });

    // "A0" holds round 0's stage states, one character per stage (1 locked, 2 open, 3 + stars cleared).
    const before = await ask('setting', 'A0');
    const states = (v) => (v && typeof v.value === 'string' ? [...v.value].map((c) => c.charCodeAt(0)) : []);
    check(states(before)[0] >= 3 && states(before)[1] === 2, 'the store records the clear and opens the next stage');
    // the browser has no data folder: the replay of the clear lives in the store, under replayLast
    const replay = await ask('setting', 'replayLast');
    let recorded = null;
    try { recorded = JSON.parse(replay && replay.value); } catch (e) { recorded = null; }
    check(recorded && recorded.version === 2 && Array.isArray(recorded.shuffles) && recorded.score === s.score && recorded.events.length > 0,
          `the store keeps the replay of the clear (score ${recorded && recorded.score})`);
    const best = await ask('setting', 'D0_0');

    await page.reload();
    await waitFor((st) => st.scene === 2, 'the title after reload');
    const after = await ask('setting', 'A0');
    check(after && after.value === before.value, 'the progress is kept across a reload');
    const bestAfter = await ask('setting', 'D0_0');
    check(bestAfter && Number(bestAfter.value) > 0 && bestAfter.value === best.value, 'the best score is kept');

    // A damaged store (here cut short) starts from its last good copy; the damaged text is kept aside.
    await page.evaluate(() => localStorage.setItem('mahjong.settings', '{"A0": "\\u0003'));
    await page.reload();
    await waitFor((st) => st.scene === 2, 'the title after the store was damaged');
    const restored = await ask('setting', 'A0');
    check(restored && restored.value === before.value, 'a damaged store starts from its last good copy');
    const aside = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('mahjong.settings.bad-')));
    check(aside.length === 1, `the damaged store is kept aside (${aside.join(', ')})`);

    // Offline: the service worker must serve the whole bundle.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    await waitFor((st) => st.scene === 2, 'the title offline');
    check(true, 'the game starts offline from its cache');
    s = await toFirstStage();
    check(s.cards > 0 && s.background === 'bg0.png', 'offline, a stage is dealt with the files fetched after the first frame');
    await page.screenshot({ path: path.join(shots, 'offline-play.png') });
    await context.setOffline(false);

    // A deal named in the address opens straight into its play; a bad one is told and the game
    // starts as usual. Then the daily challenge, from the round page.
    await page.goto(`http://127.0.0.1:${port}/index.html?deal=2_15:12345`);
    s = await waitFor((st) => st.scene === 5 && st.step === 2, 'the deal named by ?deal=', 30000);
    check(s.round === 2 && s.stage === 15 && s.deal === 12345, `?deal=2_15:12345 opens that deal (${s.round}_${s.stage}:${s.deal})`);
    await page.goto(`http://127.0.0.1:${port}/index.html?deal=9_99:x`);
    await waitFor((st) => st.scene === 2, 'the title after a bad ?deal=');
    check(logs.some((l) => l.includes('--deal needs ROUND_STAGE:DEAL')), 'a bad ?deal= is told and the game starts as usual');
    await tapNode('btnStart');
    await waitFor((st) => st.scene === 3 && st.popup === 0, 'round selection');
    await sleep(400);
    await tapNode('btnDaily');
    await waitFor((st) => st.popup === 8, 'the daily calendar');
    await sleep(300);
    await page.screenshot({ path: path.join(shots, 'daily.png') });
    await tapNode('btnDailyPlay');
    s = await waitFor((st) => st.scene === 5 && st.step === 2, 'the daily deal', 30000);
    check(s.daily && s.daily.map === `${s.round}_${s.stage}` && s.deal >= 0, `the daily challenge plays map ${s.daily && s.daily.map}`);

    // Without a mouse and without seeing the screen: the stand-in buttons name the controls, the
    // live region follows the board's cursor and the moves, and a stage is cleared by keys alone.
    // The page asks for reduced motion, which the game must take.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto(`http://127.0.0.1:${port}/index.html?deal=0_0:4242&seed=7`);
    s = await waitFor((st) => st.scene === 5 && st.step === 2, 'the play for the keyboard', 30000);
    check(s.reducedMotion === true, 'the page\'s prefers-reduced-motion reaches the game');
    await page.evaluate(() => {
      window.said = [];
      const region = document.querySelector('[role=status]');
      new MutationObserver(() => window.said.push(region.textContent.trim())).observe(region, { childList: true, characterData: true, subtree: true });
    });
    const named = ['Pause', 'Highlight free tiles', 'Undo', 'Redo', 'Shuffle', 'Hint'];
    const end = Date.now() + 5000;
    while (Date.now() < end && await page.getByRole('button', { name: 'Hint', exact: true }).count() === 0) await sleep(100);
    const counts = await Promise.all(named.map((name) => page.getByRole('button', { name, exact: true }).count()));
    check(counts.every((n) => n === 1), `the accessibility tree names the play's buttons (${named.map((n, i) => n + ': ' + counts[i]).join(', ')})`);
    check(await page.getByRole('group', { name: 'Game controls', exact: true }).count() === 1,
      'the stand-in buttons stand in a group named in the game\'s language');
    const status = page.getByRole('status');
    const nameOf = (picture) => {
      const numbers = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine'];
      const others = ['east wind', 'south wind', 'west wind', 'north wind', 'red dragon', 'green dragon', 'white dragon',
        'lantern', 'plum flower', 'orchid flower', 'chrysanthemum flower', 'bamboo flower', 'spring', 'summer', 'autumn', 'winter'];
      return picture < 27 ? `${numbers[picture % 9]} of ${['circles', 'bamboo', 'characters'][Math.floor(picture / 9)]}` : others[picture - 27];
    };
    const pictureOf = (st, tile) => (st.board.find((t) => t[0] === tile) || [])[5];
    async function key(name) {
      const before = (await dump()).announcements;
      await page.keyboard.press(name);
      return waitFor((st) => st.announcements > before, `the game to take ${name}`, 5000).catch(() => dump());
    }
    s = await key('Home');
    check(s.cursor >= 0, `Home shows the board's cursor (on tile ${s.cursor})`);
    await sleep(200);
    await page.screenshot({ path: path.join(shots, 'keyboard-cursor.png') });
    let spoken = await status.textContent();
    check(spoken.trim() === `${nameOf(pictureOf(s, s.cursor))}, free`, `the live region names the tile under the cursor ("${spoken}")`);
    s = await key('Tab');
    const afterTab = s.cursor;
    s = await key('Shift+Tab');
    spoken = await status.textContent();
    const snapshot = status.ariaSnapshot ? await status.ariaSnapshot() : `- status: ${spoken}`;
    check(afterTab !== s.cursor && snapshot.includes(nameOf(pictureOf(s, s.cursor))),
      `Tab and Shift+Tab step through the free tiles and the status follows (${snapshot.trim()})`);
    // a stand-in button presses its control, as a screen reader's activation would
    await page.getByRole('button', { name: 'Pause', exact: true }).dispatchEvent('click');
    s = await waitFor((st) => st.popup === 3, 'the pause popup from its stand-in button');
    await sleep(400);
    let resume = page.getByRole('button', { name: 'Play', exact: true });
    for (let i = 0; i < 30 && await resume.count() === 0; i++) await sleep(100);
    check(await resume.count() === 1, 'the pause popup\'s buttons are named in their turn');
    await resume.dispatchEvent('click');
    await waitFor((st) => st.popup === 0, 'the play to resume from the stand-in button');
    // the hint's pair each time, reached by Home and Tab and taken by Enter
    let keys = 0;
    for (let pairs = 0; pairs < 200; pairs++) {
      s = await dump();
      if (s.popup === 4 || s.cards === 0) break;
      const hint = await ask('hint');
      if (!hint || !hint.pair) { await sleep(200); continue; }
      for (const tile of [hint.a, hint.b]) {
        s = await key('Home');
        for (let i = 0; i < 200 && s.cursor !== tile; i++) s = await key('Tab'), keys++;
        await key('Enter');
        keys += 2;
      }
      await waitFor((st) => st.cards < s.cards || st.popup === 4, 'the pair to be taken', 8000);
    }
    s = await waitFor((st) => st.popup === 4, 'the result popup after the keyboard play', 30000);
    await sleep(300);
    await page.screenshot({ path: path.join(shots, 'keyboard-result.png') });
    const said = await page.evaluate(() => window.said);
    check(said.some((t) => t.startsWith('Pair taken')) && said.some((t) => t.startsWith('Stage cleared!')),
      `the stage is cleared by ${keys} keys and the live region says so (score ${s.score})`);
    writeFileSync(path.join(shots, 'announcements.txt'), said.join('\n') + '\n');

    // Held upright, the page asks to be turned and the game stays as it was.
    await page.setViewportSize({ width: 540, height: 960 });
    const rotateShown = await page.waitForFunction(() => !document.getElementById('rotate').classList.contains('hidden'),
      null, { timeout: 3000 }).then(() => true, () => false);
    check(rotateShown, 'in portrait the page shows the "turn your device" picture');
    await page.screenshot({ path: path.join(shots, 'portrait.png') });

    // A Japanese browser: the group and the canvas are named in Japanese, and say so to the reader.
    const ja = await context.newPage();
    await ja.addInitScript(() => {
      Object.defineProperty(navigator, 'languages', { get: () => ['ja-JP', 'ja'] });
      Object.defineProperty(navigator, 'language', { get: () => 'ja-JP' });
    });
    await ja.goto(url);
    const group = ja.locator('#a11y-controls');
    const jaEnd = Date.now() + 20000;
    while (Date.now() < jaEnd && await group.getAttribute('aria-label') === 'Game controls') await sleep(200);
    const canvasLabel = await ja.locator('#canvas').getAttribute('aria-label');
    check(await group.getAttribute('aria-label') === 'ゲームの操作' && (await group.getAttribute('lang') || '').startsWith('ja') &&
      canvasLabel.startsWith('麻雀ソリティア'), `in Japanese the controls group and the canvas are named so ("${canvasLabel}")`);
    await ja.close();
  } catch (e) {
    check(false, e.message);
    await page.screenshot({ path: path.join(shots, 'failure.png') }).catch(() => {});
    console.log(logs.slice(-40).join('\n'));
  } finally {
    await browser.close();
    proc.kill();
  }
  console.log(failures ? `${failures} check(s) failed` : 'all browser checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
