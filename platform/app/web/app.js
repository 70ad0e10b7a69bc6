// The viewer page: pick or open a project, draw its areas, lines and
// points, and the force diagram of one component and the deformed shape in
// one load case.

import { BT } from './compact_binary.js';
import { MANAGER_ID, RpcClient } from './rpc.js';
import { readMeshQueryResponse } from './mesh_message.js';
import { buildAreaLayer } from './area_layer.js';
import { buildBeamLayer } from './beam_layer.js';
import { buildPointLayer } from './point_layer.js';
import { buildForceDiagrams } from './force_diagrams.js';
import { buildDeformedLayer } from './deformed_layer.js';
import { LabelLayer } from './labels.js';
import { SceneView } from './scene_view.js';

const TRIANGLE_MESH = 2;
const $ = (id) => document.getElementById(id);

const labels = new LabelLayer($('labels'));
const view = new SceneView($('canvas'), labels);
const rpc = new RpcClient(askToken);

// What is drawn now; also read by the page's browser test.
const viewer = {
  project: null,
  layers: {},            // name -> three.js object
  lines: new Map(),      // guid -> StructuralLine
  results: new Map(),    // load case id -> EntityForcesResult list
  displacements: new Map(), // load case id -> Map node -> [ux, uy, uz]
  mesh: { nodes: new Map(), edges: [] }, // finite-element nodes and element edges
  scene: view,
  stats: {},
};
window.feaViewer = viewer;
viewer.scene = view;

function setStatus(text, state = document.body.dataset.state) {
  $('status').textContent = text;
  document.body.dataset.state = state;
}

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

async function meshOf(operation, objectId) {
  const fields = [];
  if (objectId) fields.push([0, BT.STRING, objectId]);
  fields.push([1, BT.INT32, TRIANGLE_MESH]);
  return readMeshQueryResponse(await rpc.callCompact(viewer.project, operation, fields));
}

function replaceLayer(name, object) {
  if (viewer.layers[name]) {
    view.scene.remove(viewer.layers[name]);
    viewer.layers[name].traverse((o) => { o.geometry?.dispose(); o.material?.dispose(); });
  }
  viewer.layers[name] = object;
  if (object) {
    object.visible = layerChecked(name);
    view.scene.add(object);
  }
}

function layerChecked(name) {
  return document.querySelector(`input[data-layer="${name}"]`)?.checked ?? true;
}

async function listProjects(select) {
  const { projects = [] } = await rpc.callJson(MANAGER_ID, 'list_');
  const box = $('project');
  box.replaceChildren(...projects.map((p) => new Option(p.filename, p.instance_id)));
  if (select) box.value = select;
  return projects;
}

async function openProject(name) {
  const { instance_id: id } = await rpc.callJson(MANAGER_ID, 'open', { filename: name });
  await listProjects(id);
  await loadProject(id);
}

// Rows of the table query as arrays of numbers (an empty cell is null).
async function tableRows(sql) {
  const reply = await rpc.callJson(viewer.project, 'query_table',
    { kind: 'sql:raw', parameters: ['query', { value_string: [sql] }] });
  // Simple JSON writes an absent value as an empty list.
  return (reply.rows ?? []).map((row) => row.map((c) => [...(c.value_double ?? []), ...(c.value_int32 ?? [])][0] ?? null));
}

async function loadElements() {
  const [nodes, beams, quads] = await Promise.all([
    tableRows('SELECT number, x, y, z FROM node'),
    tableRows('SELECT node0, node1 FROM beam'),
    tableRows('SELECT node0, node1, node2, node3 FROM quad'),
  ]);
  const edges = beams.map(([a, b]) => [a, b]);
  for (const q of quads) for (let k = 0; k < 4; ++k) edges.push([q[k], q[(k + 1) % 4]]);
  viewer.mesh = { nodes: new Map(nodes.map(([n, x, y, z]) => [n, [x, y, z]])), edges };
}

async function displacementsOf(loadcase) {
  if (!viewer.displacements.has(loadcase)) {
    const rows = await tableRows(`SELECT element, ux, uy, uz FROM node_result WHERE lc = ${loadcase}`);
    viewer.displacements.set(loadcase, new Map(rows.map(([n, ...u]) => [n, u])));
  }
  return viewer.displacements.get(loadcase);
}

