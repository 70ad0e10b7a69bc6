// Loads the viewer page in headless Chromium against a fea-server that holds
// the demo model, and checks what it draws: the triangles and lines of each
// layer, a named view, the force diagram and its labels as load case and
// component change, that the newest choice wins over a slow reply of an
// older one, and what becomes of load cases read ahead. Saves screenshots
// beside the test's build files.
//
//   node viewer_page_test.mjs --bin BUILD/bin --out DIR
//
// Exits 0 on success, 1 on a failure, 77 (skipped) when Chromium,
// playwright-core or three.js is not installed on this machine.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { startServer } from './fea_server.mjs';

const SKIP = 77;
const CHROMIUM = '/usr/bin/chromium';
const TOKEN = 'viewer-test-token';
const DEADLINE_MS = 240_000;

function argument(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`${name} is required`);
  return process.argv[i + 1];
}

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIP);
}

const bin = argument('--bin');
const out = argument('--out');
if (!existsSync(CHROMIUM)) skip(`no browser at ${CHROMIUM} (apt-get install chromium)`);
if (!existsSync(join(bin, 'web', 'three.module.js'))) skip('three.js is not staged: run scripts/install-web.sh and build');
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed: run scripts/install-web.sh');
}

const work = mkdtempSync(join(tmpdir(), 'viewer-test-'));
let server;
let browser;
const watchdog = setTimeout(() => {
  console.error(`FAILED: no result within ${DEADLINE_MS / 1000} s`);
  cleanUp();
  process.exit(1);
}, DEADLINE_MS);

function cleanUp() {
  if (server && server.exitCode === null) server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}

async function startTestServer() {
  const started = await startServer(bin, join(work, 'projects'), { env: { FEA_SERVER_TOKEN: TOKEN } });
  server = started.process;
  return started.url;
}

// Solves the demo with CalculiX: load cases 3 (self-weight) and 4 (live load).
function solveDemo(url) {
  const run = spawnSync(join(bin, 'fea-solve'), ['--server', url, '--token', TOKEN, 'demo.db',
    '--setup', join(import.meta.dirname, '..', '..', 'docs', 'demo-setup.json')], { encoding: 'utf8', timeout: 60_000 });
  assert.equal(run.status, 0, `fea-solve failed:\n${run.stdout}\n${run.stderr}`);
}

function buildDemo(url, file) {
  const run = spawnSync(join(bin, 'feactl'), ['--server', url, '--token', TOKEN, 'demo', file],
    { encoding: 'utf8', timeout: 60_000 });
  assert.equal(run.status, 0, `feactl demo failed:\n${run.stdout}\n${run.stderr}`);
}

// A fresh profile in the test's folder; nothing leaves the machine.
async function launch() {
  return chromium.launchPersistentContext(join(work, 'chromium-profile'), {
    executablePath: CHROMIUM,
    viewport: { width: 1280, height: 800 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

const stats = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.feaViewer.stats)));
const labelTexts = (page) => page.$$eval('#labels .label',
  (nodes) => nodes.filter((n) => n.style.display !== 'none').map((n) => n.textContent).sort());

// Holds back the replies of calls whose body matches until `release()`;
// `held` resolves once the first of them is held.
async function holdReplies(page, urlPattern, bodyPattern) {
  let release;
  let heldOne;
  const released = new Promise((resolve) => { release = resolve; });
  const held = new Promise((resolve) => { heldOne = resolve; });
  await page.route(urlPattern, async (route) => {
    if (!bodyPattern.test(route.request().postData() ?? '')) return route.continue();
    heldOne();
    await released;
    // The page may have aborted the call meanwhile.
    await route.continue().catch(() => {});
  });
  return { held, release: () => { release(); return page.unroute(urlPattern); } };
}

// Screen pixels of a model point in the current camera.
const onScreen = (page, point) => page.evaluate((p) => {
  const { camera, canvas } = window.feaViewer.scene;
  const v = camera.position.clone().set(...p).project(camera);
  const box = canvas.getBoundingClientRect();
  return [box.left + (v.x + 1) / 2 * box.width, box.top + (1 - v.y) / 2 * box.height];
}, point);

// The canvas as it shows now, kept in the page under `name`; or, with
// `onePass`, the scene drawn straight to the canvas in one pass, as where a
// graphics card draws it: what the layers' composed pictures must show.
async function keepPixels(page, name, { onePass = false } = {}) {
  await page.evaluate(({ name, onePass }) => {
    const { scene, layers } = window.feaViewer;
    if (onePass) {
      layers.areas.userData.showColor?.(document.querySelector('input[data-layer=wireframe]').checked ? 0 : 1);
      scene.camera.layers.enableAll();
      scene.renderer.setRenderTarget(null);
      scene.renderer.render(scene.scene, scene.camera);
    }
    const gl = scene.renderer.getContext();
    const pixels = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
    gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    (window.keptPixels ??= {})[name] = pixels;
  }, { name, onePass });
}

// How many pixels of two kept pictures differ by more than `by` in a channel.
const pixelsApart = (page, a, b, by) => page.evaluate(({ a, b, by }) => {
  const [p, q] = [window.keptPixels[a], window.keptPixels[b]];
  let count = 0;
  for (let i = 0; i < p.length; i += 4)
    if (Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2])) > by) ++count;
  return count;
}, { a, b, by });

