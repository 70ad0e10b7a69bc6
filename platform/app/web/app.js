// The viewer page: pick or open a project, draw its areas, lines and
// points, and the force diagram of one component and the deformed shape in
// one load case. The newest choice of project, load case or component wins:
// what was loading for an older one is aborted and never reaches the scene.

import { BT } from './compact_binary.js';
import { MANAGER_ID, RpcClient } from './rpc.js';
import { readMeshQueryResponse } from './mesh_message.js';
import { readTableColumns, tableQueryFields } from './table_message.js';
import { buildAreaLayer } from './area_layer.js';
import { buildBeamLayer } from './beam_layer.js';
import { buildPointLayer } from './point_layer.js';
import { buildForceDiagrams, prepareResults } from './force_diagrams.js';
import { DeformedLayer } from './deformed_layer.js';
import { LabelLayer } from './labels.js';
import { LineHover } from './line_hover.js';
import { LinePath } from './line_geometry.js';
import { typicalMemberLength } from './member_scale.js';
import { shortProjectNames } from './project_names.js';
import { Latest, isSuperseded } from './latest.js';
import { LoadcaseResults, nearestLoadcases } from './loadcase_results.js';
import { setModelControls, setStatus, Transfer } from './status.js';
import { SceneView } from './scene_view.js';

const TRIANGLE_MESH = 2;
// Support symbols' height as a share of a typical member's length.
const SUPPORT_SHARE = 0.12;
const $ = (id) => document.getElementById(id);
// Browsers without idle callbacks wait a moment instead.
const whenIdle = window.requestIdleCallback?.bind(window) ?? ((run) => setTimeout(run, 200));

const labels = new LabelLayer($('labels'));
// The layers' pictures where the browser draws in software (layer_cache.js),
// in the order a depth-tested scene would draw them: on a tie the later wins.
const view = new SceneView($('canvas'), labels, [
  { layers: ['areas'], colors: 2 },
  { layers: ['beams'] },
  // Drawn again in a few milliseconds: one picture for the three.
  { layers: ['outlines', 'points', 'supports'] },
  { layers: ['diagrams'], overlay: true },
  { layers: ['deformed'], overlay: true },
]);
const rpc = new RpcClient(askToken);
const hover = new LineHover($('canvas'), $('hover'), view);
const projectRun = new Latest();
const diagramRun = new Latest();

// What is drawn now; also read by the page's browser test.
const viewer = {
  project: null,
  layers: {},                // name -> three.js object
  lines: new Map(),          // guid -> { path: LinePath, number }
  memberLength: 1,           // typical member length, the scale of symbols and diagrams
  // The project's LoadcaseResults: load case id -> { prepared: results ready to
  // draw (force_diagrams.js), moved: { numbers: Map node -> index, displacements } }
  results: null,
  mesh: null,                // { numbers: Map node -> index, positions, edges }: nodes and element edges
  deformed: null,            // { loadcase, layer }: the load case drawn now
  hoverData: null,           // the diagram that hovering a line reads
  summary: '',
  scene: view,
  stats: {},
};
window.feaViewer = viewer;

function askToken(wrongBefore) {
  const dialog = $('token-dialog');
  $('token-message').textContent = wrongBefore
    ? 'The token was not accepted. Try again.' : 'This server needs an access token.';
  $('token-input').value = '';
  dialog.showModal();
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      resolve(dialog.returnValue === 'ok' ? $('token-input').value : null);
    }, { once: true });
  });
}

const report = (text) => setStatus(text);

async function meshOf(operation, objectId, run, onProgress) {
  const fields = [];
  if (objectId) fields.push([0, BT.STRING, objectId]);
  fields.push([1, BT.INT32, TRIANGLE_MESH]);
  return readMeshQueryResponse(await rpc.callCompact(viewer.project, operation, fields, { signal: run.signal, onProgress }));
}

// Rows of the table query as one number array per column (NaN where empty).
async function tableColumns(project, sql, signal, onProgress) {
  const reader = await rpc.callCompact(project, 'query_table', tableQueryFields(sql), { signal, onProgress });
  return readTableColumns(reader);
}

function replaceLayer(name, object) {
  viewer.layers[name] = object;
  if (object) object.visible = layerChecked(name);
  view.setLayer(name, object);
}

// The areas' second colour is their picture without the element edges.
function showWireframe(visible) { view.chooseColor('areas', visible ? 0 : 1); }

function layerChecked(name) {
  return document.querySelector(`input[data-layer="${name}"]`)?.checked ?? true;
}