async function loadProject(id) {
  viewer.project = id;
  viewer.results.clear();
  viewer.displacements.clear();
  setStatus('Loading the model…', 'loading');
  const [{ entities = [] }, views, { loadcases = [] }] = await Promise.all([
    rpc.callJson(id, 'get_objects', {}),
    rpc.callJson(id, 'list_views', {}),
    rpc.callJson(id, 'get_loadcases_ext', { id: 0 }),
  ]);

  const areaNumbers = entities.filter((e) => e.sar?.length).map((e) => e.no);
  const points = entities.filter((e) => e.spt?.length).map((e) => e.spt[0]);
  viewer.lines = new Map(entities.filter((e) => e.sln?.length).map((e) => [e.guid, e.sln[0]]));

  setStatus(`Loading ${areaNumbers.length} area meshes and the lines…`);
  const [areaMeshes, beamMesh] = await Promise.all([
    Promise.all(areaNumbers.map((no) => meshOf('get_mesh', String(no)))),
    meshOf('get_mesh_for_beams'),
  ]);

  const areas = buildAreaLayer(areaMeshes);
  areas.setWireframe(layerChecked('wireframe'));
  viewer.setWireframe = areas.setWireframe;
  const beams = buildBeamLayer(beamMesh);
  replaceLayer('areas', areas.areas);
  replaceLayer('outlines', areas.outlines);
  replaceLayer('beams', beams.beams);
  view.setBounds([areas.areas, beams.beams], points.map((p) => p.position ?? {}));
  const pointLayer = buildPointLayer(points, 0.04 * view.modelSize);
  replaceLayer('points', pointLayer.points);
  replaceLayer('supports', pointLayer.supports);
  viewer.stats = { areas: areas.stats, beams: beams.stats, points: pointLayer.stats, diagram: null };

  await loadElements();
  fillViews(views.items ?? []);
  fillLoadcases(loadcases);
  view.fit();
  await drawDiagram();
  setStatus(`${areaNumbers.length} areas, ${viewer.lines.size} lines, ${points.length} points.`, 'ready');
}

function fillViews(views) {
  const box = $('view');
  box.replaceChildren(new Option('(free)', ''), ...views.map((v, i) => new Option(v.name || `view ${v.id}`, String(i))));
  viewer.views = views;
}

function fillLoadcases(loadcases) {
  const box = $('loadcase');
  box.replaceChildren(...loadcases.map((lc) => new Option(`${lc.number}: ${lc.title}`, String(lc.id))));
  box.disabled = loadcases.length === 0;
}

async function resultsOf(loadcase) {
  if (!viewer.results.has(loadcase)) {
    // The clause is built from a number only: the operation pastes it into
    // its SQL as it stands.
    const clause = `WHERE beam_result.lc = ${loadcase}`;
    const reply = await rpc.callJson(viewer.project, 'get_objects_results', { where_clause: clause });
    viewer.results.set(loadcase, reply.entities_forces_result ?? []);
  }
  return viewer.results.get(loadcase);
}

async function drawDiagram() {
  const loadcase = Number.parseInt($('loadcase').value, 10);
  const component = $('component').value;
  if (!Number.isSafeInteger(loadcase)) {
    replaceLayer('diagrams', null);
    replaceLayer('deformed', null);
    labels.clear();
    viewer.stats.diagram = null;
    $('diagram-info').textContent = 'No load cases in this project.';
    view.render();
    return;
  }
  const results = await resultsOf(loadcase);
  const diagram = buildForceDiagrams(results, viewer.lines, component, view.modelSize, labels);
  replaceLayer('diagrams', diagram.group);
  labels.setVisible(layerChecked('diagrams'));
  viewer.stats.diagram = { loadcase, component, ...diagram.stats };
  $('diagram-info').textContent = diagram.stats.diagrams
    ? `${component} on ${diagram.stats.diagrams} line(s), largest |${component}| = ${+diagram.stats.largest.toPrecision(4)}`
    : 'No line has results in this load case.';
  await drawDeformed(loadcase);
}

async function drawDeformed(loadcase) {
  const factor = Math.max(0, Number.parseFloat($('deformed-scale').value) || 0);
  const moved = await displacementsOf(loadcase);
  const deformed = buildDeformedLayer(viewer.mesh.nodes, moved, viewer.mesh.edges, view.modelSize, factor);
  replaceLayer('deformed', deformed.lines);
  viewer.stats.deformed = { loadcase, ...deformed.stats };
  $('deformed-info').textContent = deformed.stats.segments
    ? `Deformed ×${+deformed.stats.scale.toPrecision(3)}, largest displacement ${+deformed.stats.largest.toPrecision(3)}`
    : 'No node displacements in this load case.';
  view.render();
}

// Runs one user action; a failure is shown, not thrown into the console.
function action(run) {
  return async (event) => {
    event?.preventDefault?.();
    try {
      await run(event);
      if (document.body.dataset.state === 'error') setStatus('', 'ready');
    } catch (error) {
      setStatus(`Error: ${error.message}`, 'error');
    }
  };
}

$('project').addEventListener('change', action(() => loadProject($('project').value)));
$('open-form').addEventListener('submit', action(() => {
  const name = $('open-name').value.trim();
  if (name) return openProject(name);
}));
$('fit').addEventListener('click', () => view.fit());
$('view').addEventListener('change', () => {
  const chosen = viewer.views?.[Number($('view').value)];
  if (chosen) view.showView(chosen.camera ?? {});
});
$('loadcase').addEventListener('change', action(drawDiagram));
$('component').addEventListener('change', action(drawDiagram));
$('deformed-scale').addEventListener('change', action(drawDiagram));
for (const box of document.querySelectorAll('input[data-layer]')) {
  box.addEventListener('change', () => {
    const name = box.dataset.layer;
    if (name === 'wireframe') viewer.setWireframe?.(box.checked);
    else if (viewer.layers[name]) viewer.layers[name].visible = box.checked;
    if (name === 'diagrams') labels.setVisible(box.checked);
    view.render();
  });
}

action(async () => {
  setStatus('Looking for open projects…', 'loading');
  const projects = await listProjects();
  if (projects.length === 0) {
    setStatus('No project is open yet: type a file name and press Open.', 'ready');
    return;
  }
  await loadProject(projects[0].instance_id);
})();
