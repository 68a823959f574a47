// The browser game on the online leaderboards: the page is opened with ?server=URL, plays stage 1
// by tapping the hint's pairs, sends the cleared play through fetch, and the round's overlay shows
// the board with the other player's name drawn as text. Run by tests/server/test_web.py, which starts the
// service and checks what reached it.
//   SERVER_URL=http://127.0.0.1:P node tests/web/online.mjs --site DIR --shot FILE
import path from 'node:path';
import { arg, root, sleep, requireSite, startServer, launchBrowser, GL_ARGS, QUIET_ARGS, gameHelpers } from './harness.mjs';

const site = path.resolve(arg('--site', path.join(root, 'build/web/site')));
const shot = arg('--shot', '');
const server = process.env.SERVER_URL;

async function main() {
  if (!server) throw new Error('SERVER_URL is not set');
  requireSite(site);
  const { proc, port } = await startServer(site);
  const browser = await launchBrowser('mahjong-web-online-', {
    viewport: { width: 960, height: 540 }, hasTouch: true, isMobile: true, args: [...GL_ARGS, ...QUIET_ARGS],
  });
  const { page } = browser;
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  const { ask, dump, waitFor, tapDesign, tapNode, toFirstStage } = gameHelpers(page, { waitMs: 30000 });
  let result = {};
  try {
    await page.goto(`http://127.0.0.1:${port}/index.html?seed=7&server=${encodeURIComponent(server)}`);
    await waitFor((s) => s.scene === 2, 'the title');
    await toFirstStage();
    let s;
    for (let i = 0; i < 400; i++) {
      s = await dump();
      if (s.popup === 4) break;
      const pair = await ask('hint');
      if (pair && pair.pair) { await tapDesign(pair.x1, pair.y1); await tapDesign(pair.x2, pair.y2); }
      await sleep(120);
    }
    s = await waitFor((st) => st.popup === 4, 'the result popup');
    result.score = s.score;
    await sleep(1500);
    await tapNode('btnMenu');
    await waitFor((st) => st.scene === 4 && st.popup === 0, 'stage selection again');
    await sleep(600);
    await tapNode('btnLeader');
    // the round's own board, its title in the page's language (English in this browser)
    await waitFor((st) => st.overlayBoard === 'round1_score' && st.overlay === 'Round 1', 'the round overlay');
    await sleep(2500);   // the answer of the server
    if (shot) await page.screenshot({ path: shot });
    const stored = await page.evaluate(() => ({ creds: window.localStorage.getItem('mahjong.online'),
                                                  queue: window.localStorage.getItem('mahjong.online.queue') }));
    result.registered = !!(stored.creds && JSON.parse(stored.creds).servers[server]);
    result.queue = stored.queue ? JSON.parse(stored.queue).length : 0;
  } finally {
    await browser.close();
    proc.kill();
  }
  result.logs = logs.filter((l) => /online/.test(l)).slice(0, 10);
  console.log(JSON.stringify(result));
}

main().catch((e) => { console.error(e.stack || String(e)); process.exit(1); });
