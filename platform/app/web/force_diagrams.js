// Diagrams of one force component along every structural line with results
// in one load case: a filled band between the line and the values, its
// outline, and the labels worth reading. One scale for all lines, so that
// diagrams compare, set by a typical member's length.

import * as THREE from 'three';
import { addDepthOffset } from './depth_offset.js';

// Field of ForcesResult and the local axis the diagram is drawn along: Vz and
// My act in the line's x-z plane, Vy and Mz in its x-y plane; N and Mt have
// no plane of their own and are drawn along z.
export const COMPONENTS = Object.freeze({
  N: { field: 'normal_force', axis: 'z', unit: 'kN' },
  Vy: { field: 'shear_force_y', axis: 'y', unit: 'kN' },
  Vz: { field: 'shear_force_z', axis: 'z', unit: 'kN' },
  Mt: { field: 'torsional_moment', axis: 'z', unit: 'kNm' },
  My: { field: 'bending_moment_y', axis: 'z', unit: 'kNm' },
  Mz: { field: 'bending_moment_z', axis: 'y', unit: 'kNm' },
});

// Largest drawn value as a share of a typical member's length, at scale 1.
const HEIGHT_SHARE = 0.35;

export function formatValue(value) {
  if (value === 0) return '0';
  return Math.abs(value) >= 1e5 || Math.abs(value) < 1e-3 ? value.toExponential(2) : String(+value.toPrecision(4));
}

// The results of one load case made ready for drawing any component: per
// line its stations in order, with the point and the local axes there.
// `results`: EntityForcesResult elements; `lines`: guid -> { path, number }.
export function prepareResults(results, lines) {
  const prepared = [];
  for (const result of results) {
    const line = lines.get(result.guid);
    if (!line || !line.path.usable || result.forces.length === 0) continue;
    // Equal stations keep their order: they are the two sides of a jump.
    const forces = result.forces
      .map((f, order) => ({ f, order }))
      .sort((a, b) => (a.f.s ?? 0) - (b.f.s ?? 0) || a.order - b.order)
      .map(({ f }) => f);
    const count = forces.length;
    const frames = { position: new Float32Array(3 * count), y: new Float32Array(3 * count), z: new Float32Array(3 * count) };
    forces.forEach((f, i) => {
      const frame = line.path.at(f.s ?? 0);
      frame.position.toArray(frames.position, 3 * i);
      frame.y.toArray(frames.y, 3 * i);
      frame.z.toArray(frames.z, 3 * i);
    });
    const ends = [...line.path.points[0].toArray(), ...line.path.points[line.path.points.length - 1].toArray()];
    prepared.push({ guid: result.guid, number: line.number, forces, frames, ends });
  }
  return prepared;
}