function scaleFactor(id) {
  return Math.max(0, Number.parseFloat($(id).value) || 0);
}

async function listProjects(select) {
  const { projects = [] } = await rpc.callJson(MANAGER_ID, 'list_');
  const names = shortProjectNames(projects.map((p) => p.filename));
  const box = $('project');
  box.replaceChildren(...projects.map((p, i) => Object.assign(new Option(names[i], p.instance_id), { title: p.filename })));
  if (select) box.value = select;
  box.title = box.selectedOptions[0]?.title ?? '';
  return projects;
}

async function openProject(name) {
  const { instance_id: id } = await rpc.open(name);
  await listProjects(id);
  await loadProject(id);
}

// The finite-element nodes and the edges of the beams and quads, for the
// deformed shape.
async function loadElements(run) {
  const transfer = new Transfer('Reading the finite elements', report);
  const [nodes, beams, quads] = await Promise.all([
    tableColumns(viewer.project, 'SELECT number, x, y, z FROM node', run.signal, transfer.track()),
    tableColumns(viewer.project, 'SELECT node0, node1 FROM beam', run.signal, transfer.track()),
    tableColumns(viewer.project, 'SELECT node0, node1, node2, node3 FROM quad', run.signal, transfer.track()),
  ]);
  run.check();
  const numbers = new Map();
  const positions = new Float64Array(3 * nodes.rowCount);
  for (let i = 0; i < nodes.rowCount; ++i) {
    numbers.set(nodes.columns[0][i], i);
    for (let k = 0; k < 3; ++k) positions[3 * i + k] = nodes.columns[k + 1][i] || 0;
  }
  // Each edge once: neighbouring quads share theirs, and beams run along
  // quad edges; drawn twice they cost the rasterizer twice.
  const edges = [];
  const seen = new Set();
  const addEdge = (a, b) => {
    const i = numbers.get(a);
    const j = numbers.get(b);
    if (i === undefined || j === undefined) return;
    const key = Math.min(i, j) * nodes.rowCount + Math.max(i, j);
    if (seen.has(key)) return;
    seen.add(key);
    edges.push(i, j);
  };
  for (let r = 0; r < beams.rowCount; ++r) addEdge(beams.columns[0][r], beams.columns[1][r]);
  for (let r = 0; r < quads.rowCount; ++r)
    for (let k = 0; k < 4; ++k) addEdge(quads.columns[k][r], quads.columns[(k + 1) % 4][r]);
  viewer.mesh = { numbers, positions, edges: Int32Array.from(edges) };
}

// The forces along the lines and the nodes' displacements of one load case
// of `project`, ready to draw.
function loadcaseReader(project, lines) {
  return async (loadcase, signal, track) => {
    const [prepared, moved] = await Promise.all([
      forcesOf(project, lines, loadcase, signal, track()),
      displacementsOf(project, loadcase, signal, track()),
    ]);
    return { prepared, moved };
  };
}

async function displacementsOf(project, loadcase, signal, onProgress) {
  const rows = await tableColumns(project, `SELECT element, ux, uy, uz FROM node_result WHERE lc = ${loadcase}`, signal, onProgress);
  const numbers = new Map();
  const displacements = new Float64Array(3 * rows.rowCount);
  for (let i = 0; i < rows.rowCount; ++i) {
    numbers.set(rows.columns[0][i], i);
    for (let k = 0; k < 3; ++k) displacements[3 * i + k] = rows.columns[k + 1][i] || 0;
  }
  return { numbers, displacements };
}

async function forcesOf(project, lines, loadcase, signal, onProgress) {
  // The clause is built from a number only: the operation pastes it into
  // its SQL as it stands.
  const clause = `WHERE beam_result.lc = ${loadcase}`;
  const reply = await rpc.callJson(project, 'get_objects_results', { where_clause: clause }, { signal, onProgress });
  return prepareResults(reply.entities_forces_result ?? [], lines);
}

// Reads the load cases near the chosen one, one at a time, while the page
// has nothing else to do; a read the user asks for stops it (and draws
// again, which starts it again).
function readAheadWhenIdle(results) {
  whenIdle(async () => {
    if (results !== viewer.results) return;
    const list = [...$('loadcase').options].map((o) => Number(o.value)).filter(Number.isSafeInteger);
    const nearest = nearestLoadcases(list, Number($('loadcase').value));
    if (await results.readAhead(nearest)) readAheadWhenIdle(results);
  });
}