async function diagramAfter(page, change, expected) {
  await change();
  await page.waitForFunction(({ loadcase, component }) => {
    const d = window.feaViewer.stats.diagram;
    return d && d.loadcase === loadcase && d.component === component;
  }, expected, { timeout: 30_000 });
  return (await stats(page)).diagram;
}

async function main() {
  const url = await startTestServer();
  buildDemo(url, 'demo.db');
  buildDemo(url, 'other.db');
  browser = await launch();
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const resultCalls = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/get_objects_results')) resultCalls.push(request.postData());
  });
  // Once ready, the page reads load case 2 ahead: its reply is held back
  // for the check of the newest choice below.
  const live = await holdReplies(page, '**/get_objects_results', /lc = 2/);

  await page.goto(url, { timeout: 30_000 });
  // The first call is refused without a token; the page asks for it.
  await page.waitForSelector('#token-dialog[open]', { timeout: 30_000 });
  await page.fill('#token-input', TOKEN);
  await page.click('#token-dialog button[value=ok]');
  await page.waitForSelector('body[data-state=ready], body[data-state=error]', { timeout: 60_000 });
  const state = await page.evaluate(() => document.body.dataset.state);
  assert.equal(state, 'ready', `page failed: ${await page.textContent('#status')} ${problems.join('; ')}`);

  // The demo: a 3 x 3 slab of quads without its middle one, an edge beam of a
  // rectangular section, four supported corner points.
  const drawn = await stats(page);
  const demoId = drawn.project;
  assert.deepEqual(drawn.areas, { triangles: 16, wireEdges: 32, outlineSegments: 16, outlineLoops: 2 });
  // The edge beam is a closed box: four sides and two ends.
  assert.deepEqual(drawn.beams, { triangles: 12 });
  assert.deepEqual(drawn.points, { points: 4, supports: 4 });
  assert.equal(await page.evaluate(() => sessionStorage.getItem('fea-server-token')), TOKEN);

  // The list names the files relative to the projects folder, the full path
  // on hover.
  const options = await page.$$eval('#project option', (list) => list.map((o) => [o.textContent, o.title]));
  assert.deepEqual(options.map(([name]) => name), ['demo.db', 'other.db']);
  assert.ok(options.every(([name, path]) => path.endsWith(`/${name}`) && path.length > name.length), JSON.stringify(options));

  // Shear force of the dead load: from 15 to -15 along the beam, six
  // stations in three elements; the two extremes are labelled.
  assert.deepEqual(drawn.diagram,
    { project: demoId, loadcase: 1, component: 'Vz', diagrams: 1, triangles: 10, lines: 7, labels: 2, largest: 15 });
  assert.deepEqual(await labelTexts(page), ['-15', '15']);
  await page.screenshot({ path: join(out, 'viewer-demo.png') });

  // Hovering the beam tells its values.
  const [x, y] = await onScreen(page, [1.5, 0, 0]);
  await page.mouse.move(x, y);
  await page.waitForSelector('#hover:not([hidden])', { timeout: 5_000 });
  assert.match(await page.textContent('#hover'), /^Line 1: Vz \[kN\]\nstart 15, end -15\n/);
  await page.mouse.move(5, 5);

  // Labels have a switch of their own.
  await page.uncheck('input[data-layer=labels]');
  assert.deepEqual(await labelTexts(page), []);
  await page.check('input[data-layer=labels]');
  assert.deepEqual(await labelTexts(page), ['-15', '15']);

  // Load case 2 and at once 1: the slow reply for 2, read ahead and adopted
  // by the choice of 2, must not draw 2.
  await live.held;
  await page.selectOption('#loadcase', '2');
  assert.equal(resultCalls.filter((body) => /lc = 2/.test(body)).length, 1, 'load case 2 read once, not again for the choice');
  await page.selectOption('#loadcase', '1');
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await live.release();
  await page.waitForTimeout(500);
  assert.equal((await stats(page)).diagram.loadcase, 1);
  assert.equal(await page.inputValue('#loadcase'), '1');
  assert.deepEqual(await labelTexts(page), ['-15', '15']);

  // The dead load's bending moment: 0 at the ends, 10 inside; only the
  // largest is worth a label.
  const moment = await diagramAfter(page, () => page.selectOption('#component', 'My'), { loadcase: 1, component: 'My' });
  assert.ok(Math.abs(moment.largest - 10) < 1e-9, `largest My ${moment.largest}`);
  assert.deepEqual(await labelTexts(page), ['10']);
  // Read ahead again once idle, load case 2 is drawn from what was read.
  await page.waitForFunction(() => window.feaViewer.results.has(2), null, { timeout: 30_000 });
  const callsBefore = resultCalls.length;
  const liveMoment = await diagramAfter(page, () => page.selectOption('#loadcase', '2'), { loadcase: 2, component: 'My' });
  assert.ok(Math.abs(liveMoment.largest - 6) < 1e-9, `largest My ${liveMoment.largest}`);
  assert.deepEqual(await labelTexts(page), ['6']);
  assert.equal(resultCalls.length, callsBefore, 'drawn without another read');

  // The stored view puts the eye where it was saved; moving the camera
  // leaves it, so that choosing it again goes back.
  await page.selectOption('#view', { label: 'overview' });
  const eye = () => page.evaluate(() => window.feaViewer.scene.camera.position.toArray().map((v) => Math.round(v * 1000) / 1000));
  assert.deepEqual(await eye(), [8, -6, 5]);
  await page.screenshot({ path: join(out, 'viewer-demo-moments.png') });
  const canvas = await page.$('#canvas');
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 120, box.y + box.height / 2 + 40, { steps: 4 });
  await page.mouse.up();
  assert.equal(await page.inputValue('#view'), '');
  assert.notDeepEqual(await eye(), [8, -6, 5]);
  await page.selectOption('#view', { label: 'overview' });
  assert.deepEqual(await eye(), [8, -6, 5]);

  await page.uncheck('input[data-layer=areas]');
  assert.equal(await page.evaluate(() => window.feaViewer.layers.areas.visible), false);
  await page.check('input[data-layer=areas]');

  // The solver's results: its forces in the diagram, the deformed shape of
  // every element edge once (the 24 edges of the 8 quads, which the 3 beams
  // run along).
  solveDemo(url);
  await page.selectOption('#project', { index: 0 });
  await page.dispatchEvent('#project', 'change');
  await page.waitForFunction(() => window.feaViewer.stats.deformed?.loadcase === 1, null, { timeout: 30_000 });
  const solved = await diagramAfter(page, () => page.selectOption('#loadcase', '4'), { loadcase: 4, component: 'My' });
  assert.equal(solved.diagrams, 1);
  const deformed = (await stats(page)).deformed;
  assert.equal(deformed.loadcase, 4);
  assert.equal(deformed.segments, 24);
  assert.ok(deformed.largest > 0 && deformed.scale > 0, `deformed ${JSON.stringify(deformed)}`);
  await page.selectOption('#view', { label: 'overview' });
  await page.screenshot({ path: join(out, 'viewer-demo-solved.png') });

  // Where the browser draws in software, each layer keeps its picture while
  // the camera stands still, and the canvas shows them composed: as one pass
  // over the scene draws it, but for a few pixels where see-through layers
  // cross. A hidden layer is gone from the canvas; shown again, the canvas
  // is as it was. After a moment without change, pictures that a hidden or
  // shown layer made out of date are drawn again, so the checks wait for it.
  const still = () => page.waitForTimeout(500);
  const toggle = async (layer, checked) => {
    await page.setChecked(`input[data-layer=${layer}]`, checked);
    await still();
  };
  const MOST_APART = 200;
  const FEWEST_GONE = 50;
  // Composed, not the frame drawn in one pass while the camera moved.
  await toggle('areas', false);
  await toggle('areas', true);
  await keepPixels(page, 'all');
  for (const layer of ['areas', 'wireframe', 'outlines', 'beams', 'points', 'supports', 'diagrams', 'deformed']) {
    await toggle(layer, false);
    await keepPixels(page, 'hidden');
    await keepPixels(page, 'hidden in one pass', { onePass: true });
    const gone = await pixelsApart(page, 'all', 'hidden', 24);
    assert.ok(gone >= FEWEST_GONE, `${layer} hidden: ${gone} pixels changed`);
    const apart = await pixelsApart(page, 'hidden', 'hidden in one pass', 24);
    assert.ok(apart <= MOST_APART, `${layer} hidden: ${apart} pixels unlike one pass`);
    await toggle(layer, true);
    await keepPixels(page, 'shown again');
    assert.equal(await pixelsApart(page, 'all', 'shown again', 0), 0, `${layer} shown again`);
  }

  // A switch after composed frames shows the new load case's diagram and
  // deformed shape at once, without waiting for a moment without change.
  await diagramAfter(page, () => page.selectOption('#loadcase', '3'), { loadcase: 3, component: 'My' });
  await keepPixels(page, 'self-weight');
  await keepPixels(page, 'self-weight in one pass', { onePass: true });
  const switched = await pixelsApart(page, 'all', 'self-weight', 24);
  assert.ok(switched >= FEWEST_GONE, `switched load case: ${switched} pixels changed`);
  const apart = await pixelsApart(page, 'self-weight', 'self-weight in one pass', 24);
  assert.ok(apart <= MOST_APART, `switched load case: ${apart} pixels unlike one pass`);

  await page.uncheck('input[data-layer=deformed]');
  assert.equal(await page.evaluate(() => window.feaViewer.layers.deformed.visible), false);

  // Another project while a load case of this one is read ahead: nothing
  // read for the old project is kept, and the new one reads its own.
  const otherId = options.length && await page.$eval('#project', (box) => box.options[1].value);
  await page.selectOption('#project', otherId);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  const ahead = await holdReplies(page, `**/rpc/${encodeURIComponent(demoId)}/get_objects_results`, /lc = [234]/);
  await page.selectOption('#project', demoId);
  await ahead.held;
  await page.evaluate(() => { window.demoResults = window.feaViewer.results; });
  await page.selectOption('#project', otherId);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await ahead.release();
  await page.waitForFunction(() => window.feaViewer.results.has(2), null, { timeout: 30_000 });
  assert.deepEqual(await page.evaluate(() => [window.demoResults.entries.size, [...window.feaViewer.results.entries.keys()]]),
    [0, [1, 2]]);
  assert.equal((await stats(page)).diagram.project, otherId);

  // A slow project and at once another: the scene holds only the second,
  // and what waits for a model says so meanwhile.
  const slowDemo = await holdReplies(page, `**/rpc/${encodeURIComponent(demoId)}/**`, /./);
  await page.selectOption('#project', demoId);
  await page.waitForFunction(() => document.body.dataset.state === 'loading');
  assert.equal(await page.getAttribute('#loadcase', 'title'), 'Waiting for the model to load');
  assert.ok(await page.isDisabled('#loadcase'));
  assert.match(await page.textContent('#status'), /^Reading the model/);
  await page.selectOption('#project', otherId);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await slowDemo.release();
  await page.waitForTimeout(1_000);
  const settled = await stats(page);
  assert.deepEqual([settled.project, settled.diagram.project, settled.deformed?.project ?? otherId],
    [otherId, otherId, otherId]);
  assert.equal(await page.evaluate(() => window.feaViewer.project), otherId);
  assert.ok(!(await page.isDisabled('#loadcase')));

  // A project opened by name is named on open and on every call on it, as
  // UTF-8 bytes like every other client sends it, so that a fleet's proxy
  // routes them all to the node that holds it.
  const named = [];
  // Recorded from the open on: earlier projects' calls may still be going.
  page.on('request', (request) => {
    if (request.url().endsWith('/open')) named.length = 0;
    if (request.url().includes('/rpc/')) named.push([request.url(), request.headers()['x-fea-project']]);
  });
  await page.fill('#open-name', 'zürich.db');
  const drawnBeams = page.waitForResponse((r) => r.url().endsWith('/get_mesh_for_beams'), { timeout: 30_000 });
  await page.press('#open-name', 'Enter');
  await drawnBeams;
  assert.ok(named.length > 3, `calls seen: ${JSON.stringify(named)}`);
  const utf8 = String.fromCharCode(...Buffer.from('zürich.db', 'utf8'));
  for (const [callUrl, project] of named) {
    const listing = callUrl.endsWith('/list_');
    assert.equal(project, listing ? undefined : utf8, `${callUrl} among ${JSON.stringify(named)}`);
  }
  assert.deepEqual(problems, []);
}

try {
  mkdirSync(out, { recursive: true });
  await main();
  console.log(`PASSED: viewer page; screenshots in ${out}`);
  process.exitCode = 0;
} catch (error) {
  console.error(`FAILED: ${error.stack ?? error}`);
  process.exitCode = 1;
} finally {
  clearTimeout(watchdog);
  await browser?.close();
  cleanUp();
}