// `prepared`: from prepareResults; `length`: the typical member length;
// `factor`: the user's multiple of the automatic scale.
export function buildForceDiagrams(prepared, componentName, length, factor) {
  const component = COMPONENTS[componentName];
  const values = prepared.map(({ forces }) => {
    const v = new Float64Array(forces.length);
    for (let i = 0; i < forces.length; ++i) v[i] = forces[i][component.field] ?? 0;
    return v;
  });
  let largest = 0;
  for (const v of values) for (const x of v) largest = Math.max(largest, Math.abs(x));
  const scale = largest > 0 ? factor * HEIGHT_SHARE * length / largest : 0;

  let segments = 0;
  for (const v of values) segments += v.length - 1;
  const fill = new Float32Array(18 * segments);
  const outline = new Float32Array(6 * (segments + 2 * values.length));
  let f = 0;
  let o = 0;
  const tips = [];
  const copy = (target, at, source, i) => {
    target[at] = source[3 * i];
    target[at + 1] = source[3 * i + 1];
    target[at + 2] = source[3 * i + 2];
  };
  prepared.forEach(({ frames }, line) => {
    const v = values[line];
    const axis = frames[component.axis];
    const base = frames.position;
    const tip = new Float32Array(3 * v.length);
    for (let i = 0; i < v.length; ++i)
      for (let k = 0; k < 3; ++k) tip[3 * i + k] = base[3 * i + k] + axis[3 * i + k] * v[i] * scale;
    // Two triangles per piece between stations: base, base', tip' and tip', tip, base.
    for (let i = 0; i + 1 < v.length; ++i) {
      copy(fill, f, base, i); copy(fill, f + 3, base, i + 1); copy(fill, f + 6, tip, i + 1);
      copy(fill, f + 9, tip, i + 1); copy(fill, f + 12, tip, i); copy(fill, f + 15, base, i);
      f += 18;
      copy(outline, o, tip, i); copy(outline, o + 3, tip, i + 1);
      o += 6;
    }
    const last = v.length - 1;
    copy(outline, o, base, 0); copy(outline, o + 3, tip, 0); copy(outline, o + 6, base, last); copy(outline, o + 9, tip, last);
    o += 12;
    tips.push(tip);
  });

  // Three times the tallest diagram: enough for one that hangs under the
  // slab to clear it seen at a slant, while a column in front still hides it.
  const offset = 3 * HEIGHT_SHARE * length * Math.max(factor, 1);
  const group = new THREE.Group();
  const fillGeometry = new THREE.BufferGeometry();
  fillGeometry.setAttribute('position', new THREE.BufferAttribute(fill, 3));
  const fillMaterial = new THREE.MeshBasicMaterial({
    color: 0x2f7de1, transparent: true, opacity: 0.35, side: THREE.DoubleSide, depthWrite: false,
  });
  addDepthOffset(fillMaterial, offset, { name: 'diagram-fill' });
  group.add(new THREE.Mesh(fillGeometry, fillMaterial));
  const outlineGeometry = new THREE.BufferGeometry();
  outlineGeometry.setAttribute('position', new THREE.BufferAttribute(outline, 3));
  const outlineMaterial = new THREE.LineBasicMaterial({ color: 0x0b3d91 });
  addDepthOffset(outlineMaterial, offset, { name: 'diagram-outline' });
  group.add(new THREE.LineSegments(outlineGeometry, outlineMaterial));

  const labels = diagramLabels(prepared, values, tips);
  return {
    group,
    labels,
    values,
    stats: { diagrams: prepared.length, triangles: fill.length / 9, lines: outline.length / 6, labels: labels.length, largest },
  };
}

// The labels worth reading: the largest and the most negative value of the
// whole model, always; and per line its value of largest magnitude, which
// shows where there is room for it (labels.js).
function diagramLabels(prepared, values, tips) {
  const at = (line, i) => Array.from(tips[line].subarray(3 * i, 3 * i + 3));
  let max = null;
  let min = null;
  values.forEach((v, line) => v.forEach((x, i) => {
    if (x > 0 && (!max || x > values[max.line][max.i])) max = { line, i };
    if (x < 0 && (!min || x < values[min.line][min.i])) min = { line, i };
  }));
  const labels = [];
  for (const extreme of [max, min]) {
    if (!extreme) continue;
    const value = values[extreme.line][extreme.i];
    labels.push({ position: at(extreme.line, extreme.i), text: formatValue(value), always: true, priority: Math.abs(value) });
  }
  values.forEach((v, line) => {
    let largest = 0;
    for (let i = 1; i < v.length; ++i) if (Math.abs(v[i]) > Math.abs(v[largest])) largest = i;
    if (v[largest] === 0) return;
    const isExtreme = [max, min].some((e) => e && e.line === line && values[line][e.i] === v[largest]);
    if (isExtreme) return;
    labels.push({
      position: at(line, largest), text: formatValue(v[largest]), always: false, priority: Math.abs(v[largest]),
      span: prepared[line].ends,
    });
  });
  return labels;
}
