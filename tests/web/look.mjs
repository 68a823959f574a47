// Screenshots of the title, the round selection and a large board (at the fitted view, and zoomed
// in with the mouse wheel about a point left of its centre) at a few phone and tablet shapes, for a
// person to look at (not a test): node tests/web/look.mjs [--site DIR] [--shots DIR]
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { arg, root, sleep, startServer, launchBrowser, GL_ARGS, gameHelpers } from './harness.mjs';

const site = path.resolve(arg('--site', path.join(root, 'build/web/site')));
const shots = path.resolve(arg('--shots', path.join(root, 'build/web/look')));
mkdirSync(shots, { recursive: true });

const shapes = [
  { name: 'phone-19.5x9', width: 844, height: 390, scale: 3 },
  { name: 'phone-16x9', width: 640, height: 360, scale: 3 },
  { name: 'tablet-4x3', width: 1024, height: 768, scale: 2 },
];

const { proc: server, port } = await startServer(site);
try {
  for (const s of shapes) {
    const browser = await launchBrowser('mahjong-look-', {
      viewport: { width: s.width, height: s.height }, deviceScaleFactor: s.scale, hasTouch: true, isMobile: true,
      args: GL_ARGS,
    });
    const { page } = browser;
    const { ask } = gameHelpers(page);
    await page.goto(`http://127.0.0.1:${port}/index.html?seed=7`);
    for (let i = 0; i < 400; i++) { const d = await ask('dump').catch(() => null); if (d && d.scene === 2) break; await sleep(50); }
    await sleep(800);
    await page.screenshot({ path: path.join(shots, `${s.name}-title.png`) });
    const r = await ask('node', 'btnStart');
    const v = await ask('visible');
    const box = await page.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect(); return { l: b.left, t: b.top, w: b.width, h: b.height }; });
    await page.touchscreen.tap(box.l + r.centreX * box.w / v.width, box.t + (v.height - r.centreY) * box.h / v.height);
    await sleep(1500);
    await page.screenshot({ path: path.join(shots, `${s.name}-world.png`) });
    // a large board of 144 tiles (round 6, stage 64), once its deal has ended
    await page.goto(`http://127.0.0.1:${port}/index.html?seed=7&deal=5_63:1`);
    for (let i = 0; i < 400; i++) { const d = await ask('dump').catch(() => null); if (d && d.scene === 5 && d.step === 2) break; await sleep(50); }
    await sleep(1500);
    await page.screenshot({ path: path.join(shots, `${s.name}-board.png`) });
    const d = await ask('dump');
    const at = { x: box.l + (d.boardX - 150) * box.w / v.width, y: box.t + (v.height - d.boardY) * box.h / v.height };
    await page.mouse.move(at.x, at.y);
    // to about twice the fitted size (a notch's pixels depend on the device's pixel ratio)
    let z = d;
    for (let i = 0; i < 40 && z.boardScale < 2; i++) { await page.mouse.wheel(0, -100); await sleep(40); z = await ask('dump'); }
    await sleep(500);
    await page.screenshot({ path: path.join(shots, `${s.name}-board-zoomed.png`) });
    console.log(s.name, 'zoom', z.boardScale);
    await browser.close();
    console.log(s.name, JSON.stringify(v));
  }
} finally {
  server.kill();
}