async function loadProject(id) {
  const run = projectRun.start();
  diagramRun.cancel();
  viewer.results?.close();
  Object.assign(viewer, { project: id, mesh: null, deformed: null, lines: new Map(), results: null });
  setModelControls(false);
  setStatus('Reading the model…', 'loading');
  const reading = new Transfer('Reading the model', report);
  const [{ entities = [] }, views, { loadcases = [] }] = await Promise.all([
    rpc.callJson(id, 'get_objects', {}, { signal: run.signal, onProgress: reading.track() }),
    rpc.callJson(id, 'list_views', {}, { signal: run.signal }),
    rpc.callJson(id, 'get_loadcases_ext', { id: 0 }, { signal: run.signal }),
  ]);
  run.check();

  const areaNumbers = entities.filter((e) => e.sar?.length).map((e) => e.no);
  const points = entities.filter((e) => e.spt?.length).map((e) => e.spt[0]);
  viewer.lines = new Map(entities.filter((e) => e.sln?.length)
    .map((e) => [e.guid, { path: new LinePath(e.sln[0].geometry ?? []), number: e.no }]));
  viewer.results = new LoadcaseResults(loadcaseReader(id, viewer.lines));

  const meshes = new Transfer(`Reading ${areaNumbers.length} area meshes and the lines`, report);
  const [areaMeshes, beamMesh] = await Promise.all([
    Promise.all(areaNumbers.map((no) => meshOf('get_mesh', String(no), run, meshes.track()))),
    meshOf('get_mesh_for_beams', '', run, meshes.track()),
  ]);
  run.check();

  const areas = buildAreaLayer(areaMeshes);
  const beams = buildBeamLayer(beamMesh);
  replaceLayer('areas', areas.areas);
  showWireframe(layerChecked('wireframe'));
  replaceLayer('outlines', areas.outlines);
  replaceLayer('beams', beams.beams);
  view.setBounds([areas.areas, beams.beams], points.map((p) => p.position ?? {}));
  viewer.memberLength = typicalMemberLength([...viewer.lines.values()].map((l) => l.path), view.modelSize);
  const pointLayer = buildPointLayer(points, SUPPORT_SHARE * viewer.memberLength);
  replaceLayer('points', pointLayer.points);
  replaceLayer('supports', pointLayer.supports);
  replaceLayer('diagrams', null);
  replaceLayer('deformed', null);
  labels.clear();
  viewer.hoverData = null;
  hover.set(null);
  viewer.stats = {
    project: id, areas: areas.stats, beams: beams.stats, points: pointLayer.stats, diagram: null, deformed: null,
  };
  viewer.summary = `${areaNumbers.length} areas, ${viewer.lines.size} lines, ${points.length} points.`;
  fillViews(views.items ?? []);
  fillLoadcases(loadcases);
  view.fit();

  await loadElements(run);
  run.check();
  setModelControls(true);
  await drawDiagram();
}

function fillViews(views) {
  const box = $('view');
  box.replaceChildren(new Option('(free)', ''), ...views.map((v, i) => new Option(v.name || `view ${v.id}`, String(i))));
  viewer.views = views;
}

function fillLoadcases(loadcases) {
  const box = $('loadcase');
  box.replaceChildren(...loadcases.map((lc) => new Option(`${lc.number}: ${lc.title}`, String(lc.id))));
}

async function drawDiagram() {
  const run = diagramRun.start();
  const loadcase = Number.parseInt($('loadcase').value, 10);
  const component = $('component').value;
  if (!Number.isSafeInteger(loadcase)) {
    replaceLayer('diagrams', null);
    replaceLayer('deformed', null);
    viewer.deformed = null;
    labels.clear();
    viewer.hoverData = null;
    hover.set(null);
    viewer.stats.diagram = null;
    $('diagram-info').textContent = 'No load cases in this project.';
    view.render();
    setStatus(viewer.summary, 'ready');
    return;
  }
  const title = $('loadcase').selectedOptions[0]?.textContent ?? String(loadcase);
  $('diagram-info').textContent = `Loading ${component} of load case ${title}…`;
  setStatus(`Reading the results of load case ${title}…`, 'loading');
  const transfer = new Transfer(`Reading the results of load case ${title}`, report);
  const { prepared, moved } = await viewer.results.get(loadcase, run.signal, transfer);
  run.check();
  drawForces(prepared, loadcase, component);
  drawDeformed(moved, loadcase);
  view.render();
  setStatus(viewer.summary, 'ready');
  readAheadWhenIdle(viewer.results);
}

function drawForces(prepared, loadcase, component) {
  const diagram = buildForceDiagrams(prepared, component, viewer.memberLength, scaleFactor('diagram-scale'));
  replaceLayer('diagrams', diagram.group);
  labels.set(diagram.labels);
  labels.setVisible(layerChecked('diagrams') && layerChecked('labels'));
  viewer.hoverData = { prepared, values: diagram.values, component };
  hover.set(layerChecked('diagrams') ? viewer.hoverData : null);
  viewer.stats.diagram = { project: viewer.project, loadcase, component, ...diagram.stats };
  $('diagram-info').textContent = diagram.stats.diagrams
    ? `${component} on ${diagram.stats.diagrams} line(s), largest |${component}| = ${+diagram.stats.largest.toPrecision(4)}`
    : 'No line has results in this load case.';
}

// A new load case sends the layer its displacements; a new scale only tells
// it the factor.
function drawDeformed(moved, loadcase) {
  if (!viewer.mesh) return;
  if (!viewer.deformed) {
    const layer = new DeformedLayer(viewer.mesh, viewer.memberLength);
    replaceLayer('deformed', layer.lines);
    viewer.deformed = { loadcase: null, layer };
  }
  if (viewer.deformed.loadcase !== loadcase) {
    viewer.deformed.layer.show(moved, scaleFactor('deformed-scale'));
    view.layerChanged('deformed');
    viewer.deformed.loadcase = loadcase;
  }
  const { stats } = viewer.deformed.layer;
  viewer.stats.deformed = { project: viewer.project, loadcase, ...stats };
  $('deformed-info').textContent = stats.segments
    ? `Deformed ×${+stats.scale.toPrecision(3)}, largest displacement ${+stats.largest.toPrecision(3)}`
    : 'No node displacements in this load case.';
}

function rescaleDiagram() {
  const loadcase = viewer.stats.diagram?.loadcase;
  if (!viewer.results?.has(loadcase)) return;
  drawForces(viewer.results.value(loadcase).prepared, loadcase, viewer.stats.diagram.component);
  view.render();
}

function rescaleDeformed() {
  if (!viewer.deformed) return;
  viewer.deformed.layer.setFactor(scaleFactor('deformed-scale'));
  view.layerChanged('deformed');
  drawDeformed(null, viewer.deformed.loadcase);
  view.render();
}

// Runs one user action; a failure is shown, not thrown into the console, and
// a run that a newer choice replaced ends quietly.
function action(run) {
  return async (event) => {
    event?.preventDefault?.();
    try {
      await run(event);
    } catch (error) {
      if (!isSuperseded(error)) setStatus(`Error: ${error.message}`, 'error');
    }
  };
}

$('project').addEventListener('change', action(() => {
  $('project').title = $('project').selectedOptions[0]?.title ?? '';
  return loadProject($('project').value);
}));
$('open-form').addEventListener('submit', action(() => {
  const name = $('open-name').value.trim();
  if (name) return openProject(name);
}));
$('fit').addEventListener('click', () => view.fit());
$('view').addEventListener('change', () => {
  const chosen = viewer.views?.[Number($('view').value)];
  if (chosen) view.showView(chosen.camera ?? {});
});
// A stored view stays chosen only while the camera is where it put it, so
// that choosing it again goes back there.
view.onUserMove = () => { $('view').value = ''; };
$('loadcase').addEventListener('change', action(drawDiagram));
$('component').addEventListener('change', action(drawDiagram));
$('diagram-scale').addEventListener('input', rescaleDiagram);
$('deformed-scale').addEventListener('input', rescaleDeformed);
for (const box of document.querySelectorAll('input[data-layer]')) {
  box.addEventListener('change', () => {
    const name = box.dataset.layer;
    if (name === 'wireframe') showWireframe(box.checked);
    else if (viewer.layers[name]) viewer.layers[name].visible = box.checked;
    if (name === 'diagrams' || name === 'labels') {
      labels.setVisible(layerChecked('diagrams') && layerChecked('labels'));
      hover.set(layerChecked('diagrams') ? viewer.hoverData : null);
    }
    view.render();
  });
}

action(async () => {
  setModelControls(false);
  setStatus('Looking for open projects…', 'loading');
  const projects = await listProjects();
  if (projects.length === 0) {
    setStatus('No project is open yet: type a file name and press Open.', 'ready');
    return;
  }
  await loadProject(projects[0].instance_id);
})();
